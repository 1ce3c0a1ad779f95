/*
 * Checks the structure of a binary property list without building any values. layoutOf reads the
 * trailer and bounds the offset table, which the later steps rely on when they index into it.
 * textsFreeOfNul then visits every object in the table, so each offset is validated even for
 * objects the root never reaches. nestingWithin last walks from the root, refusing cycles, bad
 * references and too much depth. The order matters, since each step reads bytes on the strength of
 * the checks before it.
 */
#include "Platform/PlistBinaryCheck.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace veltrane {

namespace {

    constexpr std::size_t headerSize = 8, trailerSize = 32;

    std::uint64_t readBigEndian(std::string_view bytes, std::size_t offset, std::size_t width)
    {
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < width; ++index)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
        return value;
    }

    struct Layout {
        std::string_view bytes;
        std::size_t trailer = 0;
        std::size_t offsetSize = 0;
        std::size_t referenceSize = 0;
        std::uint64_t objectCount = 0;
        std::uint64_t rootObject = 0;
        std::uint64_t tableOffset = 0;

        // The table read stays in bounds because layoutOf has limited objectCount to what fits
        // before the trailer. The offset found must point between the header and the trailer, so
        // the caller may read the marker byte there.
        std::optional<std::uint64_t> objectOffset(std::uint64_t object) const
        {
            if (object >= objectCount)
                return std::nullopt;
            std::uint64_t at = readBigEndian(bytes, tableOffset + object * offsetSize, offsetSize);
            if (at < headerSize || at >= trailer)
                return std::nullopt;
            return at;
        }

        // An object's count of elements or bytes and where they start; 0xF in the marker means
        // the count follows as an integer object.
        bool countOf(std::uint64_t at, std::uint64_t& count, std::uint64_t& start) const
        {
            // The low half of the marker is the count: 0x53 is a text of 3 bytes starting at the
            // next one. On success start is never past the trailer, so callers can subtract it
            // without wrapping.
            count = static_cast<unsigned char>(bytes[at]) & 0xF;
            start = at + 1;
            if (count != 0xF)
                return true;
            if (start >= trailer || (static_cast<unsigned char>(bytes[start]) >> 4) != 0x1)
                return false;
            // The low two bits of the integer's marker are a power of two: 0x10 means 1 byte, 0x12
            // means 4. For the bytes 5F 10 14 the width is 1, the count is 20 and the text starts
            // three bytes after the object.
            std::size_t width = std::size_t { 1 } << (bytes[start] & 0x3);
            if (start + 1 + width > trailer)
                return false;
            count = readBigEndian(bytes, start + 1, width);
            start += 1 + width;
            return true;
        }
    };

    std::optional<Layout> layoutOf(std::string_view bytes)
    {
        if (bytes.size() < headerSize + trailerSize)
            return std::nullopt;
        Layout layout;
        layout.bytes = bytes;
        layout.trailer = bytes.size() - trailerSize;
        layout.offsetSize = static_cast<unsigned char>(bytes[layout.trailer + 6]);
        layout.referenceSize = static_cast<unsigned char>(bytes[layout.trailer + 7]);
        layout.objectCount = readBigEndian(bytes, layout.trailer + 8, 8);
        layout.rootObject = readBigEndian(bytes, layout.trailer + 16, 8);
        layout.tableOffset = readBigEndian(bytes, layout.trailer + 24, 8);
        // The sizes are checked before the division, which would otherwise divide by zero.
        // Dividing the room by the entry size, instead of multiplying the count, keeps a huge
        // count from overflowing past the check.
        if (layout.offsetSize < 1 || layout.offsetSize > 8 || layout.referenceSize < 1 || layout.referenceSize > 8
            || layout.tableOffset > layout.trailer
            || layout.objectCount > (layout.trailer - layout.tableOffset) / layout.offsetSize)
            return std::nullopt;
        return layout;
    }

    bool isContainer(unsigned kind)
    {
        return kind == 0xA || kind == 0xC || kind == 0xD;
    }

    // Kind 0x5 holds one-byte characters and 0x6 two-byte units; other kinds are skipped once
    // their offset has been checked.
    bool textsFreeOfNul(const Layout& layout)
    {
        for (std::uint64_t object = 0; object < layout.objectCount; ++object) {
            auto at = layout.objectOffset(object);
            if (!at)
                return false;
            unsigned kind = static_cast<unsigned char>(layout.bytes[*at]) >> 4;
            if (kind != 0x5 && kind != 0x6)
                continue;
            std::uint64_t count = 0, start = 0;
            if (!layout.countOf(*at, count, start))
                return false;
            std::size_t unit = kind == 0x5 ? 1 : 2;
            if (count > (layout.trailer - start) / unit)
                return false;
            // A whole unit must be zero to count as NUL: in two-byte text "A" is 00 41, whose zero
            // byte is harmless.
            for (std::uint64_t index = 0; index < count; ++index)
                if (readBigEndian(layout.bytes, start + index * unit, unit) == 0)
                    return false;
        }
        return true;
    }

    // The references a container holds (a dictionary's keys and values alike), or nothing when they
    // run past the table.
    bool referencesOf(const Layout& layout, std::uint64_t at, std::vector<std::uint64_t>& references)
    {
        references.clear();
        unsigned kind = static_cast<unsigned char>(layout.bytes[at]) >> 4;
        std::uint64_t count = 0, start = 0;
        if (!layout.countOf(at, count, start))
            return false;
        // This bound comes before the doubling below, so that count * 2 cannot wrap round to a
        // small total.
        if (kind == 0xD && count > layout.objectCount)
            return false;
        // A dictionary stores its key references first and then as many value references, so 3
        // entries mean 6 references.
        std::uint64_t total = kind == 0xD ? count * 2 : count;
        if (total > (layout.trailer - start) / layout.referenceSize)
            return false;
        for (std::uint64_t index = 0; index < total; ++index)
            references.push_back(
                readBigEndian(layout.bytes, start + index * layout.referenceSize, layout.referenceSize));
        return true;
    }

    // Depth by an explicit stack: a container's depth is known once all it refers to is known. A
    // container met again while open is a cycle.
    bool nestingWithin(const Layout& layout, std::size_t maximumDepth)
    {
        // Open marks containers on the stack now, Done objects whose depth is final. Objects that
        // are not containers go straight to Done with depth 0.
        enum : std::uint8_t { Unseen, Open, Done };
        std::vector<std::uint8_t> state(layout.objectCount, Unseen);
        std::vector<std::uint32_t> depth(layout.objectCount, 0);
        struct Step {
            std::uint64_t object;
            std::vector<std::uint64_t> references;
            std::size_t next = 0;
        };
        std::vector<Step> stack;
        auto open = [&](std::uint64_t object) {
            auto at = layout.objectOffset(object);
            if (!at)
                return false;
            if (!isContainer(static_cast<unsigned char>(layout.bytes[*at]) >> 4)) {
                state[object] = Done;
                return true;
            }
            // Refusing here bounds the stack, and with it the reference lists held at one time,
            // while the walk is still going down.
            if (stack.size() >= maximumDepth)
                return false;
            Step step { object, {}, 0 };
            if (!referencesOf(layout, *at, step.references))
                return false;
            state[object] = Open;
            stack.push_back(std::move(step));
            return true;
        };
        if (!open(layout.rootObject))
            return false;
        while (!stack.empty()) {
            // This reference is good only until the stack changes: open may push and move the
            // steps, so nothing below uses it after that call.
            auto& step = stack.back();
            if (step.next == step.references.size()) {
                std::uint32_t deepest = 0;
                // Each reference was checked against objectCount when it was followed, so it can
                // index depth here.
                for (auto reference : step.references)
                    deepest = std::max(deepest, depth[reference]);
                depth[step.object] = deepest + 1;
                state[step.object] = Done;
                stack.pop_back();
                // The stack's height alone would miss depth inside a shared container that is Done
                // and not walked again. With a limit of 3, let X have depth 2 and the root refer
                // to X and to Y, Y to Z, and Z to X: the stack never exceeds 3, but Z gets depth 3
                // and Y gets 4, which is refused here.
                if (deepest + 1 > maximumDepth)
                    return false;
                continue;
            }
            auto child = step.references[step.next++];
            // A Done child is passed over, which keeps a container referred to many times from
            // being walked many times. Only an Open one is a cycle.
            if (child >= layout.objectCount || state[child] == Open)
                return false;
            if (state[child] == Unseen && !open(child))
                return false;
        }
        return true;
    }

} // namespace

bool PlistBinaryCheck::isReadable(std::string_view bytes, std::size_t maximumDepth)
{
    auto layout = layoutOf(bytes);
    return layout && textsFreeOfNul(*layout) && nestingWithin(*layout, maximumDepth);
}

} // namespace veltrane
