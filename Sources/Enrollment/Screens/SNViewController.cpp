/*
 * Runs the activation screen on top of a layout resource. The resource's names are matched to
 * fields in setOutlet and to handlers in actionNamed; viewDidLoad swaps the navigation bar's image
 * and styles the controls, and a press passes the typed text to ActivationModel. Cancelling and a
 * successful press share one way out, which puts the bar image back before the screen is popped.
 */
#include "Enrollment/Screens/SNViewController.h"

#include "Enrollment/ActivationModel.h"
#include "Kit/NavigationController.h"
#include "Platform/Log.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

using namespace kit;

namespace {

    const Color activateGreen = Color::rgb255(137, 206, 21);
    const Color cancelBlue = Color::rgb255(71, 101, 157);

    void styleLayer(View& view, Color border)
    {
        auto& layer = view.mutableLayer();
        layer.cornerRadius = 3;
        layer.borderWidth = 1;
        layer.borderColor = border;
    }

} // namespace

SNViewController::SNViewController()
{
    setLayoutName(layoutResourceName);
    setTitle("激活");
}

void SNViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto* stack = navigationController()) {
        auto bar = stack->navigationBar();
        // Saved before the change because the bar belongs to the navigation controller: other
        // screens on it would otherwise keep this screen's image.
        _previousBarImage = bar->backgroundImage();
        bar->setBackgroundImage(Image::named(barImageName));
    }
    styleControls();
}

void SNViewController::styleControls()
{
    // An outlet that was not connected is null, so each control is checked before it is styled.
    if (_bttnSN) {
        styleLayer(*_bttnSN, activateGreen);
        _bttnSN->setBackgroundColor(activateGreen);
    }
    if (_cancleButton) {
        styleLayer(*_cancleButton, cancelBlue);
        _cancleButton->setBackgroundColor(cancelBlue);
    }
    if (_txtSN) {
        styleLayer(*_txtSN, cancelBlue);
        _txtSN->setMaximumLength(ActivationModel::codeLength);
    }
}

void SNViewController::setOutlet(const std::string& name, const std::shared_ptr<View>& view)
{
    // A view of the wrong type casts to null and leaves its outlet empty; an unknown name changes
    // nothing.
    if (name == "txtSN")
        _txtSN = std::dynamic_pointer_cast<TextField>(view);
    else if (name == "bttnSN")
        _bttnSN = std::dynamic_pointer_cast<Button>(view);
    else if (name == "cancleButton")
        _cancleButton = std::dynamic_pointer_cast<Button>(view);
}

std::function<void(Control&)> SNViewController::actionNamed(const std::string& name)
{
    if (name == "pressSN:")
        return weakAction(&SNViewController::pressSN);
    if (name == "pressSNCancel")
        return weakAction(&SNViewController::pressSNCancel);
    if (name == "textFieldDoneEditing:") {
        // The handler holds the screen weakly, so a control that stores it does not keep the
        // screen alive. Once the screen is gone the lock yields null and the event is ignored.
        std::weak_ptr<ViewController> weak = weak_from_this();
        return [weak](Control& field) {
            if (auto screen = std::dynamic_pointer_cast<SNViewController>(weak.lock()))
                screen->textFieldDoneEditing(field);
        };
    }
    return {};
}

void SNViewController::pressSN()
{
    std::string code = _txtSN ? _txtSN->text() : std::string();
    switch (ActivationModel::pressSN(code)) {
    case ActivationModel::Outcome::Ignored:
        // The wrong length: the screen stays and says what a code looks like.
        TextOverlay::show(wrongLengthMessage, *this);
        return;
    case ActivationModel::Outcome::NoCertAddress:
        Log::warning("activation: the PList resource names no management server");
        return;
    case ActivationModel::Outcome::Refused:
        // The screen stays open and the typed text is left as it is, so the user can correct it or
        // cancel.
        return;
    case ActivationModel::Outcome::HandedOn:
        break;
    }
    restoreBarAndLeave();
}

void SNViewController::pressSNCancel()
{
    restoreBarAndLeave();
}

void SNViewController::textFieldDoneEditing(Control& field)
{
    field.resignFirstResponder();
}

void SNViewController::restoreBarAndLeave()
{
    if (_txtSN)
        _txtSN->resignFirstResponder();
    // The pop may release the navigation controller's reference to this screen; this one keeps the
    // object alive until the method returns.
    auto keepAlive = shared_from_this();
    auto* stack = navigationController();
    if (!stack)
        return;
    // Empty if the screen loaded outside a navigation controller; the bar was not changed then and
    // is left alone.
    if (_previousBarImage)
        stack->navigationBar()->setBackgroundImage(*_previousBarImage);
    stack->popViewControllerAnimated(false);
}

} // namespace veltrane
