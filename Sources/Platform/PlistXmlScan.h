#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// One look over XML property-list text before libplist parses it. libplist has no nesting limit,
// aborts on a NUL in a key, and is lenient where a reader must not be: "12abc" reads as 12, an
// empty integer as 0, "010" as octal 8, a date that is no date as 1970, fractions of seconds are
// dropped. The scan refuses what is malformed and notes what libplist would read wrong.
class PlistXmlScan {
public:
    struct DateText {
        double wholeSeconds = 0; // since 1970, as the text says
        double fraction = 0; // of a second, in [0, 1)
    };

    // Nothing (and a reason) when the text is too deep, holds NUL, or a value is malformed.
    static std::optional<PlistXmlScan> scan(std::string_view xml, std::size_t maximumDepth, std::string* reason);

    // The text libplist should read: the original unless an integer needs rewriting (leading zeros,
    // which libplist takes as octal), then a corrected copy.
    bool needsRewrite() const { return !_rewrites.empty(); }
    std::string rewritten(std::string_view xml) const;

    // Every date in document order, when any of them has a fraction of a second; empty otherwise.
    const std::vector<DateText>& datesWithFractions() const { return _dates; }

private:
    struct Rewrite {
        std::size_t offset;
        std::size_t length;
        std::string text;
    };
    std::vector<Rewrite> _rewrites;
    std::vector<DateText> _dates;
};

} // namespace veltrane
