/*
 * Shows one of two fixed texts over the screen, chosen by handedOn.
 */
#include "Widgets/BrowserNotice.h"

#include "Widgets/TextOverlay.h"

namespace veltrane {

void BrowserNotice::show(bool handedOn, kit::ViewController& screen)
{
    TextOverlay::show(handedOn ? askedText : failedText, screen);
}

} // namespace veltrane
