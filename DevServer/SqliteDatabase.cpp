/*
 * Wraps one SQLite connection, its prepared statements and its transactions in objects that clean
 * up when destroyed, and reports failed opens, prepares, binds and steps as SqliteError.
 * Statements are reused by SQL text: a SqliteStatement takes a kept one or has it prepared, and
 * hands it back when destroyed. Each must therefore be gone before its SqliteDatabase is.
 */
#include "DevServer/SqliteDatabase.h"

#include <string>

namespace veltrane::devserver {

SqliteDatabase::SqliteDatabase(const std::filesystem::path& path)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_handle, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the error text, so the text is
        // copied before the handle is closed.
        std::string message = _handle ? sqlite3_errmsg(_handle) : "out of memory";
        sqlite3_close(_handle);
        _handle = nullptr;
        throw SqliteError("cannot open " + path.string() + ": " + message);
    }
    // Waits up to 10,000 ms for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(_handle, 10000);
    // Large pages for a new database (an existing one keeps its own): a backup's state is a blob of
    // megabytes, which in 4 KiB pages took thousands of writes, and a checkpoint on every backup.
    execute("PRAGMA page_size=65536");
    // Comes after the page size, which can no longer change once the database is in WAL mode.
    execute("PRAGMA journal_mode=WAL");
    // In WAL mode this skips the sync at each commit: a power cut may lose the latest commits but
    // does not corrupt the file.
    execute("PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection, so it has to be made at every open.
    execute("PRAGMA foreign_keys=ON");
}

SqliteDatabase::~SqliteDatabase()
{
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so these
    // go first.
    for (auto& [sql, statement] : _kept)
        sqlite3_finalize(statement);
    sqlite3_close(_handle);
}

sqlite3_stmt* SqliteDatabase::takeStatement(const std::string& sql)
{
    {
        std::lock_guard guard(_keptLock);
        if (auto found = _kept.find(sql); found != _kept.end()) {
            sqlite3_stmt* statement = found->second;
            // Taking the statement out of the map gives it one user at a time; a second user of
            // the same SQL meanwhile gets another one prepared.
            _kept.erase(found);
            return statement;
        }
    }
    // Prepared outside the lock, which guards just the map. Null tells the SqliteStatement
    // constructor to throw with the connection's error.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(
            _handle, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void SqliteDatabase::giveBack(const std::string& sql, sqlite3_stmt* statement)
{
    // The reset ends a half-read query, which would otherwise keep its read lock. It leaves bound
    // values in place, so they are cleared separately or the next user would inherit them.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    std::lock_guard guard(_keptLock);
    _kept.emplace(sql, statement);
}

void SqliteDatabase::execute(const char* fixedSql)
{
    char* message = nullptr;
    if (sqlite3_exec(_handle, fixedSql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and then freed before the throw.
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw SqliteError(text);
    }
}

// The value belongs to the connection, so no other insert may come between the caller's own and
// this call.
std::int64_t SqliteDatabase::lastInsertId() const
{
    return sqlite3_last_insert_rowid(_handle);
}

// Reads the connection's latest error, so it must directly follow the call that failed.
void SqliteDatabase::fail(const char* what) const
{
    throw SqliteError(std::string(what) + ": " + sqlite3_errmsg(_handle));
}

// _statement is initialised from _sql, so _sql must stay declared before it.
SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view sql)
    : _database(database)
    , _sql(sql)
    , _statement(database.takeStatement(_sql))
{
    if (!_statement)
        database.fail("prepare");
}

SqliteStatement::~SqliteStatement()
{
    if (_statement)
        _database.giveBack(_sql, _statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text need not outlive this
    // call.
    if (sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        _database.fail("bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t number)
{
    if (sqlite3_bind_int64(_statement, index, number) != SQLITE_OK)
        _database.fail("bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double number)
{
    if (sqlite3_bind_double(_statement, index, number) != SQLITE_OK)
        _database.fail("bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view bytes)
{
    if (sqlite3_bind_blob(_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        _database.fail("bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(_statement, index) != SQLITE_OK)
        _database.fail("bind");
    return *this;
}

// True means a row is ready for the column readers, false that the statement has finished;
// anything else throws.
bool SqliteStatement::step()
{
    int code = sqlite3_step(_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    _database.fail("step");
}

void SqliteStatement::run()
{
    while (step()) { }
}

void SqliteStatement::reset()
{
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
}

// Reads the raw bytes with their length, so blobs and embedded zero bytes survive. NULL and a
// zero-length value both come back empty; isNull tells them apart.
std::string SqliteStatement::text(int column) const
{
    const void* bytes = sqlite3_column_blob(_statement, column);
    int size = sqlite3_column_bytes(_statement, column);
    if (!bytes)
        return {};
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(size));
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(_statement, column);
}

// Ask before reading the column as another type, since SQLite leaves the reported type undefined
// after a conversion.
bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

// IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and not
// midway. SQLite rejects a BEGIN inside an open transaction, so these do not nest.
SqliteTransaction::SqliteTransaction(SqliteDatabase& database)
    : _database(database)
{
    _database.execute("BEGIN IMMEDIATE");
}

// Rolls back unless commit succeeded, which covers leaving the scope by an exception; the
// destructor must not throw a second one.
SqliteTransaction::~SqliteTransaction()
{
    if (_open) {
        try {
            _database.execute("ROLLBACK");
        } catch (const SqliteError&) {
            // A failed rollback leaves SQLite to undo the transaction when the connection closes.
        }
    }
}

void SqliteTransaction::commit()
{
    _database.execute("COMMIT");
    // Reached only if COMMIT did not throw; after a failed one the destructor still rolls back.
    _open = false;
}

} // namespace veltrane::devserver
