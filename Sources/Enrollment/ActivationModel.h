#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The join from a typed activation code, as the activation screen's button starts it: the code
// and the management server named by the "Cert" address of the PList resource become a custom
// launch address, handled exactly as one opened from outside.
class ActivationModel {
public:
    enum class Outcome {
        Ignored, // not exactly 20 characters: nothing happens, the screen stays
        NoCertAddress, // the PList resource names no usable server: nothing is stored
        Refused, // the launch address was not taken
        HandedOn, // taken: the screen leaves, the configuration download is queued
    };
    using LaunchHandler = std::function<bool(const std::string& launchAddress)>;

    // Joins with the typed code through the application delegate (as the user's own act).
    static Outcome pressSN(const std::string& typedCode);
    static Outcome pressSN(const std::string& typedCode, const LaunchHandler& handleOpenURL,
        const std::filesystem::path& plistResource = plistResourcePath());

    // Exactly 20 characters as the platform counts them (UTF-16 code units).
    static bool isAcceptableCode(std::string_view typedCode);
    // "zefa://host:port?code=…" from the "Cert" address; without a port "zefa://host?code=…".
    // The code is percent-encoded so that "&", "#" or "=" in it reach the server intact.
    static std::optional<std::string> launchAddressFor(const std::string& certAddress, const std::string& typedCode);
    // The "Cert" text of the PList resource, when the resource holds one.
    static std::optional<std::string> certAddress(const std::filesystem::path& plistResource = plistResourcePath());
    // PList.plist in the application's resources (ResourceDirectory).
    static std::filesystem::path plistResourcePath();

    static constexpr int codeLength = 20;
};

} // namespace veltrane
