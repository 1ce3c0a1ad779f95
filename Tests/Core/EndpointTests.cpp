/*
 * Checks the addresses that DataLoader builds, each compared as a whole string or by its ending;
 * the tests themselves send no request. The builders draw the base address and the company code
 * from the shared SettingsStore and the device id from DeviceIdentity, so a test stores its
 * settings before it calls them. A builder that needs the server address gives an empty optional
 * when none is stored.
 */
#include "CoreTestFixture.h"

#include "Core/DataLoader.h"
#include "Platform/DeviceIdentity.h"

using namespace veltrane;
using veltrane::testsupport::CoreTest;

using EndpointTest = CoreTest;

TEST_F(EndpointTest, EveryBuilderFillsItsFormat)
{
    const std::string base = "http://b:8080";
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(base));
    SettingsStore::shared().setValue(SettingsKey::CodeKey, PlistValue("C0DE"));
    const std::string udid = DeviceIdentity::uniqueIdentifier();
    // Checked first because the id is pasted into the expected addresses below: an empty one would
    // leave both sides equal and prove nothing.
    ASSERT_EQ(udid.size(), 40u);

    // The first column is an optional so that builders returning a plain string and those that may
    // return nothing fit into one table.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        { DataLoader::getCompanyConfigUrl(), base + "/zefa/resource/sif?code=C0DE&os=ios" },
        { DataLoader::getOTAFileUrl(), base + "/zefa/resource/dmc?code=C0DE&os=ios" },
        { DataLoader::getDeviceInfoPostUrl(), base + "/zefa/resource/deviceinfo?os=ios&udid=" + udid },
        { DataLoader::getNewsListUrl(20, 20),
            base + "/zefa/resource/informationList?udid=" + udid + "&start=20&size=20" },
        { DataLoader::getNewsDetailUrl("17"), base + "/zefa/resource/informationList?udid=" + udid + "&id=17" },
        { DataLoader::getNotificationListUrl(), base + "/zefa/resource/notificationSurvey?udid=" + udid },
        { DataLoader::getNotificationDetailUrl("n1"),
            base + "/zefa/resource/notificationSurvey?udid=" + udid + "&id=n1" },
        { DataLoader::getAppListUrl(), base + "/zefa/resource/softwarelist?os=ios&udid=" + udid },
        { DataLoader::getSurveyUrl("s-1"), base + "/zefa/survey/fillsurvey.seam?udid=" + udid + "&surveyuuid=s-1" },
        { DataLoader::getFlowDataPostUrl(), base + "/zefa/resource/traffic?os=ios&udid=" + udid },
        { DataLoader::getContactsVersionsUrl(), base + "/zefa/resource/addressbook?os=ios&udid=" + udid },
        { DataLoader::getContactLatestVersionInfoUrl(),
            base + "/zefa/resource/addressbook?os=ios&udid=" + udid + "&status" },
        { DataLoader::getContactsDetailsUrl("v9"),
            base + "/zefa/resource/addressbook?os=ios&udid=" + udid + "&version=v9" },
        { DataLoader::getContactsChangeIdUrl(),
            base + "/zefa/resource/addressbook?os=ios&udid=" + udid + "&type=update" },
        { DataLoader::getCompanyDirectoryUrl(),
            base + "/zefa/resource/addressBookList?udid=" + udid + "&start=0&size=6000" },
    };
    // A missing address turns into "<nothing>", which equals no expected value, so the failure
    // shows which address was wanted.
    for (const auto& [built, expected] : cases)
        EXPECT_EQ(built.value_or("<nothing>"), expected);
}

TEST_F(EndpointTest, WithoutAServerOnlyTheConfigurationBuildersGiveAnAddress)
{
    EXPECT_FALSE(DataLoader::getNotificationListUrl());
    EXPECT_FALSE(DataLoader::getNewsListUrl(0, 20));
    EXPECT_FALSE(DataLoader::getContactsChangeIdUrl());
    EXPECT_FALSE(DataLoader::getSurveyUrl("s"));
    // This builder returns a plain string, since the configuration must be fetched before any
    // server address is known.
    EXPECT_FALSE(DataLoader::getCompanyConfigUrl().empty());
}

TEST_F(EndpointTest, EnrollmentAddressLeavesOutAnEmptyPort)
{
    EXPECT_EQ(DataLoader::getEnrollOTAUrl("h", "", "C"), "https://h/zefa/resource/ota/startEnroll?code=C&os=ios");
    EXPECT_EQ(
        DataLoader::getEnrollOTAUrl("h", "8443", "C"), "https://h:8443/zefa/resource/ota/startEnroll?code=C&os=ios");
}

TEST_F(EndpointTest, IdsFromAnswersStayOneQueryValue)
{
    // Must come first, as the optionals below are dereferenced without a check.
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue("http://b"));
    // Unencoded, the "&" would start a second parameter and the "#" would cut off the rest as a
    // fragment; encoded, they become %26 and %23 inside one id.
    EXPECT_TRUE(DataLoader::getNewsDetailUrl("1&start=0 #x")->ends_with("&id=1%26start%3D0%20%23x"));
    EXPECT_TRUE(DataLoader::getContactsDetailsUrl("v 1")->ends_with("&version=v%201"));
    // One Chinese character is three bytes in UTF-8, and each byte is encoded by itself.
    EXPECT_TRUE(DataLoader::getCompanyDirectorySearchUrl("张")->ends_with("&name=%E5%BC%A0"));
}
