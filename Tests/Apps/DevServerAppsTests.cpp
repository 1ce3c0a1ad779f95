// The catalogue splits against a real veltrane-devserver on loopback.
#include "Apps/AppCatalog.h"
#include "Apps/AppCatalogModel.h"
#include "Apps/AppListModel.h"
#include "Apps/AppTasks.h"

#include "Support/DevServerSession.h"
#include "Support/TaskResultWaiter.h"

#include <gtest/gtest.h>

using namespace veltrane;

TEST(DevServerApps, CatalogueSplitsIntoTheAllListAndTwoCatalogues)
{
    // Declared before the loader, so it is destroyed after it.
    testsupport::DevServerSession session;
    AppTasks::install();
    DataLoader loader(DataLoader::Startup::Quiet);

    auto list = AppListModel::allApplications();
    // An ASSERT inside the lambda leaves only the lambda, so the result is checked once more
    // below.
    auto result = testsupport::TaskResultWaiter::run([&](auto waiter) { ASSERT_TRUE(list.refresh(loader, waiter)); });
    ASSERT_TRUE(result.isDictionary());
    auto catalogue = loader.appsDictionary();
    ASSERT_TRUE(catalogue);
    // The test passes the answer on to the model itself; the list is filled from the catalogue
    // given here.
    list.taskFinished(result, catalogue.get());

    // Every application of both catalogues, operator first, but the mandatory ones.
    std::size_t total = 0;
    std::size_t mandatory = 0;
    std::vector<std::string> expectedNames;
    // Operator before company, the order in which the list of all applications must have them.
    for (const char* mainKey : { AppCatalog::carrierKey, AppCatalog::companyKey }) {
        AppCatalogModel model(mainKey);
        model.reload(catalogue.get());
        ASSERT_GT(model.rowCount(), 0u) << mainKey;
        for (std::size_t row = 0; row < model.rowCount(); ++row) {
            // An unknown key would come back as its own title.
            EXPECT_NE(model.titleAt(row), model.catalogs()[row]) << "a known category key: " << model.catalogs()[row];
            auto category = model.categoryListAt(row);
            EXPECT_EQ(category.items().size(), model.countAt(row));
            for (const auto& application : category.items()) {
                ++total;
                // Mandatory applications count towards the total but not towards the expected
                // names: 10 with 2 mandatory leave a list of 8.
                if (AppCatalog::isForced(application))
                    ++mandatory;
                else
                    expectedNames.push_back(application.get("name")->text());
            }
        }
    }
    // Without a mandatory application the comparison below would not show that they are left out.
    EXPECT_GT(mandatory, 0u);
    // Must hold before the loop, which uses the same index in both lists.
    ASSERT_EQ(list.items().size(), total - mandatory);
    for (std::size_t index = 0; index < expectedNames.size(); ++index)
        EXPECT_EQ(list.items()[index].get("name")->text(), expectedNames[index]);
    EXPECT_TRUE(list.hasFocusHeader());
    EXPECT_EQ(list.focusItems(), AppCatalog::focusApplications(*catalogue));
}
