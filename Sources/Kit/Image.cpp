/*
 * Loads pictures by name, from a file or from encoded bytes, down to one decoded bitmap. A name is
 * turned into candidate files in the resources folder, the file's name sets the scale, and the
 * bytes are checked by their header before they are decoded to RGBA. Copies of an image share one
 * constant bitmap, so scale and stretching can differ without copying pixels. A picture that
 * cannot be loaded comes back as an empty image.
 */
#include "Kit/Image.h"

#include "Platform/ResourceDirectory.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace veltrane::kit {

namespace {

    // Guards both the resources folder and the cache of named images. It is not recursive, so code
    // holding it must not call the functions below that take it.
    std::mutex& imageLock()
    {
        static std::mutex lock;
        return lock;
    }

    // The platform is asked once, on first use; afterwards the folder changes only through
    // setResourcesDirectory.
    std::filesystem::path& resourcesFolder()
    {
        static std::filesystem::path folder = ResourceDirectory::path();
        return folder;
    }

    std::map<std::string, Image>& namedCache()
    {
        static std::map<std::string, Image> cache;
        return cache;
    }

    // 4096 × 4096: far beyond any picture the screens show.
    constexpr long long maximumPixels = 4096LL * 4096;

    bool endsWith(const std::string& text, std::string_view suffix)
    {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // Resource names come from code, but a name must still stay inside the resources folder.
    bool isSafeResourceName(const std::string& name)
    {
        // Joining a folder with an absolute path yields the absolute path alone, which would leave
        // the folder.
        if (name.empty() || name.front() == '/')
            return false;
        // Whole path parts are compared, so a/../b is refused while a..b.png passes.
        for (const auto& part : std::filesystem::path(name))
            if (part == "..")
                return false;
        return true;
    }

    std::vector<std::string> candidatesFor(const std::string& name)
    {
        std::string stem = name;
        std::string extension = ".png";
        auto dot = name.find_last_of('.');
        auto slash = name.find_last_of('/');
        // A dot before the last slash belongs to a folder: v1.2/icon has no extension and gets
        // .png.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            stem = name.substr(0, dot);
            extension = name.substr(dot);
        }
        if (endsWith(stem, "@2x"))
            return { name };
        return { stem + "@2x" + extension, stem + extension };
    }

    // Each target pixel is the mean of the source pixels it covers.
    Bitmap boxScaled(const Bitmap& source, int width, int height)
    {
        Bitmap target;
        target.width = width;
        target.height = height;
        target.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            // Neighbouring target rows take neighbouring source rows: shrinking 5 rows to 2 gives
            // rows 0 to 1, then 2 to 4. The product is computed in 64 bits so that it cannot
            // overflow an int.
            int top = static_cast<int>(static_cast<long long>(y) * source.height / height);
            // At least one row is taken, which keeps the pixel count below from being zero.
            int bottom = std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * source.height / height));
            for (int x = 0; x < width; ++x) {
                int left = static_cast<int>(static_cast<long long>(x) * source.width / width);
                int right = std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * source.width / width));
                std::uint64_t sums[4] = {};
                for (int row = top; row < bottom; ++row) {
                    const std::uint8_t* pixel = &source.rgba[(static_cast<std::size_t>(row) * source.width + left) * 4];
                    for (int column = left; column < right; ++column, pixel += 4)
                        for (int channel = 0; channel < 4; ++channel)
                            sums[channel] += pixel[channel];
                }
                auto count = static_cast<std::uint64_t>(bottom - top) * (right - left);
                std::uint8_t* out = &target.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                for (int channel = 0; channel < 4; ++channel)
                    out[channel] = static_cast<std::uint8_t>(sums[channel] / count);
            }
        }
        return target;
    }

} // namespace

std::filesystem::path Image::resourcesDirectory()
{
    std::lock_guard guard(imageLock());
    return resourcesFolder();
}

void Image::setResourcesDirectory(std::filesystem::path directory)
{
    std::lock_guard guard(imageLock());
    resourcesFolder() = std::move(directory);
    // The cached images came from the old folder, so the same names must be looked up again.
    namedCache().clear();
}

Image Image::named(const std::string& name)
{
    if (!isSafeResourceName(name))
        return {};
    // The folder is copied under the lock and the file is read without it, so slow decoding does
    // not hold up other threads. Two threads may therefore load the same name at once; the later
    // one replaces the cache entry.
    std::filesystem::path folder;
    {
        std::lock_guard guard(imageLock());
        if (auto found = namedCache().find(name); found != namedCache().end())
            return found->second;
        folder = resourcesFolder();
    }
    Image image;
    for (const auto& candidate : candidatesFor(name)) {
        // With an error code, a path that cannot be examined answers false instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / candidate, error)) {
            image = fromFile(folder / candidate);
            break;
        }
    }
    image._name = name;
    std::lock_guard guard(imageLock());
    // A name without a file is cached as an empty image too, so repeated requests do not go back
    // to the disk.
    namedCache()[name] = image;
    return image;
}

Image Image::fromFile(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return {};
    std::ostringstream bytes;
    bytes << input.rdbuf();
    // Two pixels per point for @2x files: one 200 pixels wide measures 100 points.
    double scale = path.stem().string().find("@2x") != std::string::npos ? 2 : 1;
    Image image = fromBytes(bytes.str(), scale);
    image._name = path.filename().string();
    return image;
}

Image Image::fromBytes(std::string_view bytes, double scale)
{
    // The decoder takes the length as an int, and this limit keeps the casts below in range.
    if (bytes.empty() || bytes.size() > (1u << 30))
        return {};
    int width = 0, height = 0, channels = 0;
    // Pictures come from the network: refuse absurd sizes before the decoder allocates for them.
    if (!stbi_info_from_memory(
            reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width, &height, &channels)
        || width <= 0 || height <= 0 || static_cast<long long>(width) * height > maximumPixels)
        return {};
    // The final 4 asks for RGBA output whatever the file holds; channels receives the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(
        reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels)
        return {};
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return fromBitmap(std::move(bitmap), scale);
}

// Decodes at full size and then shrinks, so the limit lowers the memory kept, not the peak while
// decoding. Zero or less means no limit, and smaller pictures are never enlarged.
Image Image::fromBytes(std::string_view bytes, double scale, int maximumPixelSide)
{
    Image image = fromBytes(bytes, scale);
    if (image.isEmpty() || maximumPixelSide <= 0)
        return image;
    const Bitmap& full = *image._bitmap;
    int longest = std::max(full.width, full.height);
    if (longest <= maximumPixelSide)
        return image;
    // A 4000 by 3000 picture limited to 1000 has factor 0.25 and becomes 1000 by 750. The max with
    // 1 keeps a very thin picture from losing a side altogether.
    double factor = static_cast<double>(maximumPixelSide) / longest;
    Bitmap small = boxScaled(
        full, std::max(1, static_cast<int>(full.width * factor)), std::max(1, static_cast<int>(full.height * factor)));
    // The scale shrinks with the pixels, so the size in points stays: scale 1 becomes 0.25, and
    // 1000 / 0.25 is still 4000.
    double smallScale = image._scale * small.width / full.width;
    return fromBitmap(std::move(small), smallScale);
}

// Looks at the header alone, so true does not promise that the pixels decode or that they fit the
// limit in fromBytes.
bool Image::isPicture(std::string_view bytes)
{
    int width = 0, height = 0, channels = 0;
    return !bytes.empty() && bytes.size() < (1u << 30)
        && stbi_info_from_memory(
            reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width, &height, &channels)
        && width > 0 && height > 0;
}

Image Image::fromBitmap(Bitmap bitmap, double scale)
{
    Image image;
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return image;
    image._bitmap = std::make_shared<const Bitmap>(std::move(bitmap));
    // size() divides by the scale, so zero or less must not get through.
    image._scale = scale > 0 ? scale : 1;
    return image;
}

Size Image::size() const
{
    if (isEmpty())
        return {};
    return { _bitmap->width / _scale, _bitmap->height / _scale };
}

Image Image::stretchable(double leftCapWidth, double topCapHeight) const
{
    // The platform's rule: the stretched middle is one point wide, right after the left cap.
    Size extent = size();
    // The order is top, left, bottom, right. A 30 by 20 image with a left cap of 14 and no top cap
    // gets right 30 - 14 - 1 = 15, and top and bottom 0, so its whole height stretches.
    EdgeInsets caps { topCapHeight, leftCapWidth, topCapHeight > 0 ? extent.height - topCapHeight - 1 : 0,
        leftCapWidth > 0 ? extent.width - leftCapWidth - 1 : 0 };
    return resizable(caps);
}

Image Image::resizable(EdgeInsets capInsets) const
{
    // Works on a copy, so an image held in the named cache keeps its own settings.
    Image image = *this;
    image._capInsets = capInsets;
    image._stretchable = true;
    return image;
}

} // namespace veltrane::kit
