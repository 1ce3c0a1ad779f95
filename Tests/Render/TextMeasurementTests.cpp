/*
 * Checks text measurement through the shared measurer, which must be the Pango one that the
 * fixture's setup installs. The tests compare sizes with one another or hold them within loose
 * bounds, rather than pinning exact glyph widths. They cover repeatability, wrapping, line limits,
 * font names and shrinking a font to a width. The last test feeds the shrunken font back into the
 * measurer, so the two paths have to agree.
 */
#include "RenderTestSupport.h"

#include "Kit/Label.h"
#include "Kit/TextMeasurer.h"
#include "Render/PangoTextMeasurer.h"
#include "Render/TextEngine.h"

namespace veltrane {
namespace {

    using kit::LineBreakMode;

    class TextMeasurementTest : public testsupport::RenderTest { };

    TEST_F(TextMeasurementTest, TheSharedMeasurerIsPango)
    {
        EXPECT_NE(dynamic_cast<render::PangoTextMeasurer*>(kit::TextMeasurer::shared().get()), nullptr);
    }

    TEST_F(TextMeasurementTest, MeasurementIsRepeatableAndWholePoints)
    {
        const std::string paragraph = "欢迎使用企业移动管理。Welcome to the enterprise device service, 2013 edition.";
        kit::Size first = kit::TextMeasurer::sizeOfText(paragraph, kit::Font::systemFont(15), 200);
        // Five repeats must equal the first answer exactly, so a result may not drift between
        // calls.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(kit::TextMeasurer::sizeOfText(paragraph, kit::Font::systemFont(15), 200), first);
        // A size equal to its own floor has no fraction, so views laid out from it stay on whole
        // points.
        EXPECT_EQ(first.width, std::floor(first.width));
        EXPECT_EQ(first.height, std::floor(first.height));
        EXPECT_LE(first.width, 200);
        EXPECT_GT(first.height, 3 * 15); // wraps to several lines
    }

    TEST_F(TextMeasurementTest, SizesFollowTheFontAndTheWidth)
    {
        // The defaults of 0 mean no limit: at width 0 four ideographs of 20 points still measure
        // about 80, and 0 lines lets the text wrap freely.
        auto size = [](const std::string& text, kit::Font font, double width = 0,
                        LineBreakMode mode = LineBreakMode::WordWrap,
                        int lines = 0) { return kit::TextMeasurer::sizeOfText(text, font, width, mode, lines); };
        // Ideographs are one em wide in this family.
        EXPECT_NEAR(size("通知通知", kit::Font::systemFont(20)).width, 80, 1);
        // Points are absolute: 17 points is not 17 × 96/72.
        EXPECT_LT(size("Hg", kit::Font::systemFont(17)).height, 25);
        // The bold text may come out less than one point narrower; the check does not demand that
        // it be wider.
        EXPECT_GT(size("Bold text", kit::Font::boldSystemFont(17)).width,
            size("Bold text", kit::Font::systemFont(17)).width - 1);
        EXPECT_EQ(size("", kit::Font::systemFont(17)), (kit::Size { 0, 0 }));
        // A line limit caps the height; character wrap breaks inside words.
        std::string longText(60, 'x');
        kit::Size unlimited = size(longText, kit::Font::systemFont(17), 100, LineBreakMode::CharacterWrap);
        kit::Size twoLines = size(longText, kit::Font::systemFont(17), 100, LineBreakMode::CharacterWrap, 2);
        EXPECT_GT(unlimited.height, twoLines.height);
        // Two wrapped lines must come within 2 points of twice a single line's height.
        EXPECT_NEAR(twoLines.height, 2 * size("x", kit::Font::systemFont(17)).height, 2);
        // Truncated single lines never exceed the width.
        EXPECT_LE(size(longText, kit::Font::systemFont(17), 100, LineBreakMode::TruncateTail, 1).width, 100);
    }

    TEST_F(TextMeasurementTest, FontNamesResolveToOneFamily)
    {
        // "HelveticaNeue-Bold" is our family's bold, so it measures as the bold system font.
        auto named = kit::TextMeasurer::sizeOfText("Settings 设置", kit::Font::named("HelveticaNeue-Bold", 16));
        auto bold = kit::TextMeasurer::sizeOfText("Settings 设置", kit::Font::boldSystemFont(16));
        EXPECT_EQ(named, bold);
    }

    TEST_F(TextMeasurementTest, ShrinkToFitFindsASizeThatFits)
    {
        kit::Font font
            = render::TextEngine::shared().fontFittingWidth("公司通讯录 Directory", kit::Font::systemFont(20), 100, 10);
        // The text is too wide at 20 points, so the size must drop, but not below the floor of 10
        // passed as the last argument.
        EXPECT_LT(font.pointSize(), 20);
        EXPECT_GE(font.pointSize(), 10);
        EXPECT_LE(kit::TextMeasurer::sizeOfText("公司通讯录 Directory", font).width, 100);
        // Text that already fits keeps its starting size; the search does not enlarge it.
        EXPECT_EQ(
            render::TextEngine::shared().fontFittingWidth("OK", kit::Font::systemFont(20), 100, 10).pointSize(), 20);
    }

} // namespace
} // namespace veltrane
