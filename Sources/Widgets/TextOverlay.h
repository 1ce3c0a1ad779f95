#pragma once

#include "Kit/ProgressHUD.h"
#include "Kit/ViewController.h"

#include <memory>
#include <string>

namespace veltrane {

// A text-only progress overlay over a screen's view that hides itself (and goes away) after
// `seconds`: the way screens report a failure. Margin 10, 150 points below the centre, but always
// above the window's bars; the text wraps up to three lines, and a newer message replaces an older.
class TextOverlay {
public:
    static constexpr double defaultSeconds = 2;
    static constexpr double margin = 10;
    static constexpr double offsetBelowCentre = 150;
    static constexpr int maximumLines = 3;

    // Which of the overlay's labels holds the text: the bold one, or the smaller details one (the
    // contacts page's messages, several lines of their own).
    enum class Line { Label, Details };

    static std::shared_ptr<kit::ProgressHUD> show(
        const std::string& text, kit::ViewController& screen, double seconds = defaultSeconds);
    static std::shared_ptr<kit::ProgressHUD> show(
        const std::string& text, kit::View& view, double seconds = defaultSeconds, Line line = Line::Label);

private:
    static void keepAboveBars(kit::ProgressHUD& overlay);
};

} // namespace veltrane
