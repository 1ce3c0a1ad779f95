/*
 * Gives each carousel page the first screenshot of its application; an absent, empty or mistyped
 * list leads to an image view requested without a URL.
 */
#include "Apps/Screens/FocusHeaderAppView.h"

namespace veltrane {

namespace {

    std::optional<std::string> firstScreenshot(const PlistValue& application)
    {
        const PlistValue* shots = application.get("screenShotUrls");
        // Each test guards the next: array() needs an array, front() a filled one.
        if (!shots || !shots->isArray() || shots->array().empty() || !shots->array().front().isString())
            return std::nullopt;
        return shots->array().front().string();
    }

} // namespace

std::shared_ptr<DelayImageView> FocusHeaderAppView::pictureForEntry(const PlistValue& application, kit::Rect frame)
{
    return DelayImageView::withUrl(firstScreenshot(application), frame);
}

} // namespace veltrane
