/*
 * Turns a small text file into a list of per-interface byte counts, all or nothing. The reader
 * loads the file in blocks and hands the text to the parser, which cuts it into lines, splits each
 * line into words and converts the last two to numbers. One malformed line voids the whole
 * reading, so a caller never gets a partial list. Nothing but the path is kept between calls.
 */
#include "Platform/FileInterfaceCounters.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace veltrane {

namespace {

    bool isBlank(char character)
    {
        return character == ' ' || character == '\t' || character == '\r';
    }

    // Splits a line into its whitespace-separated words.
    std::vector<std::string_view> wordsOf(std::string_view line)
    {
        std::vector<std::string_view> words;
        std::size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && isBlank(line[at]))
                ++at;
            std::size_t start = at;
            while (at < line.size() && !isBlank(line[at]))
                ++at;
            if (at > start)
                words.push_back(line.substr(start, at - start));
        }
        return words;
    }

    // The whole word must be decimal digits: "12a" is refused because parsing stops early, and so
    // is a value too big for 64 bits. Reading into 64 bits first lets larger counts wrap:
    // 4294967301 becomes 5.
    std::optional<std::uint32_t> counterValue(std::string_view word)
    {
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size())
            return std::nullopt;
        return static_cast<std::uint32_t>(value); // the kernel's counters are 32 bits wide
    }

} // namespace

FileInterfaceCounters::FileInterfaceCounters(std::filesystem::path path)
    : _path(std::move(path))
{
}

std::optional<std::vector<InterfaceCounter>> FileInterfaceCounters::interfaceCounters() const
{
    std::ifstream in(_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    // The last block is usually short, which makes read() fail, so gcount() decides whether there
    // are still bytes to append.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maximumFileBytes)
            return std::nullopt;
    }
    return parse(text);
}

std::optional<std::vector<InterfaceCounter>> FileInterfaceCounters::parse(std::string_view text)
{
    std::vector<InterfaceCounter> counters;
    while (!text.empty()) {
        auto lineEnd = text.find('\n');
        auto line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);

        auto words = wordsOf(line);
        if (words.empty() || words.front().starts_with('#'))
            continue;
        if (words.size() != 3)
            return std::nullopt;
        auto sent = counterValue(words[1]);
        auto received = counterValue(words[2]);
        if (!sent || !received)
            return std::nullopt;
        counters.push_back(InterfaceCounter { std::string(words[0]), *sent, *received });
    }
    // A file with no entries gives an empty list, which differs from nothing. Repeated names stay
    // as separate entries, in file order.
    return counters;
}

} // namespace veltrane
