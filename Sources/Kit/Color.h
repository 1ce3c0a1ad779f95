/*
 * A plain value type for colours, with factories that fill the four components and helpers that
 * read alpha. Nothing is checked on the way in: components out of range are stored as given, and
 * equality compares them exactly.
 */
#pragma once

#include <algorithm>

namespace veltrane::kit {

// An RGBA colour with components in 0…1. Alpha may arrive above 1 from callers; drawing clamps it.
struct Color {
    // The defaults make a new colour equal to clearColor().
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    bool operator==(const Color&) const = default;

    static Color rgb(double r, double g, double b, double a = 1) { return { r, g, b, a }; }
    // Dividing by 255.0 keeps the fraction: 51 gives 0.2, where integer division would give 0.
    static Color rgb255(int r, int g, int b, double a = 1) { return { r / 255.0, g / 255.0, b / 255.0, a }; }
    static Color white(double w, double a) { return { w, w, w, a }; }

    static Color clearColor() { return { 0, 0, 0, 0 }; }
    static Color blackColor() { return { 0, 0, 0, 1 }; }
    static Color whiteColor() { return { 1, 1, 1, 1 }; }
    static Color redColor() { return { 1, 0, 0, 1 }; }
    static Color greenColor() { return { 0, 1, 0, 1 }; }
    static Color blueColor() { return { 0, 0, 1, 1 }; }
    static Color grayColor() { return { 0.5, 0.5, 0.5, 1 }; }
    static Color lightGrayColor() { return { 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 }; }
    static Color darkGrayColor() { return { 1.0 / 3, 1.0 / 3, 1.0 / 3, 1 }; }

    Color withAlpha(double a) const { return { red, green, blue, a }; }
    // A negative alpha counts as clear too.
    bool isClear() const { return alpha <= 0; }
    double clampedAlpha() const { return std::clamp(alpha, 0.0, 1.0); }
};

} // namespace veltrane::kit
