#pragma once

#include <string>

namespace veltrane {

// How the APN area tells the user something: an alert titled "提示信息" with the single button "OK".
class ApnAlert {
public:
    static constexpr const char* title = "提示信息";
    static constexpr const char* button = "OK";

    static void show(const std::string& message);
};

} // namespace veltrane
