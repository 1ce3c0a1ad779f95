#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veltrane::devserver {

class SqliteDatabase;

// Bytes bound as a BLOB rather than as text (property lists, pictures).
struct SqliteBlob {
    std::string_view bytes;
};

// One prepared statement, taken from those its connection keeps (each SQL text is prepared once per
// connection) and given back, reset, when done. Values only ever enter SQL through bind(), never
// through the text.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, as SQLite numbers them.
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t number);
    SqliteStatement& bind(int index, int number) { return bind(index, static_cast<std::int64_t>(number)); }
    SqliteStatement& bind(int index, double number);
    SqliteStatement& bindBlob(int index, std::string_view bytes);
    SqliteStatement& bind(int index, SqliteBlob blob) { return bindBlob(index, blob.bytes); }
    SqliteStatement& bindNull(int index);
    // Binds the values to ?1, ?2, ... in the order given.
    template <typename... Values> SqliteStatement& bindAll(const Values&... values)
    {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // True while a row is available; false when done. Throws SqliteError on failure.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    std::string text(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;

private:
    SqliteDatabase& _database;
    std::string _sql;
    sqlite3_stmt* _statement = nullptr;
};

// Thrown inside the dev server's storage layer only; the routes turn it into an HTTP 500.
struct SqliteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An open SQLite connection (WAL journal, busy timeout so an admin command and the server can
// share the file).
class SqliteDatabase {
public:
    explicit SqliteDatabase(const std::filesystem::path& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs fixed SQL text of our own (schema, pragmas); never outside input.
    void execute(const char* fixedSql);
    std::int64_t lastInsertId() const;
    sqlite3* handle() const { return _handle; }
    [[noreturn]] void fail(const char* what) const;

    // A prepared statement for `sql`: one kept from earlier, or a new one. Null when it does not prepare.
    sqlite3_stmt* takeStatement(const std::string& sql);
    // Kept for the next statement of the same text, reset and with its values cleared.
    void giveBack(const std::string& sql, sqlite3_stmt* statement);

private:
    sqlite3* _handle = nullptr;
    std::mutex _keptLock;
    std::unordered_multimap<std::string, sqlite3_stmt*> _kept;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit() (an exception, an early return).
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    void commit();

private:
    SqliteDatabase& _database;
    bool _open = true;
};

} // namespace veltrane::devserver
