#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrane::render {

// One line of a host script, read.
struct ScriptCommand {
    enum class Kind { Tap, Drag, Type, Key, Wait, UntilIdle, Shot, Dump, Open, Push, Background, Foreground, Location };
    Kind kind = Kind::Wait;
    std::vector<double> numbers; // tap: x y; drag: x1 y1 x2 y2 seconds; wait: seconds; location: lat lon
    std::string text; // type: the text; key: "return" or "backspace"; shot/dump: a name; open: a URL;
                      // push: the alert's title (may be empty)
    int line = 0;
};

// The little language the hosts run (`--script FILE`): one command a line, `#` comments and blank
// lines skipped. Reading stops at the first line it does not understand, naming the line.
class HostScript {
public:
    struct Parsed {
        std::vector<ScriptCommand> commands;
        std::optional<std::string> error; // "line 3: unknown command \"tapp\""
    };
    static Parsed parse(const std::string& text);
    // A picture or dump name must stay a plain file name inside the shots folder.
    static bool isSafeName(const std::string& name);
};

} // namespace veltrane::render
