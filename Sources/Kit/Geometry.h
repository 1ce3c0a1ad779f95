/*
 * Value types for layout arithmetic, built on doubles and compared exactly. A rectangle stores its
 * origin and size, and its edges and centre are computed from them on demand. The operations
 * return new values and leave their operands alone. Sizes are not forced to be positive, so a
 * width or height of zero or less is what marks a rectangle as empty.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace veltrane::kit {

// Points, sizes and rectangles in points, y growing downwards, as the screens are written.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(const Point& other) const { return { x + other.x, y + other.y }; }
    Point operator-(const Point& other) const { return { x - other.x, y - other.y }; }
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
    // One flat side is enough: 100 by 0 is empty.
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point at, Size extent)
        : origin(at)
        , size(extent)
    {
    }
    Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    Point center() const { return { midX(), midY() }; }
    bool isEmpty() const { return size.isEmpty(); }

    // Edges included on the near side, excluded on the far side, as hit-testing wants.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Strict comparisons, so rectangles that merely share an edge do not intersect: spans 0 to 10
    // and 10 to 20 give false.
    bool intersects(const Rect& other) const
    {
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
    }
    Rect offsetBy(double dx, double dy) const { return { origin.x + dx, origin.y + dy, size.width, size.height }; }
    // Both sides move, hence twice the amount: a width of 100 inset by 10 becomes 80. Negative
    // amounts grow the rectangle, and an inset beyond half the width gives a negative width, which
    // isEmpty() reports.
    Rect insetBy(double dx, double dy) const
    {
        return { origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy };
    }
    Rect intersection(const Rect& other) const
    {
        double left = std::max(minX(), other.minX());
        double top = std::max(minY(), other.minY());
        double right = std::min(maxX(), other.maxX());
        double bottom = std::min(maxY(), other.maxY());
        // Rectangles that are apart or only touch give the zero rectangle, not the edge where they
        // meet.
        if (right <= left || bottom <= top)
            return {};
        // Spans 0 to 10 and 6 to 20 give left 6 and right 10, so a width of 4.
        return { left, top, right - left, bottom - top };
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect unionWith(const Rect& other) const
    {
        // When both are empty this rectangle comes back unchanged, origin included.
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return other;
        // For example (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15), gap included.
        double left = std::min(minX(), other.minX());
        double top = std::min(minY(), other.minY());
        return { left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top };
    }
    // Shared edges are allowed, so a rectangle contains itself.
    bool containsRect(const Rect& other) const
    {
        return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
    }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
    // Each inset moves its own edge inwards: left 10 and right 5 turn a width of 100 at x 0 into
    // 85 at x 10.
    Rect apply(const Rect& r) const
    {
        return { r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom };
    }
};

// A 2-D affine transform [a b 0; c d 0; tx ty 1], applied as x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform scale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static AffineTransform rotation(double radians)
    {
        double cs = std::cos(radians), sn = std::sin(radians);
        // With y growing downwards a positive angle turns clockwise on screen: a quarter turn
        // takes (1, 0) to (0, 1), below the origin.
        return { cs, sn, -sn, cs, 0, 0 };
    }
    // The comparison is exact, so a rotation by a full turn does not count: the computed sine is
    // not quite zero.
    bool isIdentity() const { return *this == AffineTransform {}; }
    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The bounding box of the rectangle's four corners once transformed.
    Rect applyToRect(const Rect& r) const
    {
        // All four corners are needed, since after a rotation any of them may be the outermost.
        Point corners[] = { apply(r.origin), apply({ r.maxX(), r.minY() }), apply({ r.minX(), r.maxY() }),
            apply({ r.maxX(), r.maxY() }) };
        // Starting from a real corner and not from zero keeps the origin out of the box. A 10 by
        // 20 rectangle at the origin, given a quarter turn, yields (-20, 0, 20, 10).
        double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (const Point& corner : corners) {
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
            top = std::min(top, corner.y);
            bottom = std::max(bottom, corner.y);
        }
        return { left, top, right - left, bottom - top };
    }
};

} // namespace veltrane::kit
