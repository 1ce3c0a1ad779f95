/*
 * Turns concurrent appends into batched inserts: _lock guards the queue and counters, while
 * _writing hands the connection to one thread at a time, so the transaction runs with the lock
 * released.
 */
#include "DevServer/RequestLog.h"

#include <utility>

namespace veltrane::devserver {

RequestLog::RequestLog(const std::filesystem::path& databasePath)
    : _database(databasePath)
{
}

void RequestLog::append(RequestLogEntry entry)
{
    std::unique_lock guard(_lock);
    _queue.push_back(std::move(entry));
    // With 5 entries queued before, this one is number 6 and its caller leaves the loop once
    // _writtenCount reaches 6.
    std::uint64_t mine = ++_queuedCount;
    while (_writtenCount < mine) {
        if (_writing) {
            _written.wait(guard);
            continue;
        }
        _writing = true;
        std::vector<RequestLogEntry> batch = std::move(_queue);
        // A moved-from vector has no promised contents, so it is emptied before others push to it.
        _queue.clear();
        std::uint64_t upTo = _queuedCount;
        guard.unlock();
        auto finish = [&] {
            guard.lock();
            _writtenCount = upTo;
            _writing = false;
            _written.notify_all();
        };
        try {
            write(batch);
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }
}

void RequestLog::write(const std::vector<RequestLogEntry>& batch)
{
    SqliteTransaction transaction(_database);
    for (const RequestLogEntry& entry : batch)
        SqliteStatement(_database,
            "INSERT INTO requests (time, listener, method, path, query, body_size, status) VALUES (?1, ?2, ?3, ?4, ?5, "
            "?6, ?7)")
            .bindAll(entry.time, entry.listener, entry.method, entry.path, entry.query, entry.bodySize, entry.status)
            .run();
    transaction.commit();
}

} // namespace veltrane::devserver
