/*
 * Shows rendered frames in an SDL window and turns SDL events into touches, text, keys and
 * application state changes. Everything passes through pump, which handles the waiting events,
 * lets the run loop work and presents a frame; run repeats it until _quit is set. Scripted input
 * is pushed into the same event queue and then pumped, so it takes the path of real input. present
 * uploads what was redrawn into one texture, and copyPicture places that in the window. The
 * window, renderer and texture are used unchecked, so open must have succeeded first.
 */
#include "Render/WindowHost.h"

#include "Kit/Application.h"
#include "Kit/ScrollView.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/ResourceDirectory.h"
#include "Platform/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veltrane::render {

namespace {

    constexpr double frameSeconds = 1.0 / 60;
    // What lies around the picture in a window of another shape: a grey of no hue.
    constexpr Uint8 borderGrey = 0x5A;

    SDL_Rect pixelRect(const kit::Rect& rect)
    {
        return { static_cast<int>(std::lround(rect.x())), static_cast<int>(std::lround(rect.y())),
            static_cast<int>(std::lround(rect.width())), static_cast<int>(std::lround(rect.height())) };
    }

    // SDL text events carry at most 31 bytes: cut between UTF-8 characters.
    std::vector<std::string> textChunks(const std::string& text)
    {
        std::vector<std::string> chunks;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = std::min(text.size(), start + sizeof(SDL_TextInputEvent::text) - 1);
            // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a byte
            // that starts one. With 30 ASCII letters and then a two-byte é, the cut at 31 falls
            // inside the é and moves to 30; the é opens the next chunk.
            while (end > start && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
            chunks.push_back(text.substr(start, end - start));
            start = end;
        }
        return chunks;
    }

} // namespace

WindowHost::WindowHost(HostOptions options)
    : HostBase(std::move(options))
{
}

WindowHost::~WindowHost()
{
    // Its callback is bringForward, which uses the window, so it has to stop before the window
    // goes. The rest is released in the reverse order of its creation.
    _notifier.stop();
    if (_texture)
        SDL_DestroyTexture(_texture);
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_window)
        SDL_DestroyWindow(_window);
    if (_window || _renderer)
        SDL_Quit();
}

bool WindowHost::open(std::string& error)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; a window nobody sees is no window
    // (unless someone asked for such a driver on purpose).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        error = "no display (video driver " + driver + ")";
        SDL_Quit();
        return false;
    }
    // Window and texture both start at the frame's pixel size; the texture keeps it when the
    // window is resized. SDL reads the scale quality hint when a texture is created, so it has to
    // be set before that.
    int width = _frames.pixelWidth(), height = _frames.pixelHeight();
    // A picture drawn smaller or larger than its pixels is filtered, so text stays smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    _window = SDL_CreateWindow("Veltrane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (_window) {
        kit::Size minimum = LetterboxTransform::minimumWindowSize(_options.screen);
        SDL_SetWindowMinimumSize(_window, static_cast<int>(minimum.width), static_cast<int>(minimum.height));
    }
    if (_window)
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer that waits for the display's refresh, software drawing is
    // tried.
    if (_window && !_renderer)
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (_renderer)
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    // Each step runs only if the one before it worked, so a missing texture stands for a failure
    // anywhere above. The error text is fetched before SDL shuts down.
    if (!_texture) {
        error = SDL_GetError();
        SDL_Quit();
        return false;
    }
    SDL_StartTextInput();
    // Forced, so that the window has a picture before the first event. The notifier starts after
    // it, because its callback needs an open window.
    present(true);
    _notifier.start([this] { bringForward(); });
    return true;
}

// Worked out from the current size at each call, so there is nothing to update after a resize.
// These are window coordinates, as in mouse events; copyPicture uses the renderer's pixels
// instead.
LetterboxTransform WindowHost::transform() const
{
    int width = 0, height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    return LetterboxTransform(_options.screen, { static_cast<double>(width), static_cast<double>(height) });
}

kit::Point WindowHost::pointOf(int x, int y) const
{
    return transform().toScreen({ static_cast<double>(x), static_cast<double>(y) });
}

void WindowHost::handleResize()
{
    // Without a window manager nothing holds the minimum size: the window grows back to it.
    int width = 0, height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    kit::Size minimum = LetterboxTransform::minimumWindowSize(_options.screen);
    int wantWidth = std::max(width, static_cast<int>(minimum.width));
    int wantHeight = std::max(height, static_cast<int>(minimum.height));
    // Only a side below the minimum is raised. A large enough window is left alone, since setting
    // the size can itself report a size change that leads back here.
    if (wantWidth != width || wantHeight != height)
        SDL_SetWindowSize(_window, wantWidth, wantHeight);
    present(true);
}

bool WindowHost::isAway() const
{
    // Any one of these is enough: a window in full view without the keyboard focus counts as away
    // too.
    Uint32 flags = SDL_GetWindowFlags(_window);
    return HostBase::isAway() || _inBackground || (flags & SDL_WINDOW_MINIMIZED) || !(flags & SDL_WINDOW_INPUT_FOCUS);
}

void WindowHost::showDesktopNotice(const std::string& title)
{
    _notifier.show({ title, "", (ResourceDirectory::path() / "Icon@2x.png").string() });
}

void WindowHost::bringForward()
{
    SDL_RestoreWindow(_window);
    SDL_RaiseWindow(_window);
    // Cleared here, so that the restore event, handled later, finds the flag down and doesn't
    // bring the application to the foreground a second time.
    _inBackground = false;
    if (!kit::Application::shared().isActive())
        kit::Application::shared().driveEnterForeground();
    present(true);
}

void WindowHost::describeHost(nlohmann::json& tree) const
{
    int width = 0, height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    kit::Rect picture = transform().pictureRect();
    tree["hostWindow"] = { { "width", width }, { "height", height },
        { "picture",
            { { "x", picture.x() }, { "y", picture.y() }, { "width", picture.width() },
                { "height", picture.height() } } },
        { "desktopNoticesShown", _notifier.shownCount() } };
}

void WindowHost::run()
{
    while (!_quit)
        pump(frameSeconds);
}

void WindowHost::pump(double seconds)
{
    RunLoop& loop = RunLoop::main();
    double deadline = loop.now() + seconds;
    // A virtual clock never waits: queued events are handled at the present time, then the clock
    // jumps ahead by the whole span. With 0 seconds only the work already due runs.
    if (_options.virtualClock) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle(event);
        takeHandedOverAddresses();
        if (seconds > 0)
            loop.advance(seconds);
        else
            loop.runPending();
        present(false);
        return;
    }
    // The body runs at least once, so a call with 0 seconds still handles events and presents.
    do {
        SDL_Event event;
        double remaining = std::max(0.0, deadline - loop.now());
        // The wait is at most one frame, 16 ms after truncation, so that timers and animations get
        // their turn without input. The floor of 1 ms below covers a deadline already reached.
        int waitMs = static_cast<int>(std::min(remaining, frameSeconds) * 1000);
        if (SDL_WaitEventTimeout(&event, std::max(1, waitMs))) {
            handle(event);
            // The queue is emptied before drawing, so a burst of mouse moves costs one frame and
            // not one each.
            while (SDL_PollEvent(&event))
                handle(event);
        }
        takeHandedOverAddresses();
        loop.runPending();
        present(false);
    } while (!_quit && loop.now() < deadline);
}

// Draws and shows a frame if something changed. With `force` the window is shown again in any
// case, which is needed when its picture was lost or its size changed.
void WindowHost::present(bool force)
{
    // The desktop has no icon badge on a window: the number goes in the title.
    if (std::string title = windowTitle(); title != _shownTitle) {
        SDL_SetWindowTitle(_window, title.c_str());
        _shownTitle = title;
    }
    kit::Window* current = window();
    bool drew = false;
    if (current) {
        if (force)
            _frames.render(*current, RunLoop::main().now());
        // A forced frame was rendered just above; the short circuit keeps it from being rendered
        // again.
        drew = force || _frames.renderIfNeeded(*current, RunLoop::main().now());
    }
    if (!drew && !force)
        return;
    // Only what the frame drew again goes up to the texture.
    cairo_surface_t* surface = _frames.surface();
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Image rows are `stride` bytes apart with 4 bytes per pixel: with a stride of 2560, an area
    // at x 10, y 2 starts at byte 5160. The area's rows keep the full stride, as they lie inside
    // the larger image.
    for (const PixelRect& drawn : _frames.pixelsDrawnLastFrame()) {
        SDL_Rect area { drawn.x, drawn.y, drawn.width, drawn.height };
        SDL_UpdateTexture(
            _texture, &area, pixels + static_cast<std::ptrdiff_t>(drawn.y) * stride + drawn.x * 4, stride);
    }
    // The whole texture is copied even after a small upload, because SDL doesn't promise that the
    // back buffer keeps its content after a present.
    copyPicture();
    SDL_RenderPresent(_renderer);
}

// Fills the back buffer but doesn't present it, which lets writeShot read the pixels in between.
void WindowHost::copyPicture()
{
    // The renderer's pixels may be finer than window coordinates (a high-density display).
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    LetterboxTransform box(_options.screen, { static_cast<double>(width), static_cast<double>(height) });
    SDL_Rect target = pixelRect(box.pictureRect());
    SDL_SetRenderDrawColor(_renderer, borderGrey, borderGrey, borderGrey, 0xFF);
    SDL_RenderClear(_renderer);
    SDL_RenderCopy(_renderer, _texture, nullptr, &target);
}

void WindowHost::handle(const SDL_Event& event)
{
    kit::Window* current = window();
    double now = RunLoop::main().now();
    switch (event.type) {
    case SDL_QUIT:
        _quit = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A touch can begin only on the picture, not on the border around it. Once it has begun,
        // moves and the release are passed on wherever the pointer is.
        if (event.button.button == SDL_BUTTON_LEFT && current
            && transform().isOnPicture({ static_cast<double>(event.button.x), static_cast<double>(event.button.y) })) {
            _mouseDown = true;
            current->sendTouch(kit::TouchPhase::Began, pointOf(event.button.x, event.button.y), now);
        }
        break;
    case SDL_MOUSEMOTION:
        if (_mouseDown && current)
            current->sendTouch(kit::TouchPhase::Moved, pointOf(event.motion.x, event.motion.y), now);
        break;
    case SDL_MOUSEBUTTONUP:
        // A release counts only after a press that began a touch; one that follows a press on the
        // border is dropped.
        if (event.button.button == SDL_BUTTON_LEFT && _mouseDown && current) {
            _mouseDown = false;
            current->sendTouch(kit::TouchPhase::Ended, pointOf(event.button.x, event.button.y), now);
        }
        break;
    case SDL_MOUSEWHEEL:
        // "Natural" scrolling reports flipped notches; the content follows the fingers either way.
        scrollUnderPointer(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        break;
    case SDL_TEXTINPUT:
        if (current)
            current->sendText(event.text.text);
        break;
    case SDL_KEYDOWN:
        if (!current)
            break;
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
            current->sendReturnKey();
        else if (event.key.keysym.sym == SDLK_BACKSPACE)
            current->sendBackspace();
        else if (event.key.keysym.sym == SDLK_F12)
            dumpTree();
        break;
    default:
        break;
    }
}

void WindowHost::handleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // Minimizing and hiding can both be reported for one change; the flag lets the application
        // enter the background once. The foreground case below uses it the same way.
        if (!_inBackground) {
            _inBackground = true;
            kit::Application::shared().driveEnterBackground();
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        if (_inBackground) {
            _inBackground = false;
            kit::Application::shared().driveEnterForeground();
        }
        present(true);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        present(true);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        handleResize();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        _quit = true;
        break;
    default:
        break;
    }
}

// Climbs from the view under the pointer to the nearest scroll view that can move vertically.
// Disabled ones and those whose content fits are passed over, so the wheel over a list that only
// scrolls sideways moves the page around it.
void WindowHost::scrollUnderPointer(int wheelY)
{
    kit::Window* current = window();
    if (!current || wheelY == 0)
        return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    auto hit = current->hitTest(pointOf(x, y));
    for (kit::View* view = hit.get(); view; view = view->superview()) {
        auto* scrollView = dynamic_cast<kit::ScrollView*>(view);
        if (!scrollView || !scrollView->isScrollEnabled())
            continue;
        auto range = scrollView->verticalRange();
        if (range.max <= range.min)
            continue;
        // A notch of the wheel moves about three lines of text; up shows what is above.
        kit::Point offset = scrollView->contentOffset();
        // From offset 100 one notch up gives 60. From 20 it would give −20, which the clamp raises
        // to the start of the range.
        offset.y = range.clamp(offset.y - wheelY * 40.0);
        scrollView->setContentOffset(offset);
        return;
    }
}

void WindowHost::dumpTree()
{
    std::string text = dumpText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once, so that a script reading the output through a pipe gets the tree without
    // waiting for the buffer to fill.
    std::fflush(stdout);
    if (!_dumpDirectory.empty()) {
        // The number goes up before the write, so a failed write uses it up too.
        auto path = _dumpDirectory / ("view-tree-" + std::to_string(++_dumps) + ".json");
        if (AtomicFile::write(path, text, AtomicFile::Access::FollowUmask))
            Log::info("view tree written to " + path.string());
    }
}

void WindowHost::pushMouse(Uint32 type, kit::Point point, bool pressed)
{
    SDL_Event event;
    // The event is a union and only some fields are set below; the rest must be zero, not leftover
    // bytes.
    std::memset(&event, 0, sizeof event);
    // The reverse of pointOf: the handler turns the position back into a screen point. Rounding to
    // whole window units can move it slightly when the picture is drawn at another scale.
    kit::Point at = transform().toWindow(point);
    int x = static_cast<int>(std::lround(at.x));
    int y = static_cast<int>(std::lround(at.y));
    if (type == SDL_MOUSEMOTION) {
        event.motion.type = type;
        event.motion.windowID = SDL_GetWindowID(_window);
        event.motion.state = pressed ? SDL_BUTTON_LMASK : 0;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.type = type;
        event.button.windowID = SDL_GetWindowID(_window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

void WindowHost::tap(kit::Point point)
{
    pushMouse(SDL_MOUSEBUTTONDOWN, point, true);
    // The press is handled at the start of this pump and the release in the next one, so the two
    // touches carry different times, 0.05 seconds apart on the virtual clock.
    pump(0.05);
    pushMouse(SDL_MOUSEBUTTONUP, point, false);
    pump(frameSeconds);
}

void WindowHost::drag(kit::Point from, kit::Point to, double seconds)
{
    // One step per sixtieth of a second: 0.5 seconds give 30 moves. The minimum of one keeps the
    // divisions below valid for a drag of 0 seconds.
    int steps = std::max(1, static_cast<int>(std::ceil(seconds * 60)));
    pushMouse(SDL_MOUSEBUTTONDOWN, from, true);
    for (int i = 1; i <= steps; ++i) {
        // Pumping before each move handles the previous event and lets its share of the time pass.
        // The last move lands exactly on `to` and is handled together with the release in the
        // final pump.
        pump(seconds / steps);
        double t = static_cast<double>(i) / steps;
        pushMouse(SDL_MOUSEMOTION, { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t }, true);
    }
    pushMouse(SDL_MOUSEBUTTONUP, to, false);
    pump(frameSeconds);
}

void WindowHost::typeText(const std::string& text)
{
    for (const auto& chunk : textChunks(text)) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.text.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(_window);
        // A chunk has at most 31 bytes, so the zeroed array of 32 keeps its terminating zero. All
        // chunks are queued before the one pump below and arrive in order.
        std::memcpy(event.text.text, chunk.data(), chunk.size());
        SDL_PushEvent(&event);
    }
    pump(frameSeconds);
}

void WindowHost::pressKey(const std::string& key)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.key.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(_window);
    event.key.state = SDL_PRESSED;
    // Any name other than "return" presses backspace.
    event.key.keysym.sym = key == "return" ? SDLK_RETURN : SDLK_BACKSPACE;
    SDL_PushEvent(&event);
    pump(frameSeconds);
}

bool WindowHost::writeShot(const std::filesystem::path& path)
{
    // Events and work already due are dealt with first, so the shot shows their effect; no virtual
    // time passes.
    pump(0);
    present(true);
    // Read what the window shows, border included (after the copy, before the next present).
    copyPicture();
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    // Cairo's RGB24 uses 32 bits per pixel with the top byte unused, the same layout as SDL's
    // ARGB8888, so SDL can write straight into the surface. Cairo needs the flush before such a
    // write and the dirty mark after it.
    SurfacePointer shot(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_surface_flush(shot.get());
    int status = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
        cairo_image_surface_get_data(shot.get()), cairo_image_surface_get_stride(shot.get()));
    cairo_surface_mark_dirty(shot.get());
    SDL_RenderPresent(_renderer);
    if (status != 0) {
        Log::warning(std::string("cannot read the window's pixels: ") + SDL_GetError());
        return false;
    }
    return Snapshot::writePng(shot.get(), path);
}

} // namespace veltrane::render
