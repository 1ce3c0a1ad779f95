// The feeds' commands against the development server: what a missing entry says, and the same
// listing as text and as a property list.
#include "JoinedCliTest.h"

#include "Platform/PlistValue.h"
#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace veltrane;
using testsupport::lines;
using testsupport::runCli;

namespace {

class FeedOutputTest : public testsupport::JoinedCliTest {
protected:
    // A function that returns a value cannot use ASSERT, so failures are recorded with EXPECT and
    // the run goes on. Output that does not parse becomes an empty dictionary.
    PlistValue plistOf(std::vector<std::string> arguments)
    {
        auto outcome = cli(std::move(arguments));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        auto parsed = PlistValue::parse(outcome.out);
        EXPECT_TRUE(parsed && parsed->isDictionary()) << outcome.out;
        return parsed.value_or(PlistValue(PlistDictionary {}));
    }
};

} // namespace

TEST_F(FeedOutputTest, AMissingEntryIsNamedAndStillNoUsableAnswer)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // The cases differ in what is missing: an entry, reached through two commands, a notice absent
    // from both list and detail, a notice that exists but has no survey, and an application name.
    const Case cases[] = {
        { { "news", "show", "999" }, "error: no usable answer: the server sent no news entry 999\n" },
        { { "fetch", "news-detail", "999" }, "error: no usable answer: the server sent no news entry 999\n" },
        { { "notifications", "open", "99" },
            "error: no usable answer: no notice 99 in the notification list, and the server sent no detail of it\n" },
        { { "notifications", "survey", "1", "--no-browser" }, "error: no usable answer: notice 1 has no survey\n" },
        { { "apps", "install", "没有这个应用", "--no-browser" },
            "error: no usable answer: no application named 没有这个应用 in the catalogue\n" },
    };
    for (const auto& testCase : cases) {
        auto outcome = cli(testCase.arguments);
        EXPECT_EQ(outcome.exitCode, 3) << testCase.line;
        // The whole of the error output is compared, so a second message or a missing line end
        // fails as well.
        EXPECT_EQ(outcome.err, testCase.line);
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(FeedOutputTest, ListingsAsPropertyListsHoldWhatTheTextShows)
{
    // news: one text line per entry, then the summary line.
    auto newsText = lines(cli({ "news" }).out);
    auto news = plistOf({ "news", "--plist" });
    ASSERT_NE(news.get("entries"), nullptr);
    const auto& entries = news.get("entries")->array();
    // The extra line is the summary: 20 entries would make 21 lines. The row checks below index
    // both lists by the same position.
    ASSERT_EQ(entries.size() + 1, newsText.size());
    // A news row starts with its index, then the id, so the first one reads "0", a tab, the id and
    // another tab.
    EXPECT_TRUE(newsText[0].starts_with("0\t" + entries[0].get("id")->text() + "\t"));
    // The text says that more may follow only by how its summary line ends; the property list
    // carries the same fact as a boolean.
    EXPECT_EQ(news.get("moreAvailable")->boolean(), newsText.back().ends_with("more pages may follow"));
    EXPECT_EQ(plistOf({ "news", "show", entries[0].get("id")->text(), "--plist" }).get("title")->text(),
        entries[0].get("title")->text());

    // notifications: the read marks follow an opened notice.
    auto opened = cli({ "notifications", "open", "2" });
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    // Both listings are taken after notice 2 was opened, so they must agree on its read mark as
    // well as on the untouched ones.
    auto noticesText = lines(cli({ "notifications" }).out);
    auto notices = plistOf({ "notifications", "--plist" });
    const auto& list = notices.get("notifications")->array();
    ASSERT_EQ(list.size() + 1, noticesText.size());
    for (std::size_t row = 0; row < list.size(); ++row) {
        const auto& notice = list[row];
        // Each row is rebuilt from the property list as five fields parted by tabs: read mark, id,
        // title, origin and date. A change in field order or separator on the text side fails
        // here.
        EXPECT_EQ(noticesText[row],
            std::string(notice.get("read")->boolean() ? "read" : "unread") + "\t" + notice.get("id")->text() + "\t"
                + notice.get("title")->text() + "\t" + notice.get("origin")->text() + "\t"
                + notice.get("date")->text());
    }
    EXPECT_EQ(noticesText.back(), "unread\t" + notices.get("unread")->text());
    auto detail = plistOf({ "notifications", "open", "2", "--plist" });
    // The notice is opened a second time for the property list, and its title is looked for in the
    // text of the first opening.
    EXPECT_NE(opened.out.find("title\t" + detail.get("title")->text() + "\n"), std::string::npos) << opened.out;

    // apps: the first line is the list's title and size.
    auto appsText = lines(cli({ "apps" }).out);
    auto apps = plistOf({ "apps", "--plist" });
    ASSERT_FALSE(appsText.empty());
    // The count in the heading must equal the number of applications in the property list, not the
    // number of lines printed.
    EXPECT_EQ(appsText[0], apps.get("title")->text() + "\t" + std::to_string(apps.get("applications")->array().size()));
    EXPECT_FALSE(apps.get("carrierCategories")->array().empty());
}
