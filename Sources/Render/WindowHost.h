#pragma once

#include "Platform/DesktopNotifier.h"
#include "Render/HostBase.h"
#include "Render/LetterboxTransform.h"

#include <SDL.h>

#include <filesystem>
#include <string>

namespace veltrane::render {

// The app in an SDL2 window, first of the screen's size in points × scale, titled "Veltrane" with
// the unread count ("Veltrane (3)"). The window may be resized down to one pixel a point: the
// picture keeps the screen's aspect, centred on a neutral border, and every pointer position goes
// through the same transform. The mouse is the finger, the wheel scrolls the scroll view under the
// pointer, typed text (IME included) goes to the focused field, Return and Backspace work, closing
// the window quits, minimising sends the app to the background and restoring makes it active
// again, F12 prints the view tree. A push that comes while the window is not in front shows a
// desktop notification; activating it brings the window forward. Script commands go through SDL's
// own event queue, so a script tests the same input path.
class WindowHost final : public HostBase {
public:
    explicit WindowHost(HostOptions options);
    ~WindowHost() override;

    // Opens the window; false (with the reason) when there is no display.
    bool open(std::string& error);
    // Serves until the window is closed.
    void run();
    // Where F12 writes the view tree besides standard output (empty: standard output only).
    void setDumpDirectory(std::filesystem::path directory) { _dumpDirectory = std::move(directory); }

    void pump(double seconds) override;
    void tap(kit::Point point) override;
    void drag(kit::Point from, kit::Point to, double seconds) override;
    void typeText(const std::string& text) override;
    void pressKey(const std::string& key) override;
    // The window's own pixels, read back from the renderer.
    bool writeShot(const std::filesystem::path& path) override;

protected:
    bool isAway() const override;
    void showDesktopNotice(const std::string& title) override;
    void describeHost(nlohmann::json& tree) const override;

private:
    void handle(const SDL_Event& event);
    void handleResize();
    void bringForward();
    // From window coordinates to the screen's points, for the window's size now.
    LetterboxTransform transform() const;
    void handleWindowEvent(const SDL_WindowEvent& event);
    void scrollUnderPointer(int wheelY);
    void dumpTree();
    void present(bool force);
    // Clears to the border and copies the picture into its place.
    void copyPicture();
    void pushMouse(Uint32 type, kit::Point point, bool pressed);
    kit::Point pointOf(int x, int y) const;

    SDL_Window* _window = nullptr;
    std::string _shownTitle;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    bool _quit = false;
    bool _mouseDown = false;
    bool _inBackground = false;
    int _dumps = 0;
    std::filesystem::path _dumpDirectory;
    DesktopNotifier _notifier;
};

} // namespace veltrane::render
