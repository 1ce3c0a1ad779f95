// One golden picture per news screen, drawn headless at scale 2 on the virtual clock from fixed
// data (no server, no pictures from the network).
#include "Core/FeedCache.h"
#include "News/Screens/NewsReader.h"
#include "News/Screens/NewsViewController.h"
#include "Render/RenderSetup.h"

#include "Support/Golden/GoldenPicture.h"
#include "Support/ScreenTest.h"

#include <gtest/gtest.h>

using namespace veltrane;
using testsupport::GoldenPicture;

namespace {

// Without server arguments no server is started, so each refresh or article fetch fails and the
// pictures depend on fixed data alone.
class NewsGolden : public testsupport::ScreenTest {
protected:
    std::optional<std::vector<std::string>> serverArguments() const override { return std::nullopt; }
    void SetUp() override
    {
        ScreenTest::SetUp();
        render::RenderSetup::install();
    }
};

// There is no photosPath, so the rows and carousel pages have no picture of their own to fetch.
PlistValue newsEntry(int index, bool focus)
{
    PlistDictionary entry;
    entry.set("id", PlistValue(std::to_string(index)));
    entry.set("title", PlistValue("公司新闻第" + std::to_string(index) + "期：移动办公平台上线"));
    entry.set("summary", PlistValue(std::string("员工可随时随地处理审批与通知，两行以内的摘要在这里折行显示")));
    entry.set("recommend", PlistValue(std::string(focus ? "Yes" : "No")));
    return PlistValue(std::move(entry));
}

TEST_F(NewsGolden, TheListUnderItsCarouselAsTheLastRunLeftIt)
{
    PlistArray page;
    // Six rows, of which 1 to 3 are focus entries, so the carousel above them has three pages.
    for (int index = 1; index <= 6; ++index)
        page.push_back(newsEntry(index, index <= 3));
    // The page must be in the cache before the controller is made, because the failing refresh
    // brings no rows of its own.
    ASSERT_TRUE(FeedCache::news().write(PlistValue(page)));
    show(kit::make<NewsViewController>(*loader));
    settleFor(3); // the failed refresh's overlay has gone
    EXPECT_TRUE(GoldenPicture::matchesScreen(*_window, "News/NewsList"));
}

// Nothing kept and no server: the empty list says why, with 重试, where its rows would be.
TEST_F(NewsGolden, AnEmptyListSaysWhy)
{
    show(kit::make<NewsViewController>(*loader));
    settleFor(3);
    EXPECT_TRUE(GoldenPicture::matchesScreen(*_window, "News/NewsListFailed"));
}

TEST_F(NewsGolden, AReaderWhoseArticleCouldNotBeFetchedSaysSo)
{
    show(kit::make<NewsReader>(PlistValue(std::string("1")), *loader));
    // Long enough for the fetch to fail and its overlay to go, which leaves the reader's lasting
    // message in the picture.
    settleFor(3);
    EXPECT_TRUE(GoldenPicture::matchesScreen(*_window, "News/ReaderFailed"));
}

TEST_F(NewsGolden, TheReaderWithAnArticle)
{
    auto reader = kit::make<NewsReader>(PlistValue(std::string("1")), *loader);
    show(reader);
    // The reader's own fetch has to fail first; if its error came after the article handed in
    // below, it could disturb the picture.
    settleFor(3);
    PlistDictionary detail;
    detail.set("title", PlistValue(std::string("公司年度工作会议顺利召开")));
    detail.set("publisher", PlistValue(std::string("总经理办公室")));
    detail.set("date", PlistValue(std::string("2013-10-21 09:30")));
    detail.set("bodys",
        PlistValue(std::string("<p>总结全年成绩，部署新一年重点工作。</p><p>本次会议由<b>总经理办公室</b>组织。</p>"
                               "<ul><li>时间：2013年1月</li><li>地点：总部大楼</li></ul>")));
    // Takes the same way in as an answer from the loader, with the task type telling the reader
    // what the dictionary is.
    reader->taskFinished(TaskTypeNewsDetail, Result(detail));
    settleFor(0.5);
    EXPECT_TRUE(GoldenPicture::matchesScreen(*_window, "News/Reader"));
}

} // namespace
