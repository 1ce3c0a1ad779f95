/*
 * Keeps the server's data in one SQLite file and hands it back as plain values. After
 * construction, the shared connection is used under _mutex, which is recursive so that methods can
 * call each other and inTransaction() can run them. Request log entries take another way, through
 * RequestLog and its own connection. A backup upload is merged with the device's latest version
 * and stored as a new full version; the state just stored also stays parsed in _keptState, so that
 * an id map arriving next can renumber it without reading it back.
 */
#include "DevServer/ServerStore.h"

#include "DevServer/ReleasedMemory.h"

#include <ctime>
#include <optional>

namespace veltrane::devserver {

namespace {

    using Lock = std::lock_guard<std::recursive_mutex>;

    // Run at each start: IF NOT EXISTS leaves tables that are there as they are, so a column added
    // here does not reach an existing database by itself. The primary keys also decide what INSERT
    // OR REPLACE overwrites, such as one traffic row per device and year.
    constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS activation_codes (code TEXT PRIMARY KEY, company TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS news (id INTEGER PRIMARY KEY, title TEXT, summary TEXT, photos_path TEXT,
  recommend TEXT, publisher TEXT, date TEXT, body TEXT);
CREATE TABLE IF NOT EXISTS pictures (name TEXT PRIMARY KEY, content_type TEXT NOT NULL, bytes BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS applications (id INTEGER PRIMARY KEY, owner TEXT NOT NULL, category TEXT NOT NULL,
  focus INTEGER NOT NULL, plist BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS notifications (id INTEGER PRIMARY KEY, title TEXT, origin TEXT, date TEXT, body TEXT,
  survey_id TEXT);
CREATE TABLE IF NOT EXISTS surveys (uuid TEXT PRIMARY KEY, title TEXT NOT NULL, questions BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS survey_answers (id INTEGER PRIMARY KEY, uuid TEXT NOT NULL, udid TEXT NOT NULL,
  answers BLOB NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS push_tokens (token TEXT PRIMARY KEY, udid TEXT NOT NULL, registered TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pushes (id INTEGER PRIMARY KEY, token TEXT NOT NULL, payload BLOB NOT NULL,
  delivered INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS pushes_by_token ON pushes (token, delivered);
CREATE TABLE IF NOT EXISTS device_reports (udid TEXT PRIMARY KEY, json TEXT NOT NULL, received TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS traffic (udid TEXT NOT NULL, year TEXT NOT NULL, summary BLOB NOT NULL,
  received TEXT NOT NULL, PRIMARY KEY (udid, year));
CREATE TABLE IF NOT EXISTS backups (id INTEGER PRIMARY KEY, udid TEXT NOT NULL, version_id TEXT UNIQUE,
  client_version REAL, name TEXT, description TEXT, person_count INTEGER NOT NULL, state BLOB NOT NULL,
  created TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS backups_by_device ON backups (udid, id);
CREATE TABLE IF NOT EXISTS id_maps (id INTEGER PRIMARY KEY, udid TEXT NOT NULL, body BLOB NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS directory (id INTEGER PRIMARY KEY, section TEXT NOT NULL, name TEXT NOT NULL,
  phone TEXT, email TEXT, department TEXT);
CREATE INDEX IF NOT EXISTS directory_by_section ON directory (section, id);
CREATE TABLE IF NOT EXISTS requests (id INTEGER PRIMARY KEY, time TEXT NOT NULL, listener TEXT NOT NULL,
  method TEXT NOT NULL, path TEXT NOT NULL, query TEXT NOT NULL, body_size INTEGER NOT NULL, status INTEGER NOT NULL);
)SQL";

    // The column order is shared with the reader functions below, which fetch by position:
    // photos_path is column 3 here and row.text(3) in readNews(). A column moved in one place must
    // move in the other.
    constexpr const char* kNewsColumns
        = "SELECT id, title, summary, photos_path, recommend, publisher, date, body FROM news";
    constexpr const char* kNotificationColumns = "SELECT id, title, origin, date, body, survey_id FROM notifications";
    constexpr const char* kPersonColumns = "SELECT section, name, phone, email, department FROM directory";
    constexpr const char* kBackupColumns = "SELECT version_id, person_count, state FROM backups";

    NewsEntry readNews(const SqliteStatement& row)
    {
        return NewsEntry { row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6),
            row.text(7) };
    }

    NotificationEntry readNotification(const SqliteStatement& row)
    {
        return NotificationEntry { row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5) };
    }

    DirectoryPerson readPerson(const SqliteStatement& row)
    {
        return DirectoryPerson { row.text(0), row.text(1), row.text(2), row.text(3), row.text(4) };
    }

    // Text that does not parse, or parses to something other than an array, gives an empty array,
    // so callers cannot tell it from a list without items.
    PlistArray recordsFromBlob(const std::string& blob)
    {
        auto value = PlistValue::parse(blob);
        if (!value || !value->isArray())
            return {};
        return std::move(value->array());
    }

    // A version's state is kept as its records answer, {"recordlist": [...]}; versions stored before
    // kept the bare array.
    constexpr const char* kRecordListKey = "recordlist";

    PlistArray recordsFromState(const std::string& blob)
    {
        auto value = PlistValue::parse(blob);
        if (value && value->isDictionary())
            if (auto* records = value->dictionary().find(kRecordListKey); records && records->isArray())
                return std::move(records->array());
        if (value && value->isArray())
            return std::move(value->array());
        return {};
    }

    // The records answer {"recordlist": [...]}. The records are moved in: a dictionary made from a
    // braced list copies its values, which for a whole address book was a deep copy of every record.
    PlistValue recordsAnswer(PlistArray records)
    {
        PlistDictionary answer;
        answer.append(kRecordListKey, PlistValue(std::move(records)));
        return PlistValue(std::move(answer));
    }

    std::string answerFromState(std::string blob)
    {
        // A state in the present form goes out as its stored text without a parse; a bare array is
        // parsed, wrapped and written again. The searched text must stay in step with
        // kRecordListKey and with how toXml() writes a key.
        if (blob.find("<key>recordlist</key>") != std::string::npos)
            return blob;
        return recordsAnswer(recordsFromBlob(blob)).toXml();
    }

    // A version's row as stored, its state still text: the parse is left until the lock is released.
    struct StoredBackup {
        std::string versionId;
        std::int64_t personCount = 0;
        std::string state;
    };

    StoredBackup readStoredBackup(const SqliteStatement& row)
    {
        return StoredBackup { row.text(0), row.integer(1), row.text(2) };
    }

    std::optional<BackupVersion> parsedBackup(std::optional<StoredBackup> stored)
    {
        if (!stored)
            return std::nullopt;
        return BackupVersion { std::move(stored->versionId), stored->personCount, recordsFromState(stored->state) };
    }

    // Accepts an optional BackupVersion or BackupSummary. With no version the result is empty, and
    // two empty results compare equal, so a first backup is not mistaken for a changed one.
    std::optional<std::string> versionIdOf(const auto& version)
    {
        return version ? std::optional<std::string>(version->versionId) : std::nullopt;
    }

    std::string readText(const SqliteStatement& row)
    {
        return row.text(0);
    }

    // Every row of the query, each made by `read`.
    template <typename Reader> auto allRows(SqliteStatement& query, Reader read)
    {
        std::vector<decltype(read(query))> rows;
        while (query.step())
            rows.push_back(read(query));
        return rows;
    }

    // The first row of the query made by `read`, or nothing when it has none.
    template <typename Reader>
    auto firstRow(SqliteStatement& query, Reader read) -> std::optional<decltype(read(query))>
    {
        // Further rows are not stepped to, so a query with several matches must order them itself.
        if (!query.step())
            return std::nullopt;
        return read(query);
    }

    // LIKE would treat "%" and "_" in the search text as wildcards; instr() matches the text as typed.
    constexpr const char* kSearchCondition = " WHERE instr(name, ?1) > 0 ORDER BY section, id";

} // namespace

ServerStore::ServerStore(const std::filesystem::path& dataDirectory)
    : _database(databasePath(dataDirectory))
{
    // The requests table must exist before the log's own connection inserts into it.
    createSchema();
    _requestLog = std::make_unique<RequestLog>(databasePath(dataDirectory));
}

std::filesystem::path ServerStore::databasePath(const std::filesystem::path& dataDirectory)
{
    return dataDirectory / "devserver.sqlite";
}

void ServerStore::createSchema()
{
    _database.execute(kSchema);
}

std::string ServerStore::nowText()
{
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    // UTC, zero-padded and largest unit first, so the texts sort in time order; 19 characters and
    // the end mark fit the 32 bytes. gmtime_r() fills a local value, where gmtime() would share
    // one between threads.
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

void ServerStore::inTransaction(const std::function<void()>& work)
{
    // Held until the commit, so other callers of the store see none of the work half done; the
    // recursive mutex lets work() call the store's methods on this thread. An exception from
    // work() skips the commit.
    Lock lock(_mutex);
    SqliteTransaction transaction(_database);
    work();
    transaction.commit();
}

bool ServerStore::isSeeded()
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT value FROM meta WHERE key = 'seeded'");
    // The row's presence is the answer; its value is just the time markSeeded() wrote.
    return query.step();
}

void ServerStore::markSeeded()
{
    Lock lock(_mutex);
    SqliteStatement(_database, "INSERT OR REPLACE INTO meta (key, value) VALUES ('seeded', ?1)")
        .bind(1, nowText())
        .run();
}

void ServerStore::addActivationCode(const std::string& code, const std::string& company)
{
    Lock lock(_mutex);
    SqliteStatement(_database, "INSERT OR REPLACE INTO activation_codes (code, company) VALUES (?1, ?2)")
        .bindAll(code, company)
        .run();
}

std::optional<std::string> ServerStore::companyForCode(const std::string& code)
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT company FROM activation_codes WHERE code = ?1");
    query.bind(1, code);
    return firstRow(query, readText);
}

std::vector<std::string> ServerStore::activationCodes()
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT code FROM activation_codes ORDER BY code");
    return allRows(query, readText);
}

std::int64_t ServerStore::addNews(const NewsEntry& entry)
{
    Lock lock(_mutex);
    SqliteStatement(_database,
        "INSERT INTO news (title, summary, photos_path, recommend, publisher, date, body) VALUES (?1, ?2, ?3, ?4, ?5, "
        "?6, ?7)")
        .bindAll(
            entry.title, entry.summary, entry.photosPath, entry.recommend, entry.publisher, entry.date, entry.bodyHtml)
        .run();
    // Read under the same lock as the insert, as another insert on this connection would change
    // it; the id in entry is not used.
    return _database.lastInsertId();
}

std::vector<NewsEntry> ServerStore::newsPage(std::int64_t start, std::int64_t size)
{
    Lock lock(_mutex);
    // Newest first, as a feed reads.
    SqliteStatement query(_database, std::string(kNewsColumns) + " ORDER BY id DESC LIMIT ?1 OFFSET ?2");
    // LIMIT comes first in the SQL, so size is bound before start. A start of 20 and a size of 10
    // skip the 20 newest and give the next 10.
    query.bindAll(size, start);
    return allRows(query, readNews);
}

NewsGeneration ServerStore::newsGeneration()
{
    Lock lock(_mutex);
    // Adding a row to 3 with ids 1 to 3 moves the pair from (3, 3) to (4, 4). max() of an empty
    // table is NULL, which coalesce() turns into 0. An edit of a row in place would leave the pair
    // as it is.
    SqliteStatement query(_database, "SELECT count(*), coalesce(max(id), 0) FROM news");
    // An aggregate without GROUP BY gives exactly one row, even for an empty table.
    query.step();
    return { query.integer(0), query.integer(1) };
}

std::optional<NewsEntry> ServerStore::news(std::int64_t id)
{
    Lock lock(_mutex);
    SqliteStatement query(_database, std::string(kNewsColumns) + " WHERE id = ?1");
    query.bind(1, id);
    return firstRow(query, readNews);
}

void ServerStore::putPicture(const std::string& name, const std::string& contentType, const std::string& bytes)
{
    Lock lock(_mutex);
    SqliteStatement(_database, "INSERT OR REPLACE INTO pictures (name, content_type, bytes) VALUES (?1, ?2, ?3)")
        .bindAll(name, contentType, SqliteBlob { bytes })
        .run();
}

std::optional<Picture> ServerStore::picture(const std::string& name)
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT content_type, bytes FROM pictures WHERE name = ?1");
    query.bind(1, name);
    return firstRow(query, [](const SqliteStatement& row) { return Picture { row.text(0), row.text(1) }; });
}

void ServerStore::addApplication(const StoredApplication& application)
{
    Lock lock(_mutex);
    SqliteStatement(_database, "INSERT INTO applications (owner, category, focus, plist) VALUES (?1, ?2, ?3, ?4)")
        .bindAll(application.owner, application.category, application.focus ? 1 : 0,
            SqliteBlob { application.application.toXml() })
        .run();
}

std::vector<StoredApplication> ServerStore::applications()
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT owner, category, focus, plist FROM applications ORDER BY id");
    std::vector<StoredApplication> applications;
    while (query.step()) {
        auto value = PlistValue::parse(query.text(3));
        // A row whose plist does not parse to a dictionary is left out, so the list can be shorter
        // than the table.
        if (value && value->isDictionary())
            applications.push_back({ query.text(0), query.text(1), query.integer(2) != 0, std::move(*value) });
    }
    return applications;
}

std::int64_t ServerStore::addNotification(const NotificationEntry& entry)
{
    Lock lock(_mutex);
    SqliteStatement(
        _database, "INSERT INTO notifications (title, origin, date, body, survey_id) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bindAll(entry.title, entry.origin, entry.date, entry.body, entry.surveyId)
        .run();
    return _database.lastInsertId();
}

std::vector<NotificationEntry> ServerStore::notifications()
{
    Lock lock(_mutex);
    SqliteStatement query(_database, std::string(kNotificationColumns) + " ORDER BY id DESC");
    return allRows(query, readNotification);
}

std::optional<NotificationEntry> ServerStore::notification(std::int64_t id)
{
    Lock lock(_mutex);
    SqliteStatement query(_database, std::string(kNotificationColumns) + " WHERE id = ?1");
    query.bind(1, id);
    return firstRow(query, readNotification);
}

void ServerStore::addSurvey(const SurveyEntry& survey)
{
    // Questions become an array of string arrays, so a question of three parts is an inner array
    // of three. The tree is built before the lock is taken, to keep others waiting less.
    PlistArray questions;
    for (const auto& question : survey.questions) {
        PlistArray parts;
        for (const auto& part : question)
            parts.emplace_back(part);
        questions.emplace_back(std::move(parts));
    }
    Lock lock(_mutex);
    SqliteStatement(_database, "INSERT OR REPLACE INTO surveys (uuid, title, questions) VALUES (?1, ?2, ?3)")
        .bindAll(survey.uuid, survey.title, SqliteBlob { PlistValue(std::move(questions)).toXml() })
        .run();
}

std::optional<SurveyEntry> ServerStore::survey(const std::string& uuid)
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT uuid, title, questions FROM surveys WHERE uuid = ?1");
    query.bind(1, uuid);
    if (!query.step())
        return std::nullopt;
    SurveyEntry survey { query.text(0), query.text(1), {} };
    // Undoes the nesting of addSurvey(): an item that is no array, or has no parts, is dropped, so
    // a question given back has at least one part.
    for (const auto& question : recordsFromBlob(query.text(2))) {
        std::vector<std::string> parts;
        if (const auto* items = question.arrayIf())
            for (const auto& part : *items)
                parts.push_back(part.text());
        if (!parts.empty())
            survey.questions.push_back(std::move(parts));
    }
    return survey;
}

void ServerStore::saveSurveyAnswers(const std::string& uuid, const std::string& udid, const PlistValue& answers)
{
    Lock lock(_mutex);
    SqliteStatement(_database, "INSERT INTO survey_answers (uuid, udid, answers, created) VALUES (?1, ?2, ?3, ?4)")
        .bindAll(uuid, udid, SqliteBlob { answers.toXml() }, nowText())
        .run();
}

void ServerStore::registerPushToken(const std::string& udid, const std::string& token)
{
    Lock lock(_mutex);
    // The token is the key: registered again by another device it passes to that device, while one
    // device may hold several tokens.
    SqliteStatement(_database, "INSERT OR REPLACE INTO push_tokens (token, udid, registered) VALUES (?1, ?2, ?3)")
        .bindAll(token, udid, nowText())
        .run();
}

std::vector<std::string> ServerStore::pushTokens()
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT token FROM push_tokens ORDER BY token");
    return allRows(query, readText);
}

bool ServerStore::isPushTokenOf(const std::string& token, const std::string& udid)
{
    Lock lock(_mutex);
    SqliteStatement query(_database, "SELECT 1 FROM push_tokens WHERE token = ?1 AND udid = ?2");
    query.bindAll(token, udid);
    return query.step();
}

void ServerStore::queuePush(const std::string& token, const std::string& payload)
{
    Lock lock(_mutex);
    // delivered takes its default of 0 from the schema, which is what takePush() looks for.
    SqliteStatement(_database, "INSERT INTO pushes (token, payload) VALUES (?1, ?2)")
        .bindAll(token, SqliteBlob { payload })
        .run();
}

std::optional<std::string> ServerStore::takePush(const std::string& token)
{
    // Finding and marking happen under one lock, so two callers cannot get the same push. With
    // pushes 4 and 7 pending, successive calls give 4, then 7, then nothing.
    Lock lock(_mutex);
    SqliteTransaction transaction(_database);
    SqliteStatement query(
        _database, "SELECT id, payload FROM pushes WHERE token = ?1 AND delivered = 0 ORDER BY id LIMIT 1");
    query.bind(1, token);
    if (!query.step())
        return std::nullopt;
    std::int64_t id = query.integer(0);
    std::string payload = query.text(1);
    // Marked before the caller can send it, so a push is handed out once and not repeated if
    // sending fails. The row stays in the table.
    SqliteStatement(_database, "UPDATE pushes SET delivered = 1 WHERE id = ?1").bind(1, id).run();
    transaction.commit();
    return payload;
}

void ServerStore::saveDeviceInfo(const std::string& udid, const std::string& json)
{
    Lock lock(_mutex);
    SqliteStatement(_database, "INSERT OR REPLACE INTO device_reports (udid, json, received) VALUES (?1, ?2, ?3)")
        .bindAll(udid, json, nowText())
        .run();
}

void ServerStore::saveTraffic(const std::string& udid, const std::string& year, const std::string& summaryXml)
{
    Lock lock(_mutex);
    // A later summary for the same device and year replaces the earlier; other years stay.
    SqliteStatement(_database, "INSERT OR REPLACE INTO traffic (udid, year, summary, received) VALUES (?1, ?2, ?3, ?4)")
        .bindAll(udid, year, SqliteBlob { summaryXml }, nowText())
        .run();
}

std::optional<BackupVersion> ServerStore::latestBackup(const std::string& udid)
{
    std::optional<StoredBackup> stored;
    {
        // The block ends the lock before the parse, so a large state does not hold up other
        // requests. When the caller already holds the recursive mutex, as recordsToRenumber()
        // requires, the parse still runs under that outer lock.
        Lock lock(_mutex);
        SqliteStatement query(_database, std::string(kBackupColumns) + " WHERE udid = ?1 ORDER BY id DESC LIMIT 1");
        query.bind(1, udid);
        stored = firstRow(query, readStoredBackup);
    }
    return parsedBackup(std::move(stored));
}

std::optional<BackupSummary> ServerStore::latestBackupSummary(const std::string& udid)
{
    Lock lock(_mutex);
    // Leaves the state column out, so checking for a newer version costs no large read.
    SqliteStatement query(
        _database, "SELECT version_id, person_count FROM backups WHERE udid = ?1 ORDER BY id DESC LIMIT 1");
    query.bind(1, udid);
    return firstRow(query, [](const SqliteStatement& row) { return BackupSummary { row.text(0), row.integer(1) }; });
}

std::optional<std::string> ServerStore::backupAnswer(const std::string& udid, const std::string& versionId)
{
    Lock lock(_mutex);
    // Both values must match: a version id of another device gives nothing.
    SqliteStatement query(_database, "SELECT state FROM backups WHERE udid = ?1 AND version_id = ?2");
    query.bindAll(udid, versionId);
    auto state = firstRow(query, readText);
    if (!state)
        return std::nullopt;
    return answerFromState(std::move(*state));
}

std::string ServerStore::insertBackupVersion(
    const std::string& udid, const BackupUpload& upload, const PlistValue& answerValue)
{
    // The value must be a dictionary with an array under kRecordListKey, as recordsAnswer() makes
    // it, since the result of find() is dereferenced directly. Callers hold _mutex and an open
    // transaction, so no other backup from this store comes between the id query and the insert.
    const auto personCount = static_cast<std::int64_t>(answerValue.dictionary().find(kRecordListKey)->array().size());
    auto answer = answerValue.toXml();
    // The row's id is the one SQLite would choose (one past the largest), taken first so the version
    // id goes in with the row: setting it afterwards rewrote the whole state a second time.
    SqliteStatement next(_database, "SELECT COALESCE(MAX(id), 0) + 1 FROM backups");
    // With 41 as the largest id, row is 42 and the version becomes "v42"; in an empty table
    // COALESCE gives 0, so the first is "v1".
    const std::int64_t row
        = firstRow(next, [](const SqliteStatement& result) { return result.integer(0); }).value_or(1);
    // Version ids are opaque to the handset; a prefix keeps them from reading as counts.
    std::string versionId = "v" + std::to_string(row);
    SqliteStatement(_database,
        "INSERT INTO backups (id, version_id, udid, client_version, name, description, person_count, state, created) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .bindAll(row, versionId, udid, upload.clientVersion, upload.name, upload.description, personCount,
            SqliteBlob { answer }, nowText())
        .run();
    return versionId;
}

std::string ServerStore::storeBackup(const std::string& udid, BackupUpload upload)
{
    // The latest version is read and parsed before the other overload takes the lock and checks
    // that it is still the latest.
    return storeBackup(udid, std::move(upload), latestBackup(udid));
}

std::string ServerStore::storeBackup(const std::string& udid, BackupUpload upload, std::optional<BackupVersion> latest)
{
    // Held from the check of latest to keepState(). If latest is v7 and v8 has been stored since,
    // v8 is read here and the upload is applied to that, so neither upload's changes are lost.
    Lock lock(_mutex);
    SqliteTransaction transaction(_database);
    // Another upload of the device may have landed since `latest` was read.
    if (versionIdOf(latestBackupSummary(udid)) != versionIdOf(latest))
        latest = latestBackup(udid);
    // A first backup starts from an empty list. upload.content is moved out here, so
    // insertBackupVersion() may use only the upload's other members.
    auto state = recordsAnswer(AddressBookBackup::applyChanges(
        latest ? std::move(latest->records) : PlistArray {}, std::move(upload.content)));
    auto versionId = insertBackupVersion(udid, upload, state);
    transaction.commit();
    // Kept only after the commit, so _keptState does not name a version the database lacks.
    keepState(udid, versionId, std::move(state));
    return versionId;
}

void ServerStore::storeIdMap(const std::string& udid, const ContactIdMap& idMap, const std::string& rawBody)
{
    Lock lock(_mutex);
    SqliteTransaction transaction(_database);
    SqliteStatement(_database, "INSERT INTO id_maps (udid, body, created) VALUES (?1, ?2, ?3)")
        .bindAll(udid, SqliteBlob { rawBody }, nowText())
        .run();
    auto latest = latestBackupSummary(udid);
    // An empty map or a device without backups adds no version; only the raw body is committed
    // below.
    if (latest && !idMap.empty()) {
        BackupUpload renumbering;
        renumbering.name = "id update";
        // Renumbering adds a version and leaves the older ones untouched. recordsToRenumber() may
        // empty _keptState, which keepState() fills again after the commit.
        auto answer = recordsAnswer(AddressBookBackup::applyIdMap(recordsToRenumber(udid, latest->versionId), idMap));
        auto versionId = insertBackupVersion(udid, renumbering, answer);
        transaction.commit();
        keepState(udid, versionId, std::move(answer));
        return;
    }
    transaction.commit();
}

PlistArray ServerStore::recordsToRenumber(const std::string& udid, const std::string& versionId)
{
    // Both the device and the version must match, since one state is kept for the whole store and
    // another device may have stored last. The caller must hold _mutex, which guards _keptState.
    if (_keptState && _keptState->udid == udid && _keptState->versionId == versionId) {
        auto answer = std::move(_keptState->answer);
        // The records are moved out, so the emptied state must not be found again; if the caller's
        // transaction then fails, the next call reads the database.
        _keptState.reset();
        return std::move(answer.dictionary().find(kRecordListKey)->array());
    }
    auto latest = latestBackup(udid);
    return latest ? std::move(latest->records) : PlistArray {};
}

void ServerStore::keepState(const std::string& udid, const std::string& versionId, PlistValue answer)
{
    // Callers hold _mutex, and a whole address book takes time to free, so the old state is handed
    // over instead of being destroyed here. Once recordsToRenumber() has taken the state, there is
    // nothing to hand over.
    if (_keptState)
        ReleasedMemory::releaseInBackground(std::move(_keptState->answer));
    _keptState = KeptState { udid, versionId, std::move(answer) };
}

void ServerStore::addDirectoryPerson(const DirectoryPerson& person)
{
    Lock lock(_mutex);
    SqliteStatement(
        _database, "INSERT INTO directory (section, name, phone, email, department) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bindAll(person.section, person.name, person.phone, person.email, person.department)
        .run();
}

std::vector<DirectoryPerson> ServerStore::directory(std::int64_t start, std::int64_t size)
{
    Lock lock(_mutex);
    // The id settles the order within a section; without it, rows could shift between pages and be
    // repeated or missed.
    SqliteStatement query(_database, std::string(kPersonColumns) + " ORDER BY section, id LIMIT ?1 OFFSET ?2");
    query.bindAll(size, start);
    return allRows(query, readPerson);
}

std::vector<DirectoryPerson> ServerStore::searchDirectory(const std::string& nameFragment)
{
    Lock lock(_mutex);
    // instr() tells upper from lower case: "lab" finds "Slab" but not "Label".
    SqliteStatement query(_database, std::string(kPersonColumns) + kSearchCondition);
    query.bind(1, nameFragment);
    return allRows(query, readPerson);
}

void ServerStore::logRequest(const RequestLogEntry& entry)
{
    // The entry is const, so a copy takes the time; a time the caller set is kept. Stamped before
    // queueing, so time spent waiting for a batch does not show in it.
    RequestLogEntry stamped = entry;
    if (stamped.time.empty())
        stamped.time = nowText();
    _requestLog->append(std::move(stamped));
}

std::vector<RequestLogEntry> ServerStore::requests(std::int64_t limit, const std::string& pathFilter)
{
    Lock lock(_mutex);
    // The newest `limit` requests, listed oldest first.
    SqliteStatement query(_database,
        "SELECT id, time, listener, method, path, query, body_size, status FROM ("
        "  SELECT * FROM requests WHERE (?1 = '' OR path = ?1) ORDER BY id DESC LIMIT ?2"
        ") ORDER BY id");
    // An empty filter lets all paths through; otherwise the whole path must be equal. With ids 1
    // to 10 and a limit of 3, the inner query picks 10, 9, 8 and the outer lists 8, 9, 10.
    query.bindAll(pathFilter, limit);
    return allRows(query, [](const SqliteStatement& row) {
        return RequestLogEntry { row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
            row.integer(6), static_cast<int>(row.integer(7)) };
    });
}

PlistValue ServerStore::deviceSummary(const std::string& udid)
{
    // One lock spans all the queries, so no other store call changes the data between them.
    Lock lock(_mutex);
    PlistDictionary summary;
    {
        SqliteStatement query(_database, "SELECT json FROM device_reports WHERE udid = ?1");
        query.bind(1, udid);
        // deviceInfo is absent when no report is stored; the other entries are always set, and are
        // empty if there are no rows.
        if (query.step())
            summary.set("deviceInfo", query.text(0));
    }
    {
        SqliteStatement query(_database, "SELECT token FROM push_tokens WHERE udid = ?1 ORDER BY token");
        query.bind(1, udid);
        PlistArray tokens;
        while (query.step())
            tokens.emplace_back(query.text(0));
        summary.set("pushTokens", PlistValue(std::move(tokens)));
    }
    {
        SqliteStatement query(_database, "SELECT year, summary FROM traffic WHERE udid = ?1 ORDER BY year");
        query.bind(1, udid);
        PlistDictionary years;
        // A year whose stored summary does not parse is left out, as is such a body among the id
        // maps below.
        while (query.step())
            if (auto value = PlistValue::parse(query.text(1)))
                years.set(query.text(0), std::move(*value));
        summary.set("traffic", PlistValue(std::move(years)));
    }
    {
        SqliteStatement query(_database, "SELECT body FROM id_maps WHERE udid = ?1 ORDER BY id");
        query.bind(1, udid);
        PlistArray maps;
        while (query.step())
            if (auto value = PlistValue::parse(query.text(0)))
                maps.push_back(std::move(*value));
        summary.set("idMaps", PlistValue(std::move(maps)));
    }
    {
        SqliteStatement query(_database, "SELECT version_id, person_count FROM backups WHERE udid = ?1 ORDER BY id");
        query.bind(1, udid);
        PlistArray versions;
        while (query.step())
            versions.emplace_back(PlistDictionary {
                { "version", query.text(0) }, { "persons", PlistValue(static_cast<long long>(query.integer(1))) } });
        summary.set("backups", PlistValue(std::move(versions)));
    }
    return PlistValue(std::move(summary));
}

} // namespace veltrane::devserver
