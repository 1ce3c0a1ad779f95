#pragma once

#include <string>
#include <string_view>

namespace veltrane {

// Text put into XML or HTML: the five markup characters become entities, so that a value (a
// password, a name, a survey answer) can never end an element or an attribute early.
class MarkupText {
public:
    static std::string escaped(std::string_view text);
};

} // namespace veltrane
