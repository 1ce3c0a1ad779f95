/*
 * Fills profile templates with ApnInfo records through ProfileGenerator and checks the outcome,
 * either by parsing it back as a property list or by comparing the text itself. Tests on the
 * shipped template take it from shippedTemplate(), pass it to profileText() and read values back
 * with apnEntry() and stringAt(). Tests of the replacement rules use short literal templates, so
 * the whole output can be compared. Writing to disk happens in a temporary home, and the last test
 * sends random input through ApnFormInput before generating.
 */
#include "APNSwitch/ApnFormInput.h"
#include "APNSwitch/ProfileGenerator.h"

#include "APNSwitch/ApnTestSupport.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/PlistValue.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <random>

using namespace veltrane;

namespace {

// A template that cannot be had comes back as an empty string. Searches for leftover placeholders
// would pass on that, so tests also need a check that fails on empty text, such as the parse in
// apnEntry().
std::string shippedTemplate()
{
    auto text = ProfileGenerator().templateText();
    return text ? *text : std::string();
}

// The APN entry of a generated profile, or nothing when the profile is not a property list.
std::optional<PlistDictionary> apnEntry(const std::string& profile)
{
    auto root = PlistValue::parse(profile);
    if (!root || !root->isDictionary())
        return std::nullopt;
    // Each level is checked before the next is read, since text can parse and still have another
    // shape. Only the first payload and its first APN are looked at.
    auto* content = root->get("PayloadContent");
    if (!content || !content->arrayIf() || content->array().empty())
        return std::nullopt;
    auto* defaults = content->array()[0].get("DefaultsData");
    auto* apns = defaults ? defaults->get("apns") : nullptr;
    if (!apns || !apns->arrayIf() || apns->array().empty() || !apns->array()[0].dictionaryIf())
        return std::nullopt;
    // Returned by value because root, which holds the parsed tree, ends with this call.
    return apns->array()[0].dictionary();
}

// The marker keeps an absent or non-string entry apart from an empty one: an empty value in a
// record expects an empty string, a dropped proxy expects the marker.
std::string stringAt(const PlistDictionary& entry, const char* key)
{
    auto* value = entry.find(key);
    return value && value->stringIf() ? value->string() : std::string("<missing>");
}

// The shipped template must hold all of these and a filled profile none of them, so a new
// placeholder has to be listed here for both checks to cover it.
const char* placeholders[] = { "testapn", "testuser", "testpwd", "InternetApn", "apnname", "testip", "testport" };

} // namespace

TEST(ProfileGenerator, ShippedTemplateIsAnAsciiProfileCarryingEveryPlaceholder)
{
    std::string text = shippedTemplate();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(PlistValue::parse(ProfileGenerator::checkableTemplate(text)));
    for (auto placeholder : placeholders)
        EXPECT_NE(text.find(placeholder), std::string::npos) << placeholder;
    auto proxyKey = text.find("<key>proxy</key>");
    ASSERT_NE(proxyKey, std::string::npos);
    // Whitespace between key and value is skipped, so the layout does not matter. The 23 compared
    // next is the whole string element: 8 characters of opening tag, 6 of testip and 9 of closing
    // tag.
    auto afterKey = text.find_first_not_of(" \t\n", proxyKey + std::string("<key>proxy</key>").size());
    EXPECT_EQ(text.compare(afterKey, 23, "<string>testip</string>"), 0);
}

TEST(ProfileGenerator, WithoutAProxyHostTheProxyEntryGoesAndThePortStays)
{
    std::string profile
        = ProfileGenerator::profileText(shippedTemplate(), ApnInfo { "d", "ravelo", "", "", "NO", "", "0" });
    // Key and value have to go together, because a key left without its value would break the
    // dictionary.
    EXPECT_EQ(profile.find("<key>proxy</key>"), std::string::npos);
    EXPECT_EQ(profile.find("<string>testip</string>"), std::string::npos);
    for (auto placeholder : placeholders)
        EXPECT_EQ(profile.find(placeholder), std::string::npos) << placeholder;
    EXPECT_NE(profile.find("描述文件描述"), std::string::npos);
    auto entry = apnEntry(profile);
    ASSERT_TRUE(entry);
    EXPECT_EQ(stringAt(*entry, "apn"), "ravelo");
    EXPECT_FALSE(entry->contains("proxy"));
    ASSERT_TRUE(entry->find("proxyPort"));
    EXPECT_EQ(entry->find("proxyPort")->text(), "0");

    // A port cleared on the new-APN form still gives a profile that parses.
    auto cleared
        = apnEntry(ProfileGenerator::profileText(shippedTemplate(), ApnInfo { "d", "n", "", "", "NO", "", "" }));
    ASSERT_TRUE(cleared);
    // An empty port is written as 0, just like the explicit 0 above.
    EXPECT_EQ(cleared->find("proxyPort")->text(), "0");
}

TEST(ProfileGenerator, WithAProxyHostEveryHostAndPortPlaceholderIsFilled)
{
    // testip also stands outside the proxy entry and testport twice in one element, so filling
    // just the first match would fail here.
    std::string profile = ProfileGenerator::profileText(
        "<a>testip</a><b>testip</b><key>proxy</key><string>testip</string><c>testport testport</c>",
        ApnInfo { "d", "n", "", "", "NO", "proxy.example", "8080" });
    EXPECT_EQ(profile,
        "<a>proxy.example</a><b>proxy.example</b><key>proxy</key><string>proxy.example</string>"
        "<c>8080 8080</c>");
}

TEST(ProfileGenerator, ReplacementsRunInOrderOverTheTextLeftByTheLastOne)
{
    const std::string form = "[testapn][testuser][testpwd][InternetApn][apnname]";
    struct Case {
        ApnInfo record;
        std::string expected;
    };
    // The steps run testapn, testuser, testpwd, InternetApn, apnname, and each also rewrites what
    // earlier steps put in. In the second case x-testpwd becomes x-secret once the password is
    // filled. In the third, testapn becomes testuser and then who, while InternetApn is filled
    // after the user step, so its testuser stays.
    const Case cases[] = {
        { { "", "my-apnname", "u", "p", "", "", "" }, "[my-描述文件描述][u][p][my-描述文件描述][描述文件描述]" },
        { { "", "a", "x-testpwd", "secret", "", "", "" }, "[a][x-secret][secret][a][描述文件描述]" },
        { { "", "testuser", "who", "p", "", "", "" }, "[who][who][p][testuser][描述文件描述]" },
    };
    for (auto& testCase : cases)
        EXPECT_EQ(ProfileGenerator::profileText(form, testCase.record), testCase.expected);
}

TEST(ProfileGenerator, MarkupInValuesIsEscapedSoTheProfileStillParses)
{
    // The four values together hold all five characters that XML has predefined entities for, and
    // the parser must give them back unescaped.
    ApnInfo record { "d", "a&b", "<user>", "p&w<d>\"'", "NO", "h&x", "1" };
    auto entry = apnEntry(ProfileGenerator::profileText(shippedTemplate(), record));
    ASSERT_TRUE(entry);
    EXPECT_EQ(stringAt(*entry, "apn"), "a&b");
    EXPECT_EQ(stringAt(*entry, "username"), "<user>");
    EXPECT_EQ(stringAt(*entry, "password"), "p&w<d>\"'");
    EXPECT_EQ(stringAt(*entry, "proxy"), "h&x");
}

TEST(ProfileGenerator, WithoutAUsableTemplateNoProfileIsWritten)
{
    testsupport::TemporaryHome home;
    ApnInfo record { "d", "a", "", "", "NO", "", "0" };
    EXPECT_FALSE(ProfileGenerator(home.path() / "absent.mobileconfig").writeConfigContent(record, home.documents()));
    ASSERT_TRUE(AtomicFile::write(home.path() / "wide.mobileconfig", "<plist>中</plist>"));
    EXPECT_FALSE(ProfileGenerator(home.path() / "wide.mobileconfig").writeConfigContent(record, home.documents()));
    // The output is named after the APN, here a. This check has to come before the last template,
    // which does write that file.
    EXPECT_FALSE(std::filesystem::exists(home.documents() / "a.mobileconfig"));

    // A template that is not a property list is reported on the console, and used all the same.
    Log::clearRecentLines();
    ASSERT_TRUE(AtomicFile::write(home.path() / "odd.mobileconfig", "not a plist: testapn"));
    EXPECT_TRUE(ProfileGenerator(home.path() / "odd.mobileconfig").writeConfigContent(record, home.documents()));
    EXPECT_EQ(testsupport::fileContents(home.documents() / "a.mobileconfig"), "not a plist: a");
    // The log was cleared after the two refusals, so an error line found now belongs to the odd
    // template.
    auto lines = Log::recentLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& line) { return line.starts_with("Error: "); }));
}

// Property: whatever a user can type into the forms, once the forms accept it, the profile parses
// as a property list and carries the values unchanged.
TEST(ProfileGenerator, EveryAcceptedRecordGivesAProfileThatParsesAndKeepsItsValues)
{
    // Every placeholder contains a t or an n and no piece does, so random values cannot spell a
    // placeholder and be rewritten by a later replacement.
    const std::vector<std::string> pieces
        = { "a", "Z", "q", "0", "7", ".", "-", "_", " ", "&", "<", ">", "\"", "'", "]]>", "&amp;", "%20", "#", "\\",
              "/", "é", "Ω", "δ", "こ", "한", "😀", "\u3000", "\u00A0", "\u2028", "中", "\u9FA6", "<!--", "?>" };
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated.
    // Adding or removing a draw changes all the rounds after it.
    std::mt19937 random(20240607);
    auto typed = [&](std::size_t maxPieces) {
        std::string text;
        for (std::size_t count = random() % (maxPieces + 1); count > 0; --count)
            text += pieces[random() % pieces.size()];
        return text;
    };
    // Zero to five digits: the text can be empty, have leading zeros or reach 99999, beyond the
    // last port number 65535.
    auto digits = [&] {
        std::string text;
        for (std::size_t count = random() % 6; count > 0; --count)
            text += static_cast<char>('0' + random() % 10);
        return text;
    };
    const std::string profileTemplate = shippedTemplate();
    ASSERT_FALSE(profileTemplate.empty());
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        // Fields 4 and 5 are each left out in about half of the rounds, so absent fields are tried
        // as well as empty ones.
        std::map<int, std::string> values = { { 0, typed(4) }, { 1, typed(6) }, { 2, typed(5) }, { 3, typed(8) } };
        if (random() % 2)
            values[4] = typed(4);
        if (random() % 2)
            values[5] = digits();
        auto outcome
            = ApnFormInput::validated(values, random() % 2 ? ApnFormInput::Form::NewApn : ApnFormInput::Form::EditApn);
        if (!std::holds_alternative<ApnInfo>(outcome))
            continue;
        ++accepted;
        // The profile is compared with the record the form returned, not with the typed text, so a
        // change made by the form does not count as a lost value.
        auto record = std::get<ApnInfo>(outcome);
        std::string profile = ProfileGenerator::profileText(profileTemplate, record);
        auto entry = apnEntry(profile);
        ASSERT_TRUE(entry) << "apn [" << record.apn << "] user [" << record.user << "] pwd [" << record.pwd << "]";
        EXPECT_EQ(stringAt(*entry, "apn"), record.apn);
        EXPECT_EQ(stringAt(*entry, "username"), record.user);
        EXPECT_EQ(stringAt(*entry, "password"), record.pwd);
        EXPECT_EQ(stringAt(*entry, "proxy"), record.ip.empty() ? "<missing>" : record.ip);
    }
    EXPECT_GT(accepted, 500); // the generator must mostly produce acceptable input to prove anything
}
