/*
 * Checks how the texts typed into the form become either a record or a message. The input is a map
 * from field number to text, in which a missing number means that the field was never touched and
 * an empty text that it was cleared. Fields 0 and 1 are the description and the apn, 3 is the
 * password and 5 the port. The edit form also gets the stored record to start from.
 */
#include "APNSwitch/ApnFormInput.h"

#include <gtest/gtest.h>

using namespace veltrane;
using Form = ApnFormInput::Form;

namespace {

// An accepted record gives an empty text, so a case that should have been refused fails by
// comparison instead of throwing.
std::string messageOf(const std::variant<ApnInfo, std::string>& outcome)
{
    return std::holds_alternative<std::string>(outcome) ? std::get<std::string>(outcome) : std::string();
}

} // namespace

TEST(ApnFormInput, ChecksRunInOrderWithTheFormsMessages)
{
    struct Case {
        std::map<int, std::string> typed;
        std::string message;
    };
    // The description is checked before the apn, and both count as missing when they hold only
    // blanks, the wide space U+3000 included. U+4E00 and U+9FA5 are the two ends of the refused
    // Chinese range. The text with a zero byte needs its explicit length of 3, or it would stop at
    // "a". The last four cases hold Greek letters that separate the fields of a stored record, a
    // control character and a byte that is not UTF-8.
    const Case cases[] = {
        { {}, "请填写描述" },
        { { { 0, " \t\u3000 " }, { 1, "x" } }, "请填写描述" },
        { { { 0, "d" } }, "请填写apn" },
        { { { 0, "d" }, { 1, " \n " } }, "请填写apn" },
        { { { 1, "" } }, "请填写描述" },
        { { { 0, "d" }, { 1, "net\u4E2D" } }, "APN不能输入中文" },
        { { { 0, "d" }, { 1, "\u4E00" } }, "APN不能输入中文" },
        { { { 0, "d" }, { 1, "\u9FA5x" } }, "APN不能输入中文" },
        { { { 0, "d" }, { 1, ".." } }, ApnFormInput::unsafeApnMessage },
        { { { 0, "d" }, { 1, " . " } }, ApnFormInput::unsafeApnMessage },
        { { { 0, "d" }, { 1, "a/b" } }, ApnFormInput::unsafeApnMessage },
        { { { 0, "d" }, { 1, std::string("a\0b", 3) } }, ApnFormInput::unsafeApnMessage },
        { { { 0, "d" }, { 1, "a" }, { 3, "pwdλ" } }, ApnFormInput::unstorableMessage },
        { { { 0, "dα" }, { 1, "a" } }, ApnFormInput::unstorableMessage },
        { { { 0, "d" }, { 1, "a" }, { 2, "u\x01" } }, ApnFormInput::unstorableMessage },
        { { { 0, "d" }, { 1, "a" }, { 4, "\xFF" } }, ApnFormInput::unstorableMessage },
    };
    for (auto& testCase : cases)
        EXPECT_EQ(messageOf(ApnFormInput::validated(testCase.typed, Form::NewApn)), testCase.message)
            << testCase.message;
}

TEST(ApnFormInput, AcceptedRecordIsTrimmedDefaultedAndInactive)
{
    // The no-break space before the apn is trimmed like the other blanks, while the password keeps
    // its spaces because they may be part of it. Number 7 belongs to no field and leaves no trace
    // in the record.
    auto outcome = ApnFormInput::validated(
        { { 0, "  Office APN \n" }, { 1, "\u00A0corp-1.example " }, { 3, " secret " }, { 7, "ignored" } },
        Form::NewApn);
    ASSERT_TRUE(std::holds_alternative<ApnInfo>(outcome)) << messageOf(outcome);
    auto record = std::get<ApnInfo>(outcome);
    EXPECT_EQ(record, (ApnInfo { "Office APN", "corp-1.example", "", " secret ", "NO", "", "0" }));
    // A Latin-only name and a character just past the range both pass.
    EXPECT_TRUE(
        std::holds_alternative<ApnInfo>(ApnFormInput::validated({ { 0, "d" }, { 1, "\u9FA6Ab.9-x" } }, Form::NewApn)));
}

TEST(ApnFormInput, PortDefaultsDifferBetweenTheForms)
{
    // Fills in a valid description and apn so that only the port varies; std::get throws if the
    // input is refused after all.
    auto port = [](std::map<int, std::string> typed, Form form, ApnInfo start = {}) {
        typed[0] = "d";
        typed[1] = "a";
        return std::get<ApnInfo>(ApnFormInput::validated(typed, form, start)).port;
    };
    EXPECT_EQ(port({}, Form::NewApn), "0"); // never touched
    EXPECT_EQ(port({ { 5, "" } }, Form::NewApn), ""); // typed, then cleared
    EXPECT_EQ(port({ { 5, "8080" } }, Form::NewApn), "8080");
    EXPECT_EQ(port({ { 5, "" } }, Form::EditApn), "0"); // cleared on the edit form
    ApnInfo stored { "d", "a", "u", "p", "YES", "h", "" };
    // An empty stored port becomes 0 on the edit form even though the field was not touched.
    EXPECT_EQ(port({}, Form::EditApn, stored), "0");
    // The edit form starts from the record: untouched fields keep their values, the flag goes off.
    auto edited = std::get<ApnInfo>(ApnFormInput::validated({ { 0, "new" } }, Form::EditApn, stored));
    EXPECT_EQ(edited, (ApnInfo { "new", "a", "u", "p", "NO", "h", "0" }));
}
