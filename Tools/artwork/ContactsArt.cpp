// Pictures of the contacts tab: the page switch, backup and restore, the directory's avatars.
#include "ArtworkCatalog.h"
#include "Glyphs.h"

#include <array>
#include <cmath>

namespace artwork {

namespace {

    // These measure one half; the track behind both is twice as wide, 180 by 30.
    constexpr double switchWidth = 90;
    constexpr double switchHeight = 30;
    constexpr double switchRadius = 6;

    enum class Side { Left, Right };

    // A box rounded on one side only, so the two halves of the switch meet edge to edge.
    void halfRoundedPath(Painter& painter, Box box, double radius, Side side)
    {
        // Cairo joins an arc to the current point with a straight line, so only the corners and
        // the square edge are spelled out. With y pointing down, the left arcs run from the bottom
        // (pi / 2) through the left (pi) to the top, and closing the path adds the last long edge.
        // The right side mirrors this.
        cairo_t* cr = painter.context();
        cairo_new_sub_path(cr);
        if (side == Side::Left) {
            cairo_move_to(cr, box.right(), box.y);
            cairo_line_to(cr, box.right(), box.bottom());
            cairo_arc(cr, box.x + radius, box.bottom() - radius, radius, M_PI / 2, M_PI);
            cairo_arc(cr, box.x + radius, box.y + radius, radius, M_PI, 3 * M_PI / 2);
        } else {
            cairo_move_to(cr, box.x, box.bottom());
            cairo_line_to(cr, box.x, box.y);
            cairo_arc(cr, box.right() - radius, box.y + radius, radius, -M_PI / 2, 0);
            cairo_arc(cr, box.right() - radius, box.bottom() - radius, radius, 0, M_PI / 2);
        }
        cairo_close_path(cr);
    }

    void drawSwitchTrack(Painter& painter, Box box)
    {
        painter.fillRounded(box.inset(0.5), switchRadius, palette::progressFill.withAlpha(0.55));
        painter.strokeRounded(box, switchRadius, palette::barHighlight.withAlpha(0.7), 1);
        // The divider is one point wide and centred on the seam: in the 180-point track it covers
        // 89.5 to 90.5, and y 6 to 24.
        painter.fillRect(Box { box.midX() - 0.5, 6, 1, box.height - 12 }, palette::barHighlight.withAlpha(0.5));
    }

    void drawSwitchHalf(Painter& painter, Box box, Side side)
    {
        // The half sits one point inside its box, and its radius drops by the same point, from 6
        // to 5, so its corners run parallel to the track's.
        Box body = box.inset(1);
        halfRoundedPath(painter, body, switchRadius - 1, side);
        painter.fillVertical(
            body, palette::steelBlue.mixed(palette::white, 0.2), palette::steelBlue.mixed(palette::barTint, 0.3));
        // Filling uses up the path, so it is built again for the outline.
        halfRoundedPath(painter, body, switchRadius - 1, side);
        painter.stroke(palette::segmentTitle.withAlpha(0.6), 0.8);
    }

    struct ActionCard {
        const char* caption;
        const char* detail;
        // Colours both the disc and the arrow on the cloud.
        Colour accent;
        bool arrowUp;
    };

    // A light card with the action's pictogram, caption and a one-line explanation; it is the whole button.
    void drawActionCard(Painter& painter, Box box, const ActionCard& card)
    {
        // The card is placed from the origin and not from the box's corner, so it needs a box at
        // (0, 0). At 280 by 72 it is 272 by 64, with six points left below for the shadow.
        Box body { 4, 2, box.width - 8, box.height - 8 };
        painter.shadow(body, 10, 4, 0.18);
        painter.fillRoundedVertical(body, 10, palette::white, palette::card);
        painter.strokeRounded(body, 10, palette::rule, 1);

        // The columns follow from the card's height. A height of 64 gives a disc of 44, centred at
        // x 38 and ending at 60; the text then starts at 72, twelve points further on.
        double disc = body.height - 20;
        double discX = body.x + 12 + disc / 2;
        painter.fillCircle(discX, body.midY(), disc / 2, card.accent);
        double glyph = disc * 0.72;
        // The arrow takes the disc's own colour, so it looks cut out of the white cloud.
        glyphs::cloud(painter, Box { discX - glyph / 2, body.midY() - glyph / 2, glyph, glyph }, palette::white,
            card.accent, card.arrowUp);

        double textX = body.x + 24 + disc;
        painter.text(card.caption, Box { textX, body.y + 9, body.width, 24 },
            TextStyle { 17, palette::textDark, Weight::Bold, Align::Left });
        painter.text(card.detail, Box { textX, body.y + 31, body.width, 18 },
            TextStyle { 12, palette::textGrey, Weight::Regular, Align::Left });
        painter.chevron(body.right() - 16, body.midY(), 12, false, palette::iconGrey, 2);
    }

    void drawDetailBackground(Painter& painter, Box box)
    {
        cairo_t* cr = painter.context();
        cairo_rectangle(cr, 0, 0, box.width, box.height);
        painter.fillVertical(box, palette::page, palette::pageDeep);
        // The first two circles overlap near the top right corner, where their faint tints add up.
        // All three reach past the canvas, which trims them.
        painter.fillCircle(box.width - 30, 40, 120, palette::steelBlue.withAlpha(0.06));
        painter.fillCircle(box.width - 10, 10, 70, palette::steelBlue.withAlpha(0.05));
        painter.fillCircle(20, box.height - 10, 90, palette::white.withAlpha(0.35));
    }

    // A colour's position becomes its file name, "0" to "9", so reordering the list changes which
    // picture has which colour. A longer list yields more files.
    constexpr std::array<Colour, 10> avatarColours {
        Colour::rgb(71, 101, 157),
        Colour::rgb(137, 206, 21),
        Colour::rgb(236, 146, 48),
        Colour::rgb(52, 160, 164),
        Colour::rgb(150, 92, 170),
        Colour::rgb(224, 87, 82),
        Colour::rgb(48, 128, 200),
        Colour::rgb(96, 170, 90),
        Colour::rgb(200, 120, 150),
        Colour::rgb(110, 120, 140),
    };

    // At 36 points the figure's box is 24 by 24, the size of the glyph grid, so its units are
    // points.
    void drawAvatar(Painter& painter, Box box, Colour colour)
    {
        painter.circle(box.midX(), box.midY(), box.width / 2);
        painter.fillVertical(box, colour.mixed(palette::white, 0.2), colour);
        // A cairo clip can only be narrowed, so it is set between save and restore; otherwise it
        // would also limit whatever is drawn next. The circle is laid again because the fill has
        // used up the first one.
        cairo_save(painter.context());
        painter.circle(box.midX(), box.midY(), box.width / 2);
        cairo_clip(painter.context());
        glyphs::person(
            painter, Box { box.x + 6, box.y + 7, box.width - 12, box.height - 12 }, palette::white.withAlpha(0.95));
        cairo_restore(painter.context());
    }

} // namespace

void addContactsArtwork(ArtworkCatalog& catalog)
{
    catalog.add("SegmentBackground", 2 * switchWidth, switchHeight, drawSwitchTrack);
    catalog.add(
        "Left", switchWidth, switchHeight, [](Painter& painter, Box box) { drawSwitchHalf(painter, box, Side::Left); });
    catalog.add("Right", switchWidth, switchHeight,
        [](Painter& painter, Box box) { drawSwitchHalf(painter, box, Side::Right); });

    catalog.add("Backup", 280, 72, [](Painter& painter, Box box) {
        drawActionCard(painter, box, ActionCard { "备份通讯录", "将本地通讯录备份到云端", palette::steelBlue, true });
    });
    catalog.add("Restore", 280, 72, [](Painter& painter, Box box) {
        drawActionCard(
            painter, box, ActionCard { "恢复通讯录", "将云端通讯录恢复到本地", palette::activateGreen, false });
    });

    catalog.add("Background01", 320, 480, drawDetailBackground);
    for (std::size_t index = 0; index < avatarColours.size(); ++index) {
        // The colour is captured by value because the drawing runs later, in writeAll, when this
        // loop's variables are gone.
        Colour colour = avatarColours[index];
        catalog.add(
            std::to_string(index), 36, 36, [colour](Painter& painter, Box box) { drawAvatar(painter, box, colour); });
    }
}

} // namespace artwork
