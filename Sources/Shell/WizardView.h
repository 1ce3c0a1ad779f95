#pragma once

#include "Widgets/PageControlScrollView.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veltrane {

// The first-run introduction: one page per picture of the resource folder for the screen class
// ("WizardImages_IP5" on the 320 × 568 screen, else "WizardImages"), in plain name order, with page
// dots. Tapping the last page finishes it: "WizardDone" is stored and the view fades away over half
// a second. Make one with `make` (it is its own page source).
class WizardView : public PageControlScrollView, public PredictScrollViewDelegate {
public:
    static constexpr double fadeSeconds = 0.5;
    static constexpr const char* folderName = "WizardImages";
    static constexpr const char* tallScreenFolderName = "WizardImages_IP5";

    static std::shared_ptr<WizardView> make(kit::Rect frame);
    explicit WizardView(kit::Rect frame);
    const char* className() const override { return "WizardView"; }

    const std::vector<std::string>& imageNames() const { return _imageNames; }
    const std::filesystem::path& folder() const { return _folder; }

    std::shared_ptr<kit::View> viewForPage(PredictScrollView& scrollView, int page, kit::Rect frame) override;
    void scrollToPage(PredictScrollView& scrollView, int page) override;
    void finishWizard();

    // The folder the pages come from on this screen, and its sorted file names.
    static std::filesystem::path folderForScreen();
    static std::vector<std::string> sortedFileNames(const std::filesystem::path& folder);

private:
    std::filesystem::path _folder;
    std::vector<std::string> _imageNames;
    bool _finishing = false;
};

} // namespace veltrane
