#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The MD5 digest of the text's UTF-8 bytes as 32 upper-case hexadecimal digits, in digest order.
// Stateless: the image cache calls it from its workers.
std::string md5UpperHex(std::string_view text);
// Nothing for a missing text.
std::optional<std::string> optionalMd5UpperHex(const std::optional<std::string>& text);

} // namespace veltrane
