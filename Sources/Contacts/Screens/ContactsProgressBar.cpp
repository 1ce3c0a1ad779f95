/*
 * Builds the bar's title, spinner and track, and turns progress notifications into the width of
 * the fill. Entering a view tree registers the observer and leaving it drops the registration. A
 * notification passes through onProgress, which extracts the number, to setDoubleValue, which
 * divides it by the maximum, and then to setProgress, which resizes the fill inside the track.
 */
#include "Contacts/Screens/ContactsProgressBar.h"

#include "Contacts/ContactsDetector.h"
#include "Widgets/ColorText.h"

#include <algorithm>

namespace veltrane {

namespace {

    constexpr double titleFontSize = 16;
    constexpr double titleCentreY = 4;
    constexpr double spinnerCentreY = 30;

} // namespace

ContactsProgressBar::ContactsProgressBar(std::string title)
    : View(kit::Rect(0, 0, width, height))
{
    _title = kit::make<kit::Label>();
    _title->setText(std::move(title));
    _title->setTextColor(kit::Color::whiteColor());
    _title->setFont(kit::Font::systemFont(titleFontSize));
    _title->setBackgroundColor(kit::Color::clearColor());
    _title->sizeToFit();
    // Centred after sizeToFit, so it is the fitted width that sits around x = 100.
    _title->setCenter({ width / 2, titleCentreY });
    addSubview(_title);

    _activityIndicator = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::White);
    _activityIndicator->setCenter({ width / 2, spinnerCentreY });
    _activityIndicator->startAnimating();
    addSubview(_activityIndicator);

    _track = kit::make<kit::View>(kit::Rect(0, trackTop, width, trackHeight));
    _track->setBackgroundColor(kit::Color::whiteColor());
    _track->mutableLayer().borderColor = kit::Color::lightGrayColor();
    addSubview(_track);

    // The fill starts with no size, so the track looks empty until the first progress value
    // arrives.
    _indicator = kit::make<kit::View>(kit::Rect(0, 0, 0, 0));
    _indicator->setBackgroundColor(toUIColor(fillColorText));
    _track->addSubview(_indicator);
}

std::shared_ptr<ContactsProgressBar> ContactsProgressBar::initProgressBar(const std::string& title)
{
    return kit::make<ContactsProgressBar>(title);
}

void ContactsProgressBar::setProgress(double fraction)
{
    // Fractions outside the range are clamped, so the fill cannot leave the track: 0.25 gives a
    // width of 50, 1.2 gives 200.
    _indicator->setFrame(kit::Rect(0, 0, std::clamp(fraction, 0.0, 1.0) * width, trackHeight));
}

void ContactsProgressBar::setDoubleValue(double value)
{
    // A maximum of zero or less shows an empty track instead of dividing by it. With the default
    // 100, a value of 30 becomes 0.3 and a fill 60 wide.
    setProgress(_max > 0 ? value / _max : 0);
}

void ContactsProgressBar::willMoveToSuperview(kit::View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview) {
        _progressObservation.reset();
        return;
    }
    // A move straight from one parent to another keeps the existing registration, so a
    // notification is not handled twice.
    if (_progressObservation.isActive())
        return;
    // The observer holds the bar weakly, so being registered does not keep it alive.
    // weak_from_this needs a shared owner, which initProgressBar provides.
    std::weak_ptr<View> weak = weak_from_this();
    _progressObservation = NotificationCenter::defaultCenter().addObserver(
        ContactsDetector::progressNotification, [weak](const Notification& notification) {
            if (auto bar = std::static_pointer_cast<ContactsProgressBar>(weak.lock()))
                bar->onProgress(notification);
        });
}

void ContactsProgressBar::onProgress(const Notification& notification)
{
    // A notification without the progress key, or with a value that is not a number, leaves the
    // fill where it was.
    const PlistValue* value
        = notification.userInfo ? notification.userInfo->find(ContactsDetector::progressKey) : nullptr;
    if (!value)
        return;
    double percentage = 0;
    // Reals are cut to whole numbers, so 42.9 counts as 42.
    if (value->isInteger())
        percentage = static_cast<double>(value->integer().asSigned());
    else if (value->isReal())
        percentage = static_cast<double>(static_cast<long long>(value->real()));
    else
        return;
    setDoubleValue(percentage);
}

} // namespace veltrane
