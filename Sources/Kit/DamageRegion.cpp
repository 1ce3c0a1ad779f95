/*
 * Keeps a short list of damaged rectangles, none touching another. A new one absorbs those it
 * touches, directly or through growth, and too long a list collapses into one bounding box. Once
 * everything is marked as damaged, further rectangles are ignored until clear().
 */
#include "Kit/DamageRegion.h"

namespace veltrane::kit {

namespace {

    // Shared edges count, unlike in Rect::intersects: spans 0 to 10 and 10 to 20 touch.
    bool touches(const Rect& a, const Rect& b)
    {
        return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
    }

} // namespace

void DamageRegion::add(const Rect& rect)
{
    if (_all || rect.isEmpty())
        return;
    Rect merged = rect;
    // A merge can make the rectangle touch others it did not: repeat until none touches.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto kept = _rects.begin(); kept != _rects.end(); ++kept) {
            if (touches(*kept, merged)) {
                merged = merged.unionWith(*kept);
                // Erasing invalidates the iterator, so the scan starts over with the larger
                // rectangle.
                _rects.erase(kept);
                grew = true;
                break;
            }
        }
    }
    _rects.push_back(merged);
    if (_rects.size() > separateRects) {
        Rect all = bounds();
        _rects.assign(1, all);
    }
}

void DamageRegion::add(const DamageRegion& other)
{
    if (other._all)
        _all = true;
    for (const Rect& rect : other._rects)
        add(rect);
}

void DamageRegion::clear()
{
    _rects.clear();
    _all = false;
}

Rect DamageRegion::bounds() const
{
    Rect all;
    for (const Rect& rect : _rects)
        all = all.unionWith(rect);
    return all;
}

} // namespace veltrane::kit
