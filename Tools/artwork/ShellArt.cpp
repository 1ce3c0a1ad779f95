// The shell's own pictures: bars, tabs, the More menu, back buttons and the application icon.
#include "ArtworkCatalog.h"
#include "Glyphs.h"

#include <array>
#include <cmath>

namespace artwork {

namespace {

    // Expects a box starting at the origin: the gradient uses the box's own corner, but both
    // hairlines start at x 0 and the upper one sits at y 0.
    void drawBar(Painter& painter, Box box)
    {
        // fillVertical fills whatever path is current, so the rectangle has to be laid down first.
        cairo_rectangle(painter.context(), box.x, box.y, box.width, box.height);
        painter.fillVertical(box, palette::barTop, palette::barBottom);
        // The hairlines come after the gradient, which would otherwise cover them.
        painter.fillRect(Box { 0, 0, box.width, 0.5 }, palette::barHighlight.withAlpha(0.8));
        painter.fillRect(Box { 0, box.bottom() - 0.5, box.width, 0.5 }, palette::progressFill);
    }

    // All measures are fractions of the width, so one drawing serves both icon sizes: the corner
    // radius is 10.26 points at 57 and 5.22 at 29.
    void drawAppIcon(Painter& painter, Box box)
    {
        double radius = box.width * 0.18;
        painter.fillRoundedVertical(box, radius, palette::steelBlue.mixed(palette::white, 0.12), palette::barTint);
        // A faint white sheen over the upper half, with the same radius so that it follows the
        // icon's top corners.
        painter.roundedRect(Box { box.x, box.y, box.width, box.height * 0.5 }, radius);
        painter.fill(palette::white.withAlpha(0.08));
        // The mark is a centred square: at 57 points it is 37.62 wide and starts 9.69 from each
        // edge.
        double mark = box.width * 0.66;
        glyphs::shieldMark(painter, Box { box.midX() - mark / 2, box.midY() - mark / 2, mark, mark });
    }

    // A back button on the navy bar: a rim, a faint fill and a chevron pointing back.
    void drawBackButton(Painter& painter, Box box, bool pointed)
    {
        // A stroke straddles its path, so the 1-point rim needs half a point outside the body; the
        // inset keeps it within the picture.
        Box body = box.inset(1);
        cairo_t* cr = painter.context();
        // Runs clockwise from the tip. For the 50 by 30 picture the tip is at (1, 15) and the
        // slanted edges meet the straight ones at x 11. cairo_arc joins the current point to its
        // start, which draws the right edge between the two corners.
        if (pointed) {
            double tip = 10;
            cairo_move_to(cr, body.x, body.midY());
            cairo_line_to(cr, body.x + tip, body.y);
            cairo_line_to(cr, body.right() - 4, body.y);
            cairo_arc(cr, body.right() - 4, body.y + 4, 4, -M_PI / 2, 0);
            cairo_arc(cr, body.right() - 4, body.bottom() - 4, 4, 0, M_PI / 2);
            cairo_line_to(cr, body.x + tip, body.bottom());
            cairo_close_path(cr);
        } else {
            painter.roundedRect(body, 5);
        }
        // The same outline is needed twice, for the fill and then for the rim, so it is copied
        // before fillVertical uses it. The copy belongs to this function and must be destroyed
        // once appended.
        cairo_path_t* outline = cairo_copy_path(cr);
        painter.fillVertical(
            body, palette::steelBlue.mixed(palette::white, 0.1), palette::barTint.mixed(palette::steelBlue, 0.5));
        cairo_append_path(cr, outline);
        painter.stroke(palette::progressFill.withAlpha(0.8), 1);
        cairo_path_destroy(outline);
        // The tip takes up room on the left, so the chevron moves 3 points right to look centred
        // in the body: x 28 in the pointed button, 22 in the plain one.
        painter.chevron(box.midX() + (pointed ? 3 : 0), box.midY(), 13, true, palette::white, 2.4);
    }

    void drawMenuCell(Painter& painter, Box box)
    {
        cairo_rectangle(painter.context(), box.x, box.y, box.width, box.height);
        // withAlpha comes last, so both ends of the blend are equally translucent and a little of
        // what lies behind shows through.
        painter.fillVertical(
            box, palette::barTint.mixed(palette::barHighlight, 0.18).withAlpha(0.96), palette::barTint.withAlpha(0.96));
        painter.fillRect(Box { 0, 0, box.width, 0.5 }, palette::barHighlight.withAlpha(0.35));
    }

    // The name doubles as the catalogue key, and any glyph function with this signature can be
    // plugged in.
    struct TabIcon {
        const char* name;
        void (*draw)(Painter&, Box, Colour);
    };

    // The array size must match the list: a missing row would leave null pointers that the
    // registration loop then uses.
    constexpr std::array<TabIcon, 5> tabIcons { {
        { "News", glyphs::newspaper },
        { "Apps", glyphs::appGrid },
        { "Contacts", glyphs::people },
        { "FlowData", glyphs::bars },
        { "More", glyphs::moreDots },
    } };

} // namespace

void addShellArtwork(ArtworkCatalog& catalog)
{
    catalog.add("Navibar", 320, 44, drawBar);
    catalog.add("NavigationBar", 320, 44, [](Painter& painter, Box box) {
        drawBar(painter, box);
        // Covers the bottom 2 points, including the dark hairline drawBar has just put there.
        painter.fillRect(Box { 0, box.bottom() - 2, box.width, 2 }, palette::activateGreen);
    });
    catalog.add("BackIcon", 44, 30, [](Painter& painter, Box box) { drawBackButton(painter, box, false); });
    catalog.add("back", 50, 30, [](Painter& painter, Box box) { drawBackButton(painter, box, true); });

    catalog.add("TabbarBackground", 320, 49, [](Painter& painter, Box box) {
        cairo_rectangle(painter.context(), 0, 0, box.width, box.height);
        painter.fillVertical(box, palette::barTint, palette::progressFill);
        painter.fillRect(Box { 0, 0, box.width, 0.5 }, palette::barHighlight);
    });
    catalog.add("TabSelectedMask", 64, 49, [](Painter& painter, Box box) {
        Box highlight { 3, 2, box.width - 6, box.height - 4 };
        painter.fillRoundedVertical(highlight, 5, palette::white.withAlpha(0.2), palette::white.withAlpha(0.06));
        // The green marker spans x 20 to 44 on the highlight's top edge, so it is drawn after it.
        painter.fillRounded(Box { box.midX() - 12, 2, 24, 2 }, 1, palette::activateGreen);
    });
    for (const TabIcon& icon : tabIcons) {
        // Captures the entry by value, so the callback doesn't depend on the loop variable. The
        // 2-point inset leaves a 26-point square for the glyph.
        catalog.add(icon.name, 30, 30,
            [icon](Painter& painter, Box box) { icon.draw(painter, box.inset(2), palette::iconGrey); });
        catalog.add(std::string(icon.name) + "_selected", 30, 30,
            [icon](Painter& painter, Box box) { icon.draw(painter, box.inset(2), palette::white); });
    }

    catalog.add("Icon", 57, 57, drawAppIcon, Files::BothScales);
    catalog.add("Icon-Small", 29, 29, drawAppIcon);
    catalog.add("Icon-Small_selected", 29, 29, [](Painter& painter, Box box) {
        drawAppIcon(painter, box);
        // The 0.18 must stay equal to the factor in drawAppIcon, or the rim leaves the icon's
        // corners.
        painter.strokeRounded(box, box.width * 0.18, palette::activateGreen, 1.5);
    });

    catalog.add("AboutCell", 114, 34, drawMenuCell);
    catalog.add("SettingCell", 114, 42, drawMenuCell);
    catalog.add("AboutLine", 114, 1, [](Painter& painter, Box box) {
        // Splits the single point into a dark half above a light one, which reads as an engraved
        // groove.
        painter.fillRect(Box { 0, 0, box.width, 0.5 }, palette::progressFill);
        painter.fillRect(Box { 0, 0.5, box.width, 0.5 }, palette::barHighlight.withAlpha(0.6));
    });
    catalog.add("About", 20, 20, [](Painter& painter, Box box) { glyphs::info(painter, box, palette::white); });
    catalog.add("Setting", 20, 20, [](Painter& painter, Box box) { glyphs::gear(painter, box, palette::white); });
}

} // namespace artwork
