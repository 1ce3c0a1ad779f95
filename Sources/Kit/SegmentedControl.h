/*
 * Declares a control whose state is a list of segments and one selected index. Segment widths are
 * not stored but worked out from the frame and the count on each call, so they follow any resize
 * or insertion.
 */
#pragma once

#include "Kit/Control.h"
#include "Kit/Image.h"

#include <string>
#include <vector>

namespace veltrane::kit {

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

// A row of equal segments, one selected. A tap on another segment selects it and sends "value
// changed"; selecting from code sends nothing.
class SegmentedControl : public Control {
public:
    // Stands both for no selection and for a point that hits nothing. Being negative, it fails the
    // same range checks as any bad index.
    static constexpr int noSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(std::vector<std::string> titles);
    const char* className() const override { return "SegmentedControl"; }

    // Cast to int so that comparisons with negative indexes stay signed.
    int numberOfSegments() const { return static_cast<int>(_segments.size()); }
    void insertSegmentWithTitle(std::string title, int index);
    void setTitle(std::string title, int segment);
    std::string titleForSegment(int segment) const;
    void setImage(Image image, int segment);
    Image imageForSegment(int segment) const;
    bool isEnabledForSegment(int segment) const;
    void setEnabledForSegment(bool enabled, int segment);

    int selectedSegmentIndex() const { return _selected; }
    void setSelectedSegmentIndex(int index);
    SegmentedControlStyle style() const { return _style; }
    void setStyle(SegmentedControlStyle style) { setDrawnValue(_style, style); }
    std::optional<Color> tintColor() const { return _tint; }
    void setTintColor(std::optional<Color> color) { setDrawnValue(_tint, color); }

    Rect rectForSegment(int segment) const;
    // Looks at x only; points beyond either side give the nearest end segment. The result is
    // noSegment when there are no segments or no width.
    int segmentAt(Point point) const;

protected:
    void endTracking(const Touch& touch, bool inside) override;

private:
    // New segments start enabled, with an empty image until setImage() is called.
    struct Segment {
        std::string title;
        Image image;
        bool enabled = true;
    };
    std::vector<Segment> _segments;
    int _selected = noSegment;
    SegmentedControlStyle _style = SegmentedControlStyle::Plain;
    std::optional<Color> _tint;
};

} // namespace veltrane::kit
