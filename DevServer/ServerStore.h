#pragma once

#include "DevServer/AddressBookBackup.h"
#include "DevServer/RequestLog.h"
#include "DevServer/SqliteDatabase.h"
#include "Platform/PlistValue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::devserver {

struct NewsEntry {
    std::int64_t id = 0;
    std::string title;
    std::string summary;
    std::string photosPath; // a server path ("/pictures/...") or a full address
    std::string recommend;
    std::string publisher;
    std::string date;
    std::string bodyHtml;
};

struct NotificationEntry {
    std::int64_t id = 0;
    std::string title;
    std::string origin;
    std::string date;
    std::string body;
    std::string surveyId;
};

struct SurveyEntry {
    std::string uuid;
    std::string title;
    // Each question: its text, then its choices.
    std::vector<std::vector<std::string>> questions;
};

struct StoredApplication {
    std::string owner; // "carrier" or "company"
    std::string category;
    bool focus = false;
    PlistValue application;
};

struct DirectoryPerson {
    std::string section;
    std::string name;
    std::string phone;
    std::string email;
    std::string department;
};

struct BackupVersion {
    std::string versionId;
    std::int64_t personCount = 0;
    PlistArray records;
};

// A version without its records, for the status answer.
struct BackupSummary {
    std::string versionId;
    std::int64_t personCount = 0;
};

// Tells whether the news changed: entries are only ever added.
struct NewsGeneration {
    std::int64_t count = -1;
    std::int64_t lastId = -1;
    bool operator==(const NewsGeneration&) const = default;
};

struct Picture {
    std::string contentType;
    std::string bytes;
};

// Everything the dev server keeps, in one SQLite file in the data directory. Safe to use from
// every server thread: one lock serialises the connection.
class ServerStore {
public:
    explicit ServerStore(const std::filesystem::path& dataDirectory);

    static std::filesystem::path databasePath(const std::filesystem::path& dataDirectory);

    // Runs `work` in one transaction (the seeder fills the demo data this way).
    void inTransaction(const std::function<void()>& work);
    bool isSeeded();
    void markSeeded();

    void addActivationCode(const std::string& code, const std::string& company);
    std::optional<std::string> companyForCode(const std::string& code);
    std::vector<std::string> activationCodes();

    std::int64_t addNews(const NewsEntry& entry);
    std::vector<NewsEntry> newsPage(std::int64_t start, std::int64_t size);
    std::optional<NewsEntry> news(std::int64_t id);

    void putPicture(const std::string& name, const std::string& contentType, const std::string& bytes);
    std::optional<Picture> picture(const std::string& name);

    void addApplication(const StoredApplication& application);
    std::vector<StoredApplication> applications();

    std::int64_t addNotification(const NotificationEntry& entry);
    std::vector<NotificationEntry> notifications();
    std::optional<NotificationEntry> notification(std::int64_t id);

    void addSurvey(const SurveyEntry& survey);
    std::optional<SurveyEntry> survey(const std::string& uuid);
    void saveSurveyAnswers(const std::string& uuid, const std::string& udid, const PlistValue& answers);

    void registerPushToken(const std::string& udid, const std::string& token);
    std::vector<std::string> pushTokens();
    // Whether `udid` is the device that registered `token`.
    bool isPushTokenOf(const std::string& token, const std::string& udid);
    void queuePush(const std::string& token, const std::string& payload);
    // The oldest push not yet handed out for the token, marked as delivered.
    std::optional<std::string> takePush(const std::string& token);

    void saveDeviceInfo(const std::string& udid, const std::string& json);
    void saveTraffic(const std::string& udid, const std::string& year, const std::string& summaryXml);

    std::optional<BackupVersion> latestBackup(const std::string& udid);
    std::optional<BackupSummary> latestBackupSummary(const std::string& udid);
    // The records answer of a version ({"recordlist": [...]} as XML), as stored: nothing is parsed
    // or written again to answer it.
    std::optional<std::string> backupAnswer(const std::string& udid, const std::string& versionId);
    // Applies the upload to the device's latest state and keeps the result as a new version.
    std::string storeBackup(const std::string& udid, BackupUpload upload);
    // The same with the latest version already read (its parse may run beside the upload's);
    // should another upload have landed since, the state it made is read again.
    std::string storeBackup(const std::string& udid, BackupUpload upload, std::optional<BackupVersion> latest);
    // Keeps the map and, when the device has a backup, a new version with the identifiers replaced.
    void storeIdMap(const std::string& udid, const ContactIdMap& idMap, const std::string& rawBody);

    void addDirectoryPerson(const DirectoryPerson& person);
    std::vector<DirectoryPerson> directory(std::int64_t start, std::int64_t size);
    std::vector<DirectoryPerson> searchDirectory(const std::string& nameFragment);

    void logRequest(const RequestLogEntry& entry);
    // Read from the file, so that news an admin command added is seen.
    NewsGeneration newsGeneration();
    std::vector<RequestLogEntry> requests(std::int64_t limit, const std::string& pathFilter = {});

    // What the server holds about one device (reports, tokens, maps, backups), for tests and demos.
    PlistValue deviceSummary(const std::string& udid);

    static std::string nowText();

private:
    void createSchema();
    // `answer` is the version's records answer; its state is kept as that answer's XML.
    std::string insertBackupVersion(const std::string& udid, const BackupUpload& upload, const PlistValue& answer);
    // The records of the device's latest version, `versionId`, which an id map renumbers: the ones
    // kept when they are that version's, else read back from the store.
    PlistArray recordsToRenumber(const std::string& udid, const std::string& versionId);
    void keepState(const std::string& udid, const std::string& versionId, PlistValue answer);

    std::recursive_mutex _mutex;
    SqliteDatabase _database;
    // The request log writes on a connection of its own, outside `_mutex`.
    std::unique_ptr<RequestLog> _requestLog;
    // The last state the store wrote, still parsed: the id map a restore posts renumbers the latest
    // state, which would otherwise be read back and parsed (8 MB for 10,000 persons). One device's
    // state at most.
    struct KeptState {
        std::string udid;
        std::string versionId;
        PlistValue answer;
    };
    std::optional<KeptState> _keptState;
};

} // namespace veltrane::devserver
