/*
 * Presents a folder of pictures as full-screen pages and records that they were seen. The
 * constructor picks the folder, lists its files and hides the status bar; make then connects the
 * view to itself as page source, and viewForPage builds pages on request. The last page's tap
 * leads to finishWizard, which undoes the status bar change, stores the flag and fades the view
 * out.
 */
#include "Shell/WizardView.h"

#include "Core/SettingsStore.h"
#include "Enrollment/GBDeviceInfo.h"
#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/Image.h"
#include "Widgets/TouchImageView.h"

#include <algorithm>

namespace veltrane {

using namespace kit;

std::shared_ptr<WizardView> WizardView::make(Rect frame)
{
    auto wizard = std::make_shared<WizardView>(frame);
    // Done here and not in the constructor, because no shared pointer to the object exists until
    // make_shared returns. The page source is in place before the page count is set.
    wizard->setDelegate2(std::static_pointer_cast<PredictScrollViewDelegate>(wizard));
    wizard->setNumberOfPages(static_cast<unsigned>(wizard->_imageNames.size()));
    wizard->setCurrentPage(0);
    return wizard;
}

// _imageNames is read from _folder, so _folder must stay declared first in the class: members are
// initialized in declaration order.
WizardView::WizardView(Rect frame)
    : PageControlScrollView(frame)
    , _folder(folderForScreen())
    , _imageNames(sortedFileNames(_folder))
{
    setBackgroundColor(Color::blackColor());
    Application::shared().setStatusBarHidden(true, StatusBarAnimation::Slide);
}

std::filesystem::path WizardView::folderForScreen()
{
    bool tall = GBDeviceInfo::deviceDetails().display == DeviceDisplayiPhone4;
    return Image::resourcesDirectory() / (tall ? tallScreenFolderName : folderName);
}

std::vector<std::string> WizardView::sortedFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so this sort fixes the page order. It compares
    // characters, which puts "10.png" before "2.png".
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<View> WizardView::viewForPage(PredictScrollView&, int page, Rect frame)
{
    auto pageView = kit::make<TouchImageView>(frame);
    pageView->setBackgroundColor(Color::white(0.667, 1));
    pageView->setClipsToBounds(true);
    pageView->setImage(Image::fromFile(_folder / _imageNames.at(static_cast<std::size_t>(page))));
    // With five pictures this is page 4.
    if (page == static_cast<int>(_imageNames.size()) - 1) {
        // The page belongs to the wizard, so a strong pointer in its handler would let the wizard
        // keep itself alive.
        std::weak_ptr<WizardView> weak = self<WizardView>();
        pageView->addTarget([weak](View&) {
            if (auto wizard = weak.lock())
                wizard->finishWizard();
        });
    }
    return pageView;
}

void WizardView::scrollToPage(PredictScrollView&, int)
{
}

void WizardView::finishWizard()
{
    // The view can still be tapped during the fade, and a second call must not start another.
    if (_finishing)
        return;
    _finishing = true;
    Application::shared().setStatusBarHidden(false, StatusBarAnimation::Slide);
    auto& settings = SettingsStore::shared();
    settings.setValue(SettingsKey::WizardDone, PlistValue(true));
    settings.save();
    auto wizard = self<WizardView>();
    auto dots = pageCtrl();
    Animation::animate(
        fadeSeconds,
        [&] {
            wizard->setAlpha(0);
            // The completion below holds a shared pointer, which keeps the wizard alive until it
            // has been removed.
            dots->setAlpha(0);
        },
        [wizard](bool) { wizard->removeFromSuperview(); });
}

} // namespace veltrane
