/*
 * Shows a two-button alert and passes the answer to a callback as true or false. ask makes the
 * object hold itself through _keepAlive and returns while the alert is still open;
 * clickedButtonAtIndex undoes that hold.
 */
#include "Shell/ServerSwitchQuestion.h"

namespace veltrane {

std::shared_ptr<kit::AlertView> ServerSwitchQuestion::ask(
    const std::string& newServer, std::function<void(bool)> decide)
{
    auto question = std::make_shared<ServerSwitchQuestion>();
    question->_decide = std::move(decide);
    question->_keepAlive = question;
    auto alert = kit::make<kit::AlertView>(title, messageFor(newServer),
        std::static_pointer_cast<kit::AlertViewDelegate>(question), cancelTitle,
        std::vector<std::string> { switchTitle });
    alert->show();
    return alert;
}

std::string ServerSwitchQuestion::messageFor(const std::string& newServer)
{
    return "一个链接要求本机改用管理服务器 " + newServer + "，是否切换？";
}

void ServerSwitchQuestion::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex)
{
    auto decide = std::move(_decide);
    // Every index except the cancel button's counts as a yes.
    bool accepted = buttonIndex != alert.cancelButtonIndex();
    auto self = std::move(_keepAlive); // released when this call returns
    if (decide)
        decide(accepted);
}

} // namespace veltrane
