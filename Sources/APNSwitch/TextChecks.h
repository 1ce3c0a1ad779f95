#pragma once

#include <string_view>

namespace veltrane {

// Whether `bytes` are well-formed UTF-8 (checked by ICU's converter).
bool isValidUtf8(std::string_view bytes);

} // namespace veltrane
