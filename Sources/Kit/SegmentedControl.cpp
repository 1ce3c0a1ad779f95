/*
 * Holds a row of segments and the index of the selected one, and converts between points and equal
 * slices of the frame's width. Indexes from callers are range-checked or clamped, so _selected is
 * either noSegment or a valid index. A touch that ends inside goes through segmentAt, and changes
 * the selection only if it hits an enabled segment that is not already selected.
 */
#include "Kit/SegmentedControl.h"

#include <algorithm>
#include <cmath>

namespace veltrane::kit {

SegmentedControl::SegmentedControl() = default;

// Allows 72 points a title, so three titles give 216; an empty list still gets the width of one.
SegmentedControl::SegmentedControl(std::vector<std::string> titles)
    : Control(Rect { 0, 0, 72.0 * std::max<std::size_t>(1, titles.size()), 44 })
{
    for (auto& title : titles)
        _segments.push_back({ std::move(title), Image(), true });
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index)
{
    // Out-of-range positions go to the nearest end: index 9 with three segments appends at 3.
    index = std::clamp(index, 0, numberOfSegments());
    _segments.insert(_segments.begin() + index, Segment { std::move(title), Image(), true });
    // Keeps the same segment selected as it shifts right. With 1 selected, inserting at 0 or 1
    // makes it 2, and inserting at 2 leaves it. noSegment is below any clamped index, so it stays.
    if (_selected >= index)
        ++_selected;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(std::string title, int segment)
{
    if (segment >= 0 && segment < numberOfSegments())
        _segments[segment].title = std::move(title);
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegment(int segment) const
{
    return segment >= 0 && segment < numberOfSegments() ? _segments[segment].title : std::string();
}

void SegmentedControl::setImage(Image image, int segment)
{
    if (segment >= 0 && segment < numberOfSegments())
        _segments[segment].image = std::move(image);
    setNeedsDisplay();
}

Image SegmentedControl::imageForSegment(int segment) const
{
    return segment >= 0 && segment < numberOfSegments() ? _segments[segment].image : Image();
}

bool SegmentedControl::isEnabledForSegment(int segment) const
{
    return segment >= 0 && segment < numberOfSegments() && _segments[segment].enabled;
}

void SegmentedControl::setEnabledForSegment(bool enabled, int segment)
{
    if (segment >= 0 && segment < numberOfSegments() && _segments[segment].enabled != enabled) {
        // Disabling the selected segment leaves it selected; the flag only stops taps.
        _segments[segment].enabled = enabled;
        setNeedsDisplay();
    }
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range clears the selection. The enabled flag is not consulted, so code can
    // select a segment that a tap cannot.
    _selected = index >= 0 && index < numberOfSegments() ? index : noSegment;
    setNeedsDisplay();
}

Rect SegmentedControl::rectForSegment(int segment) const
{
    if (segment < 0 || segment >= numberOfSegments())
        return {};
    double width = frame().width() / numberOfSegments();
    return { width * segment, 0, width, frame().height() };
}

int SegmentedControl::segmentAt(Point point) const
{
    if (_segments.empty() || frame().width() <= 0)
        return noSegment;
    // In a 300-point control with three segments, x 250 gives 2. The right edge, x 300, gives 3
    // and is clamped back to 2.
    int index = static_cast<int>(std::floor(point.x / (frame().width() / numberOfSegments())));
    return std::clamp(index, 0, numberOfSegments() - 1);
}

void SegmentedControl::endTracking(const Touch& touch, bool inside)
{
    if (!inside)
        return;
    int index = segmentAt(touch.locationInView(this));
    if (index == noSegment || !_segments[index].enabled)
        return;
    if (index == _selected)
        return;
    // Stored before the event is sent, so a handler that reads selectedSegmentIndex() sees the new
    // value.
    _selected = index;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace veltrane::kit
