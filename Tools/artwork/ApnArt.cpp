// Pictures of the APN switch: home buttons and background, list backgrounds and row icons.
#include "ApnDrawings.h"
#include "ArtworkCatalog.h"
#include "Glyphs.h"

namespace artwork {

namespace apn {

    // In a 100 by 60 box the body is 94 by 54 at (3, 2), which leaves four points below it for the
    // shadow. The shadow is painted first so that the body covers its middle, and the outline
    // comes after the gloss so that it stays crisp.
    void homeButton(Painter& painter, Box box, HomeButton kind)
    {
        Box body { box.x + 3, box.y + 2, box.width - 6, box.height - 6 };
        painter.shadow(body, 10, 3, 0.25);
        Colour base = kind == HomeButton::Settings ? palette::barTint : palette::steelBlue;
        painter.fillRoundedVertical(body, 10, base.mixed(palette::white, 0.18), base.mixed(palette::progressFill, 0.2));
        // A faint white layer over the top 45 per cent gives the gloss, 24.3 points of a 54-point
        // body.
        painter.roundedRect(Box { body.x, body.y, body.width, body.height * 0.45 }, 10);
        painter.fill(palette::white.withAlpha(0.08));
        painter.strokeRounded(body, 10, base.mixed(palette::progressFill, 0.45), 1);

        // Glyph and caption are stacked by fixed offsets: the glyph takes 5 to 29 below the body's
        // top and the caption 31 to 49. A body much lower than 54 points would push the caption
        // over its edge.
        double glyph = 24;
        Box glyphBox { body.midX() - glyph / 2, body.y + 5, glyph, glyph };
        const char* caption = "";
        switch (kind) {
        case HomeButton::Public:
            glyphs::globe(painter, glyphBox, palette::white);
            caption = "公网";
            break;
        case HomeButton::Settings:
            glyphs::gear(painter, glyphBox, palette::activateGreen);
            caption = "设置";
            break;
        case HomeButton::Private:
            glyphs::padlock(painter, glyphBox, palette::white);
            caption = "专网";
            break;
        }
        painter.text(caption, Box { body.x, body.y + 31, body.width, 18 },
            TextStyle { 15, palette::white, Weight::Bold, Align::Centre });
    }

    // Corner and glyph sizes follow the box width, so the icon can be drawn at other sizes: 40
    // points give a corner of 8.8 and a glyph inset of 8. The private row uses the bar tint and a
    // green padlock, unlike the private home button, which is steel blue with a white one.
    void rowIcon(Painter& painter, Box box, Network network)
    {
        Colour base = network == Network::Public ? palette::steelBlue : palette::barTint;
        painter.fillRoundedVertical(box, box.width * 0.22, base.mixed(palette::white, 0.15), base);
        Box glyph = box.inset(box.width * 0.2);
        if (network == Network::Public)
            glyphs::globe(painter, glyph, palette::white);
        else
            glyphs::padlock(painter, glyph, palette::activateGreen);
    }

    void addIcon(Painter& painter, Box box)
    {
        // The circle is the shape being filled; the box given to the fill sets the span of the
        // gradient.
        painter.circle(box.midX(), box.midY(), box.width / 2);
        painter.fillVertical(box, palette::activateGreen.mixed(palette::white, 0.2),
            palette::activateGreen.mixed(palette::progressFill, 0.1));
        painter.plusSign(box.midX(), box.midY(), box.width * 0.5, palette::white, box.width * 0.12);
    }

    // The sizes follow the box. At 50 by 20 the radius is 10 and the knob's 9, which leaves a
    // one-point rim of track. When on, the knob is centred at 40 and the text spans 4 to 29; when
    // off, the knob is centred at 10 and the text spans 21 to 46, so the word stays on the side
    // the knob has left.
    void toggle(Painter& painter, Box box, bool on)
    {
        double radius = box.height / 2;
        painter.fillRounded(box, radius, on ? palette::activateGreen : palette::page);
        painter.strokeRounded(
            box, radius, on ? palette::activateGreen.mixed(palette::progressFill, 0.2) : palette::rule, 1);
        painter.text(on ? "ON" : "OFF", Box { on ? box.x + 4 : box.midX() - 4, box.y, box.width / 2, box.height },
            TextStyle { box.height * 0.42, on ? palette::white : palette::textGrey, Weight::Bold, Align::Centre });
        double knobX = on ? box.right() - radius : box.x + radius;
        painter.fillCircle(knobX, box.midY(), radius - 1, palette::white);
        // The knob's path is laid again because the rim is a separate stroke over the filled disc.
        painter.circle(knobX, box.midY(), radius - 1);
        painter.stroke(palette::rule, 0.8);
    }

} // namespace apn

namespace {

    void drawPageBackground(Painter& painter, Box box)
    {
        // The rectangle starts at the origin rather than at the box's corner. The two agree
        // because the catalogue passes a box at (0, 0).
        cairo_rectangle(painter.context(), 0, 0, box.width, box.height);
        painter.fillVertical(box, palette::page, palette::pageDeep);
    }

    void drawHomeBackground(Painter& painter, Box box)
    {
        drawPageBackground(painter, box);
        // The tint fades from 16 per cent to nothing over exactly the height of this band, so no
        // edge shows at its foot.
        cairo_rectangle(painter.context(), 0, 0, box.width, 130);
        painter.fillVertical(
            Box { 0, 0, box.width, 130 }, palette::steelBlue.withAlpha(0.16), palette::steelBlue.withAlpha(0));
        // At 320 by 416 the globe spans x 170 to 360 and y 246 to 436, so the canvas cuts off its
        // right and lower rims on purpose of the layout.
        glyphs::globe(painter, Box { box.width - 150, box.height - 170, 190, 190 }, palette::steelBlue.withAlpha(0.07));
        painter.text(
            "Dravix", Box { 0, 34, box.width, 40 }, TextStyle { 30, palette::barTint, Weight::Bold, Align::Centre });
        painter.text("公网、专网 APN 一键切换", Box { 0, 74, box.width, 22 },
            TextStyle { 14, palette::textGrey, Weight::Regular, Align::Centre });
    }

    void drawListBackground(Painter& painter, Box box)
    {
        drawPageBackground(painter, box);
        glyphs::globe(painter, Box { box.width - 120, box.height - 130, 150, 150 }, palette::steelBlue.withAlpha(0.05));
    }

} // namespace

// No entry names a file kind, so each takes the default and becomes a single @2x PNG. The lambdas
// fix the button or network kind, because a catalogue drawing receives only a painter and a box;
// addIcon already has that form.
void addApnArtwork(ArtworkCatalog& catalog)
{
    using apn::HomeButton;
    catalog.add("mainbackImg", 320, 416, drawHomeBackground);
    catalog.add("tablebackImg", 320, 420, drawListBackground);
    catalog.add(
        "button_left", 100, 60, [](Painter& painter, Box box) { apn::homeButton(painter, box, HomeButton::Public); });
    catalog.add("button_middle", 80, 60,
        [](Painter& painter, Box box) { apn::homeButton(painter, box, HomeButton::Settings); });
    catalog.add(
        "button_right", 100, 60, [](Painter& painter, Box box) { apn::homeButton(painter, box, HomeButton::Private); });
    catalog.add("addAPNimg", 24, 24, apn::addIcon);
    catalog.add("InternetTableRowImg", 40, 40,
        [](Painter& painter, Box box) { apn::rowIcon(painter, box, apn::Network::Public); });
    catalog.add("IntrantTableRowImg", 40, 40,
        [](Painter& painter, Box box) { apn::rowIcon(painter, box, apn::Network::Private); });
}

} // namespace artwork
