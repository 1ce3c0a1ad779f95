#pragma once

#include "Kit/ProgressHUD.h"
#include "Kit/ViewController.h"

#include <memory>
#include <string>

namespace veltrane {

// A text-only progress overlay over a screen's view that hides itself (and goes away) after
// `seconds`: the way screens report a failure. Margin 10, 150 points below the centre.
class TextOverlay {
public:
    static constexpr double defaultSeconds = 2;
    static constexpr double margin = 10;
    static constexpr double offsetBelowCentre = 150;

    static std::shared_ptr<kit::ProgressHUD> show(
        const std::string& text, kit::ViewController& screen, double seconds = defaultSeconds);
    static std::shared_ptr<kit::ProgressHUD> show(
        const std::string& text, kit::View& view, double seconds = defaultSeconds);
};

} // namespace veltrane
