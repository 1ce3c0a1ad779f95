/*
 * Keeps one measurer for the whole process behind a mutex, with a built-in one in place until
 * another is installed. sizeOfText packs its arguments into a request and hands it to whichever
 * measurer is current. The built-in one decodes UTF-8 into glyphs of estimated width, breaks them
 * greedily into lines, then derives the size from the widest kept line and the line count.
 */
#include "Kit/TextMeasurer.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace veltrane::kit {

namespace {

    std::mutex& measurerLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::shared_ptr<TextMeasurer>& installedMeasurer()
    {
        static std::shared_ptr<TextMeasurer> measurer = std::make_shared<FallbackTextMeasurer>();
        return measurer;
    }

    struct Glyph {
        char32_t codePoint;
        double advance;
    };

    std::vector<Glyph> glyphsOf(const std::string& text, double pointSize)
    {
        std::vector<Glyph> glyphs;
        for (std::size_t i = 0; i < text.size();) {
            auto byte = static_cast<unsigned char>(text[i]);
            // The lead byte gives the sequence length. For example C3 A9 is two bytes: 0x03
            // shifted left by 6, or 0x29, gives U+00E9, which is 0.55 em wide.
            int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            char32_t cp = byte < 0x80 ? byte
                : byte < 0xE0         ? (byte & 0x1F)
                : byte < 0xF0         ? (byte & 0x0F)
                                      : (byte & 0x07);
            for (int k = 1; k < length && i + k < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
            glyphs.push_back({ cp, cp < 0x800 ? pointSize * 0.55 : pointSize });
        }
        return glyphs;
    }

} // namespace

std::shared_ptr<TextMeasurer> TextMeasurer::shared()
{
    // Returns a copy of the pointer, so measuring runs outside the lock and a measurer replaced
    // meanwhile lives until its caller is done.
    std::lock_guard guard(measurerLock());
    return installedMeasurer();
}

void TextMeasurer::setShared(std::shared_ptr<TextMeasurer> measurer)
{
    std::lock_guard guard(measurerLock());
    // Null brings the fallback back, so shared() never returns null.
    installedMeasurer() = measurer ? std::move(measurer) : std::make_shared<FallbackTextMeasurer>();
}

Size TextMeasurer::sizeOfText(
    const std::string& text, const Font& font, double width, LineBreakMode mode, int numberOfLines)
{
    return shared()->measure({ text, font, width, mode, numberOfLines });
}

Size FallbackTextMeasurer::measure(const TextMeasureRequest& request) const
{
    auto glyphs = glyphsOf(request.text, request.font.pointSize());
    // Any constrained text wraps; the line limit (and truncation on the last line) comes after.
    bool wraps = request.width > 0;
    std::vector<double> lineWidths { 0 };
    std::size_t lastBreak = 0; // glyph index after the last space on the current line
    double widthAtBreak = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& glyph = glyphs[i];
        if (glyph.codePoint == '\n') {
            lineWidths.push_back(0);
            lastBreak = 0;
            continue;
        }
        double& line = lineWidths.back();
        // `line > 0` puts at least one glyph on each line however narrow the width; 1e-9 absorbs
        // rounding in the summed advances.
        if (wraps && line > 0 && line + glyph.advance > request.width + 1e-9) {
            bool byWord = request.mode != LineBreakMode::CharacterWrap && glyph.codePoint < 0x800 && lastBreak > 0;
            if (byWord && glyph.codePoint != ' ') {
                // Move the unfinished word to the next line.
                double carried = line - widthAtBreak;
                // At 10 pt and width 50, "aaaa bbbbb" overflows on the last b: the line drops from
                // 49.5 back to 27.5, and the carried 22 plus 5.5 starts the next.
                line = widthAtBreak;
                lineWidths.push_back(carried + glyph.advance);
            } else {
                // A space that overflows is swallowed by the break.
                lineWidths.push_back(glyph.codePoint == ' ' ? 0 : glyph.advance);
            }
            lastBreak = 0;
            continue;
        }
        line += glyph.advance;
        if (glyph.codePoint == ' ' || glyph.codePoint >= 0x800) {
            lastBreak = i + 1;
            widthAtBreak = line;
        }
    }
    std::size_t lines = lineWidths.size();
    if (request.numberOfLines > 0)
        lines = std::min<std::size_t>(lines, static_cast<std::size_t>(request.numberOfLines));
    double widest = 0;
    for (std::size_t i = 0; i < lines; ++i)
        widest = std::max(widest, lineWidths[i]);
    if (request.width > 0)
        widest = std::min(widest, request.width);
    // Without this, empty text would get the height of one line.
    if (request.text.empty())
        return { 0, 0 };
    return { std::ceil(widest), std::ceil(lines * request.font.lineHeight()) };
}

} // namespace veltrane::kit
