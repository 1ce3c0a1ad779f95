// Pictures of the traffic tab: month bars, alternating rows and the four counter icons.
#include "ArtworkCatalog.h"
#include "Glyphs.h"

#include <cmath>

namespace artwork {

namespace {

    // Grouped rows are 302 points wide on a 320-point table, the same inset as the month bar.
    constexpr double rowWidth = 302;
    constexpr double rowHeight = 44;

    // There is no rule along the top: in a stack, the bottom rule of the row above already
    // separates the two, and a second would double the line.
    void drawRow(Painter& painter, Box box, Colour fill)
    {
        painter.fillRect(box, fill);
        painter.fillRect(Box { 0, 0, 0.5, box.height }, palette::rule);
        painter.fillRect(Box { box.width - 0.5, 0, 0.5, box.height }, palette::rule);
        painter.fillRect(Box { 0, box.height - 0.5, box.width, 0.5 }, palette::rule);
    }

    void drawMonthBar(Painter& painter, Box box)
    {
        cairo_t* cr = painter.context();
        constexpr double radius = 6;
        cairo_new_sub_path(cr);
        // Only the top corners are rounded. The path starts at the bottom left, the first arc adds
        // the left edge up to (0, 6), and closing the path draws the square bottom edge.
        cairo_move_to(cr, 0, box.height);
        cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
        cairo_arc(cr, box.width - radius, radius, radius, -M_PI / 2, 0);
        cairo_line_to(cr, box.width, box.height);
        cairo_close_path(cr);
        painter.fillVertical(box, palette::steelBlue, palette::barTint);
        // Starts and ends one radius in, from x 6 to 296 on the 302-point bar, because nearer the
        // ends the line would stick out past the curved corners.
        painter.fillRect(Box { radius, 0.5, box.width - 2 * radius, 0.5 }, palette::white.withAlpha(0.25));
    }

    enum class Link { Wifi, Cellular };

    // The link's pictogram with a small arrow in the corner: green for received, orange for sent.
    void drawCounterIcon(Painter& painter, Box box, Link link, bool received)
    {
        // Both pictograms use fixed coordinates meant for a 24-point picture at the origin,
        // keeping to the upper left to leave room for the badge.
        if (link == Link::Wifi) {
            glyphs::wifi(painter, Box { 0, 1, 19, 19 }, palette::steelBlue);
        } else {
            painter.fillRounded(Box { 0.5, 2.5, 18, 14 }, 3, palette::steelBlue);
            // Uses the same box as the rounded plate, so the label is centred on it in both
            // directions.
            painter.text(
                "3G", Box { 0.5, 2.5, 18, 14 }, TextStyle { 9.5, palette::white, Weight::Bold, Align::Centre });
        }
        Colour accent = received ? palette::activateGreen : palette::warmOrange;
        // Drawn after the pictogram because they overlap: the centre is (18, 18) with radius 6, so
        // the disc just touches the right and bottom edges.
        painter.fillCircle(box.width - 6, box.height - 6, 6, accent);
        // Received data points down and sent data up, hence the negation.
        painter.arrow(box.width - 6, box.height - 6, 7, !received, palette::white, 1.5);
    }

} // namespace

void addTrafficArtwork(ArtworkCatalog& catalog)
{
    catalog.add(
        "FlowRow0", rowWidth, rowHeight, [](Painter& painter, Box box) { drawRow(painter, box, palette::white); });
    // Sixty per cent of the way from card to page, which takes red from 250 to 241.6: just dark
    // enough to tell from the white row.
    catalog.add("FlowRow1", rowWidth, rowHeight,
        [](Painter& painter, Box box) { drawRow(painter, box, palette::card.mixed(palette::page, 0.6)); });
    catalog.add("FlowGroupBar", rowWidth, 30, drawMonthBar);
    catalog.add("wifidown", 24, 24, [](Painter& painter, Box box) { drawCounterIcon(painter, box, Link::Wifi, true); });
    catalog.add("wifiup", 24, 24, [](Painter& painter, Box box) { drawCounterIcon(painter, box, Link::Wifi, false); });
    catalog.add(
        "3gdown", 24, 24, [](Painter& painter, Box box) { drawCounterIcon(painter, box, Link::Cellular, true); });
    catalog.add(
        "3gup", 24, 24, [](Painter& painter, Box box) { drawCounterIcon(painter, box, Link::Cellular, false); });
}

} // namespace artwork
