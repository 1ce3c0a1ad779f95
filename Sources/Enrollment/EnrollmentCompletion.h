#pragma once

#include "Core/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrane {

class AppDelegate;

// What happens when the configuration download ends: the join is marked as run, and either the
// failure is reported or the over-the-air enrollment page named by "OTAInfoFile.xml" is opened in
// the browser. A join the server turns down (a client error status, or an enrollment file without a
// usable host) leaves the handset unjoined and opens nothing. The screens only draw what the
// listener hears.
class EnrollmentCompletion {
public:
    struct Listener {
        // The download began: an animated progress overlay over the window with this label.
        std::function<void(const std::string& label)> progressShown;
        // The download ended: hide the progress overlay (animated).
        std::function<void()> progressHidden;
        // The join failed, and why (the task's error); the window then shows the failure message.
        std::function<void(const std::string& reason)> joinFailed;
        // A text-only overlay on the window, hidden after `seconds`.
        std::function<void(const std::string& message, double seconds)> failureShown;
        // The enrollment address and whether the URL opener took it.
        std::function<void(const std::string& url, bool opened)> enrollmentOpened;
        // The join is done (the enrollment page went to the browser): the server can be asked now.
        std::function<void()> joinCompleted;
        // The server turned the join down; the handset is unjoined again and the code can be retyped.
        std::function<void()> joinRefused;
    };

    struct EnrollmentAddress {
        std::string url;
        // Entries of "OTAInfoFile.xml" that were missing (the address is built all the same).
        std::vector<std::string> missing;
    };

    // Makes a completion and plugs it into the delegate's configuration-task hooks, keeping any
    // callbacks installed before (they run after ours).
    static std::shared_ptr<EnrollmentCompletion> installInto(AppDelegate& delegate);

    void setListener(Listener listener) { _listener = std::move(listener); }

    void taskStarted();
    void taskFinished(const Result& result);

    // The enrollment address from "OTAInfoFile.xml" in the documents directory.
    static EnrollmentAddress enrollmentAddress();
    // The same from the file's contents (nothing: no file).
    static EnrollmentAddress enrollmentAddressFrom(const PlistValue* file);

    static constexpr const char* progressLabel = "正在下载配置文件";
    static constexpr const char* failureMessage = "下载配置文件失败，请关闭应用，重新加入系统";
    // After the server's reason (which names the HTTP status when there is one).
    static constexpr const char* refusedAdvice = "，请重新输入激活码";
    static std::string refusedMessage(const std::string& reason);
    static constexpr double failureOverlaySeconds = 3;

private:
    void reportFailure(const std::string& reason, const std::string& message);
    void refuseJoin(const std::string& reason);

    Listener _listener;
};

} // namespace veltrane
