// The first-run introduction pages (two screen heights) and the About screen's picture.
#include "ArtworkCatalog.h"
#include "Glyphs.h"

#include <array>
#include <cmath>

namespace artwork {

namespace {

    // Paints from the origin, so the box must start at (0, 0) and cover the whole picture. Call it
    // first, since its gradient covers whatever was drawn before.
    void drawNightBackground(Painter& painter, Box box)
    {
        cairo_t* cr = painter.context();
        cairo_rectangle(cr, 0, 0, box.width, box.height);
        painter.fillVertical(box, palette::barTint.mixed(palette::steelBlue, 0.25), palette::progressFill);
        // Both circles share a centre, so the glow is round. It is strongest within 10 points and
        // gone at 0.8 of the width, which is 256 points for a picture 320 wide.
        cairo_pattern_t* glow = cairo_pattern_create_radial(
            box.midX(), box.height * 0.3, 10, box.midX(), box.height * 0.3, box.width * 0.8);
        cairo_pattern_add_color_stop_rgba(glow, 0, 0.45, 0.58, 0.82, 0.28);
        // Same colour as the first stop with only the alpha lowered, so the glow fades out without
        // changing hue.
        cairo_pattern_add_color_stop_rgba(glow, 1, 0.45, 0.58, 0.82, 0);
        // fillVertical used up the first rectangle when it filled it, so the path is built again
        // for the glow.
        cairo_rectangle(cr, 0, 0, box.width, box.height);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        // The two large discs have their centres outside the picture, so only a faint curved part
        // of each shows at the right and left edges.
        painter.fillCircle(box.width + 20, box.height * 0.08, 90, palette::white.withAlpha(0.03));
        painter.fillCircle(-30, box.height * 0.9, 120, palette::white.withAlpha(0.025));
    }

    // A pictogram on a translucent disc, the illustrations' building block.
    void badge(
        Painter& painter, double cx, double cy, double radius, void (*glyph)(Painter&, Box, Colour), Colour colour)
    {
        painter.fillCircle(cx, cy, radius, palette::white.withAlpha(0.1));
        // fillCircle leaves no path behind, so the circle is laid down again for its outline.
        painter.circle(cx, cy, radius);
        painter.stroke(palette::white.withAlpha(0.25), 1);
        // A square with a side of 1.1 radii has its corners 0.78 radii from the centre, so the
        // pictogram's box stays within the disc.
        double size = radius * 1.1;
        glyph(painter, Box { cx - size / 2, cy - size / 2, size, size }, colour);
    }

    // Plain pointers keep the page table constexpr. The illustration is given an area 220 high,
    // and a newline in the body starts its second line.
    struct IntroductionPage {
        const char* title;
        const char* body;
        void (*illustrate)(Painter&, Box);
    };

    // The mark is centred on the screen box that handset returns, not on the phone, so it stays in
    // place if the handset's borders are uneven.
    void welcomeIllustration(Painter& painter, Box area)
    {
        double width = 110;
        double height = 190;
        Box phone { area.midX() - width / 2, area.midY() - height / 2, width, height };
        Box screen = glyphs::handset(painter, phone, palette::white.withAlpha(0.9), palette::steelBlue);
        double mark = 64;
        glyphs::shieldMark(painter, Box { screen.midX() - mark / 2, screen.midY() - mark / 2, mark, mark });
    }

    // The middle badge is larger and sits 44 points above its neighbours. The centres are about 98
    // apart and the radii add up to 78, which leaves a gap of about 20.
    void newsIllustration(Painter& painter, Box area)
    {
        badge(painter, area.midX() - 88, area.midY() + 20, 34, glyphs::newspaper, palette::white);
        badge(painter, area.midX(), area.midY() - 24, 44, glyphs::appGrid, palette::activateGreen);
        badge(painter, area.midX() + 88, area.midY() + 20, 34, glyphs::bell, palette::white);
    }

    void contactsIllustration(Painter& painter, Box area)
    {
        badge(painter, area.midX() - 56, area.midY() - 10, 46, glyphs::people, palette::white);
        badge(painter, area.midX() + 62, area.midY() + 30, 38, glyphs::bars, palette::activateGreen);
        double size = 40;
        // Drawn without a badge: cloud takes an arrow colour and direction as well, so it does not
        // match the function type badge accepts. It ends 28 points above the disc of the bars
        // below it.
        glyphs::cloud(painter, Box { area.midX() + 38, area.midY() - 76, size, size }, palette::segmentTitle,
            palette::barTint, true);
    }

    // The gear sits between and above the two networks, about 13 points clear of each disc, which
    // leaves room for the link under it.
    void apnIllustration(Painter& painter, Box area)
    {
        badge(painter, area.midX() - 70, area.midY(), 38, glyphs::globe, palette::white);
        badge(painter, area.midX() + 70, area.midY(), 38, glyphs::padlock, palette::white);
        badge(painter, area.midX(), area.midY() - 40, 30, glyphs::gear, palette::activateGreen);
        // A two-way link: the switch goes either way.
        Colour link = palette::segmentTitle.withAlpha(0.75);
        painter.line(area.midX() - 26, area.midY() + 8, area.midX() + 26, area.midY() + 8, link, 2);
        // A chevron of size 9 has its tip 2.25 points past its centre, at 26.25, so it meets the
        // line's end at 26.
        painter.chevron(area.midX() + 24, area.midY() + 8, 9, false, link, 2);
        painter.chevron(area.midX() - 24, area.midY() + 8, 9, true, link, 2);
    }

    // Order matters: an entry's position gives its file number, and the last page gets the start
    // button. Keep the array size equal to the number of entries, as a missing one would leave
    // null pointers that drawIntroductionPage uses.
    constexpr std::array<IntroductionPage, 4> introductionPages { {
        { "欢迎使用 Veltrane", "企业移动终端管理客户端\n加入公司的管理服务，办公随身而行", welcomeIllustration },
        { "资讯 · 应用 · 通知", "随时阅读公司资讯，安装推荐应用\n及时接收通知公告，参与问卷调查", newsIllustration },
        { "通讯录 · 流量监控", "个人通讯录一键备份与恢复，查询企业通讯录\n按月查看 WIFI 与 3G 的上传下载流量",
            contactsIllustration },
        { "Dravix APN 切换", "公网、专网 APN 随手切换\n一切就绪，现在就开始吧", apnIllustration },
    } };

    // The index must be below the number of pages, as the lookup is not checked. The background
    // comes first because it covers the whole picture.
    void drawIntroductionPage(Painter& painter, Box box, std::size_t index)
    {
        const IntroductionPage& page = introductionPages[index];
        drawNightBackground(painter, box);
        // The taller screen gets the extra height between the picture and the text.
        double illustrationCentre = box.height * 0.36;
        page.illustrate(painter, Box { 0, illustrationCentre - 110, box.width, 220 });
        // From 480 to 568 points the picture's centre moves down by about 32 and the text by about
        // 55, so the gap between them grows from 19.6 to 43.4.
        double textTop = box.height * 0.63;
        painter.text(page.title, Box { 0, textTop, box.width, 34 },
            TextStyle { 24, palette::white, Weight::Bold, Align::Centre });
        painter.text(page.body, Box { 10, textTop + 40, box.width - 20, 48 },
            TextStyle { 14, palette::segmentTitle, Weight::Regular, Align::Centre });

        bool last = index + 1 == introductionPages.size();
        if (last) {
            // A radius of half the height makes a capsule. On the shorter screen it ends at about
            // y 446, inside the 480 points.
            Box start { box.midX() - 80, textTop + 104, 160, 40 };
            painter.fillRoundedVertical(start, 20, palette::activateGreen.mixed(palette::white, 0.15),
                palette::activateGreen.mixed(palette::progressFill, 0.15));
            painter.text("点击屏幕，开始使用", start, TextStyle { 16, palette::white, Weight::Bold, Align::Centre });
        } else {
            painter.text("向左滑动，继续了解", Box { 0, textTop + 110, box.width, 24 },
                TextStyle { 12, palette::iconGrey, Weight::Regular, Align::Centre });
        }
    }

    // Vertical positions are fixed for a picture 480 high; only the horizontal ones follow the
    // box.
    void drawAboutPicture(Painter& painter, Box box)
    {
        drawNightBackground(painter, box);
        // A large handset outline frames the icon and the product labels the screen lays over it.
        Box phone { box.midX() - 105, 28, 210, 420 };
        painter.roundedRect(phone, 34);
        painter.stroke(palette::white.withAlpha(0.12), 2);
        // Leaves 58 points of the handset above and below the screen outline. The button circle is
        // centred in the lower band, 29 points from the bottom.
        painter.roundedRect(Box { phone.x + 12, phone.y + 58, phone.width - 24, phone.height - 116 }, 4);
        painter.stroke(palette::white.withAlpha(0.07), 1.5);
        painter.fillRounded(Box { box.midX() - 22, phone.y + 26, 44, 5 }, 2.5, palette::white.withAlpha(0.1));
        painter.circle(box.midX(), phone.bottom() - 29, 14);
        painter.stroke(palette::white.withAlpha(0.1), 1.5);
        painter.fillRect(Box { box.midX() - 40, 240, 80, 0.5 }, palette::segmentTitle.withAlpha(0.5));
    }

} // namespace

void addIntroductionArtwork(ArtworkCatalog& catalog)
{
    // One file per page: the introduction lists its folder, so a page must not come in two scales.
    constexpr std::array<std::pair<const char*, double>, 2> folders { { { "WizardImages", 480 },
        { "WizardImages_IP5", 568 } } };
    for (const auto& [folder, height] : folders) {
        for (std::size_t index = 0; index < introductionPages.size(); ++index) {
            // File numbers start at 1, so the names run from WizardImages/Wizard1 to
            // WizardImages_IP5/Wizard4.
            std::string name = std::string(folder) + "/Wizard" + std::to_string(index + 1);
            // The index is captured by value, so each callback keeps its own page number whatever
            // the loop does afterwards.
            catalog.add(
                name, 320, height, [index](Painter& painter, Box box) { drawIntroductionPage(painter, box, index); });
        }
    }
    catalog.add("iphone4", 320, 480, drawAboutPicture, Files::JpegBothScales);
}

} // namespace artwork
