/*
 * Checks the catalogue rules on hand-built dictionaries. `catalogue` supplies the same small set
 * to the splitting functions, to the list model that reports what a screen must change, and to the
 * category model, so the expected names and counts all derive from it. The installer test instead
 * replaces the shared URL opener with a recorder and compares what reached it.
 */
#include "Apps/AppCatalog.h"
#include "Apps/AppCatalogModel.h"
#include "Apps/AppInstaller.h"
#include "Apps/AppListModel.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/SystemUrlOpener.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

// `forced` takes a value of any kind, since the rule must cope with texts and numbers too. Without
// it the key is absent, which is a different input from false.
PlistDictionary app(const std::string& name, std::optional<PlistValue> forced = std::nullopt)
{
    PlistDictionary entry { { "name", name }, { "icon", "http://icons/" + name + ".png" },
        { "address", "itms-services://?action=download-manifest&url=https://x/" + name } };
    if (forced)
        entry.set("forced", *forced);
    return entry;
}

std::vector<std::string> namesOf(const PlistArray& applications)
{
    std::vector<std::string> names;
    // The order is kept, as the tests compare order too. An entry must have a name, because the
    // result of `get` is dereferenced.
    for (const auto& application : applications)
        names.push_back(application.get("name")->text());
    return names;
}

// Two operator categories of 3 and 2 applications (one mandatory) and a company category of 4,
// keys deliberately out of alphabetical order.
PlistDictionary catalogue(bool withFocus = true)
{
    PlistDictionary carrier;
    carrier.set("tools", PlistArray { app("c1"), app("c2", PlistValue(true)), app("c3") });
    carrier.set("games", PlistArray { app("c4"), app("c5") });
    PlistDictionary company;
    // "k3" carries the text "no", so it has a `forced` key and is still not mandatory.
    company.set("zzz", PlistArray { app("k1"), app("k2"), app("k3", PlistValue("no")), app("k4") });
    company.set("empty", PlistArray {});
    PlistDictionary catalog { { "carrier", carrier }, { "company", company } };
    // Without focus the key is missing altogether, not an empty array.
    if (withFocus)
        catalog.set("focus", PlistArray { app("c1"), app("k4") });
    return catalog;
}

} // namespace

TEST(AppCatalog, AllApplicationsAreOperatorThenCompanyWithoutMandatoryOnes)
{
    auto items = AppCatalog::allApplications(catalogue());
    // Of the 5 + 4 applications only "c2" drops out, leaving 8. "c1" and "k4" are in the focus
    // list as well but appear once.
    EXPECT_EQ(namesOf(items), (std::vector<std::string> { "c1", "c3", "c4", "c5", "k1", "k2", "k3", "k4" }));
    // A value of the wrong kind under a main key counts as no applications.
    EXPECT_TRUE(AppCatalog::allApplications(PlistDictionary { { "company", "not a dictionary" } }).empty());
}

TEST(AppCatalog, ForcedRuleForEveryKind)
{
    // For texts, leading blanks, a tab, a sign and zeros may come before the deciding character,
    // which must be 1 to 9, Y or T in either case: "  +0007" is decided by its 7 and "0y" by its
    // y. A leading newline is not skipped, so "\nY" is false. Numbers count when they are not
    // zero, and an array does not count even with true inside.
    struct Case {
        PlistValue forced;
        bool mandatory;
    } cases[] = {
        { PlistValue(true), true },
        { PlistValue(false), false },
        { PlistValue("Y"), true },
        { PlistValue("yes"), true },
        { PlistValue("T"), true },
        { PlistValue("true"), true },
        { PlistValue("N"), false },
        { PlistValue("no"), false },
        { PlistValue("false"), false },
        { PlistValue(""), false },
        { PlistValue("  +0007"), true },
        { PlistValue("\t-1"), true },
        { PlistValue("000"), false },
        { PlistValue("0y"), true },
        { PlistValue(" x"), false },
        { PlistValue("9"), true },
        { PlistValue("0"), false },
        { PlistValue("\nY"), false },
        { PlistValue(1), true },
        { PlistValue(0), false },
        { PlistValue(0.5), true },
        { PlistValue(PlistArray { PlistValue(true) }), false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(AppCatalog::isForced(PlistDictionary { { "forced", testCase.forced } }), testCase.mandatory)
            << "forced = " << testCase.forced.text();
    EXPECT_FALSE(AppCatalog::isForced(PlistDictionary { { "name", "no forced key" } }));
}

TEST(AppCatalog, CategoryTitlesFromTheTableOrTheKey)
{
    // Keys are matched exactly: "wealther" is in the table, while "weather" is not and comes back
    // as its own title. "Tools" with a capital is unknown too, though "tools" has a title.
    struct Case {
        const char* key;
        const char* title;
    } cases[] = { { "wealther", "天气" }, { "guid", "商品指南" }, { "film", "摄影与录像" }, { "default", "默认" },
        { "entertainment", "娱乐" }, { "weather", "weather" }, { "Tools", "Tools" }, { "", "" } };
    for (const auto& testCase : cases)
        EXPECT_EQ(AppCatalog::categoryTitle(testCase.key), testCase.title);
}

TEST(AppListModel, FocusHeaderComesGoesAndComesBack)
{
    auto list = AppListModel::allApplications();
    // Null means that no catalogue has been received: the list is empty and no header is reported
    // as made or removed.
    auto change = list.rebuild(nullptr);
    EXPECT_TRUE(list.items().empty());
    EXPECT_FALSE(change.focusHeaderCreated);
    EXPECT_FALSE(change.focusHeaderRemoved);

    auto received = catalogue();
    change = list.rebuild(&received);
    EXPECT_TRUE(change.focusHeaderCreated);
    EXPECT_TRUE(change.focusItemsHanded);
    EXPECT_EQ(namesOf(list.focusItems()), (std::vector<std::string> { "c1", "k4" }));

    auto same = catalogue();
    // The flags tell what changed in this rebuild, not what exists: the items are handed over
    // again, but to the header already there.
    change = list.rebuild(&same);
    EXPECT_FALSE(change.focusHeaderCreated); // the header made before is reused
    EXPECT_TRUE(change.focusItemsHanded);

    auto noFocus = catalogue(false);
    change = list.rebuild(&noFocus);
    EXPECT_TRUE(change.focusHeaderRemoved);
    EXPECT_FALSE(list.hasFocusHeader());
    // The header was dropped in the step before, so the same catalogue that reused it earlier now
    // has to make a new one.
    change = list.rebuild(&same);
    EXPECT_TRUE(change.focusHeaderCreated);
}

TEST(AppListModel, FailedRequestKeepsTheListAndUnusableAnswerRebuildsFromTheCatalogueHeld)
{
    auto list = AppListModel::allApplications();
    auto held = catalogue();
    list.rebuild(&held);
    // A failure brings its message and ends the refreshing, but asks for no reload, so the 8 rows
    // stay.
    auto change = list.taskFinished(Result(Error::system("没有服务器地址，请先加入系统")), nullptr);
    EXPECT_EQ(change.errorMessage, "没有服务器地址，请先加入系统");
    EXPECT_TRUE(change.endRefreshing);
    EXPECT_FALSE(change.reloadTable);
    EXPECT_EQ(list.items().size(), 8u);

    // A default `Result` is no error but brings no catalogue either; the list is then rebuilt from
    // the one passed beside it.
    change = list.taskFinished(Result(), &held);
    EXPECT_FALSE(change.errorMessage);
    EXPECT_TRUE(change.reloadTable);
    EXPECT_EQ(list.items().size(), 8u);
    EXPECT_EQ(list.title(), "全部");
}

TEST(AppCatalogModel, RowsFollowTheCatalogueOrderAndCategoryListsKeepMandatoryApps)
{
    AppCatalogModel carrier("carrier");
    carrier.reload(nullptr);
    EXPECT_EQ(carrier.rowCount(), 0u); // nothing received yet

    auto received = catalogue();
    carrier.reload(&received);
    // Alphabetical order would put "games" first.
    ASSERT_EQ(carrier.catalogs(), (std::vector<std::string> { "tools", "games" }));
    EXPECT_EQ(carrier.titleAt(0), "工具");
    EXPECT_EQ(carrier.titleAt(1), "游戏");
    // The count includes the mandatory "c2", which the list of all applications leaves out.
    EXPECT_EQ(carrier.countAt(0), 3u);
    // A category takes the icon of its first application, here "c4".
    EXPECT_EQ(carrier.iconAt(1), "http://icons/c4.png");

    auto tools = carrier.categoryListAt(0);
    EXPECT_EQ(namesOf(tools.items()), (std::vector<std::string> { "c1", "c2", "c3" }));
    EXPECT_EQ(tools.title(), "工具");
    DataLoader loader(DataLoader::Startup::Quiet);
    EXPECT_FALSE(tools.refresh(loader, {})); // a category list asks for nothing
    EXPECT_FALSE(loader.holdsTaskOfType(TaskTypeAppList));

    // A later catalogue does not change a category list that is open.
    auto later = catalogue();
    // Replaces the whole operator part, so "games" is gone and "tools" holds one application
    // instead of three.
    later.set("carrier", PlistDictionary { { "tools", PlistArray { app("new") } } });
    carrier.reload(&later);
    EXPECT_EQ(tools.items().size(), 3u);
    EXPECT_EQ(carrier.countAt(0), 1u);

    AppCatalogModel company("company");
    company.reload(&received);
    EXPECT_EQ(company.titleAt(0), "zzz");
    EXPECT_FALSE(company.iconAt(1)); // an empty category has no icon
    // A row past the end gives no icon rather than failing.
    EXPECT_FALSE(company.iconAt(7));
}

TEST(AppInstaller, AddressGoesToTheOpenerUnchangedWhenItIsAUrl)
{
    auto recorder = std::make_shared<RecordingUrlOpener>();
    // The opener is shared, so the recorder has to be in place before the first install.
    UrlOpener::setShared(recorder);
    EXPECT_TRUE(AppInstaller::install(app("c1")));
    EXPECT_TRUE(AppInstaller::install(PlistDictionary { { "address", "https://apps.example.com/a?b=1&c=%20" } }));
    // The next four are refused before the opener: no address, a text without a scheme, a number,
    // and an empty scheme. The recorder therefore holds just the two addresses above.
    EXPECT_FALSE(AppInstaller::install(PlistDictionary { { "name", "no address" } }));
    EXPECT_FALSE(AppInstaller::install(PlistDictionary { { "address", "not a url" } }));
    EXPECT_FALSE(AppInstaller::install(PlistDictionary { { "address", PlistValue(5) } }));
    EXPECT_FALSE(AppInstaller::install(PlistDictionary { { "address", "://no-scheme" } }));
    EXPECT_EQ(recorder->opened(),
        (std::vector<std::string> {
            "itms-services://?action=download-manifest&url=https://x/c1", "https://apps.example.com/a?b=1&c=%20" }));

    // The desktop opener refuses a scheme that would start a local program.
    UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
    EXPECT_FALSE(AppInstaller::install(PlistDictionary { { "address", "file:///usr/bin/xterm" } }));
}
