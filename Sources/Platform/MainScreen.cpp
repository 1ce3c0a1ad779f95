/*
 * Answers with the size set by the program, else the one in the environment, else the default,
 * under one lock.
 */
#include "Platform/MainScreen.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace veltrane {

namespace {

    std::mutex screenLock;
    std::optional<MainScreen::Size>& chosenSize()
    {
        static std::optional<MainScreen::Size> size;
        return size;
    }

    MainScreen::Size environmentSize()
    {
        MainScreen::Size size;
        const char* text = std::getenv("VELTRANE_SCREEN");
        double width = 0;
        double height = 0;
        // Both numbers must parse and be positive, or the default stays whole: "320x568" is taken,
        // while "320" yields one number and leaves 320 x 480.
        if (text && std::sscanf(text, "%lfx%lf", &width, &height) == 2 && width > 0 && height > 0)
            size = { width, height };
        return size;
    }

} // namespace

MainScreen::Size MainScreen::boundsSize()
{
    // The environment is read again on each call.
    std::lock_guard guard(screenLock);
    return chosenSize().value_or(environmentSize());
}

void MainScreen::setBoundsSize(Size size)
{
    std::lock_guard guard(screenLock);
    chosenSize() = size;
}

void MainScreen::resetBoundsSize()
{
    std::lock_guard guard(screenLock);
    chosenSize().reset();
}

} // namespace veltrane
