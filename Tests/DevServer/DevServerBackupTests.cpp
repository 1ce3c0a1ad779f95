// The address-book backup cycle and the refusal of malformed input, against a real server.
#include "DevServerFixture.h"
#include "Support/RawBytes.h"

#include <httplib.h>

#include <algorithm>
#include <csignal>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// Runs one server process for the whole suite, so its tests must use different udids to keep their
// data apart. A derived suite runs the same set-up and tear-down again, on the same static
// pointer.
class DevServerBackups : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new RunningDevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static std::string addressBook(const std::string& udid, const std::string& tail = "")
    {
        return server->url("/zefa/resource/addressbook?os=ios&udid=" + udid + tail);
    }
    // Asks which version is current. The answer is a dictionary from version to number of records,
    // empty before the first backup. An answer that is no property list makes value() throw, which
    // fails the test.
    static PlistValue status(const std::string& udid)
    {
        return plistOf(HttpClient::get(addressBook(udid, "&status"))).value();
    }
    // Fetches the records of one version. An ASSERT can't be used in a function that returns a
    // value, so a bad answer is noted as a failure and an empty list goes back to the caller.
    static PlistArray recordsOf(const std::string& udid, const std::string& version)
    {
        auto answer = plistOf(HttpClient::get(addressBook(udid, "&version=" + version)));
        EXPECT_TRUE(answer && answer->get("recordlist"));
        return answer && answer->get("recordlist") ? answer->get("recordlist")->array() : PlistArray {};
    }
    static std::string backupBody(PlistArray content)
    {
        return PlistValue(PlistDictionary { { "name", "" }, { "description", "" }, { "version", 1367800000.5 },
                              { "content", PlistValue(std::move(content)) } })
            .toXml();
    }
    // Builds a record with a fixed phone list under "3", a nested value that has to come back from
    // the server unchanged.
    static PlistValue person(long long id, const char* status, const char* name)
    {
        return PlistValue(PlistDictionary { { "200", PlistValue(id) }, { "100", status }, { "0", name },
            { "3", PlistValue(PlistArray { PlistValue(PlistDictionary { { "手机", "13800000000" } }) }) } });
    }

    static RunningDevServer* server;
};

RunningDevServer* DevServerBackups::server = nullptr;

TEST_F(DevServerBackups, VersionCycleFromFirstBackupToRestoreAndIdUpdate)
{
    const std::string udid = "backup-cycle";
    EXPECT_TRUE(status(udid).dictionary().empty());

    ASSERT_EQ(statusOf(HttpClient::post(addressBook(udid),
                  backupBody({ person(1, "NEW", "张三"), person(2, "NEW", "李四"), person(3, "NEW", "王五") }))),
        200);
    auto first = status(udid);
    // Only the current version is listed, even though older ones can still be fetched by name.
    ASSERT_EQ(first.dictionary().size(), 1u);
    auto [firstVersion, firstCount] = *first.dictionary().begin();
    EXPECT_EQ(firstCount.integer().asSigned(), 3);

    ASSERT_EQ(statusOf(HttpClient::post(
                  addressBook(udid), backupBody({ person(2, "UPDATE", "李四改"), person(3, "DELETE", "王五") }))),
        200);
    auto second = status(udid);
    auto [secondVersion, secondCount] = *second.dictionary().begin();
    EXPECT_NE(secondVersion, firstVersion);
    // Three records, one of them updated and one deleted, leave two.
    EXPECT_EQ(secondCount.integer().asSigned(), 2);
    auto records = recordsOf(udid, secondVersion);
    ASSERT_EQ(records.size(), 2u);
    // Records come back in id order, so index 1 is person 2.
    EXPECT_EQ(records[1].get("0")->string(), "李四改");
    // The phone list doesn't depend on the name, so a person built with an empty name serves as
    // the expected value.
    EXPECT_EQ(*records[1].get("3"), *person(2, "UPDATE", "").get("3"));

    // Each version stays as it was uploaded.
    EXPECT_EQ(recordsOf(udid, firstVersion).size(), 3u);

    // A restore onto another handset created persons 7 and 8 for records 1 and 2.
    PlistValue idMap(PlistDictionary { { "1", 7 }, { "2", 8 } });
    // With type=update the same address takes an id map instead of a backup. The server applies it
    // to its current records: 1 becomes 7 and 2 becomes 8, and the count stays at two.
    ASSERT_EQ(statusOf(HttpClient::post(addressBook(udid, "&type=update"), idMap.toXml())), 200);
    auto third = status(udid);
    auto [thirdVersion, thirdCount] = *third.dictionary().begin();
    EXPECT_EQ(thirdCount.integer().asSigned(), 2);
    records = recordsOf(udid, thirdVersion);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].get("200")->integer().asSigned(), 7);
    EXPECT_EQ(records[1].get("200")->integer().asSigned(), 8);

    auto device = plistOf(HttpClient::get(server->url("/devserver/device?udid=" + udid)));
    ASSERT_TRUE(device);
    ASSERT_EQ(device->get("idMaps")->array().size(), 1u);
    // The map is also kept as it was sent, with text keys and integer values.
    EXPECT_EQ(device->get("idMaps")->array()[0], idMap);

    // Versions belong to their device.
    EXPECT_EQ(statusOf(HttpClient::get(addressBook("someone-else", "&version=" + thirdVersion))), 404);
    // The refusal must not be a property list either, or the handset could read it as a list of
    // records.
    EXPECT_FALSE(plistOf(HttpClient::get(addressBook("someone-else", "&version=" + thirdVersion))));
}

TEST_F(DevServerBackups, MalformedInputIsRefusedAndChangesNothing)
{
    const std::string udid = "malformed";
    // One good backup first, so that there is a state which the refused requests could damage.
    ASSERT_EQ(statusOf(HttpClient::post(addressBook(udid), backupBody({ person(1, "NEW", "张三") }))), 200);
    auto before = status(udid);

    struct Case {
        const char* what;
        std::string url;
        std::string body;
    };
    // Well-formed JSON with the right key is still refused, because the format is wrong.
    const std::string notPlist = "{\"content\": []}";
    // Each case breaks one rule of one endpoint. In the backup with a bad record the first record
    // is good, so storing records one by one before checking them all would show up in the final
    // comparison.
    const Case cases[] = {
        { "backup not a property list", addressBook(udid), notPlist },
        { "backup with array root", addressBook(udid), PlistValue(PlistArray {}).toXml() },
        { "backup with a bad record", addressBook(udid), backupBody({ person(2, "NEW", "乙"), PlistValue("x") }) },
        { "backup with bad UTF-8", addressBook(udid),
            withRawBytes(backupBody({ person(2, "NEW", "BADNAME") }), "BADNAME", "\xc3\x28") },
        { "id map with text values", addressBook(udid, "&type=update"),
            PlistValue(PlistDictionary { { "1", "9" } }).toXml() },
        { "id map truncated", addressBook(udid, "&type=update"), "<?xml version=\"1.0\"?><plist><dict><key>1</key>" },
        { "unknown upload type", addressBook(udid, "&type=replace"), PlistValue(PlistDictionary {}).toXml() },
        { "no udid", server->url("/zefa/resource/addressbook?os=ios"), backupBody({}) },
        { "traffic without year", server->url("/zefa/resource/traffic?os=ios&udid=" + udid),
            PlistValue(PlistDictionary { { "05", PlistValue(PlistArray { 1.0, 2.0, 3.0, 4.0 }) } }).toXml() },
        { "traffic month of three", server->url("/zefa/resource/traffic?os=ios&udid=" + udid),
            PlistValue(PlistDictionary { { "year", "2013" }, { "05", PlistValue(PlistArray { 1.0, 2.0, 3.0 }) } })
                .toXml() },
        { "carrier report not JSON", server->url("/zefa/resource/deviceinfo?os=ios&udid=" + udid),
            "{\"carrierName\":" },
        { "push token not hex", server->url("/zefa/resource/notificationSurvey?udid=" + udid), "<token here>" },
    };
    for (const auto& item : cases) {
        auto answer = HttpClient::post(item.url, item.body);
        EXPECT_EQ(statusOf(answer), 400) << item.what;
        // The handset looks for a property list in an answer, so an error must not look like one.
        EXPECT_FALSE(plistOf(answer)) << item.what;
    }
    // Start and size belong together, start can't be negative, and both they and the id must be
    // numbers.
    for (const char* query : { "&start=x&size=20", "&start=0", "&start=-1&size=20", "&id=abc" }) {
        auto answer = HttpClient::get(server->url("/zefa/resource/informationList?udid=" + udid + query));
        EXPECT_EQ(statusOf(answer), 400) << query;
    }

    // A body past the limit of every endpoint but the backup's is refused the same way.
    std::string huge(17u << 20, 'x');
    EXPECT_EQ(statusOf(HttpClient::post(server->url("/zefa/resource/traffic?os=ios&udid=" + udid), huge, 60)), 400);

    // Compares version and count together, so a new version with the same single record would be
    // noticed too.
    EXPECT_EQ(status(udid), before);
    auto device = plistOf(HttpClient::get(server->url("/devserver/device?udid=" + udid))).value();
    // The device information is absent until a report is stored, while the other three entries are
    // present but empty.
    EXPECT_FALSE(device.get("deviceInfo"));
    EXPECT_TRUE(device.get("traffic")->dictionary().empty());
    EXPECT_TRUE(device.get("pushTokens")->array().empty());
    EXPECT_TRUE(device.get("idMaps")->array().empty());
}

// The backup upload has a limit of its own, far above everyone else's: a whole book fits, a
// traffic report of the same size does not.
class DevServerBodyLimits : public DevServerBackups { };

TEST_F(DevServerBodyLimits, TheBackupUploadAloneTakesLargeBodies)
{
    // Limits this small let the test cross them with bodies of a few kilobytes. It needs a server
    // of its own, since the limits are set when the process starts.
    RunningDevServer limited({ "--max-body", "4096", "--max-backup-body", "65536" });
    auto backupUrl = limited.url("/zefa/resource/addressbook?os=ios&udid=limits");
    PlistArray content;
    for (long long id = 1; id <= 60; ++id)
        content.push_back(person(id, "NEW", "某人"));
    auto body = backupBody(content);
    // The body has to lie between the two limits. Below 4096 bytes the traffic upload would not
    // reach its limit, and above 65536 the backup would be refused as well.
    ASSERT_GT(body.size(), 4096u);
    ASSERT_LT(body.size(), 65536u);

    EXPECT_EQ(statusOf(HttpClient::post(backupUrl, body)), 200);
    auto traffic = HttpClient::post(limited.url("/zefa/resource/traffic?os=ios&udid=limits"), body);
    EXPECT_EQ(statusOf(traffic), 400);
    // The body is no traffic report and would get 400 in any case; only this text shows that its
    // size was the reason.
    EXPECT_EQ(traffic.response->body, "request body too large\n");
    // 70000 bytes is just past the backup's own limit of 65536.
    EXPECT_EQ(statusOf(HttpClient::post(backupUrl, std::string(70000, ' '))), 400);
    auto status = plistOf(HttpClient::get(limited.url("/zefa/resource/addressbook?os=ios&udid=limits&status")));
    ASSERT_TRUE(status && status->isDictionary() && status->dictionary().size() == 1);
    // Still the 60 records of the accepted upload: the refused one made no new version.
    EXPECT_EQ(status->dictionary().begin()->second, PlistValue(60));
}

// A body of unknown length (chunked) is held to the same limit, counted as it comes in.
TEST_F(DevServerBodyLimits, AChunkedUploadIsHeldToTheBackupLimitWhileItIsRead)
{
    // The server may close while the client still sends a refused body.
    std::signal(SIGPIPE, SIG_IGN);
    RunningDevServer limited({ "--max-backup-body", "65536" });
    PlistArray content;
    for (long long id = 1; id <= 60; ++id)
        content.push_back(person(id, "NEW", "某人"));
    const std::string fits = backupBody(content);
    ASSERT_LT(fits.size(), 65536u);
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // The accepted body comes first, so that the check after the loop can tell whether a refused
    // one replaced it.
    const Case cases[] = {
        { "within the limit", fits, 200 },
        { "past the limit", std::string(200000, ' '), 400 },
        { "far past the limit", std::string(8u << 20, ' '), 400 },
    };
    for (const auto& item : cases) {
        // A new client for each case, because the server may have closed the connection of the one
        // before.
        httplib::Client client("127.0.0.1", limited.process.ports().http);
        client.set_read_timeout(30);
        std::size_t sent = 0;
        // This form of Post is given no length, so the library sends the body chunked and calls
        // the lambda until it reports the end.
        auto answer = client.Post(
            "/zefa/resource/addressbook?os=ios&udid=chunked",
            [&](size_t, httplib::DataSink& sink) {
                // The lambda is called once per piece, and sent carries the position between
                // calls. For 200000 bytes that is twelve pieces of 16384 and a last one of 3392.
                std::size_t piece = std::min<std::size_t>(16384, item.body.size() - sent);
                // A failed write means that the connection is gone; returning false ends the
                // upload.
                if (piece > 0 && !sink.write(item.body.data() + sent, piece))
                    return false;
                sent += piece;
                if (sent == item.body.size())
                    sink.done();
                return true;
            },
            "application/xml");
        // The server may close the connection before all of a refused body was sent.
        int status = answer ? answer->status : 400;
        // A missing answer counts as 400, which fits the refused bodies only: the accepted one
        // expects 200 and fails if the connection is lost.
        EXPECT_EQ(status, item.status) << item.what;
    }
    auto status = plistOf(HttpClient::get(limited.url("/zefa/resource/addressbook?os=ios&udid=chunked&status")));
    ASSERT_TRUE(status && status->isDictionary() && status->dictionary().size() == 1);
    // Neither oversized body left a version behind, not even from the part that had already been
    // read.
    EXPECT_EQ(status->dictionary().begin()->second, PlistValue(60));
}

} // namespace
