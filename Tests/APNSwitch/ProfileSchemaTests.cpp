// The profiles the APN switch writes, held to the schema of our own that describes them.
#include "APNSwitch/ProfileGenerator.h"
#include "APNSwitch/ProfileSchema.h"

#include "Platform/PlistValue.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

// Turns APN records into profile text and holds that text against the schema, comparing the
// problems found as one string. A record goes through profileOf, its text through problemsInText
// and the resulting lines through joined, so an empty string means the profile conforms. One test
// feeds in record shapes that must pass; the other damages one good profile in a single place per
// case and expects the exact message. Schema and template sit in function statics, read on first
// use and shared by later calls.
const ProfileSchema& schema()
{
    static const ProfileSchema loaded = *ProfileSchema::load();
    return loaded;
}

// The template is read on the first call only. If it cannot be read, empty text takes its place.
std::string profileOf(const ApnInfo& record)
{
    static const std::string profileTemplate = ProfileGenerator().templateText().value_or("");
    return ProfileGenerator::profileText(profileTemplate, record);
}

// Ends each line with a newline, which is why the expected messages below end in one.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(ProfileSchema, EveryRecordShapeGivesAConformingProfile)
{
    struct Shape {
        const char* name;
        ApnInfo record;
    };
    const std::string longest(240, 'a');
    const Shape shapes[] = {
        { "built-in: no user, no proxy, port 0", { "Hexlyn3G-ravelo", "ravelo", "", "", "NO", "", "0" } },
        { "empty user with a password", { "d", "apn.example", "", "secret", "NO", "", "0" } },
        { "IPv4 proxy", { "d", "apn.example", "u", "p", "NO", "10.0.0.172", "80" } },
        { "IPv6 proxy", { "d", "apn.example", "u", "p", "NO", "2001:db8::1", "8080" } },
        { "IPv6 proxy in brackets", { "d", "apn.example", "u", "p", "NO", "[2001:db8::1]", "65535" } },
        { "a cleared port", { "d", "apn.example", "u", "p", "NO", "10.0.0.1", "" } },
        { "markup in every value", { "<d>", "a&b<c>", "\"u\"", "p&amp;", "NO", "h<st>", "1" } },
        { "the longest names", { longest, longest, longest + longest, longest + longest, "NO", longest, "0" } },
        { "text in other scripts", { "专线", "vpn.corp", "用户", "密码😀", "NO", "", "0" } },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(joined(schema().problemsInText(profileOf(shape.record))), "");
    }
}

TEST(ProfileSchema, EachDepartureIsNamedWhereItStands)
{
    const std::string good = profileOf({ "d", "apn.example", "u", "p", "NO", "10.0.0.172", "80" });
    // Replaces only the first match, in a fresh copy of the good profile. The searched text must
    // occur there: otherwise find gives npos and replace throws.
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return joined(schema().problemsInText(text));
    };
    const std::string entry = "PayloadContent[0].DefaultsData.apns[0].";
    EXPECT_EQ(
        changed("<integer>80</integer>", "<integer>99999</integer>"), entry + "proxyPort: 99999 is above 65535\n");
    EXPECT_EQ(
        changed("<integer>80</integer>", "<string>80</string>"), entry + "proxyPort: string where integer is wanted\n");
    // The newline and six tabs have to match the layout of the template exactly.
    EXPECT_EQ(changed("<key>username</key>\n\t\t\t\t\t\t<string>u</string>", ""), entry + "username: missing\n");
    EXPECT_EQ(changed("<key>apn</key>\n\t\t\t\t\t\t<string>apn.example</string>", "<key>apn</key><string></string>"),
        entry + "apn: shorter than 1 character(s)\n");
    EXPECT_EQ(changed("<string>com.apple.managedCarrier</string>", "<string>elsewhere</string>"),
        "PayloadContent[0].DefaultsDomainName: \"elsewhere\" is not an allowed value\n");
    // Only the unknown key is reported; the loss of the old one brings no message of its own.
    EXPECT_EQ(changed("<key>PayloadRemovalDisallowed</key>", "<key>PayloadRemovalAllowed</key>"),
        "PayloadRemovalAllowed: not a key of this payload\n");
    EXPECT_EQ(changed("<string>com.apple.apn.managed</string>", "<string>com.example.vpn</string>"),
        "PayloadContent[0].PayloadType: \"com.example.vpn\" is no payload type we write\n");
    EXPECT_EQ(changed("6F1C2B7E-4D3A-4E8B-9A51-2C7D0E9B3F14", "6F1C2B7E"),
        "PayloadContent[0].PayloadUUID: \"6F1C2B7E\" does not match "
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\n");
    // Searching backwards from position 0 can match only at the start, so the wording after this
    // prefix is left open.
    EXPECT_EQ(
        changed("<integer>80</integer>", "<integer>eighty</integer>").rfind("the profile is no property list", 0), 0u);
}
