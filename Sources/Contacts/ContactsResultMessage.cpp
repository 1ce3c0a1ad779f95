/*
 * Builds the Chinese texts for the end of a backup or restore, for the restore preview and for the
 * counts. forResult takes a result apart and passes a changes dictionary on to forChanges. Both
 * summaries walk a fixed table of keys and captions, so the order of the lines does not depend on
 * the dictionary.
 */
#include "Contacts/ContactsResultMessage.h"

#include "Contacts/ContactRecord.h"
#include "Contacts/ContactsAnswer.h"
#include "Contacts/ContactsDetector.h"
#include "Core/TaskType.h"

namespace veltrane {

std::string ContactsResultMessage::forResult(int taskType, const Result& result)
{
    if (const auto* error = result.error())
        return error->description;
    if (const auto* changes = result.dictionary())
        return forChanges(taskType, *changes);
    // Neither an error nor a dictionary: the text is empty.
    return {};
}

std::string ContactsResultMessage::forChanges(int taskType, const PlistDictionary& changes)
{
    bool backup = taskType == TaskTypeBackupContacts;
    if (changes.empty())
        return backup ? "备份已完成" : "恢复已完成";
    std::string message
        = backup ? "备份成功\n您的本地通讯录已全部备份到云端\n" : "恢复成功\n您的云端通讯录已全部恢复到本地\n";
    // A backup changes the server's copy and a restore the local book; each line names the side
    // that changed.
    const std::string side = backup ? "云端" : "本地";
    const std::pair<const char*, const char*> lines[] = {
        { ContactRecord::statusNew, "新增:" },
        { ContactRecord::statusUpdate, "更改:" },
        { ContactRecord::statusDelete, "删除:" },
    };
    for (const auto& [key, caption] : lines) {
        const auto* value = changes.find(key);
        // A missing key counts as 0 and gives no line, so a backup with only "NEW" at 3 adds just
        // "云端新增:3".
        int count = value ? ContactsAnswer::wholeNumber(*value) : 0;
        if (count != 0)
            message += side + caption + std::to_string(count) + "\n";
    }
    return message;
}

std::string ContactsResultMessage::forPreview(const PlistDictionary& preview)
{
    const std::pair<const char*, const char*> lines[] = {
        { ContactRecord::statusNew, "本地新增:" },
        { ContactRecord::statusUpdate, "本地更改:" },
        { ContactsDetector::previewUnchangedKey, "本地不变:" },
    };
    std::string message;
    for (const auto& [key, caption] : lines) {
        const auto* value = preview.find(key);
        // The line break goes before every line but the first, so the text ends without one.
        message += (message.empty() ? "" : "\n") + std::string(caption)
            + std::to_string(value ? ContactsAnswer::wholeNumber(*value) : 0);
    }
    return message;
}

std::string ContactsResultMessage::countsLine(int localCount, std::optional<int> serverCount)
{
    return "本地:" + std::to_string(localCount) + ", 云端:" + (serverCount ? std::to_string(*serverCount) : "未知");
}

} // namespace veltrane
