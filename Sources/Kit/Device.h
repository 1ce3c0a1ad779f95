#pragma once

#include <string>

namespace veltrane::kit {

enum class UserInterfaceIdiom { Phone, Pad };

// The handset as the screens ask about it: names and versions from the platform layer, the model
// from the host's setting ("iPhone" unless told otherwise), the idiom from the screen size.
class Device {
public:
    static Device& current();

    std::string uniqueIdentifier() const;
    std::string name() const;
    std::string systemName() const;
    std::string systemVersion() const;
    const std::string& model() const { return _model; }
    UserInterfaceIdiom userInterfaceIdiom() const;

private:
    std::string _model = "iPhone";
};

} // namespace veltrane::kit
