/*
 * Shows a passing text message on top of a view by means of the kit's progress overlay. The screen
 * overload only looks up the view, and the view overload does the work: it clears older texts,
 * adds and sets up the new overlay, places it above the bars and starts the timed hide.
 */
#include "Widgets/TextOverlay.h"

#include "Kit/ViewQuery.h"
#include "Kit/Window.h"

namespace veltrane {

namespace {

    // One message at a time: whatever transient text is up in the window gives way at once.
    void removeShownTexts(kit::View& view)
    {
        // Searching from the window also finds a message shown over another view; a view outside
        // any window is searched by itself.
        kit::View* root = view.window();
        if (!root)
            root = &view;
        for (const auto& shown : kit::ViewQuery::findAll<kit::ProgressHUD>(*root))
            if (shown->mode() == kit::ProgressHUDMode::Text && shown->isShowing())
                shown->removeFromSuperview();
    }

} // namespace

std::shared_ptr<kit::ProgressHUD> TextOverlay::show(
    const std::string& text, kit::ViewController& screen, double seconds)
{
    auto view = screen.view();
    return view ? show(text, *view, seconds) : nullptr;
}

std::shared_ptr<kit::ProgressHUD> TextOverlay::show(const std::string& text, kit::View& view, double seconds, Line line)
{
    // Comes before the new overlay exists, so the search cannot remove it.
    removeShownTexts(view);
    auto overlay = kit::ProgressHUD::showHUDAddedTo(view, true);
    overlay->setMode(kit::ProgressHUDMode::Text);
    // A message only tells; the screen under it keeps answering the finger.
    overlay->setUserInteractionEnabled(false);
    if (line == Line::Details) {
        overlay->setDetailsLabelText(text);
    } else {
        overlay->label()->setNumberOfLines(maximumLines);
        overlay->label()->setLineBreakMode(kit::LineBreakMode::WordWrap);
        overlay->setLabelText(text);
        overlay->setMargin(margin);
        overlay->setYOffset(offsetBelowCentre);
    }
    keepAboveBars(*overlay);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(true, seconds);
    return overlay;
}

void TextOverlay::keepAboveBars(kit::ProgressHUD& overlay)
{
    auto* window = overlay.window();
    if (!window)
        return;
    // In window coordinates: a height of 800 with 80 obscured gives 800 - 80 - 10 = 710, which is
    // then converted to the overlay's own.
    double visibleBottom = window->bounds().height() - window->obscuredBottomHeight() - margin;
    overlay.setBoxBottomLimit(overlay.convertPointFromWindow({ 0, visibleBottom }).y);
}

} // namespace veltrane
