/*
 * Runs backup and restore of the personal address book and rebuilds its page from the current
 * contact counts. Each appearance asks the loader for the counts, with this page as task delegate;
 * taskStarted puts up an overlay, and taskFinished removes it and rebuilds the page or reports the
 * error. Backup goes from button to confirmation to loader, while restore first has the detector
 * work out a preview for its confirmation. The numbers shown come from the detector, not from the
 * task's result.
 */
#include "Contacts/Screens/PersonalContactsController.h"

#include "Contacts/ContactRecord.h"
#include "Contacts/ContactsDetector.h"
#include "Contacts/ContactsResultMessage.h"
#include "Contacts/Screens/ContactsProgressBar.h"
#include "Core/DataLoader.h"
#include "Core/TaskType.h"
#include "Kit/Image.h"
#include "Kit/ProgressHUD.h"
#include "Kit/Screen.h"
#include "Platform/Log.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

namespace {

    constexpr double countsFontSize = 16;
    constexpr double countsLineHeight = 16;
    // The counts line starts this far above the running position under the buttons.
    constexpr double countsLineRaise = 10;

    // Both confirmations report to the same delegate method, which tells them apart by these tags.
    enum AlertTag { BackupAlert = 1, RestoreAlert = 2 };

} // namespace

PersonalContactsController::PersonalContactsController() = default;

PersonalContactsController::PersonalContactsController(Sources sources)
    : _sources(sources)
{
}

DataLoader& PersonalContactsController::loader() const
{
    // A loader handed in through Sources wins over the shared one; it is held by plain pointer, so
    // it must outlive this page.
    return _sources.loader ? *_sources.loader : DataLoader::loader();
}

ContactsDetector& PersonalContactsController::detector() const
{
    return _sources.detector ? *_sources.detector : ContactsDetector::detector();
}

void PersonalContactsController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::clearColor());
    setView(root);
}

void PersonalContactsController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The answer comes back through taskFinished, so the page's content is built there and not
    // here.
    loader().getLocalAndServerContactsCount(self<TaskDelegate>());
}

void PersonalContactsController::addPersonalViewItems(int localCount, int serverCount)
{
    // Once set, the flag stays set: if a later count fails, the counts line still shows the
    // detector's server number instead of treating it as unknown.
    _serverCountKnown = true;
    buildPage(localCount, serverCount, std::nullopt);
}

void PersonalContactsController::buildPage(int localCount, int serverCount, std::optional<std::string> countProblem)
{
    // The old content goes as a whole, buttons, counts and message together, so nothing from an
    // earlier build shows through.
    if (_personalView)
        _personalView->removeFromSuperview();
    _personalView = kit::make<kit::View>(view()->bounds());
    _personalView->setAutoresizingMask(kit::FlexibleSize);
    view()->addSubview(_personalView);

    // The running top edge, which addCentredButton moves on. A button whose count is zero takes no
    // room: with no local contacts, the restore button moves up to the first place.
    double y = spacing;
    _backupButton = localCount != 0
        ? addCentredButton("Backup.png", &PersonalContactsController::backupPersonalContacts, y)
        : nullptr;
    _restoreButton = serverCount != 0
        ? addCentredButton("Restore.png", &PersonalContactsController::restorePersonalContacts, y)
        : nullptr;

    double width = _personalView->bounds().width();
    _countInfoLabel
        = kit::make<kit::Label>(kit::Rect(spacing, y - countsLineRaise, width - 2 * spacing, countsLineHeight));
    _countInfoLabel->setTextAlignment(kit::TextAlignment::Right);
    _countInfoLabel->setTextColor(kit::Color::lightGrayColor());
    _countInfoLabel->setFont(kit::Font::systemFont(countsFontSize));
    _countInfoLabel->setBackgroundColor(kit::Color::clearColor());
    _countInfoLabel->setText(_serverCountKnown ? ContactsResultMessage::countsLine(localCount, serverCount)
                                               : ContactsResultMessage::countsLine(localCount, std::nullopt));
    _personalView->addSubview(_countInfoLabel);

    // Under the counts: why the server's side is unknown (with a way to ask again), or, for an
    // empty book, how to fill it.
    _stateView.reset();
    // A failed count takes precedence over the hint for an empty book, because the zeros may not
    // be real then.
    std::optional<std::string> line = countProblem;
    if (!line && localCount == 0 && serverCount == 0)
        line = emptyBookHint;
    if (!line)
        return;
    double top = _countInfoLabel->frame().maxY() + spacing;
    _stateView = kit::make<LoadStateView>(kit::Rect(0, top, width, _personalView->bounds().height() - top));
    _stateView->setAutoresizingMask(kit::FlexibleWidth);
    _personalView->addSubview(_stateView);
    // Stays empty for the hint, where asking again would not help.
    std::function<void()> retry;
    // The page is held weakly so that the message view does not keep it alive; the check comes
    // before the captured this is used.
    if (countProblem)
        retry = [weak = std::weak_ptr<TaskDelegate>(self<TaskDelegate>()), this] {
            if (weak.lock())
                loader().getLocalAndServerContactsCount(weak);
        };
    _stateView->showMessage(*line, std::move(retry));
}

std::shared_ptr<kit::Button> PersonalContactsController::addCentredButton(
    const char* imageName, void (PersonalContactsController::*action)(), double& y)
{
    kit::Image image = kit::Image::named(imageName);
    auto button = kit::make<kit::Button>(kit::ButtonType::Custom);
    button->setImage(image);
    double width = _personalView->bounds().width();
    // Equal room on both sides: a view 320 wide and an image 200 wide give x = 60. The two
    // flexible margins keep the button centred when the width changes.
    button->setFrame(kit::Rect((width - image.size().width) / 2, y, image.size().width, image.size().height));
    button->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin);
    button->addAction(weakAction(action), kit::ControlEventTouchUpInside);
    _personalView->addSubview(button);
    // The caller's y moves past this button and one gap, ready for whatever comes next.
    y += image.size().height + spacing;
    return button;
}

void PersonalContactsController::backupPersonalContacts()
{
    // This asks and nothing more; the backup starts in clickedButtonAtIndex once the user
    // confirms.
    auto alert = kit::make<kit::AlertView>(
        "是否备份通讯录？", "", self<kit::AlertViewDelegate>(), "取消", std::vector<std::string> { "确定备份" });
    alert->setTag(BackupAlert);
    alert->show();
}

void PersonalContactsController::restorePersonalContacts()
{
    // A second tap while the preview is being worked out is ignored, so one question appears, not
    // two.
    if (_previewing)
        return;
    // Before the user decides, the confirmation says what the restore would do; working that out
    // reads the server's version and the whole book, so it runs off the main thread.
    _previewing = true;
    kit::ProgressHUD::showHUDAddedTo(*view(), true)->setLabelText(previewingText);
    // The preview may outlive the page, so the callback holds it weakly and does nothing once it
    // is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    detector().previewRestoreInBackground([weak](const Result& preview) {
        auto page = std::dynamic_pointer_cast<PersonalContactsController>(weak.lock());
        if (!page)
            return;
        // Cleared for a failed preview as well; otherwise the restore button would stay dead. The
        // overlay goes before the question appears.
        page->_previewing = false;
        kit::ProgressHUD::hideHUDForView(*page->view(), false);
        page->confirmRestore(restorePreviewMessage(preview));
    });
}

std::string PersonalContactsController::restorePreviewMessage(const Result& preview)
{
    const auto* counts = preview.dictionary();
    if (!counts) {
        // The restore itself will say what went wrong; the question is asked without the counts.
        if (const auto* error = preview.error())
            Log::info("restore preview: " + error->description);
        return {};
    }
    auto count = [&](const char* key) {
        // A count that is absent or not an integer reads as zero, so the sentence can be built
        // from a partial dictionary.
        const PlistValue* value = counts->find(key);
        return value && value->isInteger() ? static_cast<long long>(value->integer().asSigned()) : 0LL;
    };
    // With 3 new, 2 updated and 40 unchanged this reads "将新增3人，更新2人，40人保持不变".
    return "将新增" + std::to_string(count(ContactRecord::statusNew)) + "人，更新"
        + std::to_string(count(ContactRecord::statusUpdate)) + "人，"
        + std::to_string(count(ContactsDetector::previewUnchangedKey)) + "人保持不变";
}

void PersonalContactsController::confirmRestore(const std::string& message)
{
    auto alert = kit::make<kit::AlertView>(
        "是否恢复通讯录？", message, self<kit::AlertViewDelegate>(), "取消", std::vector<std::string> { "确定恢复" });
    alert->setTag(RestoreAlert);
    alert->show();
}

void PersonalContactsController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex)
{
    if (buttonIndex == alert.cancelButtonIndex()) {
        // A declined restore also makes the detector drop the version it previewed; a declined
        // backup has nothing of the kind to drop.
        if (alert.tag() == RestoreAlert)
            detector().forgetPreviewedVersion();
        return;
    }
    if (alert.tag() == BackupAlert)
        loader().backupPersonalContacts(self<TaskDelegate>());
    else if (alert.tag() == RestoreAlert)
        loader().restorePersonalContacts(self<TaskDelegate>());
}

void PersonalContactsController::taskStarted(int type)
{
    auto overlay = kit::ProgressHUD::showHUDAddedTo(*view(), true);
    // Backup and restore get the progress bar; other tasks get the overlay with the counting text.
    if (type == TaskTypeBackupContacts || type == TaskTypeRestoreContacts) {
        _progressBar
            = ContactsProgressBar::initProgressBar(type == TaskTypeBackupContacts ? backingUpText : restoringText);
        overlay->setMode(kit::ProgressHUDMode::CustomView);
        // The bar starts listening for progress when it enters a view tree, so no further wiring
        // is needed here.
        overlay->setCustomView(_progressBar);
        return;
    }
    overlay->setLabelText(countingText);
}

void PersonalContactsController::taskFinished(int type, const Result& result)
{
    // The overlay comes down before the result is looked at, so success and failure both clear it.
    kit::ProgressHUD::hideHUDForView(*view(), false);
    _progressBar.reset();
    // A failed backup or restore leaves the page as it stands; a failed count rebuilds it with the
    // reason and a way to retry.
    if (const auto* error = result.error()) {
        showPassingMessage(error->description, errorSeconds);
        // The book's own count is known whatever the server did; backing up stays possible.
        if (type == TaskTypeContactsCount)
            buildPage(detector().localContactsCount(), detector().serverContactsCount(),
                std::string(countFailedPrefix) + error->description);
        return;
    }
    // Rebuilt from the detector's numbers without a new request. For a plain count this is the
    // whole job; backup and restore go on to report their changes.
    refreshCounts();
    if ((type == TaskTypeBackupContacts || type == TaskTypeRestoreContacts) && result.isDictionary())
        showPassingMessage(ContactsResultMessage::forChanges(type, *result.dictionary()), resultSeconds);
}

void PersonalContactsController::refreshCounts()
{
    // Going through addPersonalViewItems also marks the server count as known, so call this after
    // a success.
    addPersonalViewItems(detector().localContactsCount(), detector().serverContactsCount());
}

void PersonalContactsController::showPassingMessage(const std::string& text, double seconds)
{
    TextOverlay::show(text, *view(), seconds, TextOverlay::Line::Details);
}

} // namespace veltrane
