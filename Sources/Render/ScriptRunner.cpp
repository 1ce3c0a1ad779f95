/*
 * Carries out parsed script commands by turning each into a call on the host. Success is an empty
 * optional and failure a message.
 */
#include "Render/ScriptRunner.h"

namespace veltrane::render {

std::optional<std::string> ScriptRunner::run(const std::vector<ScriptCommand>& commands)
{
    // Stops at the first failure, so later commands do not run.
    for (const auto& command : commands)
        if (auto error = run(command))
            return error;
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::run(const ScriptCommand& command)
{
    using Kind = ScriptCommand::Kind;
    // Read by fixed position without a length check, so a command must arrive with enough numbers:
    // five for a drag, two for a tap or location, one for a wait.
    const auto& n = command.numbers;
    auto where = [&](const std::string& message) { return "line " + std::to_string(command.line) + ": " + message; };
    switch (command.kind) {
    case Kind::Tap:
        _host.tap({ n[0], n[1] });
        break;
    case Kind::Drag:
        _host.drag({ n[0], n[1] }, { n[2], n[3] }, n[4]);
        break;
    case Kind::Type:
        _host.typeText(command.text);
        break;
    case Kind::Key:
        _host.pressKey(command.text);
        break;
    case Kind::Wait:
        _host.wait(n[0]);
        break;
    case Kind::UntilIdle:
        _host.waitUntilIdle();
        break;
    case Kind::Shot:
        // Checked first, as an empty directory would make the path relative to the working
        // directory.
        if (_shots.empty())
            return where("shot needs --shots DIR");
        // The command's text is the bare file name: "home" becomes home.png in the shots
        // directory.
        if (!_host.writeShot(_shots / (command.text + ".png")))
            return where("could not write " + (_shots / (command.text + ".png")).string());
        break;
    case Kind::Dump:
        if (_shots.empty())
            return where("dump needs --shots DIR");
        if (!_host.writeDump(_shots / (command.text + ".json")))
            return where("could not write " + (_shots / (command.text + ".json")).string());
        break;
    case Kind::Open:
        _host.openUrl(command.text);
        break;
    case Kind::Push:
        _host.receivePush(command.text);
        break;
    case Kind::Background:
        _host.enterBackground();
        break;
    case Kind::Foreground:
        _host.enterForeground();
        break;
    case Kind::Location:
        _host.deliverLocation(n[0], n[1]);
        break;
    }
    return std::nullopt;
}

} // namespace veltrane::render
