/*
 * Collects named drawings and renders them to image files. Adding an entry only stores its
 * drawing; writeAll later runs it on a new canvas for each output file, encodes the pixels and
 * writes them to the folder. A failed file is reported and counted, and the rest still go ahead.
 */
#include "ArtworkCatalog.h"

#include "Canvas.h"
#include "Platform/AtomicFile.h"

#include <iostream>

namespace artwork {

namespace {

    constexpr int jpegQuality = 88;

    struct OutputFile {
        std::string fileName;
        double scale;
        bool jpeg;
    };

    std::vector<OutputFile> outputsFor(const ArtworkCatalog::Entry& entry)
    {
        switch (entry.files) {
        case Files::Retina:
            return { { entry.name + "@2x.png", 2, false } };
        case Files::BothScales:
            return { { entry.name + ".png", 1, false }, { entry.name + "@2x.png", 2, false } };
        case Files::JpegBothScales:
            return { { entry.name + ".jpg", 1, true }, { entry.name + "@2x.jpg", 2, true } };
        }
        return {};
    }

} // namespace

// Names are not checked for duplicates: a later entry with the same name and file kind is written
// over the earlier one.
void ArtworkCatalog::add(std::string name, double width, double height, Drawing draw, Files files)
{
    _entries.push_back(Entry { std::move(name), width, height, files, std::move(draw) });
}

int ArtworkCatalog::writeAll(const std::filesystem::path& folder) const
{
    int failures = 0;
    for (const Entry& entry : _entries) {
        for (const OutputFile& output : outputsFor(entry)) {
            // The drawing runs again at each scale, so the @2x file has real detail instead of
            // enlarged pixels.
            Canvas canvas(entry.width, entry.height, output.scale);
            Painter painter(canvas.context());
            entry.draw(painter, Box { 0, 0, entry.width, entry.height });
            std::string bytes = output.jpeg ? canvas.jpegBytes(jpegQuality) : canvas.pngBytes();
            std::filesystem::path target = folder / output.fileName;
            // Empty bytes mean that encoding failed, and testing them first keeps an empty file
            // from being written.
            if (bytes.empty()
                || !veltrane::AtomicFile::write(target, bytes, veltrane::AtomicFile::Access::FollowUmask)) {
                std::cerr << "could not write " << target.string() << '\n';
                ++failures;
            }
        }
    }
    return failures;
}

} // namespace artwork
