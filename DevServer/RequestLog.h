#pragma once

#include "DevServer/SqliteDatabase.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace veltrane::devserver {

struct RequestLogEntry {
    std::int64_t id = 0;
    std::string time;
    std::string listener; // "http", "https" or "apn"
    std::string method;
    std::string path;
    std::string query;
    std::int64_t bodySize = 0;
    int status = 0;
};

// The request log, written on a connection of its own so that logging never waits for the store's
// lock. Requests finishing together are written together: the first to find no write under way
// writes every entry queued so far in one transaction while the others wait for theirs, so that
// append() still returns only once its entry is stored (a client that has its answer finds its
// request logged, from this process or another).
class RequestLog {
public:
    explicit RequestLog(const std::filesystem::path& databasePath);

    void append(RequestLogEntry entry);

private:
    void write(const std::vector<RequestLogEntry>& batch);

    SqliteDatabase _database;
    std::mutex _lock;
    std::condition_variable _written;
    std::vector<RequestLogEntry> _queue;
    std::uint64_t _queuedCount = 0;
    std::uint64_t _writtenCount = 0;
    bool _writing = false;
};

} // namespace veltrane::devserver
