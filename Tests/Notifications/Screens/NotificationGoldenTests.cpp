// One golden picture per notification screen (and the bell), drawn headless at scale 2 on the
// virtual clock from fixed notices (no server).
#include "Core/FeedCache.h"
#include "Notifications/NotificationReadState.h"
#include "Notifications/Screens/MessageView.h"
#include "Notifications/Screens/NotificationDetailController.h"
#include "Notifications/Screens/NotificationListController.h"
#include "Notifications/Screens/NotificationScreens.h"
#include "Render/RenderSetup.h"

#include "Support/Golden/GoldenPicture.h"
#include "Support/ScreenSizes.h"
#include "Support/ScreenTest.h"

#include <gtest/gtest.h>

using namespace veltrane;
using testsupport::GoldenPicture;

namespace {

PlistValue notice(int id, const char* title, const char* origin, const char* date)
{
    PlistDictionary entry;
    entry.set("id", PlistValue(id));
    entry.set("title", PlistValue(std::string(title)));
    entry.set("origin", PlistValue(std::string(origin)));
    entry.set("date", PlistValue(std::string(date)));
    return PlistValue(std::move(entry));
}

class NotificationGolden : public testsupport::ScreenTest {
protected:
    std::optional<std::vector<std::string>> serverArguments() const override { return std::nullopt; }
    void SetUp() override
    {
        ScreenTest::SetUp();
        render::RenderSetup::install();
        NotificationReadState::resetForTesting();
        PlistArray list { notice(1, "系统维护通知", "信息技术部", "2013-05-06 09:00"),
            notice(2, "五一假期安排", "行政部", "2013-04-25 14:30"),
            notice(3, "员工满意度调查", "人力资源部", "2013-04-20 10:00") };
        ASSERT_TRUE(FeedCache::notifications().write(PlistValue(list)));
        loader->restoreCachedFeeds();
        NotificationReadState::setReadNotification(PlistValue(2));
        BaseController::setHooks(NotificationScreens::baseControllerHooks(*loader));
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        BaseController::setHooks({});
        NotificationReadState::resetForTesting();
    }
};

TEST_F(NotificationGolden, TheBellAndTheListWithReadMarks)
{
    auto root = kit::make<BaseController>();
    show(root);
    settleFor(0);
    EXPECT_TRUE(GoldenPicture::matches(*root->bellView(), "Notifications/Bell"));
    sim().tap(*std::static_pointer_cast<MessageView>(root->bellView())->button());
    settleFor(0);
    EXPECT_TRUE(GoldenPicture::matchesScreen(*_window, "Notifications/List"));
}

TEST_F(NotificationGolden, TheListAtTheOtherScreenSizes)
{
    for (const auto& screen : testsupport::otherScreens()) {
        testsupport::ScreenSizeScope size(screen.size);
        useWindowOfScreen();
        auto root = kit::make<BaseController>();
        show(root);
        settleFor(0);
        sim().tap(*std::static_pointer_cast<MessageView>(root->bellView())->button());
        settleFor(0);
        EXPECT_TRUE(GoldenPicture::matchesScreen(*_window, "Notifications/List-" + screen.name));
    }
}

TEST_F(NotificationGolden, ANoticeWithItsSurveyButton)
{
    auto detail = kit::make<NotificationDetailController>(PlistValue(3), *loader);
    show(detail);
    settleFor(3);
    PlistDictionary answer;
    answer.set("title", PlistValue(std::string("员工满意度调查")));
    answer.set("body", PlistValue(std::string("为了解大家对工作环境的意见，请抽出三分钟完成以下问卷。")));
    answer.set("origin", PlistValue(std::string("人力资源部")));
    answer.set("date", PlistValue(std::string("2013-04-20 10:00")));
    answer.set("surveyid", PlistValue(std::string("a1b2c3")));
    detail->taskFinished(TaskTypeNotificationDetail, Result(answer));
    settleFor(0.5);
    EXPECT_TRUE(GoldenPicture::matchesScreen(*_window, "Notifications/DetailWithSurvey"));
}

} // namespace
