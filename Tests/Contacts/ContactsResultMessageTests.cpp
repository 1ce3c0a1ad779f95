/*
 * Pins the exact text shown for a finished backup or restore, for an error and for the two counts.
 */
#include "Contacts/ContactsResultMessage.h"
#include "Core/TaskType.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

TEST(ContactsResultMessage, SummarisesBackupsAndRestoresAsThePageShowsThem)
{
    struct Case {
        int type;
        PlistDictionary changes;
        std::string message;
    };
    // No changes give the short message. Otherwise each kind present gets its own line and absent
    // kinds get none; additions come first even where DELETE is listed before NEW.
    const Case cases[] = {
        { TaskTypeBackupContacts, {}, "备份已完成" },
        { TaskTypeRestoreContacts, {}, "恢复已完成" },
        { TaskTypeBackupContacts, { { "DELETE", 1 }, { "NEW", 3 } },
            "备份成功\n您的本地通讯录已全部备份到云端\n云端新增:3\n云端删除:1\n" },
        { TaskTypeRestoreContacts, { { "UPDATE", 1 }, { "NEW", 2 } },
            "恢复成功\n您的云端通讯录已全部恢复到本地\n本地新增:2\n本地更改:1\n" },
        { TaskTypeBackupContacts, { { "UPDATE", 4 } }, "备份成功\n您的本地通讯录已全部备份到云端\n云端更改:4\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactsResultMessage::forResult(c.type, Result(c.changes)), c.message);
}

TEST(ContactsResultMessage, AnErrorShowsItsDescription)
{
    EXPECT_EQ(ContactsResultMessage::forResult(TaskTypeBackupContacts, Error::system("备份已完成")), "备份已完成");
    // "curl" and 7 stay out of the text; only the description is shown.
    EXPECT_EQ(ContactsResultMessage::forResult(TaskTypeRestoreContacts, Error { "curl", 7, "Couldn't connect" }),
        "Couldn't connect");
    EXPECT_EQ(ContactsResultMessage::countsLine(0, 5), "本地:0, 云端:5");
}

} // namespace
