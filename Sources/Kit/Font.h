#pragma once

#include <string>

namespace veltrane::kit {

// A font as the screens name it: the system font, its bold, or a named family ("HelveticaNeue-Bold").
// Every name resolves to one CJK-capable family (see resolvedFamily) so that measurement and
// drawing agree whatever the screens ask for.
class Font {
public:
    static constexpr double defaultSize = 17;
    static constexpr double labelSize = 17;

    Font() = default;
    static Font systemFont(double size) { return Font("system", size, false); }
    static Font boldSystemFont(double size) { return Font("bold system", size, true); }
    // A family name with an optional "-Bold" suffix.
    static Font named(const std::string& name, double size);

    const std::string& name() const { return _name; }
    double pointSize() const { return _pointSize; }
    bool isBold() const { return _bold; }
    Font withSize(double size) const { return Font(_name, size, _bold); }
    // The family the text layout engine draws with.
    static const std::string& resolvedFamily();
    // Line height used by the fallback measurer and by labels before measuring.
    double lineHeight() const { return _pointSize * 1.2; }

    bool operator==(const Font&) const = default;

private:
    Font(std::string name, double size, bool bold)
        : _name(std::move(name))
        , _pointSize(size)
        , _bold(bold)
    {
    }
    std::string _name = "system";
    double _pointSize = defaultSize;
    bool _bold = false;
};

} // namespace veltrane::kit
