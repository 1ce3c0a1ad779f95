/*
 * Keeps persons in four SQLite tables and turns them back into AddressBookPerson values. Opening a
 * book sets up the connection and its tables before handing it out. A read makes one pass per
 * table and joins the rows in memory by person id. Adding or updating a person runs inside a
 * Transaction, which becomes a savepoint while performChanges has a batch open, and both share
 * writeFields to insert the field rows. The write statements stay prepared in the book and are
 * lent to short-lived Statement objects, so the destructor has to finalize them before it closes
 * the connection.
 */
#include "Platform/AddressBook.h"

#include "Platform/Log.h"
#include "Platform/OwnerOnly.h"
#include "Platform/Sandbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>

namespace veltrane {

namespace {

    // AUTOINCREMENT keeps a deleted person's id from being given out again. The primary key of
    // single_value allows one row per person and property, so a field must be cleared before it is
    // inserted anew. The ON DELETE CASCADE clauses act only on connections that turn foreign keys
    // on, as createSchema does.
    constexpr const char* schemaSql = R"sql(
CREATE TABLE IF NOT EXISTS person (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    modified REAL NOT NULL,
    image BLOB
);
CREATE TABLE IF NOT EXISTS single_value (
    person INTEGER NOT NULL REFERENCES person(id) ON DELETE CASCADE,
    property INTEGER NOT NULL,
    text TEXT,
    date REAL,
    PRIMARY KEY (person, property)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS multi_value (
    id INTEGER PRIMARY KEY,
    person INTEGER NOT NULL REFERENCES person(id) ON DELETE CASCADE,
    property INTEGER NOT NULL,
    position INTEGER NOT NULL,
    label TEXT NOT NULL,
    text TEXT,
    date REAL
);
CREATE INDEX IF NOT EXISTS multi_value_by_person ON multi_value(person, property, position);
CREATE TABLE IF NOT EXISTS multi_value_part (
    entry INTEGER NOT NULL REFERENCES multi_value(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS multi_value_part_by_entry ON multi_value_part(entry, position);
)sql";

    // One prepared statement, finalized when it goes out of scope; or one the book keeps prepared,
    // borrowed and only reset (a person written compiles no SQL).
    class Statement {
    public:
        // When the SQL does not compile, the error is logged and _statement stays null; step() and
        // run() then answer false, which callers treat as no row or a failed write.
        Statement(sqlite3* database, const char* sql)
        {
            if (sqlite3_prepare_v2(database, sql, -1, &_statement, nullptr) != SQLITE_OK)
                Log::error(std::string("address book: ") + sqlite3_errmsg(database));
        }
        explicit Statement(sqlite3_stmt* kept)
            : _statement(kept)
            , _borrowed(true)
        {
        }
        // A kept statement goes back to the book without its bindings and with its cursor closed,
        // so the next borrower starts clean. An owned one is finalized.
        ~Statement()
        {
            if (!_borrowed) {
                sqlite3_finalize(_statement);
            } else if (_statement) {
                sqlite3_reset(_statement);
                sqlite3_clear_bindings(_statement);
            }
        }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool isValid() const { return _statement != nullptr; }
        void bind(int index, long long number) { sqlite3_bind_int64(_statement, index, number); }
        void bind(int index, double number) { sqlite3_bind_double(_statement, index, number); }
        void bind(int index, const std::string& text)
        {
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. bindValue passes a
            // temporary string that is gone before the statement runs, so a borrowed pointer would
            // dangle.
            sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        void bindNull(int index) { sqlite3_bind_null(_statement, index); }
        // True while a row is ready.
        bool step() { return _statement && sqlite3_step(_statement) == SQLITE_ROW; }
        // Runs a statement that returns no rows.
        bool run()
        {
            if (!_statement)
                return false;
            // The result is taken before the reset, which ends the execution and lets the
            // statement run again. Bindings survive this reset; reset() below drops them too.
            int code = sqlite3_step(_statement);
            sqlite3_reset(_statement);
            return code == SQLITE_DONE;
        }
        void reset()
        {
            sqlite3_reset(_statement);
            sqlite3_clear_bindings(_statement);
        }

        long long integer(int column) const { return sqlite3_column_int64(_statement, column); }
        double real(int column) const { return sqlite3_column_double(_statement, column); }
        bool isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }
        std::vector<std::uint8_t> bytes(int column) const
        {
            // SQLite gives a null pointer for NULL and for a zero-length blob, so both become an
            // empty vector. The pointer is fetched before the length because fetching may convert
            // the value.
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(_statement, column));
            return data ? std::vector<std::uint8_t>(data, data + sqlite3_column_bytes(_statement, column))
                        : std::vector<std::uint8_t>();
        }
        // Empty data is stored as NULL and bytes() reads NULL back as empty, so a person without a
        // picture stays without one after a round trip.
        void bindBytes(int index, const std::vector<std::uint8_t>& data)
        {
            if (data.empty())
                sqlite3_bind_null(_statement, index);
            else
                sqlite3_bind_blob(_statement, index, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        }
        std::string text(int column) const
        {
            // The length comes from SQLite rather than from a terminating zero, so text with an
            // embedded zero byte is read whole. NULL becomes an empty string.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
            return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)))
                         : std::string();
        }

    private:
        sqlite3_stmt* _statement = nullptr;
        // Decides in the destructor whether the statement is finalized or just reset; finalizing a
        // borrowed one would leave a dangling pointer in the book's map.
        bool _borrowed = false;
    };

    // A write transaction that rolls back unless committed. Inside a batch of changes it is a savepoint
    // of the batch's transaction, so one person's failed write still undoes only that person.
    class Transaction {
    public:
        Transaction(sqlite3* database, bool insideBatch)
            : _database(database)
            , _nested(insideBatch)
        {
            // BEGIN IMMEDIATE takes the write lock at the start, so updatePerson reads the old
            // date under the same lock it writes with. SQLite refuses a BEGIN inside a
            // transaction, hence the savepoint for a batch.
            _open = sqlite3_exec(_database, _nested ? "SAVEPOINT person" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)
                == SQLITE_OK;
        }
        ~Transaction()
        {
            // ROLLBACK TO undoes the work but leaves the savepoint on SQLite's stack; the RELEASE
            // after it removes it, so the batch carries on as if this person had not been tried.
            if (_open)
                sqlite3_exec(
                    _database, _nested ? "ROLLBACK TO person; RELEASE person" : "ROLLBACK", nullptr, nullptr, nullptr);
        }
        bool isOpen() const { return _open; }
        bool commit()
        {
            if (!_open)
                return false;
            _open = false;
            return sqlite3_exec(_database, _nested ? "RELEASE person" : "COMMIT", nullptr, nullptr, nullptr)
                == SQLITE_OK;
        }

    private:
        sqlite3* _database;
        bool _nested;
        bool _open = false;
    };

    // A date or text column pair as the value it holds.
    PlistValue columnValue(const Statement& statement, int textColumn, int dateColumn)
    {
        // The date column decides the kind, because bindValue fills one column of the pair and
        // sets the other to NULL. A birthday stored as (NULL, 86400.0) comes back as a date, a
        // name stored as ("Li", NULL) as text.
        if (!statement.isNull(dateColumn))
            return PlistValue(PlistDate { statement.real(dateColumn) });
        return PlistValue(statement.text(textColumn));
    }

    // The counterpart of columnValue. A value that is neither a date nor a string is stored as
    // empty text, which is what the row of a dictionary entry gets.
    void bindValue(Statement& statement, int textColumn, int dateColumn, const PlistValue& value)
    {
        if (value.isDate()) {
            statement.bindNull(textColumn);
            statement.bind(dateColumn, value.date().secondsSince1970);
        } else {
            statement.bind(textColumn, value.isString() ? value.string() : std::string());
            statement.bindNull(dateColumn);
        }
    }

    double systemWallClock()
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }

} // namespace

std::filesystem::path AddressBook::defaultPath()
{
    return Sandbox::libraryDirectory() / "AddressBook.sqlite";
}

std::unique_ptr<AddressBook> AddressBook::open(std::string* error)
{
    return open(defaultPath(), error);
}

std::unique_ptr<AddressBook> AddressBook::open(const std::filesystem::path& path, std::string* error)
{
    // SQLite would make the file by the umask; its journals take the file's permissions.
    OwnerOnly::createFile(path);
    sqlite3* database = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, which is why one book
    // must not be used by two threads at once.
    int code = sqlite3_open_v2(
        path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite may hand out a connection even when opening fails. It holds the error message and
    // still has to be closed; closing a null one does nothing.
    if (code != SQLITE_OK) {
        if (error)
            *error = database ? sqlite3_errmsg(database) : sqlite3_errstr(code);
        sqlite3_close(database);
        return nullptr;
    }
    // From here the book owns the connection, so a failed createSchema closes it through the
    // destructor. The message is copied first, while the connection is still open.
    std::unique_ptr<AddressBook> book(new AddressBook(database));
    if (!book->createSchema()) {
        if (error)
            *error = sqlite3_errmsg(database);
        return nullptr;
    }
    return book;
}

AddressBook::AddressBook(sqlite3* database)
    : _database(database)
    , _wallClock(systemWallClock)
{
}

AddressBook::~AddressBook()
{
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so they
    // go first.
    for (auto& [sql, statement] : _statements)
        sqlite3_finalize(statement);
    sqlite3_close(_database);
}

// The map compares the address of `sql`, not its characters, so a lookup costs no string hashing
// but the pointer must stay valid and unchanged, as a literal's does. A statement that fails to
// compile is not remembered, and the next call tries again. The book keeps ownership; callers wrap
// the result in a borrowing Statement.
sqlite3_stmt* AddressBook::kept(const char* sql)
{
    auto found = _statements.find(sql);
    if (found != _statements.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        Log::error(std::string("address book: ") + sqlite3_errmsg(_database));
        return nullptr;
    }
    _statements.emplace(sql, statement);
    return statement;
}

bool AddressBook::execute(const char* sql)
{
    return sqlite3_exec(_database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Books made before pictures were kept have no image column; adding it keeps their persons.
bool AddressBook::addImageColumn()
{
    // CREATE TABLE IF NOT EXISTS leaves an existing person table as it was, so the column has to
    // be looked for separately, after the schema has run.
    Statement columns(_database, "SELECT 1 FROM pragma_table_info('person') WHERE name = 'image'");
    if (columns.step())
        return true;
    return execute("ALTER TABLE person ADD COLUMN image BLOB");
}

// The steps stop at the first failure, and open then gives up the book. The busy timeout comes
// first so that the steps after it wait for a lock instead of failing at once. Foreign keys are a
// setting of each connection, so they are turned on at every open. addImageColumn runs last
// because it needs the person table.
bool AddressBook::createSchema()
{
    // Another connection (the command line beside the app) may hold the write lock for a moment.
    sqlite3_busy_timeout(_database, 10000);
    // WAL with normal syncing: a commit is durable across a crash of the program, and a restore
    // that saves after every person does not pay one disk flush per person.
    // A page cache that holds a whole restore's writes until its commit (a smaller one spills
    // pages to the log while the transaction runs and writes them again at the end).
    return execute("PRAGMA journal_mode=WAL") && execute("PRAGMA synchronous=NORMAL")
        && execute("PRAGMA cache_size=-32768")
        // The per-person savepoints of a batch keep their undo pages in memory, not a temporary file.
        && execute("PRAGMA temp_store=MEMORY") && execute("PRAGMA foreign_keys=ON") && execute(schemaSql)
        && addImageColumn();
}

// Reads persons, single values, dictionary parts and multi-value entries in that order, since each
// later step looks up what an earlier one collected. With `only` set, the same steps run on
// queries narrowed to one person; an unknown id gives an empty list after the first query.
std::vector<AddressBookPerson> AddressBook::loadPeople(std::optional<ABRecordID> only)
{
    std::vector<AddressBookPerson> people;
    // The persons' ids in the order of `people`, which is ascending: rows of the other tables find
    // their person by a binary search instead of a hash table built for the purpose.
    std::vector<long long> ids;
    // The SQL has a ?1 parameter just when `only` is set, so the binding follows the same
    // condition as the choice of query.
    auto filter = [&](Statement& statement) {
        if (only)
            statement.bind(1, static_cast<long long>(*only));
    };
    // lower_bound finds the first id not below the wanted one, so the match must be checked. With
    // ids 1, 4, 9, looking for 4 gives index 1, while 5 lands on 9 and gives nothing. Callers skip
    // rows without an index.
    auto personIndex = [&](long long id) -> std::optional<std::size_t> {
        auto found = std::lower_bound(ids.begin(), ids.end(), id);
        if (found == ids.end() || *found != id)
            return std::nullopt;
        return static_cast<std::size_t>(found - ids.begin());
    };

    Statement persons(_database,
        only ? "SELECT id, modified, image FROM person WHERE id = ?1"
             : "SELECT id, modified, image FROM person ORDER BY id");
    filter(persons);
    while (persons.step()) {
        AddressBookPerson person;
        person.setRecordId(static_cast<ABRecordID>(persons.integer(0)));
        // The date lives in person.modified and not in single_value, but is presented as an
        // ordinary field, which is where modificationDate() looks for it.
        person.setValue(kABPersonModificationDateProperty, PlistDate { persons.real(1) });
        person.setImageData(persons.bytes(2));
        ids.push_back(persons.integer(0));
        people.push_back(std::move(person));
    }
    if (people.empty())
        return people;

    Statement singles(_database,
        only ? "SELECT person, property, text, date FROM single_value WHERE person = ?1"
             : "SELECT person, property, text, date FROM single_value");
    filter(singles);
    // setValue refuses a property it does not know or a value of the wrong kind, so such a row is
    // left out and the rest of the person still loads.
    while (singles.step()) {
        if (auto index = personIndex(singles.integer(0)))
            people[*index].setValue(static_cast<ABPropertyID>(singles.integer(1)), columnValue(singles, 2, 3));
    }

    // The dictionary parts of entries (an address's street, city, ...) are read first, so that each
    // entry is whole when it is read and each field is set once.
    std::unordered_map<long long, PlistDictionary> partsOfEntry;
    Statement parts(_database,
        only ? "SELECT p.entry, p.key, p.value FROM multi_value_part p JOIN multi_value m ON m.id = p.entry WHERE "
               "m.person = ?1 ORDER BY p.entry, p.position"
             : "SELECT entry, key, value FROM multi_value_part ORDER BY entry, position");
    filter(parts);
    while (parts.step())
        partsOfEntry[parts.integer(0)].append(parts.text(1), PlistValue(parts.text(2)));

    // Entries come grouped by person and field, in position order: each group is set as it ends.
    Statement multis(_database,
        only ? "SELECT id, person, property, label, text, date FROM multi_value WHERE person = ?1 ORDER BY person, "
               "property, position"
             : "SELECT id, person, property, label, text, date FROM multi_value ORDER BY person, property, position");
    filter(multis);
    std::optional<std::pair<std::size_t, ABPropertyID>> group;
    std::vector<AddressBookEntry> entries;
    // setEntries replaces the whole field, so a group must be handed over complete and in one
    // call. The clear() afterwards puts the moved-from vector into a known empty state for the
    // next group.
    auto setGroup = [&] {
        if (group && !entries.empty())
            people[group->first].setEntries(group->second, std::move(entries));
        entries.clear();
    };
    while (multis.step()) {
        auto index = personIndex(multis.integer(1));
        if (!index)
            continue;
        auto property = static_cast<ABPropertyID>(multis.integer(2));
        // A change of person or property ends the group. For rows (0, 11), (0, 11), (0, 15), the
        // third hands over two entries for property 11 and starts property 15. On the first row
        // `group` is empty and differs from any place, so setGroup has nothing to set.
        if (auto place = std::make_pair(*index, property); group != place) {
            setGroup();
            group = place;
        }
        PlistValue value;
        // The property decides where the value comes from: the row of a dictionary entry has just
        // empty text, and its content is in partsOfEntry. The parts can be moved out because an
        // entry id occurs in one row. An entry without parts becomes an empty dictionary.
        if (valueKindOfProperty(property) == ABValueKind::Dictionary) {
            auto found = partsOfEntry.find(multis.integer(0));
            value = PlistValue(found != partsOfEntry.end() ? std::move(found->second) : PlistDictionary());
        } else {
            value = columnValue(multis, 4, 5);
        }
        entries.push_back({ multis.text(3), std::move(value) });
    }
    // No following row ends the last group, so it is handed over here; without this the last field
    // read would be lost.
    setGroup();
    return people;
}

std::vector<AddressBookPerson> AddressBook::copyArrayOfAllPeople()
{
    return loadPeople(std::nullopt);
}

std::optional<AddressBookPerson> AddressBook::personWithRecordId(ABRecordID recordId)
{
    // The id is the primary key, so the list has at most one person.
    auto people = loadPeople(recordId);
    if (people.empty())
        return std::nullopt;
    return std::move(people.front());
}

bool AddressBook::holdsPerson(
    ABPropertyID nameProperty, const std::string& name, ABPropertyID entryProperty, const std::string& entry)
{
    // Both comparisons are exact and case-sensitive. When ?4 is empty the OR holds without looking
    // at entries. Only the text column of an entry is compared, so the parts of addresses and
    // instant-messaging entries are not searched.
    Statement found(_database,
        "SELECT 1 FROM single_value s WHERE s.property = ?1 AND s.text = ?2 AND (?4 = '' OR EXISTS "
        "(SELECT 1 FROM multi_value m WHERE m.person = s.person AND m.property = ?3 AND m.text = ?4)) LIMIT 1");
    found.bind(1, static_cast<long long>(nameProperty));
    found.bind(2, name);
    found.bind(3, static_cast<long long>(entryProperty));
    found.bind(4, entry);
    return found.step();
}

int AddressBook::personCount()
{
    Statement count(_database, "SELECT COUNT(*) FROM person");
    // A query that fails also counts as 0.
    return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

double AddressBook::nextModificationDate(std::optional<PlistDate> previous) const
{
    // Whole seconds, and at least one second past the previous date: a snapshot keeps dates to the
    // second, so two versions of a person must never share a second.
    double now = std::floor(_wallClock());
    // With the clock at 1000.7, a previous date of 990 gives 1000, and one of 1000 gives 1001. A
    // previous date of 2000, ahead of the clock, gives 2001, so the date moves forward even after
    // the clock was set back.
    if (previous)
        now = std::max(now, std::floor(previous->secondsSince1970) + 1);
    return now;
}

// Only inserts, so the person must have no field rows yet: addPerson has a new id and updatePerson
// deletes the old rows first. It can fail after some rows are written, so the caller must hold a
// Transaction that undoes them.
bool AddressBook::writeFields(ABRecordID recordId, const AddressBookPerson& person)
{
    Statement single(kept("INSERT INTO single_value (person, property, text, date) VALUES (?1, ?2, ?3, ?4)"));
    std::vector<ABPropertyID> stored(kABPersonSingleValueProperties.begin(), kABPersonSingleValueProperties.end());
    stored.insert(stored.end(), kABPersonBookOnlyTextProperties.begin(), kABPersonBookOnlyTextProperties.end());
    for (auto property : stored) {
        const auto* value = person.value(property);
        // The modification date is left out because the callers write it to person.modified; a
        // copy here could disagree with it.
        if (property == kABPersonModificationDateProperty || !value)
            continue;
        single.reset();
        single.bind(1, static_cast<long long>(recordId));
        single.bind(2, static_cast<long long>(property));
        bindValue(single, 3, 4, *value);
        if (!single.run())
            return false;
    }

    Statement multi(kept(
        "INSERT INTO multi_value (person, property, position, label, text, date) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    Statement part(kept("INSERT INTO multi_value_part (entry, position, key, value) VALUES (?1, ?2, ?3, ?4)"));
    for (auto property : kABPersonMultiValueProperties) {
        const auto& entries = person.entries(property);
        for (std::size_t position = 0; position < entries.size(); ++position) {
            const auto& entry = entries[position];
            multi.reset();
            multi.bind(1, static_cast<long long>(recordId));
            multi.bind(2, static_cast<long long>(property));
            multi.bind(3, static_cast<long long>(position));
            multi.bind(4, entry.label);
            // A dictionary entry still needs its own row for the label, the position and the id
            // its parts refer to, but the row carries no value.
            bindValue(multi, 5, 6, entry.value.isDictionary() ? PlistValue() : entry.value);
            if (!multi.run())
                return false;
            const auto* dictionary = entry.value.dictionaryIf();
            if (!dictionary)
                continue;
            // Must be read before the parts are inserted, because each of those inserts changes
            // the last row id.
            long long entryId = sqlite3_last_insert_rowid(_database);
            long long partPosition = 0;
            // The running position records the dictionary's order, which loadPeople sorts by: a
            // service followed by a username is stored at 0 and 1.
            for (const auto& [key, text] : *dictionary) {
                part.reset();
                part.bind(1, entryId);
                part.bind(2, partPosition++);
                part.bind(3, key);
                part.bind(4, text.isString() ? text.string() : std::string());
                if (!part.run())
                    return false;
            }
        }
    }
    return true;
}

std::optional<ABRecordID> AddressBook::addPerson(const AddressBookPerson& person)
{
    Transaction transaction(_database, _insideBatch);
    if (!transaction.isOpen())
        return std::nullopt;
    Statement insert(kept("INSERT INTO person (modified, image) VALUES (?1, ?2)"));
    insert.bind(1, nextModificationDate(std::nullopt));
    insert.bindBytes(2, person.imageData());
    if (!insert.run())
        return std::nullopt;
    // Read before writeFields, whose inserts into multi_value replace the last row id.
    long long recordId = sqlite3_last_insert_rowid(_database);
    // SQLite ids have 64 bits and ABRecordID 32, so an id above 2147483647 is refused rather than
    // cut off. The commit comes last; when an earlier check fails, the Transaction's destructor
    // removes the new person row as well.
    if (recordId > INT32_MAX || !writeFields(static_cast<ABRecordID>(recordId), person) || !transaction.commit())
        return std::nullopt;
    return static_cast<ABRecordID>(recordId);
}

bool AddressBook::updatePerson(const AddressBookPerson& person)
{
    Transaction transaction(_database, _insideBatch);
    if (!transaction.isOpen())
        return false;
    // The previous date is read from the book and not from `person`, so an outdated copy held by
    // the caller cannot move the date backwards. No row means the person is not in the book.
    Statement previous(kept("SELECT modified FROM person WHERE id = ?1"));
    previous.bind(1, static_cast<long long>(person.recordId()));
    if (!previous.step())
        return false;
    double modified = nextModificationDate(PlistDate { previous.real(0) });

    Statement touch(kept("UPDATE person SET modified = ?2, image = ?3 WHERE id = ?1"));
    touch.bind(1, static_cast<long long>(person.recordId()));
    touch.bind(2, modified);
    touch.bindBytes(3, person.imageData());
    Statement clearSingles(kept("DELETE FROM single_value WHERE person = ?1"));
    clearSingles.bind(1, static_cast<long long>(person.recordId()));
    // Deleting the entries also deletes their multi_value_part rows through the cascade.
    Statement clearMultis(kept("DELETE FROM multi_value WHERE person = ?1"));
    clearMultis.bind(1, static_cast<long long>(person.recordId()));
    // The order matters: the old rows must be gone before writeFields inserts. The first failure
    // skips the rest, including the commit, and the stored person is rolled back.
    return touch.run() && clearSingles.run() && clearMultis.run() && writeFields(person.recordId(), person)
        && transaction.commit();
}

bool AddressBook::performChanges(const std::function<bool()>& changes)
{
    // A nested call joins the batch already open. Its false result undoes nothing by itself; the
    // answer of the outermost `changes` decides.
    if (_insideBatch)
        return changes();
    if (!execute("BEGIN IMMEDIATE"))
        return false;
    // While this is set, addPerson and updatePerson open savepoints instead of transactions of
    // their own.
    _insideBatch = true;
    bool kept = changes();
    _insideBatch = false;
    // A false answer skips the commit, and a commit that fails falls through to the same rollback.
    if (kept && execute("COMMIT"))
        return true;
    execute("ROLLBACK");
    return false;
}

bool AddressBook::removePerson(ABRecordID recordId)
{
    // One DELETE is atomic by itself, so no Transaction is needed; the cascade takes the person's
    // fields along.
    Statement remove(_database, "DELETE FROM person WHERE id = ?1");
    remove.bind(1, static_cast<long long>(recordId));
    // sqlite3_changes leaves out rows removed by the cascade, so it is 1 for a person that existed
    // and 0 for an unknown id, which makes the answer false.
    return remove.run() && sqlite3_changes(_database) > 0;
}

std::string AddressBook::localizedLabel(const std::string& label)
{
    static const std::map<std::string, std::string> shown {
        { kABHomeLabel, "住宅" },
        { kABWorkLabel, "工作" },
        { kABOtherLabel, "其他" },
        { kABPersonPhoneMobileLabel, "手机" },
        { kABPersonPhoneMainLabel, "主要" },
        { kABPersonPhoneHomeFAXLabel, "住宅传真" },
        { kABPersonPhoneWorkFAXLabel, "工作传真" },
        { kABPersonPhonePagerLabel, "传呼机" },
        { kABPersonHomePageLabel, "主页" },
        { kABPersonAnniversaryLabel, "纪念日" },
    };
    // The match is exact: "mobile" gives 手机, while "Mobile" comes back unchanged.
    auto found = shown.find(label);
    return found == shown.end() ? label : found->second;
}

} // namespace veltrane
