/*
 * Checks how images are found by name, decoded and laid out in an ImageView. Each test writes its
 * pictures into a temporary folder that the fixture has made the resources directory, then loads
 * them through Image::named. Since that directory is a process-wide setting, it is saved before
 * and put back afterwards. Sizes are expected in points, which are pixels divided by the image's
 * scale.
 */
#include "Kit/Image.h"
#include "Kit/ImageView.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

// Writes four channels per pixel, so a row takes width * 4 bytes. A failed ASSERT here leaves just
// this helper; the calling test runs on.
void writePng(const std::filesystem::path& path, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4, 0x80);
    ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0);
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folder.
        _folder = std::filesystem::temp_directory_path() / ("kit-images-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
        _previous = Image::resourcesDirectory();
        Image::setResourcesDirectory(_folder);
    }
    void TearDown() override
    {
        Image::setResourcesDirectory(_previous);
        std::filesystem::remove_all(_folder);
    }
    std::filesystem::path _folder;
    std::filesystem::path _previous;
};

TEST_F(ImageTest, NamesFindTheDoubleScaleFileFirst)
{
    writePng(_folder / "Icon@2x.png", 114, 114);
    writePng(_folder / "Plain.png", 30, 10);
    // There is no plain Icon.png on disk, so all three spellings must lead to the @2x file: 114
    // pixels at scale 2 are 57 points.
    for (const char* name : { "Icon.png", "Icon", "Icon@2x.png" }) {
        Image icon = Image::named(name);
        EXPECT_EQ(icon.size(), (Size { 57, 57 })) << name;
        EXPECT_EQ(icon.scale(), 2) << name;
    }
    EXPECT_EQ(Image::named("Plain.png").size(), (Size { 30, 10 }));
    EXPECT_EQ(Image::named("Plain.png").scale(), 1);
}

TEST_F(ImageTest, MissingOrBrokenImagesAreEmpty)
{
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load below.
    std::ofstream(_folder / "Broken.png") << "<html>not a picture</html>";
    EXPECT_TRUE(Image::named("Missing.png").isEmpty());
    EXPECT_TRUE(Image::named("Broken.png").isEmpty());
    EXPECT_TRUE(Image::named("../etc/passwd").isEmpty());
    EXPECT_TRUE(Image::fromBytes("").isEmpty());
    EXPECT_EQ(Image::fromBytes("garbage").size(), (Size { 0, 0 }));
    ImageView view(Image::named("Missing.png"));
    EXPECT_EQ(view.frame().size, (Size { 0, 0 }));
}

TEST_F(ImageTest, APictureClaimingAHugeSizeIsRefusedBeforeDecoding)
{
    // A PNG header for 100000 × 100000 pixels and nothing after it.
    const unsigned char header[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1,
        0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 6, 0, 0, 0, 0, 0, 0, 0 };
    // The length is passed explicitly because the header contains zero bytes, which would end a C
    // string early.
    EXPECT_TRUE(Image::fromBytes(std::string_view(reinterpret_cast<const char*>(header), sizeof header)).isEmpty());
}

TEST_F(ImageTest, StretchableCapsAndContentModes)
{
    writePng(_folder / "Band.png", 20, 10);
    Image band = Image::named("Band.png").stretchable(5, 0);
    EXPECT_TRUE(band.isStretchable());
    // The left cap is 5 and one column stretches, leaving 20 - 5 - 1 = 14 for the right. A top cap
    // of 0 gives no vertical caps.
    EXPECT_EQ(band.capInsets(), (EdgeInsets { 0, 5, 0, 14 }));
    ImageView view(Rect { 0, 0, 100, 100 });
    view.setImage(Image::named("Band.png"));
    view.setContentMode(ContentMode::ScaleAspectFit);
    // Fit takes the smaller ratio, 100 / 20 = 5, giving 100 × 50; fill takes the larger, 100 / 10
    // = 10, giving 200 × 100 that overhangs both sides by 50.
    EXPECT_EQ(view.imageRect(), (Rect { 0, 25, 100, 50 }));
    view.setContentMode(ContentMode::ScaleAspectFill);
    EXPECT_EQ(view.imageRect(), (Rect { -50, 0, 200, 100 }));
    view.setContentMode(ContentMode::Center);
    EXPECT_EQ(view.imageRect(), (Rect { 40, 45, 20, 10 }));
}

} // namespace
