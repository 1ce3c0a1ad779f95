#pragma once

#include "Kit/AlertView.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane {

// Asks the user, in an alert naming the new server, whether a joined device may move to another
// management server because a launch address from outside says so. Only "切换" goes ahead.
class ServerSwitchQuestion final : public kit::AlertViewDelegate,
                                   public std::enable_shared_from_this<ServerSwitchQuestion> {
public:
    static constexpr const char* title = "切换管理服务器";
    static constexpr const char* cancelTitle = "取消";
    static constexpr const char* switchTitle = "切换";

    // Shows the alert; `decide` hears the answer once. The question keeps itself alive until then.
    static std::shared_ptr<kit::AlertView> ask(const std::string& newServer, std::function<void(bool)> decide);
    static std::string messageFor(const std::string& newServer);

    void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

private:
    std::function<void(bool)> _decide;
    std::shared_ptr<ServerSwitchQuestion> _keepAlive;
};

} // namespace veltrane
