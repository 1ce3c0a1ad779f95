/*
 * Paints the bar from plain values: the caller passes the time text and the charge, and
 * currentTimeText can supply the former. The black background goes first because everything else
 * is drawn over it.
 */
#include "Render/StatusBarPainter.h"

#include "Kit/Screen.h"
#include "Render/Drawing.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace veltrane::render {

// Battery parts hang off the right edge. At width 320 the body spans 290 to 312, the nub ends at
// 314, and the percentage ends at 288.
void StatusBarPainter::paint(cairo_t* cairo, double width, const std::string& timeText, double batteryLevel)
{
    double height = kit::Screen::statusBarHeight;
    kit::Color foreground = kit::Color::whiteColor();
    Drawing::fillRect(cairo, { 0, 0, width, height }, kit::Color::blackColor());
    Drawing::drawText(cairo,
        { timeText, kit::Font::boldSystemFont(12), width, kit::LineBreakMode::Clip, 1, TextAlign::Center },
        { 0, 0, width, height }, foreground);
    // Battery: an outlined body, a nub, and the charge.
    kit::Rect body { width - 30, 6, 22, 9 };
    Drawing::strokeRect(cairo, body, foreground, 1, 2);
    Drawing::fillRect(cairo, { body.maxX(), body.y() + 3, 2, 3 }, foreground);
    double level = std::clamp(batteryLevel, 0.0, 1.0);
    // The charge sits 2 points inside the body, so half charge fills 9 of 18 points.
    Drawing::fillRect(cairo, { body.x() + 2, body.y() + 2, (body.width() - 4) * level, body.height() - 4 }, foreground);
    // Adding 0.5 rounds to nearest: 0.996 shows as 100%.
    std::string percent = std::to_string(static_cast<int>(level * 100 + 0.5)) + "%";
    Drawing::drawText(cairo, { percent, kit::Font::systemFont(10), 0, kit::LineBreakMode::Clip, 1, TextAlign::Right },
        { width - 70, 0, 38, height }, foreground);
}

std::string StatusBarPainter::currentTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // Five characters and the terminator fit in the eight bytes.
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

} // namespace veltrane::render
