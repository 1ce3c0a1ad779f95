#pragma once

#include "Kit/ViewController.h"

namespace veltrane {

// The short word a screen says after it asked the browser to open an address: the browser takes
// over out of the app's sight, so the person learns that it was asked, or that it could not be.
class BrowserNotice {
public:
    static constexpr const char* askedText = "已请浏览器打开";
    static constexpr const char* failedText = "未能打开浏览器";

    static void show(bool handedOn, kit::ViewController& screen);
};

} // namespace veltrane
