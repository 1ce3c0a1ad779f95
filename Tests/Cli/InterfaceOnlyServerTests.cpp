// The main flows against a management server of the test's own that answers only what the
// interface promises, in the shapes other servers use: minimal bodies in several encodings, "ok" to
// uploads, an empty status, no push route, no status codes to lean on. Every document it serves is
// also read by Python's plistlib, and the two readings must agree.
#include "CliProcess.h"

#include "Platform/HttpClient.h"
#include "Platform/PlistValue.h"
#include "Support/DevServerProcess.h"
#include "Support/LoopbackServer.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

using namespace veltrane;
using namespace veltrane::testsupport;
namespace fs = std::filesystem;

namespace {

// Converts UTF-8 text with iconv and returns exactly the bytes written. The text must be
// representable in the target encoding, because a conversion that stops early leaves a shortened
// result.
std::string reencoded(const std::string& utf8, const char* encoding)
{
    iconv_t converter = ::iconv_open(encoding, "UTF-8");
    // Room for four output bytes per input byte, plus a little for short texts. For "é", two bytes
    // in UTF-8, that is 16 bytes.
    std::string out(utf8.size() * 4 + 8, '\0');
    // iconv takes a pointer to non-const input although it only reads it, hence the cast.
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* at = out.data();
    ::iconv(converter, &in, &inLeft, &at, &outLeft);
    ::iconv_close(converter);
    // iconv lowers outLeft by what it writes, so the difference is the length used: "é" in
    // ISO-8859-1 leaves 15 of 16 and the result is one byte.
    out.resize(out.size() - outLeft);
    return out;
}

// A value's XML as another server might send it: with a byte-order mark, in UTF-16 with its mark,
// or declared and written in a legacy encoding.
enum class Shape { Plain, Bom, Utf16, Gbk, Big5, Latin1, Binary };

// Builds the body a route sends. The text shapes start from the same XML and change its
// declaration, its bytes or both; Binary leaves the XML aside and uses the binary property list
// form.
std::string shaped(const PlistValue& value, Shape shape)
{
    auto xml = value.toXml();
    // Renames the encoding in a copy of the XML. It replaces the first "UTF-8", the one in the XML
    // declaration, and must run before the bytes are converted, while the text can still be
    // searched as UTF-8.
    auto declared = [&](const char* name) {
        auto text = xml;
        text.replace(text.find("UTF-8"), 5, name);
        return text;
    };
    switch (shape) {
    case Shape::Plain:
        return xml;
    case Shape::Bom:
        return "\xEF\xBB\xBF" + xml;
    case Shape::Utf16:
        // FF FE marks little-endian order. Naming UTF-16LE rather than UTF-16 keeps iconv from
        // adding a mark of its own, so the body has exactly one.
        return "\xFF\xFE" + reencoded(declared("UTF-16"), "UTF-16LE");
    case Shape::Gbk:
        return reencoded(declared("GBK"), "GBK");
    case Shape::Big5:
        return reencoded(declared("Big5"), "BIG5");
    case Shape::Latin1:
        return reencoded(declared("ISO-8859-1"), "ISO-8859-1");
    case Shape::Binary:
        return value.toBinary();
    }
    return xml;
}

// One reading of a value, the same from both readers: kinds and values in document order.
void describe(const PlistValue& value, std::ostringstream& out)
{
    switch (value.kind()) {
    case PlistValue::Kind::String:
        // The length in bytes goes first, so text that contains a comma or bracket cannot pass for
        // structure: "公司" becomes s:6:公司. Python measures the encoded string to get the same
        // number.
        out << "s:" << value.string().size() << ":" << value.string();
        break;
    case PlistValue::Kind::Integer:
        out << "i:" << value.text();
        break;
    case PlistValue::Kind::Real: {
        char digits[40];
        // Seventeen significant digits tell any two doubles apart, and Python uses the same
        // format. 1234567.0 gives r:1234567, where only the prefix sets it apart from an integer.
        std::snprintf(digits, sizeof digits, "%.17g", value.real());
        out << "r:" << digits;
        break;
    }
    case PlistValue::Kind::Boolean:
        out << (value.boolean() ? "true" : "false");
        break;
    case PlistValue::Kind::Date:
        // Dates are compared in whole seconds. Rounding down before the cast matters before 1970:
        // -0.5 becomes -1, as with Python's floor, where the cast alone would give 0.
        out << "d:" << static_cast<long long>(std::floor(value.date().secondsSince1970));
        break;
    case PlistValue::Kind::Data:
        // Only the length of binary data is compared, not its bytes.
        out << "b:" << value.data().size();
        break;
    case PlistValue::Kind::Array:
        out << "[";
        for (const auto& item : value.array()) {
            describe(item, out);
            // The comma follows the last item too, as in the Python version, so a list holding "a"
            // reads [s:1:a,] on both sides.
            out << ",";
        }
        out << "]";
        break;
    case PlistValue::Kind::Dictionary:
        out << "{";
        for (const auto& [key, item] : value.dictionary()) {
            // Keys are written like strings, length first, so the dictionary with the name 公司
            // reads {s:4:name=s:6:公司,}.
            out << "s:" << key.size() << ":" << key << "=";
            describe(item, out);
            out << ",";
        }
        out << "}";
        break;
    case PlistValue::Kind::Uid:
        out << "u:" << value.uid().value;
        break;
    }
}

// The same description from plistlib. Multi-byte legacy encodings are beyond its XML reader, so
// those are first decoded by Python's own codec for the declared encoding.
constexpr const char* plistlibReader = R"PY(
import datetime, math, plistlib, re, sys
def describe(value):
    if isinstance(value, bool): return "true" if value else "false"
    if isinstance(value, int): return "i:%d" % value
    if isinstance(value, float): return "r:%s" % ("%.17g" % value)
    if isinstance(value, str): return "s:%d:%s" % (len(value.encode()), value)
    if isinstance(value, bytes): return "b:%d" % len(value)
    if isinstance(value, datetime.datetime):
        return "d:%d" % math.floor((value - datetime.datetime(1970, 1, 1)).total_seconds())
    if isinstance(value, list): return "[" + "".join(describe(item) + "," for item in value) + "]"
    if isinstance(value, dict):
        return "{" + "".join("s:%d:%s=%s," % (len(k.encode()), k, describe(v)) for k, v in value.items()) + "}"
    if isinstance(value, plistlib.UID): return "u:%d" % value.data
    raise TypeError(type(value))
def load(data):
    declared = re.match(rb'<\?xml[^>]*encoding="([^"]+)"', data)
    if declared and declared.group(1).lower() in (b"gbk", b"gb2312", b"gb18030", b"big5"):
        text = data.decode(declared.group(1).decode()).replace(declared.group(1).decode(), "UTF-8", 1)
        data = text.encode()
    return plistlib.loads(data)
for path in sys.argv[1:]:
    with open(path, "rb") as file:
        print(describe(load(file.read())))
)PY";

// Each document read by us and by plistlib gives the same description.
void expectPlistlibReadsTheSame(const std::vector<std::string>& documents, const fs::path& folder)
{
    std::vector<std::string> ours;
    // The command line grows by one path per document, so a single Python run prints the
    // descriptions in the same order as ours are collected.
    std::string command = "python3 " + (folder / "read.py").string();
    // The unnamed stream is closed at the end of the statement, so the script is complete on disk
    // before Python starts. The documents below are written the same way.
    std::ofstream(folder / "read.py") << plistlibReader;
    for (std::size_t index = 0; index < documents.size(); ++index) {
        auto path = folder / ("document" + std::to_string(index));
        std::ofstream(path, std::ios::binary) << documents[index];
        command += " " + path.string();
        auto parsed = PlistValue::parse(documents[index]);
        // A document we cannot parse ends this helper before Python runs; the index tells which
        // one it was.
        ASSERT_TRUE(parsed) << index;
        std::ostringstream description;
        describe(*parsed, description);
        ours.push_back(description.str());
    }
    auto theirs = runProgram("sh", { "-c", command });
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    // Python prints one line per document and the output is split at line ends, so the comparison
    // relies on descriptions without line breaks.
    EXPECT_EQ(lines(theirs.out), ours);
}

// A server that answers only what the interface promises; every document it serves is kept.
class InterfaceOnlyServer {
public:
    // Registers the routes, each document in a shape of its own, and starts listening last, so no
    // request can arrive before its route exists.
    InterfaceOnlyServer()
    {
        auto& http = _server.server();
        serve(http, "/zefa/resource/sif", Shape::Bom, [] {
            return PlistValue(PlistDictionary { { "name", "公司" } });
        });
        // The empty port and the issued code both show in the enrollment address that join prints:
        // no port after the host, and ISSUED-CODE in place of the code given on the command line.
        serve(http, "/zefa/resource/dmc", Shape::Utf16, [] {
            return PlistValue(PlistDictionary { { "dmconfig",
                PlistDictionary {
                    { "dmserver", PlistDictionary { { "address", "enroll.example.com" }, { "port", "" } } },
                    { "activationCode", PlistDictionary { { "code", "ISSUED-CODE" } } } } } });
        });
        // One route serves list and detail, chosen by the id parameter. The list gives the id as a
        // real, which the client has to turn back into the digits 1234567 to ask for the detail.
        serve(http, "/zefa/resource/informationList", Shape::Gbk, [](const httplib::Request& request) {
            if (request.has_param("id"))
                return PlistValue(PlistDictionary { { "title", "公司新闻" }, { "publisher", "办公室" },
                    { "date", "2013-05-06" }, { "bodys", "<p>正文</p>" } });
            return PlistValue(PlistArray { PlistDictionary {
                { "id", 1234567.0 }, { "title", "公司新闻" }, { "summary", "摘要" }, { "recommend", "Yes" } } });
        });
        // The texts are in traditional characters because they have to be representable in Big5.
        serve(http, "/zefa/resource/notificationSurvey", Shape::Big5, [](const httplib::Request& request) {
            if (request.has_param("id"))
                return PlistValue(PlistDictionary {
                    { "title", "會議通知" }, { "body", "下午三點" }, { "origin", "行政" }, { "date", "2013-05-06" } });
            return PlistValue(PlistArray { PlistDictionary {
                { "id", 77.0 }, { "title", "會議通知" }, { "origin", "行政" }, { "date", "2013-05-06" } } });
        });
        // The name is written here as UTF-8 bytes; in ISO-8859-1 its last letter shrinks from C3
        // A9 to the single byte E9. The company part is left as an empty dictionary.
        serve(http, "/zefa/resource/softwarelist", Shape::Latin1, [] {
            return PlistValue(PlistDictionary {
                { "carrier",
                    PlistDictionary { { "tools", PlistArray { PlistDictionary { { "name", "Caf\xC3\xA9" } } } } } },
                { "company", PlistDictionary {} } });
        });
        serve(http, "/zefa/resource/addressBookList", Shape::Binary, [] {
            return PlistValue(PlistDictionary { { "Z",
                PlistArray {
                    PlistDictionary { { "name", "张三" }, { "phone", "13800000000" }, { "email", "z@e.com" } } } } });
        });
        // The address book: uploads are answered "ok", the status with nothing at all.
        http.Post("/zefa/resource/addressbook", [this](const httplib::Request&, httplib::Response& response) {
            // Handlers run on the server's own threads while the test reads the counter, so both
            // sides take the lock.
            std::lock_guard guard(_lock);
            ++_uploads;
            response.set_content("ok", "text/plain");
        });
        http.Get("/zefa/resource/addressbook",
            [](const httplib::Request&, httplib::Response& response) { response.set_content("", "text/plain"); });
        // What the interface relies on nothing in: answered with nothing.
        for (const char* path : { "/zefa/resource/deviceinfo", "/zefa/resource/traffic" })
            http.Post(path, [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
        http.Post("/zefa/resource/notificationSurvey",
            [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
        _server.start();
    }

    std::string baseUrl() const { return _server.baseUrl(); }
    int uploads()
    {
        std::lock_guard guard(_lock);
        return _uploads;
    }
    // Returns a copy made under the lock, so the caller can walk it while handlers go on adding.
    std::vector<std::string> documents()
    {
        std::lock_guard guard(_lock);
        return _documents;
    }

private:
    // For documents that do not depend on the request: wraps the maker in one that ignores it and
    // hands over to the overload below. A lambda's parameter list decides which overload is
    // chosen.
    void serve(httplib::Server& http, const char* path, Shape shape, std::function<PlistValue()> make)
    {
        serve(http, path, shape, [make](const httplib::Request&) { return make(); });
    }
    void serve(
        httplib::Server& http, const char* path, Shape shape, std::function<PlistValue(const httplib::Request&)> make)
    {
        // Shape and maker are captured by value because the handler is called long after this
        // function has returned.
        http.Get(path, [this, shape, make](const httplib::Request& request, httplib::Response& response) {
            auto body = shaped(make(request), shape);
            {
                // The body is kept before it is sent, so a client that has its answer can count on
                // finding the document in the list. The lock covers only the append, not the
                // building of the body.
                std::lock_guard guard(_lock);
                _documents.push_back(body);
            }
            // The content type names no encoding, so the client has to tell it from the bytes
            // themselves.
            response.set_content(body, "application/octet-stream");
        });
    }

    LoopbackServer _server;
    std::mutex _lock;
    std::vector<std::string> _documents;
    int _uploads = 0;
};

class InterfaceOnlyServerTest : public ::testing::Test {
protected:
    CliOutcome cli(std::vector<std::string> arguments)
    {
        // The client's home is a subfolder, which keeps its files apart from the resources folder,
        // the Python script and the numbered documents written beside it.
        arguments.insert(arguments.begin(), { "--home", (_home.path() / "handset").string() });
        return runCli(arguments);
    }

    TemporaryHome _home;
    InterfaceOnlyServer _server;
};

} // namespace

TEST_F(InterfaceOnlyServerTest, TheMainFlowsWorkAndEveryDocumentReadsAsPlistlibReadsIt)
{
    fs::create_directories(_home.path() / "resources");
    // Join is given only a code, so the server's address has to come from the Cert entry of this
    // resource file, found through the environment variable.
    PlistValue(PlistDictionary { { "Cert", _server.baseUrl() } }).writeFile(_home.path() / "resources" / "PList.plist");
    ::setenv("VELTRANE_RESOURCES_DIR", (_home.path() / "resources").c_str(), 1);

    // The variable is needed for this run only. It is removed before the result is asserted, so a
    // failed join cannot leave it set for later tests.
    auto joined = cli({ "join", "DEMO0000000000000001", "--no-browser" });
    ::unsetenv("VELTRANE_RESOURCES_DIR");
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_NE(
        joined.out.find("https://enroll.example.com/zefa/resource/ota/startEnroll?code=ISSUED-CODE"), std::string::npos)
        << joined.out;

    // An empty text to show is found in any output, so such a step checks the exit code alone.
    struct Step {
        std::vector<std::string> command;
        std::string shows;
    };
    const Step steps[] = {
        { { "news" }, "公司新闻" },
        { { "news" }, "1234567" }, // a whole real as an id is listed as its digits
        { { "news", "show", "1234567" }, "正文" },
        { { "notifications" }, "會議通知" },
        { { "notifications", "open", "77" }, "下午三點" },
        { { "apps" }, "Café" },
        { { "directory" }, "张三" },
        { { "contacts", "count" }, "" },
        { { "contacts", "add", "--last", "李四" }, "" },
        { { "contacts", "backup" }, "" },
        { { "contacts", "backup" }, "备份已完成" }, // nothing changed since the "ok": the snapshot moved on
        { { "contacts", "restore" }, "" },
    };
    // The steps build on each other: the added contact gives the first backup something to upload,
    // and the second backup must find that nothing has changed.
    for (const auto& step : steps) {
        auto outcome = cli(step.command);
        std::string name = step.command.front() + (step.command.size() > 1 ? " " + step.command[1] : "");
        EXPECT_EQ(outcome.exitCode, 0) << name << ": " << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(step.shows), std::string::npos) << name << ": " << outcome.out;
    }
    // Two backups ran but only one upload arrived, which confirms from the server's side that the
    // second sent nothing.
    EXPECT_EQ(_server.uploads(), 1);

    // Every document served, read by both readers.
    auto documents = _server.documents();
    // Seven matches the steps from the first news to directory, which read documents. The bound
    // also keeps the comparison below from passing on a nearly empty list.
    ASSERT_GE(documents.size(), 7u);
    expectPlistlibReadsTheSame(documents, _home.path());
}

// The dev server's answer shapes, each also read by plistlib: what the fault tables stage is what
// another implementation reads too.
TEST(DevServerAnswerShapes, EachShapeReadsAsPlistlibReadsIt)
{
    TemporaryHome home;
    std::vector<std::string> documents;
    for (const char* shape : { "bom", "utf16", "binary", "status-404-good-body" }) {
        SCOPED_TRACE(shape);
        // Faults are given at start, so each shape needs a server of its own. It is destroyed at
        // the end of the round, before the next one starts in the same folder.
        DevServerProcess server;
        server.start(home.path() / "server",
            { "--fault", std::string("/zefa/resource/informationList=") + shape, "--fault",
                std::string("/zefa/resource/softwarelist=") + shape });
        for (const char* path : { "/zefa/resource/informationList?udid=shapes&start=0&size=20",
                 "/zefa/resource/softwarelist?os=ios&udid=shapes" }) {
            auto answer = HttpClient::get(server.baseUrl() + path);
            // This must hold for status-404-good-body as well, since its body is compared like the
            // others.
            ASSERT_TRUE(answer.succeeded());
            documents.push_back(answer.response->body);
        }
    }
    // Four shapes with two paths each make eight documents in order, so a failure at index 5 means
    // the binary softwarelist.
    expectPlistlibReadsTheSame(documents, home.path());
}
