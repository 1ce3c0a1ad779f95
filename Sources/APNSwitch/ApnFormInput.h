#pragma once

#include "APNSwitch/ApnInfo.h"

#include <map>
#include <string>
#include <variant>

namespace veltrane {

// What the two APN forms do with the typed values before the store saves them: copy them into the
// record by row, trim, check, and fill the defaults. Both the form screens and veltrane-cli use it.
class ApnFormInput {
public:
    enum class Form { NewApn, EditApn };
    // Rows of the form, which are also the keys of the typed values.
    enum Row : int { RowDesc = 0, RowApn = 1, RowUser = 2, RowPwd = 3, RowIp = 4, RowPort = 5 };

    static constexpr const char* missingDescMessage = "请填写描述";
    static constexpr const char* missingApnMessage = "请填写apn";
    static constexpr const char* chineseApnMessage = "APN不能输入中文";
    // An `apn` names two files: it may not reach outside the documents directory.
    static constexpr const char* unsafeApnMessage = "APN不能含有“/”，也不能是“.”或“..”";
    // The record file has no escape for its separators, and profiles cannot carry control characters.
    static constexpr const char* unstorableMessage = "APN信息不能含有αβγλμν或控制字符";

    // `tempValues` maps a row to the text typed there; a row without an entry was never set.
    // `record` is where the form starts: a fresh record for the new-APN form, the list's record
    // for the edit form. Gives the record to save, or the message of the first failed check.
    static std::variant<ApnInfo, std::string> validated(
        const std::map<int, std::string>& tempValues, Form form, ApnInfo record = {});

    // Trims white space and line breaks (every Unicode white space) from both ends.
    static std::string trimmed(const std::string& text);
    // Whether the text holds a character from U+4E00 to U+9FA5.
    static bool containsChinese(const std::string& text);
};

} // namespace veltrane
