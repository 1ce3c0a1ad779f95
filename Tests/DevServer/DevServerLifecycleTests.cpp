// Staged faults, clean shutdown with the data kept, and the admin commands.
#include "DevServerFixture.h"

#include "DevServer/SelfSignedCertificate.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// It has no id in its query, so a fault staged for the bare path hits it while one staged for
// "?id" passes it by.
const std::string kNewsPage = "/zefa/resource/informationList?udid=faults&start=0&size=20";

// Each --fault value is a path, "=" and a kind, and a delay carries its length after a colon. All
// four are staged on one server at once, so a fault that leaked to another path would break one of
// the other expectations.
TEST(DevServerFaults, EachStagedFaultShowsOnlyOnItsPath)
{
    RunningDevServer server(
        { "--fault", "/zefa/resource/informationList=garbage", "--fault", "/zefa/resource/softwarelist=500", "--fault",
            "/zefa/resource/notificationSurvey=reset", "--fault", "/zefa/resource/addressBookList=delay:0.2" });

    // plistOf gives nothing for a failed transfer as well as for an unreadable body; the status
    // 200 rules out the first, so the body itself must be what does not parse.
    auto garbage = HttpClient::get(server.url(kNewsPage));
    EXPECT_EQ(statusOf(garbage), 200);
    EXPECT_FALSE(plistOf(garbage));

    // A staged 500 still carries a plist. plistOf reads it because succeeded() tells whether a
    // response came back, not whether its status was good.
    auto failing = HttpClient::get(server.url("/zefa/resource/softwarelist?os=ios&udid=faults"));
    EXPECT_EQ(statusOf(failing), 500);
    auto body = plistOf(failing);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->get("carrier"));

    // A reset leaves no response to take a status from, so the test looks at the error instead.
    auto reset = HttpClient::get(server.url("/zefa/resource/notificationSurvey?udid=faults"), 5);
    EXPECT_FALSE(reset.succeeded());
    EXPECT_TRUE(reset.error);

    // A delayed path still answers in full.
    auto delayed = HttpClient::get(server.url("/zefa/resource/addressBookList?udid=faults&name=%E7%8E%8B"));
    ASSERT_TRUE(plistOf(delayed));
    EXPECT_TRUE(plistOf(delayed)->isArray());

    // Other paths are untouched.
    EXPECT_TRUE(plistOf(HttpClient::get(server.url("/zefa/resource/addressbook?os=ios&udid=faults&status"))));
}

// Three ways to aim a fault: "path?name" needs that query name, "METHOD path" needs that method,
// and a bare path takes the request whatever its query.
TEST(DevServerFaults, QueryNameAndMethodSelectTheRequestsOfOnePath)
{
    // A news page and a news entry share their path; the wrong root turns an array into a dictionary.
    RunningDevServer server({ "--fault", "/zefa/resource/informationList?id=wrongroot", "--fault",
        "POST /zefa/resource/addressbook=500", "--fault", "/zefa/resource/softwarelist=wrongroot" });

    auto page = plistOf(HttpClient::get(server.url(kNewsPage)));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isArray());
    // The id is taken from the page just read, so the entry asked for next is one the server
    // really has.
    auto firstId = page->array().at(0).get("id")->text();
    auto entry = plistOf(HttpClient::get(server.url("/zefa/resource/informationList?udid=faults&id=" + firstId)));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isArray()) << "the entry's dictionary should have become an array";

    auto catalogue = plistOf(HttpClient::get(server.url("/zefa/resource/softwarelist?os=ios&udid=faults")));
    ASSERT_TRUE(catalogue);
    EXPECT_TRUE(catalogue->isArray());

    // The fault names POST, so a GET of the same path must still answer 200.
    EXPECT_EQ(statusOf(HttpClient::get(server.url("/zefa/resource/addressbook?os=ios&udid=faults&status"))), 200);
    // A well-formed backup with no records: the 500 then comes from the staged fault, not from a
    // bad upload.
    std::string backup
        = PlistValue(PlistDictionary { { "version", 1.0 }, { "content", PlistValue(PlistArray {}) } }).toXml();
    EXPECT_EQ(statusOf(HttpClient::post(server.url("/zefa/resource/addressbook?os=ios&udid=faults"), backup)), 500);
}

TEST(DevServerFaults, MalformedFaultOptionIsAUsageError)
{
    TemporaryDirectory data;
    // In turn: an unknown kind, a path without its leading slash, a delay that is no number, and a
    // method that is not accepted.
    for (const char* bad : { "/x=sometimes", "nopath=500", "/x=delay:soon", "PUT /x=500" }) {
        auto finished = DevServerProcess::runToEnd(
            { "--port", "0", "--tls-port", "0", "--apn-port", "0", "--data", data.path().string(), "--fault", bad });
        EXPECT_EQ(finished.status, 2) << bad;
        EXPECT_TRUE(finished.errors.starts_with("error: --fault " + std::string(bad) + ": ")) << finished.errors;
        // One newline means one line: the message ends there, with no usage text or second error
        // after it.
        EXPECT_EQ(std::count(finished.errors.begin(), finished.errors.end(), '\n'), 1) << finished.errors;
    }
}

// Each bad value is refused before anything listens, in one line that says what would do.
TEST(DevServerLifecycle, BadOptionValuesAreOneUsageErrorLine)
{
    TemporaryDirectory data;
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // Each line is matched as a prefix of the error output, so it may leave out the end of a
    // longer message.
    const Case cases[] = {
        { { "--port", "99999" }, "error: --port: \"99999\" is no port: give 1 to 65535, or 0 for any free port" },
        { { "--tls-port", "-1" }, "error: --tls-port: \"-1\" is no port: give 1 to 65535, or 0 for any free port" },
        { { "--apn-port", "web" }, "error: --apn-port: \"web\" is no port: give 1 to 65535, or 0 for any free port" },
        { { "--data", "" }, "error: --data: needs a folder, not an empty name" },
        { { "--push-wait" }, "error: --push-wait needs a value" },
        { { "--frob" }, "error: unexpected argument: --frob" },
    };
    for (const auto& testCase : cases) {
        auto arguments = testCase.arguments;
        // The folder goes in front so that the option under test stays last. With "--push-wait"
        // first, the following "--data" could be taken for its value and the missing value would
        // go unnoticed. The "--data" case brings its own folder argument.
        if (testCase.arguments.front() != "--data")
            arguments.insert(arguments.begin(), { "--data", data.path().string() });
        auto finished = DevServerProcess::runToEnd(arguments);
        SCOPED_TRACE(testCase.line);
        EXPECT_EQ(finished.status, 2);
        EXPECT_TRUE(finished.errors.starts_with(testCase.line)) << finished.errors;
        EXPECT_EQ(std::count(finished.errors.begin(), finished.errors.end(), '\n'), 1) << finished.errors;
        // The message belongs on the error stream alone.
        EXPECT_EQ(finished.output, "");
    }
}

TEST(DevServerLifecycle, StopsCleanlyOnSigtermAndKeepsItsDataAcrossRestarts)
{
    TemporaryDirectory data;
    // One record, whose "200" field holds its id, here 4.
    std::string backup = PlistValue(
        PlistDictionary { { "version", 1.0 },
            { "content",
                PlistValue(
                    PlistArray { PlistValue(PlistDictionary { { "200", 4 }, { "100", "NEW" }, { "0", "赵六" } }) }) } })
                             .toXml();
    std::string statusQuery = "/zefa/resource/addressbook?os=ios&udid=restart&status";
    // Declared outside the block because it must outlive the first server, whose answer is
    // compared with the second's.
    PlistValue before;
    {
        DevServerProcess first;
        first.start(data.path());
        ASSERT_EQ(
            statusOf(HttpClient::post(first.baseUrl() + "/zefa/resource/addressbook?os=ios&udid=restart", backup)),
            200);
        before = plistOf(HttpClient::get(first.baseUrl() + statusQuery)).value();
        // The first server has to be gone before the second starts on the same folder; 0 is the
        // exit status of an orderly stop.
        EXPECT_EQ(first.stop(), 0);
    }
    // Reads the whole file as bytes. A file that cannot be opened gives an empty string, so the
    // first result is checked for being non-empty; otherwise two missing files would compare
    // equal.
    auto certificate = [&data] {
        std::ifstream file(devserver::SelfSignedCertificate::certificatePath(data.path()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string firstCertificate = certificate();
    ASSERT_FALSE(firstCertificate.empty());
    DevServerProcess second;
    second.start(data.path());
    EXPECT_EQ(plistOf(HttpClient::get(second.baseUrl() + statusQuery)).value(), before);
    // The certificate made at the first start is reused.
    EXPECT_EQ(certificate(), firstCertificate);
    EXPECT_EQ(second.stop(), 0);
}

// The admin commands run as processes of their own against the folder of a server that is still
// running, and their changes must show in its next answers without a restart.
TEST(DevServerLifecycle, AdminCommandsAddContentAndListRequests)
{
    TemporaryDirectory data;
    DevServerProcess server;
    server.start(data.path());
    HttpClient::get(server.baseUrl() + "/zefa/resource/softwarelist?os=ios&udid=admin");
    // The page is asked for before the news changes too: what the server kept of it must not hide the entry.
    auto firstPage = "/zefa/resource/informationList?udid=admin&start=0&size=1";
    // Asking twice shows that the page is stable, and the title check that the new entry is not
    // there yet, so a later match can only come from add-news.
    auto before = plistOf(HttpClient::get(server.baseUrl() + firstPage)).value();
    EXPECT_EQ(plistOf(HttpClient::get(server.baseUrl() + firstPage)).value(), before);
    EXPECT_NE(before.array()[0].get("title")->string(), "新闻发布会");

    // The three parts are exit status, standard output and error output.
    auto [newsStatus, newsId, newsErrors] = DevServerProcess::runToEnd({ "admin", "--data", data.path().string(),
        "add-news", "--title", "新闻发布会", "--summary", "今日召开", "--recommend" });
    ASSERT_EQ(newsStatus, 0);
    EXPECT_EQ(newsErrors, "");
    auto page = plistOf(HttpClient::get(server.baseUrl() + firstPage)).value();
    EXPECT_EQ(page.array()[0].get("title")->string(), "新闻发布会");
    EXPECT_EQ(page.array()[0].get("recommend")->string(), "Yes");
    // The command prints only the new entry's id and a newline, which lets a script pick it up.
    EXPECT_EQ(page.array()[0].get("id")->string() + "\n", newsId);

    ASSERT_EQ(DevServerProcess::runToEnd({ "admin", "--data", data.path().string(), "add-notification", "--title",
                                             "新通知", "--body", "内容" })
                  .status,
        0);
    auto notices = plistOf(HttpClient::get(server.baseUrl() + "/zefa/resource/notificationSurvey?udid=admin")).value();
    EXPECT_EQ(notices.array()[0].get("title")->string(), "新通知");

    // Looks for the softwarelist request sent at the start of this test; being a GET, it is listed
    // with an empty body.
    auto [listStatus, listing, listErrors] = DevServerProcess::runToEnd(
        { "admin", "--data", data.path().string(), "list-requests", "--path", "/zefa/resource/softwarelist" });
    EXPECT_EQ(listStatus, 0);
    EXPECT_EQ(listErrors, "");
    EXPECT_NE(listing.find("GET  /zefa/resource/softwarelist?os=ios&udid=admin body=0 status=200"), std::string::npos)
        << listing;

    auto [codesStatus, codes, codesErrors]
        = DevServerProcess::runToEnd({ "admin", "--data", data.path().string(), "list-codes" });
    // No step of this test adds a code, so this one must come with the server's own data.
    EXPECT_NE(codes.find("DEMO0000000000000001"), std::string::npos);
    EXPECT_EQ(codesStatus, 0);
    EXPECT_EQ(codesErrors, "");
}

} // namespace
