#pragma once

#include "Core/TaskDelegate.h"
#include "Kit/AlertView.h"
#include "Kit/Button.h"
#include "Kit/Label.h"
#include "Kit/ViewController.h"
#include "Widgets/LoadStateView.h"

#include <memory>
#include <string>

namespace veltrane {

class ContactsDetector;
class ContactsProgressBar;
class DataLoader;

// The personal page of the contacts tab: how many persons the handset and the server hold, and
// backup and restore behind a confirmation, with a progress bar while the engine runs and the
// outcome in a passing message.
class PersonalContactsController : public kit::ViewController, public TaskDelegate, public kit::AlertViewDelegate {
public:
    // Where the page gets its tasks and counts; the shared ones unless a test gives its own.
    struct Sources {
        DataLoader* loader = nullptr;
        ContactsDetector* detector = nullptr;
    };

    PersonalContactsController();
    explicit PersonalContactsController(Sources sources);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // Rebuilds the page for the two counts: the buttons the counts allow, then the counts line.
    void addPersonalViewItems(int localCount, int serverCount);
    void backupPersonalContacts();
    void restorePersonalContacts();

    void taskStarted(int type) override;
    void taskFinished(int type, const Result& result) override;
    void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

    std::shared_ptr<kit::Label> countInfoLabel() const { return _countInfoLabel; }
    std::shared_ptr<kit::Button> backupButton() const { return _backupButton; }
    std::shared_ptr<kit::Button> restoreButton() const { return _restoreButton; }
    std::shared_ptr<ContactsProgressBar> progressBar() const { return _progressBar; }
    // The line under the counts (an empty book's hint, or the count's failure), if one shows.
    std::shared_ptr<LoadStateView> stateView() const { return _stateView; }

    static constexpr double spacing = 16;
    static constexpr double errorSeconds = 1.5;
    static constexpr double resultSeconds = 3;
    static constexpr const char* countingText = "正在获取云端数量信息...";
    static constexpr const char* backingUpText = "正在备份...";
    static constexpr const char* restoringText = "正在恢复...";
    static constexpr const char* previewingText = "正在比较云端与本地...";
    static constexpr const char* countFailedPrefix = "云端数量未能获取：";
    static constexpr const char* emptyBookHint
        = "通讯录里还没有联系人。可以用命令行导入名片文件（veltrane-cli contacts import 文件.vcf），"
          "或在企业通迅录中打开同事，点“添加到通讯录”。";

    // The confirmation's message for a preview: how many persons the restore would add, update and
    // leave alone; empty when the preview failed (the restore then reports the failure itself).
    static std::string restorePreviewMessage(const Result& preview);

private:
    DataLoader& loader() const;
    ContactsDetector& detector() const;
    std::shared_ptr<kit::Button> addCentredButton(
        const char* imageName, void (PersonalContactsController::*action)(), double& y);
    void showPassingMessage(const std::string& text, double seconds);
    // The page for the counts; `countProblem` says why the server's count could not be had.
    void buildPage(int localCount, int serverCount, std::optional<std::string> countProblem);
    void refreshCounts();
    void confirmRestore(const std::string& message);

    Sources _sources;
    std::shared_ptr<kit::Label> _countInfoLabel;
    std::shared_ptr<kit::View> _personalView;
    std::shared_ptr<ContactsProgressBar> _progressBar;
    std::shared_ptr<kit::Button> _backupButton;
    std::shared_ptr<kit::Button> _restoreButton;
    std::shared_ptr<LoadStateView> _stateView;
    bool _previewing = false;
    // Whether the server's count has ever been had; until then it shows as unknown.
    bool _serverCountKnown = false;
};

} // namespace veltrane
