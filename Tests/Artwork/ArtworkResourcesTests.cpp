// The committed artwork: every picture a screen asks for is there, decodes, and has the size in
// points that the screen's layout depends on. Sizes follow the loader's rule: Name@2x.png holds two
// pixels per point.
#include "BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stb_image.h>
#include <string>
#include <vector>

namespace {

const std::filesystem::path resources = std::filesystem::path(VELTRANE_SOURCE_DIR) / "Resources";

struct PixelSize {
    int width = 0;
    int height = 0;
};

std::optional<PixelSize> decodedSize(const std::filesystem::path& file)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (!pixels)
        return std::nullopt;
    stbi_image_free(pixels);
    return PixelSize { width, height };
}

// Size in points of a picture asked for by name, found the way the loader finds it.
std::optional<std::pair<double, double>> pointSize(const std::string& name, const std::string& extension = ".png")
{
    for (auto [file, scale] : { std::pair { name + "@2x" + extension, 2.0 }, std::pair { name + extension, 1.0 } }) {
        if (!std::filesystem::is_regular_file(resources / file))
            continue;
        auto size = decodedSize(resources / file);
        if (!size)
            return std::nullopt;
        return std::pair { size->width / scale, size->height / scale };
    }
    return std::nullopt;
}

const std::vector<std::string> namedPictures { "CellSepLine", "CellArrow", "back", "BackIcon", "Navibar",
    "NavigationBar", "NewsHeader", "Icon", "Icon-Small", "DescFrame", "TopbarBackground", "TopbarArrow", "PullArrow",
    "Install", "AppBackground", "FlowRow0", "FlowRow1", "FlowGroupBar", "wifiup", "wifidown", "3gup", "3gdown",
    "AboutCell", "AboutLine", "About", "SettingCell", "Setting", "TabbarBackground", "TabSelectedMask", "News",
    "News_selected", "Apps", "Apps_selected", "Contacts", "Contacts_selected", "FlowData", "FlowData_selected", "More",
    "More_selected", "Icon-Small_selected", "Notification", "NumBackground", "Read", "Unread", "Test",
    "SegmentBackground", "Left", "Right", "Backup", "Restore", "Background01", "mainbackImg", "tablebackImg",
    "button_left", "button_middle", "button_right", "addAPNimg", "InternetTableRowImg", "IntrantTableRowImg",
    "mainOption", "newAPNBtn", "newAPNDetail", "apnSwith", "setingAPN", "error_http_web", "error3", "0", "1", "2", "3",
    "4", "5", "6", "7", "8", "9" };

TEST(ArtworkResources, EveryNamedPictureDecodesAtRetinaScale)
{
    for (const std::string& name : namedPictures) {
        SCOPED_TRACE(name);
        auto file = resources / (name + "@2x.png");
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        auto size = decodedSize(file);
        ASSERT_TRUE(size.has_value());
        // Two pixels per point: an odd pixel count would be a half point the layout cannot place.
        EXPECT_GT(size->width, 0);
        EXPECT_EQ(size->width % 2, 0);
        EXPECT_EQ(size->height % 2, 0);
    }
}

TEST(ArtworkResources, PicturesShippedAtBothScalesAgree)
{
    for (auto [oneX, twoX] :
        { std::pair { "Icon.png", "Icon@2x.png" }, std::pair { "iphone4.jpg", "iphone4@2x.jpg" } }) {
        SCOPED_TRACE(oneX);
        auto small = decodedSize(resources / oneX);
        auto large = decodedSize(resources / twoX);
        ASSERT_TRUE(small && large);
        EXPECT_EQ(large->width, 2 * small->width);
        EXPECT_EQ(large->height, 2 * small->height);
    }
}

struct FixedSize {
    const char* name;
    double width; // 0: not fixed
    double height; // 0: not fixed
};

// Sizes the screens build their layout from: the frames they place the picture in at its own size.
TEST(ArtworkResources, SizesTheLayoutsDependOn)
{
    const FixedSize fixed[] = { { "AboutLine", 114, 1 }, { "AboutCell", 114, 34 }, { "SettingCell", 114, 42 },
        { "DescFrame", 0, 32 }, { "NewsHeader", 320, 180 }, { "TopbarBackground", 320, 33 },
        { "TabbarBackground", 320, 49 }, { "Navibar", 320, 44 }, { "NavigationBar", 320, 44 },
        { "TabSelectedMask", 64, 49 }, { "button_left", 100, 60 }, { "button_middle", 80, 60 },
        { "button_right", 100, 60 }, { "PullArrow", 30, 55 }, { "Icon", 57, 57 }, { "Icon-Small", 29, 29 },
        { "mainbackImg", 320, 0 }, { "tablebackImg", 320, 420 }, { "iphone4", 320, 480 } };
    for (const FixedSize& expected : fixed) {
        SCOPED_TRACE(expected.name);
        auto size = pointSize(expected.name, std::string(expected.name) == "iphone4" ? ".jpg" : ".png");
        ASSERT_TRUE(size.has_value());
        if (expected.width > 0) {
            EXPECT_DOUBLE_EQ(size->first, expected.width);
        }
        if (expected.height > 0) {
            EXPECT_DOUBLE_EQ(size->second, expected.height);
        }
    }
}

TEST(ArtworkResources, PiecesThatMustFitTogether)
{
    // The contacts switch: two halves side by side exactly cover the track.
    auto track = pointSize("SegmentBackground");
    auto left = pointSize("Left");
    auto right = pointSize("Right");
    ASSERT_TRUE(track && left && right);
    EXPECT_DOUBLE_EQ(left->first + right->first, track->first);
    EXPECT_DOUBLE_EQ(left->second, track->second);
    EXPECT_DOUBLE_EQ(right->second, track->second);

    // The month bar sits inside its 35-point section header; rows under it share its width.
    auto monthBar = pointSize("FlowGroupBar");
    auto evenRow = pointSize("FlowRow0");
    auto oddRow = pointSize("FlowRow1");
    ASSERT_TRUE(monthBar && evenRow && oddRow);
    EXPECT_LE(monthBar->second, 35);
    EXPECT_DOUBLE_EQ(evenRow->first, monthBar->first);
    EXPECT_EQ(*evenRow, *oddRow);

    // The screenshot frame starts at the icon's left edge (14.5) on a 320-point screen.
    auto frame = pointSize("AppBackground");
    ASSERT_TRUE(frame.has_value());
    EXPECT_LE(14.5 + frame->first, 320 - 14.5);

    // The bell badge and the tab icons fit the views that hold them.
    auto bell = pointSize("Notification");
    ASSERT_TRUE(bell.has_value());
    EXPECT_LE(bell->first, 40);
    for (const char* icon : { "News", "Apps", "Contacts", "FlowData", "More", "Icon-Small" }) {
        auto normal = pointSize(icon);
        auto selected = pointSize(std::string(icon) + "_selected");
        ASSERT_TRUE(normal && selected) << icon;
        EXPECT_EQ(*normal, *selected) << icon;
    }
}

TEST(ArtworkResources, IntroductionFoldersHoldFourPagesOfTheirScreen)
{
    for (auto [folder, screenHeight] : { std::pair { "WizardImages", 480 }, std::pair { "WizardImages_IP5", 568 } }) {
        SCOPED_TRACE(folder);
        std::vector<std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(resources / folder))
            pages.push_back(entry.path().filename().string());
        std::sort(pages.begin(), pages.end());
        ASSERT_EQ(pages.size(), 4u);
        for (const std::string& page : pages) {
            auto size = decodedSize(resources / folder / page);
            ASSERT_TRUE(size.has_value()) << page;
            EXPECT_EQ(size->width, 640) << page;
            EXPECT_EQ(size->height, 2 * screenHeight) << page;
        }
    }
}

TEST(ArtworkResources, GeneratedPicturesStaySmall)
{
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources)) {
        auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".png" || extension == ".jpg"))
            total += entry.file_size();
    }
    EXPECT_LT(total, 10u * 1024 * 1024);
}

} // namespace
