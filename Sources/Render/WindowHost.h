#pragma once

#include "Render/HostBase.h"

#include <SDL.h>

#include <filesystem>
#include <string>

namespace veltrane::render {

// The app in an SDL2 window of the screen's size in points × scale, titled "Veltrane". The mouse
// is the finger, the wheel scrolls the scroll view under the pointer, typed text (IME included)
// goes to the focused field, Return and Backspace work, closing the window quits, minimising sends
// the app to the background and restoring makes it active again, F12 prints the view tree.
// Script commands go through SDL's own event queue, so a script tests the same input path.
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

private:
    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void scrollUnderPointer(int wheelY);
    void dumpTree();
    void present(bool force);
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
};

} // namespace veltrane::render
