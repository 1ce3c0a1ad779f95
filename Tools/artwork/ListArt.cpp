// Pictures of the list screens: news, the app catalogue, notifications and pull-to-refresh.
#include "ArtworkCatalog.h"
#include "Glyphs.h"

namespace artwork {

namespace {

    // Works from the origin, so the box must start at (0, 0).
    void drawNewsPlaceholder(Painter& painter, Box box)
    {
        cairo_t* cr = painter.context();
        cairo_rectangle(cr, 0, 0, box.width, box.height);
        painter.fillVertical(box, palette::steelBlue, palette::barTint);
        // Soft rays from the upper left give the empty page some depth.
        for (int ray = 0; ray < 5; ++ray) {
            // The rays share one corner outside the picture and end 20 points below it, so neither
            // end shows. At that lower end they are 28 wide with 27 between them: 60 to 88, then
            // 115 to 143, up to 280 to 308.
            double spread = 60 + ray * 55;
            cairo_move_to(cr, -20, -20);
            cairo_line_to(cr, spread, box.height + 20);
            cairo_line_to(cr, spread + 28, box.height + 20);
            cairo_close_path(cr);
            painter.fill(palette::white.withAlpha(0.035));
        }
        double glyph = 64;
        // Centred in the part above the lowest 32 points, which is the height of the caption band
        // registered below. With a height of 180 the middle is y 74 instead of 90.
        glyphs::newspaper(painter, Box { box.midX() - glyph / 2, (box.height - 32) / 2 - glyph / 2, glyph, glyph },
            palette::white.withAlpha(0.45));
    }

    // Both ends of the gradient are translucent, so what lies beneath shows through, less so
    // towards the bottom.
    void drawCaptionBand(Painter& painter, Box box)
    {
        cairo_rectangle(painter.context(), 0, 0, box.width, box.height);
        painter.fillVertical(box, palette::progressFill.withAlpha(0.25), palette::progressFill.withAlpha(0.6));
        painter.fillRect(Box { 0, 0, box.width, 0.5 }, palette::white.withAlpha(0.25));
    }

    void drawSegmentBar(Painter& painter, Box box)
    {
        cairo_rectangle(painter.context(), 0, 0, box.width, box.height);
        painter.fillVertical(box, palette::barTint.mixed(palette::steelBlue, 0.35), palette::barTint);
        painter.fillRect(Box { 0, 0, box.width, 0.5 }, palette::barHighlight.withAlpha(0.5));
        painter.fillRect(Box { 0, box.bottom() - 1, box.width, 1 }, palette::progressFill);
        // Three dividers' worth: the catalogue shows three segments.
        for (int divider = 1; divider < 3; ++divider) {
            // Multiplying before dividing keeps the sum in floating point: 320 gives 106.67 and
            // 213.33. Written with divider / 3 first, integer division would make both zero.
            double x = box.width * divider / 3;
            // A dark hairline left of the boundary and a light one right of it read as an engraved
            // groove. Both stop 7 points short of the bar's top and bottom.
            painter.fillRect(Box { x - 0.5, 7, 0.5, box.height - 14 }, palette::progressFill.withAlpha(0.8));
            painter.fillRect(Box { x, 7, 0.5, box.height - 14 }, palette::barHighlight.withAlpha(0.35));
        }
    }

    // An upward triangle: the base fills the bottom edge and the tip touches the middle of the
    // top.
    void drawSegmentMarker(Painter& painter, Box box)
    {
        cairo_t* cr = painter.context();
        cairo_move_to(cr, 0, box.height);
        cairo_line_to(cr, box.midX(), 0);
        cairo_line_to(cr, box.width, box.height);
        cairo_close_path(cr);
        painter.fill(palette::white);
    }

    // Outlines shaft and head as one path, so a single gradient runs through the whole downward
    // arrow without a seam.
    void drawPullArrow(Painter& painter, Box box)
    {
        cairo_t* cr = painter.context();
        double shaftWidth = 7;
        double headHeight = 16;
        cairo_move_to(cr, box.midX() - shaftWidth / 2, 3);
        cairo_line_to(cr, box.midX() + shaftWidth / 2, 3);
        // headHeight counts from the box's bottom and includes the 2-point margin under the tip.
        // In a box 55 high the shaft runs from 3 to 39 and the head from 39 to 53.
        cairo_line_to(cr, box.midX() + shaftWidth / 2, box.bottom() - headHeight);
        cairo_line_to(cr, box.right() - 2, box.bottom() - headHeight);
        cairo_line_to(cr, box.midX(), box.bottom() - 2);
        cairo_line_to(cr, box.x + 2, box.bottom() - headHeight);
        cairo_line_to(cr, box.midX() - shaftWidth / 2, box.bottom() - headHeight);
        cairo_close_path(cr);
        painter.fillVertical(box, palette::iconGrey.withAlpha(0.5), palette::steelBlue);
    }

    // A raised, rounded push button; the app draws its title over it.
    void drawPushButton(Painter& painter, Box box, Colour colour)
    {
        // Half a point in, the fill ends along the middle of the 1-point border drawn last, so the
        // border hides its edge.
        Box body = box.inset(0.5);
        painter.fillRoundedVertical(
            body, 5, colour.mixed(palette::white, 0.2), colour.mixed(palette::progressFill, 0.15));
        // A faint white layer over the upper half gives the raised look. It has rounded corners of
        // its own, so it stays within the button's top corners.
        painter.roundedRect(Box { body.x, body.y, body.width, body.height / 2 }, 5);
        painter.fill(palette::white.withAlpha(0.1));
        painter.strokeRounded(box, 5.5, colour.mixed(palette::progressFill, 0.35), 1);
    }

    // Card and screen are both measured from the box, by 1 and 10 points, which leaves a white
    // border of 9 around the screen.
    void drawScreenshotFrame(Painter& painter, Box box)
    {
        Box cardBox = box.inset(1);
        painter.fillRounded(cardBox, 8, palette::white);
        painter.strokeRounded(cardBox, 8, palette::rule, 1);
        Box screen = box.inset(10);
        painter.fillRoundedVertical(screen, 4, palette::page, palette::pageDeep);
        double glyph = 56;
        glyphs::appGrid(painter, Box { screen.midX() - glyph / 2, screen.midY() - glyph / 2, glyph, glyph },
            palette::white.withAlpha(0.8));
    }

    // Needs a square box, since the radius comes from the width alone. At 18 points a white disc
    // of radius 9 lies under a red one of 7.5, leaving a white rim of 1.5.
    void drawBadge(Painter& painter, Box box)
    {
        painter.fillCircle(box.midX(), box.midY(), box.width / 2, palette::white);
        painter.circle(box.midX(), box.midY(), box.width / 2 - 1.5);
        // Fills the circle laid down just before; the box only sets where the gradient starts and
        // ends.
        painter.fillVertical(
            box, palette::alertRed.mixed(palette::white, 0.2), palette::alertRed.mixed(palette::progressFill, 0.15));
    }

    // One flag drives the disc's colour, the envelope's colour, whether the envelope is open and
    // whether the red dot appears, so the two states stay the same in size and position.
    void drawReadMark(Painter& painter, Box box, bool read)
    {
        Colour ring = read ? palette::page : palette::steelBlue.mixed(palette::white, 0.82);
        painter.fillCircle(box.midX(), box.midY(), box.width / 2, ring);
        Box glyph = box.inset(6);
        glyphs::envelope(painter, glyph, read ? palette::iconGrey : palette::steelBlue, read);
        // Drawn last to lie over the disc. In a box of 32 it covers x 22 to 30 and y 2 to 10, so
        // it is not cut off.
        if (!read)
            painter.fillCircle(box.right() - 6, box.y + 6, 4, palette::alertRed);
    }

} // namespace

void addListArtwork(ArtworkCatalog& catalog)
{
    // Grey over white in one point of height gives an etched line. At double scale each half fills
    // its own pixel row; at single scale they blend into one.
    catalog.add("CellSepLine", 320, 1, [](Painter& painter, Box box) {
        painter.fillRect(Box { 0, 0, box.width, 0.5 }, palette::rule);
        painter.fillRect(Box { 0, 0.5, box.width, 0.5 }, palette::white);
    });
    // A chevron is half as wide as its size. Size 11 with a line of 2 takes about 7.5 by 13
    // points, which fits 9 by 14.
    catalog.add("CellArrow", 9, 14,
        [](Painter& painter, Box box) { painter.chevron(box.midX(), box.midY(), 11, false, palette::iconGrey, 2); });
    catalog.add("NewsHeader", 320, 180, drawNewsPlaceholder);
    catalog.add("DescFrame", 320, 32, drawCaptionBand);

    catalog.add("TopbarBackground", 320, 33, drawSegmentBar);
    catalog.add("TopbarArrow", 12, 6, drawSegmentMarker);
    // Shares drawPushButton with the Test picture further down; only colour and size differ, so a
    // change there alters both.
    catalog.add(
        "Install", 60, 26, [](Painter& painter, Box box) { drawPushButton(painter, box, palette::activateGreen); });
    catalog.add("AppBackground", 290, 420, drawScreenshotFrame);

    catalog.add("PullArrow", 30, 55, drawPullArrow);

    catalog.add(
        "Notification", 26, 26, [](Painter& painter, Box box) { glyphs::bell(painter, box.inset(1), palette::white); });
    catalog.add("NumBackground", 18, 18, drawBadge);
    catalog.add("Read", 32, 32, [](Painter& painter, Box box) { drawReadMark(painter, box, true); });
    catalog.add("Unread", 32, 32, [](Painter& painter, Box box) { drawReadMark(painter, box, false); });
    catalog.add("Test", 120, 36, [](Painter& painter, Box box) { drawPushButton(painter, box, palette::steelBlue); });
}

} // namespace artwork
