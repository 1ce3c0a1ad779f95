// Schematic pictures for the APN help page: simplified drawings of the screens each step describes.
// They are placeholders until the help is illustrated from snapshots of the real screens.
#include "ApnDrawings.h"
#include "ArtworkCatalog.h"
#include "Glyphs.h"

namespace artwork {

namespace {

    // Shared by ring and warningTriangle, so the marks that draw the reader's eye keep one colour
    // across the help pictures.
    constexpr Colour callout = palette::warmOrange;

    // A phone screen as a light card with a navy title bar; returns the area under the bar.
    Box mockScreen(Painter& painter, Box box, const std::string& title)
    {
        // The 4-point margin holds the shadow: with depth 4 its widest rim reaches 2 points past
        // the card at each side and 4 below it.
        Box screen = box.inset(4);
        painter.shadow(screen, 8, 4, 0.3);
        painter.fillRounded(screen, 8, palette::page);
        // The bar is a plain rectangle, so it is painted through a clip of the card's outline to
        // keep the top corners round. A cairo clip can only shrink, so the save and restore pair
        // is what lets later drawing reach the rest of the picture.
        cairo_save(painter.context());
        painter.roundedRect(screen, 8);
        cairo_clip(painter.context());
        Box bar { screen.x, screen.y, screen.width, 34 };
        cairo_rectangle(painter.context(), bar.x, bar.y, bar.width, bar.height);
        painter.fillVertical(bar, palette::barTop, palette::barBottom);
        cairo_restore(painter.context());
        painter.text(title, bar, TextStyle { 15, palette::white, Weight::Bold, Align::Centre });
        // In a picture 320 by 290 the card is 312 by 282 at (4, 4) and the bar ends at y 38, which
        // leaves an area 312 by 248. Callers place their rows relative to this box.
        return Box { screen.x, bar.bottom(), screen.width, screen.bottom() - bar.bottom() };
    }

    // The bar spans y 4 to 38 of the picture. Callers pass a box 22 high starting at y 10, which
    // leaves 6 points of bar above and below the button.
    void barButton(Painter& painter, Box box, const std::string& title)
    {
        painter.fillRounded(box, 4, palette::steelBlue);
        painter.strokeRounded(box, 4, palette::progressFill.withAlpha(0.6), 1);
        painter.text(title, box, TextStyle { 12, palette::white, Weight::Bold, Align::Centre });
    }

    // Expects the card's box, that is the picture's box after mockScreen's inset of 4, whereas the
    // bar buttons are placed from the outer box.
    void backMark(Painter& painter, Box screenBox)
    {
        painter.chevron(screenBox.x + 20, screenBox.y + 21, 12, true, palette::white, 2.2);
    }

    // A radius of half the height gives capsule ends. The stroke is drawn inside the box, so
    // callers enlarge the box around the thing they point at.
    void ring(Painter& painter, Box box)
    {
        painter.strokeRounded(box, box.height / 2, callout, 2.5);
    }

    // Pass 0 for the left half or 1 for the right. Other values would fill the right half yet
    // leave both labels in steel blue.
    void segment(Painter& painter, Box box, int selected)
    {
        painter.fillRounded(box, 5, palette::white);
        painter.strokeRounded(box, 5, palette::steelBlue, 1);
        // The chosen half is painted over the white base and outline, and the labels come last so
        // that the white one lies on the filled half.
        Box half { selected == 0 ? box.x : box.midX(), box.y, box.width / 2, box.height };
        painter.fillRounded(half, 5, palette::steelBlue);
        painter.text("公网", Box { box.x, box.y, box.width / 2, box.height },
            TextStyle { 13, selected == 0 ? palette::white : palette::steelBlue, Weight::Bold, Align::Centre });
        painter.text("专网", Box { box.midX(), box.y, box.width / 2, box.height },
            TextStyle { 13, selected == 1 ? palette::white : palette::steelBlue, Weight::Bold, Align::Centre });
    }

    // Offsets suit a row 48 high. The title centres 16 points below the top and the APN name 33
    // below it.
    void recordRow(Painter& painter, Box row, const std::string& title, const std::string& apnName, bool on)
    {
        painter.fillRect(row, palette::white);
        painter.fillRect(Box { row.x, row.bottom() - 0.5, row.width, 0.5 }, palette::rule);
        apn::rowIcon(painter, Box { row.x + 10, row.midY() - 15, 30, 30 }, apn::Network::Public);
        painter.text(title, Box { row.x + 50, row.y + 6, 160, 20 },
            TextStyle { 14, palette::textDark, Weight::Bold, Align::Left });
        painter.text(apnName, Box { row.x + 50, row.y + 25, 160, 16 },
            TextStyle { 11, palette::textGrey, Weight::Regular, Align::Left });
        // The switch is 54 wide and ends 10 points before the row's edge. drawListScreen repeats
        // this position when it rings the switch, so move both together.
        apn::toggle(painter, Box { row.right() - 64, row.midY() - 12, 54, 24 }, on);
    }

    // The picture's height also chooses the content: under 250 points the row for a new APN is
    // left out, and ringAddRow then has no effect. ringSwitch both turns the first record's switch
    // on and rings it.
    void drawListScreen(Painter& painter, Box box, bool ringAddRow, bool ringSwitch)
    {
        Box content = mockScreen(painter, box, "APN设置");
        backMark(painter, box.inset(4));
        barButton(painter, Box { box.right() - 58, box.y + 10, 46, 22 }, "删除");
        segment(painter, Box { content.midX() - 80, content.y + 8, 160, 26 }, 0);
        double y = content.y + 42;
        Box firstRow { content.x, y, content.width, 48 };
        recordRow(painter, firstRow, "公网APN", "ravelo", ringSwitch);
        recordRow(painter, Box { content.x, y + 48, content.width, 48 }, "公网APN2", "tesmik", false);
        // The ring leaves 6 points at either side of the switch and 5 above and below it.
        if (ringSwitch)
            ring(painter, Box { firstRow.right() - 70, firstRow.midY() - 17, 66, 34 });
        // With a height of 210 the card ends at y 206, while the add row would run from 184 to 224
        // and spill over its edge. At 290 the card ends at 286 and the row fits.
        if (box.height < 250)
            return;
        Box addRow { content.x, y + 104, content.width, 40 };
        apn::addIcon(painter, Box { addRow.midX() - 52, addRow.midY() - 11, 22, 22 });
        painter.text(" 新建APN", Box { addRow.midX() - 28, addRow.y, 100, addRow.height },
            TextStyle { 15, palette::textDark, Weight::Bold, Align::Left });
        // Icon and label are placed around the row's middle, so the ring is too: it runs from 62
        // points left of it to 74 right, 10 points clear of the icon.
        if (ringAddRow)
            ring(painter, Box { addRow.midX() - 62, addRow.y + 2, 136, addRow.height - 4 });
    }

    // Shows the form for a new record with its finish button ringed. Six rows of 44 points set the
    // height the picture needs.
    void drawFormScreen(Painter& painter, Box box)
    {
        Box content = mockScreen(painter, box, "新建APN");
        backMark(painter, box.inset(4));
        Box save { box.right() - 58, box.y + 10, 46, 22 };
        barButton(painter, save, "完成");
        // The ring is 30 high and spans y 6 to 36, so it stays inside the bar, which spans 4 to
        // 38.
        ring(painter, Box { save.x - 5, save.y - 4, save.width + 10, save.height + 8 });
        // Labels and hints are matched by position, and the loop below counts to 6 on its own.
        // Adding a field means changing both arrays and that count.
        const char* labels[] = { "描述:", "APN:", "用户:", "密码:", "代理服务器:", "服务器端口:" };
        const char* hints[]
            = { "请输入描述如:HexlynAPN", "请输入APN如:ravelo[必填]", "[可不填]", "[可不填]", "[可不填]", "[可不填]" };
        for (int row = 0; row < 6; ++row) {
            // In a picture 320 high the content starts at y 38, so the last row starts at 48 + 5 ×
            // 44 = 268 and its field ends at 296, above the card's end at 316. A seventh row would
            // start at 312 and not fit.
            double y = content.y + 10 + row * 44;
            painter.text(labels[row], Box { content.x + 8, y, 82, 30 },
                TextStyle { 12, palette::textDark, Weight::Bold, Align::Left });
            Box field { content.x + 88, y + 2, content.width - 98, 26 };
            painter.fillRounded(field, 4, palette::white);
            painter.strokeRounded(field, 4, palette::rule, 1);
            painter.text(hints[row], Box { field.x + 6, field.y, field.width - 12, field.height },
                TextStyle { 11, palette::iconGrey, Weight::Regular, Align::Left });
        }
    }

    // Follows the other mock screens, but draws its bar buttons itself because they differ from
    // barButton: a plain text one at the left and a green one without an outline at the right.
    void drawInstallScreen(Painter& painter, Box box)
    {
        Box content = mockScreen(painter, box, "安装描述文件");
        // The box has the bar's own top and height, so the label is centred vertically in the bar.
        painter.text("取消", Box { box.x + 14, box.y + 4, 40, 34 },
            TextStyle { 13, palette::segmentTitle, Weight::Regular, Align::Left });
        Box install { box.right() - 62, box.y + 10, 50, 22 };
        painter.fillRounded(install, 4, palette::activateGreen);
        painter.text("安装", install, TextStyle { 12, palette::white, Weight::Bold, Align::Centre });
        ring(painter, Box { install.x - 5, install.y - 4, install.width + 10, install.height + 8 });

        // The card's contents use fixed offsets from its top: the icon ends at 58, the rule lies
        // at 72 and the two text lines end at 124, within its 150 points.
        Box card { content.x + 12, content.y + 14, content.width - 24, 150 };
        painter.fillRounded(card, 8, palette::white);
        painter.strokeRounded(card, 8, palette::rule, 1);
        Box icon { card.x + 14, card.y + 14, 44, 44 };
        painter.fillRoundedVertical(icon, 9, palette::iconGrey.mixed(palette::white, 0.3), palette::iconGrey);
        glyphs::gear(painter, icon.inset(8), palette::white);
        painter.text("APN 配置", Box { icon.right() + 12, card.y + 16, 160, 22 },
            TextStyle { 16, palette::textDark, Weight::Bold, Align::Left });
        painter.text("Dravix", Box { icon.right() + 12, card.y + 38, 160, 18 },
            TextStyle { 12, palette::textGrey, Weight::Regular, Align::Left });
        painter.fillRect(Box { card.x + 14, card.y + 72, card.width - 28, 0.5 }, palette::rule);
        painter.text("描述    APN 设置描述文件", Box { card.x + 14, card.y + 80, card.width - 28, 20 },
            TextStyle { 12, palette::textDark, Weight::Regular, Align::Left });
        painter.text("包含    APN 设置", Box { card.x + 14, card.y + 104, card.width - 28, 20 },
            TextStyle { 12, palette::textDark, Weight::Regular, Align::Left });
    }

    // The centre is that of the bounding square, and size is both the height and the base. For
    // size 34 the stem runs from 5.1 above the centre to 6.8 below, and the dot sits 12.2 below,
    // clear of the base at 17.
    void warningTriangle(Painter& painter, double cx, double cy, double size)
    {
        cairo_t* cr = painter.context();
        cairo_move_to(cr, cx, cy - size / 2);
        cairo_line_to(cr, cx + size / 2, cy + size / 2);
        cairo_line_to(cr, cx - size / 2, cy + size / 2);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        painter.fill(callout);
        painter.line(cx, cy - size * 0.15, cx, cy + size * 0.2, palette::white, size * 0.1);
        painter.fillCircle(cx, cy + size * 0.36, size * 0.055, palette::white);
    }

    // Draws its own card instead of calling mockScreen, since a browser page has an address bar
    // and no navy title bar. Measured from the card's top, the address ends at 32, the triangle
    // spans 49 to 83 and the texts end at 138, in a card 162 high.
    void drawBrowserError(Painter& painter, Box box)
    {
        Box screen = box.inset(4);
        painter.shadow(screen, 8, 4, 0.3);
        painter.fillRounded(screen, 8, palette::white);
        Box addressBar { screen.x + 10, screen.y + 8, screen.width - 20, 24 };
        painter.fillRounded(addressBar, 5, palette::page);
        painter.text("http://127.0.0.1:32345/", addressBar.inset(2),
            TextStyle { 11, palette::textGrey, Weight::Regular, Align::Centre });
        warningTriangle(painter, screen.midX(), screen.y + 66, 34);
        painter.text("无法打开网页", Box { screen.x, screen.y + 92, screen.width, 24 },
            TextStyle { 16, palette::textDark, Weight::Bold, Align::Centre });
        painter.text("请检查代理服务器和端口", Box { screen.x, screen.y + 118, screen.width, 20 },
            TextStyle { 12, palette::textGrey, Weight::Regular, Align::Centre });
    }

    // Layers go from back to front: a translucent backdrop over the whole box, then the alert's
    // shadow, body, outline, texts and button.
    void drawInstallError(Painter& painter, Box box)
    {
        painter.fillRounded(box, 8, palette::progressFill.withAlpha(0.55));
        Box alert { box.midX() - 120, box.y + 14, 240, box.height - 28 };
        painter.shadow(alert, 10, 5, 0.35);
        painter.fillRoundedVertical(alert, 10, palette::steelBlue.mixed(palette::white, 0.25), palette::barTint);
        painter.strokeRounded(alert, 10, palette::white.withAlpha(0.7), 1.5);
        painter.text("无法安装描述文件", Box { alert.x, alert.y + 10, alert.width, 24 },
            TextStyle { 16, palette::white, Weight::Bold, Align::Centre });
        painter.text("只能安装一个APN设置", Box { alert.x, alert.y + 36, alert.width, 20 },
            TextStyle { 13, palette::white, Weight::Regular, Align::Centre });
        // Measured from the bottom while the texts are measured from the top, so a taller picture
        // widens the gap between them.
        Box button { alert.x + 14, alert.bottom() - 40, alert.width - 28, 28 };
        painter.fillRounded(button, 6, palette::white.withAlpha(0.25));
        painter.strokeRounded(button, 6, palette::white.withAlpha(0.5), 1);
        painter.text("好", button, TextStyle { 15, palette::white, Weight::Bold, Align::Centre });
    }

    // The box is ignored: the positions are fixed for the 280 by 60 picture registered below, and
    // another size would need new ones.
    void drawHomeRow(Painter& painter, Box)
    {
        // The home screen's button row, moved left so that it starts at the picture's edge.
        apn::homeButton(painter, Box { 3, 0, 100, 60 }, apn::HomeButton::Public);
        // Neighbouring boxes overlap by 3 points: the first ends at 103 and this one starts at
        // 100, and likewise at 180 and 177.
        apn::homeButton(painter, Box { 100, 0, 80, 60 }, apn::HomeButton::Settings);
        apn::homeButton(painter, Box { 177, 0, 100, 60 }, apn::HomeButton::Private);
    }

} // namespace

void addHelpArtwork(ArtworkCatalog& catalog)
{
    // Each size is part of its drawing's layout. In particular, drawListScreen gets 290 to show
    // the add row and 210 to omit it, and the lambdas supply its two ring flags.
    catalog.add("mainOption", 280, 60, drawHomeRow);
    catalog.add("newAPNBtn", 320, 290, [](Painter& painter, Box box) { drawListScreen(painter, box, true, false); });
    catalog.add("newAPNDetail", 320, 320, drawFormScreen);
    catalog.add("apnSwith", 320, 210, [](Painter& painter, Box box) { drawListScreen(painter, box, false, true); });
    catalog.add("setingAPN", 320, 270, drawInstallScreen);
    catalog.add("error_http_web", 300, 170, drawBrowserError);
    catalog.add("error3", 320, 160, drawInstallError);
}

} // namespace artwork
