#pragma once

#include "Core/Result.h"
#include "Core/TaskType.h"

#include <optional>
#include <string>

namespace veltrane {

// The worker side of the server exchanges that tasks run: the property-list fetches and the
// configuration download. Which task runs which is each subsystem's registration (TaskRegistry).
class TaskHelper {
public:
    enum class Root { Array, Dictionary };

    static Result loadZefaNewsItem(int start, int count);
    static Result loadZefaNewsDetail(const std::string& newsId);
    static Result getNotificationList();
    static Result getNotificationDetail(const std::string& notificationId);
    static Result getAppList();
    static Result getConfigFiles();

    // GET `url` (nothing: the no-server error), parse the body whatever the status, keep it only
    // when its root is of the expected kind.
    static Result fetchPropertyList(const std::optional<std::string>& url, Root expected);

    // 30 seconds; tests shorten it.
    static double requestTimeoutSeconds();
    static void setRequestTimeoutSeconds(double seconds);

    // Whether an enrollment file names a host the enrollment page can be reached at.
    static bool hasUsableEnrollmentHost(const PlistValue* enrollmentFile);
    // Whether a configuration download's error is the server turning the join down (a code it
    // does not know, or no usable enrollment host), rather than a server out of reach.
    static bool isRefusedJoin(const Error& error);

    static constexpr const char* noServerMessage = "没有服务器地址，请先加入系统";
    static constexpr const char* codeRefusedMessage = "管理服务器不接受这个激活码";
    static constexpr const char* noEnrollmentHostMessage = "配置文件中没有可用的注册服务器地址";
    static constexpr const char* companyInfoFileName = "CompanyInfoFile.xml";
    static constexpr const char* otaInfoFileName = "OTAInfoFile.xml";
};

} // namespace veltrane
