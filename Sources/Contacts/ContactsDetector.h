#pragma once

#include "Core/Result.h"
#include "Platform/AddressBookPerson.h"
#include "Platform/PlistValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace veltrane {

class AddressBook;
class RestorePlan;

// Keeps a copy of the personal address book on the management server: the backup posts what
// changed since the last successful one, the restore brings the server's latest version back,
// and the count learns how many persons each side holds. All three run on task-queue workers
// and block on their requests; progress reaches the main thread as a notification.
class ContactsDetector {
public:
    // The shared instance, made on the first call.
    static ContactsDetector& detector();

    ContactsDetector() = default;

    std::int32_t serverContactsCount() const { return _serverContactsCount.load(); }
    std::int32_t localContactsCount() const { return _localContactsCount.load(); }

    static int getLocalContactsCount();
    // Every person of the book as a record saying "NEW", publishing progress from `startPercentage`
    // up to 40 points above it. Nothing when the book cannot be opened.
    static std::optional<PlistArray> parseAllLocalContacts(int startPercentage);
    // The records to upload (new, then updated, then deleted) and their counts in `changes`.
    // Both lists are taken in ascending record identifier, whatever order they came in.
    static PlistArray changedContacts(
        const PlistArray& current, const std::optional<PlistArray>& lastPost, PlistDictionary& changes);
    static PlistDictionary dictionaryToPost(PlistArray records);

    Result checkChangesAndPost();
    Result restoreFromServer();
    Result checkLocalAndServerContactsInfo();

    // What a restore would do now, before anything is written: {"NEW": persons it would add,
    // "UPDATE": persons it would update, "UNCHANGED": local persons it would leave as they are},
    // all three always present, from the server's current version and the local book; or the
    // error the restore would end with. Writes nothing and moves no count. The restore that
    // follows on the same version and book reports exactly these "NEW" and "UPDATE" counts.
    Result previewRestore();
    // The same on a worker of its own; `completion` runs on the main thread. The version it read
    // is kept for the restore that follows, which then does not download it again.
    void previewRestoreInBackground(std::function<void(const Result&)> completion);
    // The person declined: the kept version goes, and a later restore reads the server afresh.
    void forgetPreviewedVersion();
    static constexpr const char* previewUnchangedKey = "UNCHANGED";

    static void saveInfoToPerson(const PlistDictionary& record, AddressBookPerson& person);

    // Any thread: hands `percentage` to the main thread without waiting.
    static void publishProgress(std::int32_t percentage);
    // Main thread: posts "ContactProgressNotification".
    static void publishProgressFunction(std::int32_t percentage);

    // The server exchanges, each blocking on the calling worker. An HTTP status that is no
    // success, or a body that is not what the endpoint sends, is an error like a transport
    // failure: the task then changes nothing.
    static Result postContactsToServer(std::string body);
    // The status answer as a one-entry dictionary, nothing when the server holds no backup, or
    // an error.
    static Result getLatestContactInfo();
    // The records of `version` as an array, or an error.
    static Result getContactsOfVersion(const std::string& version);
    static Result postNewIdsToServer(const PlistDictionary& idMap);

    static constexpr const char* progressNotification = "ContactProgressNotification";
    static constexpr const char* progressKey = "ContactProgressKey";
    static constexpr const char* snapshotFileName = "LastPostedContactsFile.xml";
    static constexpr const char* nothingChangedMessage = "备份已完成";
    // The book could not be opened: a backup must not read that as an empty book (which would
    // post every person as deleted), and a restore has nowhere to write.
    static constexpr const char* addressBookUnavailableMessage = "无法打开通讯录";
    // The server refused or failed a request (the status is appended), or answered something
    // it never sends.
    static std::string serverStatusMessage(long status);
    static constexpr const char* unexpectedAnswerMessage = "服务器的回答无法识别";
    // The restore's writes could not be saved together; the book is as it was.
    static constexpr const char* addressBookNotSavedMessage = "通讯录无法保存";
    // Stands for the serializer's own error, which the property-list writer does not give.
    static constexpr const char* bodyNotSerializableMessage = "备份数据无法生成";

private:
    struct RestoreCounts {
        int updated = 0;
        int added = 0;
        std::unordered_set<ABRecordID> mappedIds;
    };
    void learnServerCountAfterBackup(const PlistDictionary& changes);
    static std::optional<PlistArray> readLocalContacts(std::optional<int> startPercentage);
    // The records of `version` into `records` (no copy of a large array); nothing or an error.
    static Result fetchRecordsOfVersion(const std::string& version, PlistArray& records);
    static Result loadServerRecords(std::optional<PlistArray>& records, std::int32_t& serverCount);
    static void writeStep(AddressBook& book, const PlistArray& serverRecords, const RestorePlan& plan, std::size_t k,
        RestoreCounts& counts, PlistDictionary& idMap);
    static Result restoreRecords(
        const PlistArray& serverRecords, const RestorePlan& plan, RestoreCounts& counts, PlistDictionary& idMap);

    // The server's records as the last preview read them, for the restore the person confirmed.
    struct PreviewedVersion {
        std::optional<PlistArray> records;
        std::int32_t serverCount = 0;
    };
    std::optional<PreviewedVersion> takePreviewedVersion();

    std::mutex _previewedLock;
    std::optional<PreviewedVersion> _previewed;
    std::atomic<std::int32_t> _serverContactsCount { 0 };
    std::atomic<std::int32_t> _localContactsCount { 0 };
};

} // namespace veltrane
