#pragma once

#include "Kit/Image.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// Pictures decoded from the disk cache, kept by their cache file, so that each is decoded once
// however many views and layout passes show it. Bounded by the bytes of their pixels (the least
// recently shown go first) and emptied on a memory warning. Bytes that are no picture are kept as
// an empty image, so they are not decoded again either. Safe from any thread.
class DecodedImageCache {
public:
    static constexpr std::size_t byteBound = std::size_t { 32 } << 20;

    // The picture already decoded from that file. Main thread (it watches for memory warnings).
    static std::optional<kit::Image> find(const std::string& path);
    // The file's picture, decoded now unless it already is; nothing when there is no such file. A
    // second caller for a file being decoded waits for that decode rather than doing its own.
    static std::optional<kit::Image> load(const std::string& path);
    // The file has just been written with `bytes`: decodes them and keeps the result.
    static kit::Image store(const std::string& path, std::string_view bytes);

    // How many times that file has been decoded in this process (kept when the picture is dropped).
    static unsigned decodeCount(const std::string& path);
    static std::size_t byteSize();
    static void clear();
};

} // namespace veltrane
