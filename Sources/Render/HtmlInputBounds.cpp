/*
 * Copies a page's markup in one pass, leaving out the tags that would take it past the depth or
 * element limit. Text between tags, comments and declarations are copied as they stand, while each
 * start tag is either kept and counted or left out. A left-out element that expects an end tag is
 * counted in `dropped`, so that its end tag is left out as well and the kept tags still pair up.
 * The pairing goes by count, not by name.
 */
#include "Render/HtmlInputBounds.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace veltrane::render {

namespace {

    // Elements that never hold others, and those whose end tag is optional and that a parser closes
    // by itself when a sibling starts: neither makes the tree deeper.
    bool leavesDepth(std::string_view name)
    {
        static constexpr std::array<std::string_view, 30> names { "area", "base", "br", "col", "embed", "hr", "img",
            "input", "link", "meta", "param", "source", "track", "wbr", "keygen", "frame", "p", "li", "dt", "dd", "tr",
            "td", "th", "option", "optgroup", "thead", "tbody", "tfoot", "rp", "rt" };
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Elements whose content is text up to their own end tag.
    bool holdsRawText(std::string_view name)
    {
        return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp";
    }

    // Stops at white space, '>' or '/', so "BR/>" gives "br". A start at or past the end gives an
    // empty name.
    std::string lowerName(std::string_view html, std::size_t start)
    {
        std::string name;
        for (std::size_t index = start; index < html.size(); ++index) {
            char c = html[index];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '/')
                break;
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return name;
    }

    // Where the tag that opens at `open` ends (past its '>'), quotes in attributes respected.
    std::size_t tagEnd(std::string_view html, std::size_t open)
    {
        // In <a title="1 > 0"> the first '>' is inside quotes and is passed over. A quote or tag
        // that never closes runs to the end of the input.
        char quote = 0;
        for (std::size_t index = open + 1; index < html.size(); ++index) {
            char c = html[index];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return index + 1;
            }
        }
        return html.size();
    }

    // Returns the size of `html` when nothing matches, not `npos`.
    std::size_t findNoCase(std::string_view html, std::string_view needle, std::size_t from)
    {
        auto found = std::search(html.begin() + static_cast<std::ptrdiff_t>(std::min(from, html.size())), html.end(),
            needle.begin(), needle.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            });
        return static_cast<std::size_t>(found - html.begin());
    }

} // namespace

std::string HtmlInputBounds::bounded(std::string_view html)
{
    if (html.size() > maximumBytes)
        html = html.substr(0, maximumBytes);
    std::string out;
    out.reserve(html.size());
    int depth = 0; // elements kept and still open
    int dropped = 0; // elements past the depth whose tags were left out
    int elements = 0; // start tags kept
    std::size_t index = 0;
    while (index < html.size()) {
        std::size_t open = html.find('<', index);
        if (open == std::string_view::npos) {
            out.append(html.substr(index));
            break;
        }
        out.append(html.substr(index, open - index));
        if (html.substr(open, 4) == "<!--") {
            // A comment that never closes takes in the rest of the page. Tags inside comments are
            // not counted.
            std::size_t close = html.find("-->", open + 4);
            std::size_t end = close == std::string_view::npos ? html.size() : close + 3;
            out.append(html.substr(open, end - open));
            index = end;
            continue;
        }
        bool closing = open + 1 < html.size() && html[open + 1] == '/';
        std::string name = lowerName(html, open + (closing ? 2 : 1));
        std::size_t end = tagEnd(html, open);
        std::string_view tag = html.substr(open, end - open);
        index = end;
        // Text that only looks like a tag, declarations and processing instructions.
        if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) {
            out.append(tag);
            continue;
        }
        if (closing) {
            // These never changed `depth` or `dropped` when they opened, so their end tags must
            // not either.
            if (leavesDepth(name)) {
                if (elements < maximumElements)
                    out.append(tag);
            } else if (dropped > 0) {
                // Once a tag is dropped, the elements nested in it that need an end tag are
                // dropped too, so the next such end tag belongs to a dropped one. At depth 64, two
                // more nested blocks take `dropped` to 2, and their end tags bring it back to 0
                // with `depth` still 64.
                --dropped;
            } else {
                // A stray end tag is copied but cannot take the depth below zero, which would let
                // later elements nest deeper than the limit.
                depth = std::max(0, depth - 1);
                out.append(tag);
            }
            continue;
        }
        bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        if (holdsRawText(name)) {
            // A '<' inside a script or style is not a tag, so the scan jumps to the element's own
            // end tag, or to the end of the input when there is none.
            std::size_t close = findNoCase(html, "</" + name, end);
            std::size_t closeEnd = close >= html.size() ? html.size() : tagEnd(html, close);
            // Kept or left out whole, content included. The end tag is consumed here, so `depth`
            // does not change.
            if (depth < maximumDepth && elements < maximumElements) {
                ++elements;
                out.append(html.substr(open, closeEnd - open));
            }
            index = closeEnd;
            continue;
        }
        // `elements` never goes down, so from here on no start tag is kept. The drop is still
        // counted, or its end tag would close a kept element.
        if (elements >= maximumElements && !(leavesDepth(name) || selfClosing)) {
            ++dropped;
        } else if (elements >= maximumElements) {
            // nothing: past the element limit, leaves are left out too
        } else if (leavesDepth(name) || selfClosing) {
            // Counts towards the element limit but not the depth, as no end tag will be matched to
            // it.
            ++elements;
            out.append(tag);
        } else if (depth < maximumDepth && dropped == 0) {
            ++elements;
            ++depth;
            out.append(tag);
        } else {
            ++dropped;
        }
    }
    return out;
}

} // namespace veltrane::render
