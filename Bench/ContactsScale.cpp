// Address books at scale, end to end as a user runs them: `veltrane-cli contacts backup` of 10,000
// and of 20,000 persons and `contacts restore` of 10,000 onto an empty book, against a loopback
// development server. The figures come side by side in one run, with the 20k/10k ratio; the 10k
// backup and the restore each beside their bare essentials, timed in turns (medians of three).
#include "BuildPaths.h"
#include "Contacts/ContactsDetector.h"
#include "Platform/AddressBook.h"
#include "SideBySide.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// POSIX has programs declare this themselves. It passes our own environment on to the spawned
// command.
extern char** environ;

using namespace veltrane;

namespace {

// An odd number, so that a median is one of the measured runs.
constexpr int kRuns = 3;

// Each person has plain texts, a phone, an e-mail and an address made of parts. That puts rows
// into the single value, multi value and part tables alike, and none of the readers in BareBackup
// runs on an empty one.
AddressBookPerson samplePerson(int index)
{
    AddressBookPerson person;
    person.setValue(kABPersonFirstNameProperty, PlistValue("名" + std::to_string(index)));
    person.setValue(kABPersonLastNameProperty, PlistValue("姓"));
    person.setValue(kABPersonOrganizationProperty, PlistValue("Veltrane"));
    person.setValue(kABPersonNoteProperty, PlistValue("同事 " + std::to_string(index)));
    person.setEntries(kABPersonPhoneProperty,
        { { kABPersonPhoneMobileLabel, PlistValue("138" + std::to_string(10000000 + index)) } });
    person.setEntries(
        kABPersonEmailProperty, { { kABWorkLabel, PlistValue("p" + std::to_string(index) + "@example.org") } });
    person.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel,
            PlistValue(PlistDictionary { { kABPersonAddressStreetKey, "长安街 " + std::to_string(index) + " 号" },
                { kABPersonAddressCityKey, "北京" } }) } });
    return person;
}

void fillBook(const std::filesystem::path& home, int count)
{
    auto book = AddressBook::open(home / "Library" / "AddressBook.sqlite");
    // The whole fill is one performChanges call and not one change for each person.
    book->performChanges([&] {
        for (int index = 0; index < count; ++index)
            book->addPerson(samplePerson(index));
        return true;
    });
}

void emptyBook(const std::filesystem::path& home)
{
    // SQLite may keep a write-ahead log and its index beside the database. They go with it, since
    // an old log must not meet a new book. A file that is not there is no error for remove.
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(home / "Library" / (std::string("AddressBook.sqlite") + suffix));
}

// Seconds the command took, or a negative number when it failed.
double runCli(const std::vector<std::string>& arguments)
{
    std::string program = std::string(VELTRANE_BINARY_DIR) + "/Sources/App/veltrane-cli";
    // The list owns the texts that the pointers below refer to, so it must not grow or change once
    // they are taken. posix_spawn wants the pointers to end with a null.
    std::vector<std::string> argv { program };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors are thrown away to keep them out of the benchmark's report. Only the exit
    // code tells how the command went.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    // This value does not read as a normal exit, so a spawn that fails ends as -1 below, just like
    // a command that exits with an error or is killed.
    int status = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, pointers.data(), environ) == 0)
        ::waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // The time covers the start of the process, its work and its end, as a user would wait for it.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct Home {
    testsupport::TemporaryHome folder;
    std::string path() const { return folder.path().string(); }
};

// The address is stored in the home's settings through the command itself. The server must be
// running by then, as its base URL is passed in.
void joinServer(const Home& home, const std::string& serverUrl)
{
    runCli({ "--home", home.path(), "settings", "set", "ServerUrl", serverUrl });
}

// The best of kRuns first backups (the snapshot removed before each, so every person is posted).
double bestBackup(const Home& home)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(home.folder.documents() / ContactsDetector::snapshotFileName);
        double seconds = runCli({ "--home", home.path(), "contacts", "backup" });
        // One failed run makes the whole result negative; the earlier times are dropped.
        if (seconds < 0)
            return -1;
        best = std::min(best, seconds);
    }
    return best;
}

// The bare essentials of a backup: the book read with plain SQL, the body written by libplist
// alone, and the server's libplist parse of it.
class BareBackup {
public:
    explicit BareBackup(std::filesystem::path bookPath)
        : _bookPath(std::move(bookPath))
    {
    }

    // The body written, kept for the restore's anchor.
    std::string run()
    {
        sqlite3* database = nullptr;
        sqlite3_open_v2(_bookPath.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
        plist_t records = plist_new_array();
        // The order is fixed: readPersons fills _persons, which the next two look up, and
        // readMultiValues fills _entries, which readParts needs.
        readPersons(database, records);
        readSingleValues(database);
        readMultiValues(database);
        readParts(database);
        sqlite3_close(database);
        plist_t body = plist_new_dict();
        // The body takes ownership of the records, so the one plist_free below releases the whole
        // tree.
        plist_dict_set_item(body, "recordlist", records);
        char* xml = nullptr;
        std::uint32_t length = 0;
        plist_to_xml(body, &xml, &length);
        plist_free(body);
        // Both maps point into the tree just freed. They are emptied here so that the next run
        // starts without stale nodes.
        _persons.clear();
        _entries.clear();
        plist_t parsed = nullptr;
        // The parsed tree is thrown away at once; this stands for the server's share of the work.
        plist_from_xml(xml, length, &parsed);
        plist_free(parsed);
        // Copied before libplist's own buffer is released on the next line.
        std::string written(xml, length);
        plist_to_xml_free(xml);
        return written;
    }

private:
    // Prepares the query, calls row once for each result and finalizes. The callback sees the
    // statement at its current row, and column texts it reads hold only until the next step, so it
    // has to copy what it keeps.
    template <typename Row> static void eachRow(sqlite3* database, const char* sql, Row&& row)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
    }

    static const char* textOf(sqlite3_stmt* statement, int column)
    {
        return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    }

    // A text wins over a date. The date is used only when the text column is NULL, and its
    // fraction of a second is cut off.
    static plist_t valueOf(sqlite3_stmt* statement, int textColumn, int dateColumn)
    {
        if (sqlite3_column_type(statement, textColumn) != SQLITE_NULL)
            return plist_new_string(textOf(statement, textColumn));
        return plist_new_date(static_cast<std::int32_t>(sqlite3_column_double(statement, dateColumn)), 0);
    }

    // Makes one dictionary for each person, with the row id under "200", the word NEW under "100"
    // and the modification date under "9". The array owns the dictionaries, and _persons remembers
    // them by row id for the later queries.
    void readPersons(sqlite3* database, plist_t records)
    {
        eachRow(database, "SELECT id, modified FROM person ORDER BY id", [&](sqlite3_stmt* row) {
            plist_t record = plist_new_dict();
            plist_dict_set_item(
                record, "200", plist_new_uint(static_cast<std::uint64_t>(sqlite3_column_int64(row, 0))));
            plist_dict_set_item(record, "100", plist_new_string("NEW"));
            plist_dict_set_item(
                record, "9", plist_new_date(static_cast<std::int32_t>(sqlite3_column_double(row, 1)), 0));
            plist_array_append_item(records, record);
            _persons[sqlite3_column_int64(row, 0)] = record;
        });
    }

    void readSingleValues(sqlite3* database)
    {
        eachRow(database, "SELECT person, property, text, date FROM single_value", [&](sqlite3_stmt* row) {
            // The property number becomes the key as text, so property 1 is stored under "1".
            plist_dict_set_item(_persons[sqlite3_column_int64(row, 0)],
                std::to_string(sqlite3_column_int(row, 1)).c_str(), valueOf(row, 2, 3));
        });
    }

    void readMultiValues(sqlite3* database)
    {
        eachRow(database,
            "SELECT id, person, property, label, text, date FROM multi_value ORDER BY person, property, position",
            [&](sqlite3_stmt* row) {
                plist_t record = _persons[sqlite3_column_int64(row, 1)];
                auto key = std::to_string(sqlite3_column_int(row, 2));
                // The first entry of a property creates its array and the following ones join it.
                // The query's order by position is what keeps the entries in sequence.
                plist_t entries = plist_dict_get_item(record, key.c_str());
                if (!entries) {
                    entries = plist_new_array();
                    plist_dict_set_item(record, key.c_str(), entries);
                }
                plist_t entry = plist_new_dict();
                plist_dict_set_item(entry, "label", plist_new_string(textOf(row, 3)));
                // A row with neither text nor date has its value in the part table. It gets an
                // empty dictionary, remembered under the row's id for readParts to fill.
                if (sqlite3_column_type(row, 4) != SQLITE_NULL || sqlite3_column_type(row, 5) != SQLITE_NULL)
                    plist_dict_set_item(entry, "value", valueOf(row, 4, 5));
                else
                    plist_dict_set_item(entry, "value", _entries[sqlite3_column_int64(row, 0)] = plist_new_dict());
                plist_array_append_item(entries, entry);
            });
    }

    void readParts(sqlite3* database)
    {
        eachRow(database, "SELECT entry, key, value FROM multi_value_part ORDER BY entry, position",
            [&](sqlite3_stmt* row) {
                // Parts whose entry got a plain value are passed over, as only entries with a
                // dictionary are in the map.
                if (auto found = _entries.find(sqlite3_column_int64(row, 0)); found != _entries.end())
                    plist_dict_set_item(found->second, textOf(row, 1), plist_new_string(textOf(row, 2)));
            });
    }

    std::filesystem::path _bookPath;
    // Nodes by person row id, borrowed from the tree that run() builds and valid only until it is
    // freed.
    std::unordered_map<std::int64_t, plist_t> _persons;
    // The dictionaries still to be filled by readParts, by the row id of their entry, and borrowed
    // in the same way.
    std::unordered_map<std::int64_t, plist_t> _entries;
};

// The bare essentials of a restore: libplist's parse of the body and plain SQL inserts of its
// persons into a book of the same schema, in one transaction.
class BareRestore {
public:
    BareRestore(std::string body, std::filesystem::path emptyBook, std::filesystem::path bookPath)
        : _body(std::move(body))
        , _emptyBook(std::move(emptyBook))
        , _bookPath(std::move(bookPath))
    {
    }

    void run()
    {
        // Each run starts from a fresh copy of the empty book, so the rows of the run before are
        // gone.
        std::filesystem::copy_file(_emptyBook, _bookPath, std::filesystem::copy_options::overwrite_existing);
        plist_t body = nullptr;
        plist_from_xml(_body.data(), static_cast<std::uint32_t>(_body.size()), &body);
        sqlite3* database = nullptr;
        sqlite3_open(_bookPath.c_str(), &database);
        sqlite3_exec(database, "PRAGMA synchronous=NORMAL; BEGIN", nullptr, nullptr, nullptr);
        Statements statements(database);
        plist_t records = plist_dict_get_item(body, "recordlist");
        for (std::uint32_t index = 0; index < plist_array_get_size(records); ++index)
            insertPerson(database, statements, plist_array_get_item(records, index));
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        // sqlite3_close refuses to close a database that still has open statements, so they are
        // finalized first.
        statements.finalize();
        sqlite3_close(database);
        plist_free(body);
    }

private:
    // The four inserts are prepared once for each run and used again for every person, which saves
    // parsing the SQL each time.
    struct Statements {
        explicit Statements(sqlite3* database)
        {
            sqlite3_prepare_v2(database, "INSERT INTO person (modified) VALUES (?1)", -1, &person, nullptr);
            sqlite3_prepare_v2(database, "INSERT INTO single_value (person, property, text) VALUES (?1, ?2, ?3)", -1,
                &single, nullptr);
            sqlite3_prepare_v2(database,
                "INSERT INTO multi_value (person, property, position, label, text) VALUES (?1, ?2, ?3, ?4, ?5)", -1,
                &multi, nullptr);
            sqlite3_prepare_v2(database,
                "INSERT INTO multi_value_part (entry, position, key, value) VALUES (?1, ?2, ?3, ?4)", -1, &part,
                nullptr);
        }
        void finalize()
        {
            for (auto* statement : { person, single, multi, part })
                sqlite3_finalize(statement);
        }
        sqlite3_stmt* person = nullptr;
        sqlite3_stmt* single = nullptr;
        sqlite3_stmt* multi = nullptr;
        sqlite3_stmt* part = nullptr;
    };

    // Gives an empty text for a node that is not a string.
    static std::string stringOf(plist_t node)
    {
        const char* text = plist_get_string_ptr(node, nullptr);
        return text ? text : "";
    }

    // The reset makes the statement ready for its next use but keeps the old bindings. Callers
    // must therefore bind every parameter again.
    static void runOnce(sqlite3_stmt* statement)
    {
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }

    // Writes a property's array as one row for each entry. The index in the array becomes the
    // position, the order by which BareBackup reads the entries back.
    static void insertEntries(
        sqlite3* database, Statements& statements, std::int64_t person, int property, plist_t entries)
    {
        for (std::uint32_t position = 0; position < plist_array_get_size(entries); ++position) {
            plist_t entry = plist_array_get_item(entries, position);
            plist_t value = plist_dict_get_item(entry, "value");
            auto label = stringOf(plist_dict_get_item(entry, "label"));
            sqlite3_bind_int64(statements.multi, 1, person);
            sqlite3_bind_int(statements.multi, 2, property);
            sqlite3_bind_int(statements.multi, 3, static_cast<int>(position));
            sqlite3_bind_text(statements.multi, 4, label.c_str(), -1, SQLITE_TRANSIENT);
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed here because the
            // temporary string is gone after this call. The NULL in the other case also clears the
            // text left by the entry before.
            if (plist_get_node_type(value) == PLIST_STRING)
                sqlite3_bind_text(statements.multi, 5, stringOf(value).c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(statements.multi, 5);
            runOnce(statements.multi);
            // The row id is read directly after the entry's own insert. The inserts of the parts
            // change it, so it is taken once and passed on.
            if (plist_get_node_type(value) == PLIST_DICT)
                insertParts(statements, sqlite3_last_insert_rowid(database), value);
        }
    }

    static void insertParts(Statements& statements, std::int64_t entry, plist_t parts)
    {
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(parts, &iterator);
        int position = 0;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(parts, iterator, &key, &value);
            // libplist reports the end with a null key. Until then each key is a copy that the
            // caller has to free, while the value still belongs to the dictionary.
            if (!key)
                break;
            sqlite3_bind_int64(statements.part, 1, entry);
            sqlite3_bind_int(statements.part, 2, position++);
            sqlite3_bind_text(statements.part, 3, key, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statements.part, 4, stringOf(value).c_str(), -1, SQLITE_TRANSIENT);
            runOnce(statements.part);
            std::free(key);
        }
        std::free(iterator);
    }

    static void insertPerson(sqlite3* database, Statements& statements, plist_t record)
    {
        sqlite3_bind_double(statements.person, 1, 0);
        // The person's row goes in first, because its new id is what the values below refer to.
        runOnce(statements.person);
        const std::int64_t person = sqlite3_last_insert_rowid(database);
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(record, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(record, iterator, &key, &value);
            if (!key)
                break;
            // The number is taken from the key before the key is freed.
            const int property = std::atoi(key);
            std::free(key);
            // Keys such as "100" and "200" describe the record itself and have no row as a
            // property in the book.
            if (property >= 100)
                continue;
            // Arrays go to the multi value table and strings to the single value table. Other
            // kinds insert nothing, such as the date that BareBackup writes under "9".
            if (plist_get_node_type(value) == PLIST_ARRAY) {
                insertEntries(database, statements, person, property, value);
            } else if (plist_get_node_type(value) == PLIST_STRING) {
                sqlite3_bind_int64(statements.single, 1, person);
                sqlite3_bind_int(statements.single, 2, property);
                sqlite3_bind_text(statements.single, 3, stringOf(value).c_str(), -1, SQLITE_TRANSIENT);
                runOnce(statements.single);
            }
        }
        std::free(iterator);
    }

    // Kept as text, so that every run parses the same body again.
    std::string _body;
    std::filesystem::path _emptyBook;
    std::filesystem::path _bookPath;
};

// Prepares two filled homes, a server and the anchors' books untimed, and then measures the
// commands beside their anchors. The small book must be backed up before it is restored, since
// each restore run deletes it first.
void BM_ContactsEndToEnd(benchmark::State& state)
{
    Home small, large;
    fillBook(small.folder.path(), 10000);
    fillBook(large.folder.path(), 20000);
    // The server has a home of its own, apart from the two clients.
    testsupport::TemporaryHome serverHome;
    testsupport::DevServerProcess server;
    server.start(serverHome.path() / "server");
    joinServer(small, server.baseUrl());
    joinServer(large, server.baseUrl());

    testsupport::TemporaryHome anchorHome;
    const auto emptyAnchorBook = anchorHome.path() / "empty.sqlite";
    // Opening creates the empty book that each BareRestore run copies, so it has to come before
    // the first of them.
    AddressBook::open(emptyAnchorBook);
    BareBackup bareBackup(small.folder.path() / "Library" / "AddressBook.sqlite");
    // An extra backup run ahead of the measuring supplies the body to restore. It needs the small
    // book already filled.
    BareRestore bareRestore(bareBackup.run(), emptyAnchorBook, anchorHome.path() / "restored.sqlite");

    for (auto _ : state) {
        bool failed = false;
        auto backup10k = bench::timeSideBySide(
            kRuns,
            [&] {
                // Without its snapshot the command makes a first backup again and posts everyone,
                // in every turn.
                std::filesystem::remove(small.folder.documents() / ContactsDetector::snapshotFileName);
                // A failure is only noted here, as the turns run on; it is looked at once both
                // comparisons are over.
                failed |= runCli({ "--home", small.path(), "contacts", "backup" }) < 0;
            },
            [&] { bareBackup.run(); });
        double backup20k = bestBackup(large);
        // The server renumbers by the id map each time, so every restore adds everyone again.
        auto restore10k = bench::timeSideBySide(
            kRuns,
            [&] {
                // The book's files are removed before each run, so the restore never adds to what
                // an earlier one left.
                emptyBook(small.folder.path());
                failed |= runCli({ "--home", small.path(), "contacts", "restore" }) < 0;
            },
            [&] { bareRestore.run(); });
        // Figures from a failed command would mean nothing, so none are reported.
        if (failed || backup20k < 0) {
            state.SkipWithError("a command failed");
            return;
        }
        // Google Benchmark takes manual time in seconds, while the figures are in milliseconds.
        state.SetIterationTime(backup10k.subjectMs / 1000);
        state.counters["backup_10k_ms"] = backup10k.subjectMs;
        state.counters["backup_bare_ms"] = backup10k.anchorMs;
        state.counters["backup_over_bare"] = backup10k.ratio();
        state.counters["backup_20k_ms"] = backup20k * 1000;
        // bestBackup answers in seconds and is brought to milliseconds first: 0.9 s against 450 ms
        // gives 2.
        state.counters["backup_20k_over_10k"] = backup20k * 1000 / backup10k.subjectMs;
        state.counters["restore_10k_ms"] = restore10k.subjectMs;
        state.counters["restore_bare_ms"] = restore10k.anchorMs;
        state.counters["restore_over_bare"] = restore10k.ratio();
    }
}
// A single iteration, as every command is already run kRuns times inside it.
BENCHMARK(BM_ContactsEndToEnd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
