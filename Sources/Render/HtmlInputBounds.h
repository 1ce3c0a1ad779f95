#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane::render {

// What a page may ask of the layout engine. The HTML library parses styles and lays boxes out
// recursively and in time that grows with the square of the nesting, so a server's article of
// 20,000 nested blocks would freeze the reader and then overflow the stack; some of its work also
// grows with the number of elements times their depth. Before it reaches the library, a page is cut
// to `maximumBytes`, and an element deeper than `maximumDepth` or past the first `maximumElements`
// loses its tags (its text stays, in the deepest box allowed). Articles hold a few hundred elements.
class HtmlInputBounds {
public:
    static constexpr std::size_t maximumBytes = 1024 * 1024;
    static constexpr int maximumDepth = 64;
    static constexpr int maximumElements = 8000;

    static std::string bounded(std::string_view html);
};

} // namespace veltrane::render
