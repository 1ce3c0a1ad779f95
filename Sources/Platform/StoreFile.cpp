/*
 * Reads and writes one file while remembering whether its present contents could be understood.
 * Each read sets the state to missing, readable or unreadable, and write acts on it: an unreadable
 * file is first renamed to a stamped name beside it, and if that fails nothing is written. A
 * successful write makes the state readable again. The caller therefore has to read before writing
 * for damaged contents to be noticed and kept.
 */
#include "Platform/StoreFile.h"

#include "Platform/AtomicFile.h"
#include "Platform/Log.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace veltrane {

namespace {

    bool isPresent(const std::filesystem::path& path)
    {
        // Looks at the entry itself and not at what it points to, so a link whose target is gone
        // still counts as present.
        std::error_code error;
        auto status = std::filesystem::symlink_status(path, error);
        // Any error other than "no such file" leaves the entry as possibly there: it is not to be
        // written over.
        return status.type() != std::filesystem::file_type::not_found;
    }

    std::string utcStamp()
    {
        std::time_t now = std::time(nullptr);
        std::tm utc {};
        ::gmtime_r(&now, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        return text;
    }

    // A rename that never replaces an existing file, so two files moved aside in one second both stay.
    bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to, int& error)
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        error = errno;
        // EINVAL comes from a file system that does not know the flag, ENOSYS from a kernel
        // without the call. Other errors, EEXIST among them, go back to the caller.
        if (error != EINVAL && error != ENOSYS)
            return false;
        // A file system without the flag: check, then rename.
        if (isPresent(to)) {
            error = EEXIST;
            return false;
        }
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
        error = errno;
        return false;
    }

} // namespace

StoreFile::StoreFile(std::filesystem::path path)
    : _path(std::move(path))
{
}

std::optional<std::string> StoreFile::readBytes()
{
    _reason.clear();
    // A missing file is not an unreadable one: there is nothing to keep, so the next write goes
    // straight ahead.
    if (!isPresent(_path)) {
        _state = State::Missing;
        return std::nullopt;
    }
    std::error_code error;
    // Linux lets a folder be opened for reading and fails only at the read itself, so it is ruled
    // out beforehand.
    if (std::filesystem::is_directory(_path, error)) {
        markUnreadable("it is a folder");
        return std::nullopt;
    }
    std::ifstream file(_path, std::ios::binary);
    if (!file) {
        markUnreadable(std::string("it cannot be opened: ") + std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream contents;
    // An empty file is no failure at this level: it comes back as an empty string, and readPlist
    // is what refuses it.
    contents << file.rdbuf();
    if (file.bad()) {
        markUnreadable("it cannot be read");
        return std::nullopt;
    }
    _state = State::Readable;
    return std::move(contents).str();
}

std::optional<PlistValue> StoreFile::readPlist(PlistValue::Kind root)
{
    auto bytes = readBytes();
    if (!bytes)
        return std::nullopt;
    std::string error;
    // readBytes has already set the state to readable; a failed parse or a wrong root turns it to
    // unreadable, so that the next write keeps the old file.
    auto value = PlistValue::parse(*bytes, &error);
    if (!value) {
        markUnreadable(bytes->empty() ? "it is empty" : error);
        return std::nullopt;
    }
    if (value->kind() != root) {
        markUnreadable("its root is not the kind this file keeps");
        return std::nullopt;
    }
    return value;
}

void StoreFile::markUnreadable(std::string_view reason)
{
    _state = State::Unreadable;
    _reason = std::string(reason);
    Log::warning(_path.filename().string() + " cannot be read (" + _reason
        + "): it is kept and moved aside before anything is written over it: " + _path.string());
}

bool StoreFile::write(std::string_view bytes)
{
    if (_state == State::Unreadable) {
        // On failure the state stays unreadable, so a later write tries the move again.
        auto aside = moveAside(_path);
        if (!aside)
            return false;
        // The same path coming back means that the file has gone since it was read, and nothing
        // was moved.
        if (*aside != _path) {
            _movedAsideTo = *aside;
            Log::notice("the unreadable " + _path.filename().string() + " was moved aside to " + aside->string());
        }
    }
    // If this fails after a move, the state is still unreadable, but the next write finds nothing
    // at the path to move and goes on to write.
    if (!AtomicFile::write(_path, bytes))
        return false;
    _state = State::Readable;
    _reason.clear();
    return true;
}

bool StoreFile::writePlist(const PlistValue& value, PlistValue::Format format)
{
    auto bytes = format == PlistValue::Format::Xml ? value.toXml() : value.toBinary();
    // Empty output means the value could not be encoded. Stopping here, ahead of write, leaves the
    // existing file where it is.
    if (bytes.empty())
        return false;
    return write(bytes);
}

std::optional<std::filesystem::path> StoreFile::moveAside(const std::filesystem::path& path)
{
    if (!isPresent(path))
        return path;
    std::string base = path.filename().string() + std::string(asideInfix) + utcStamp();
    int error = 0;
    // Within one second the names tried are the base, then the base with -2, -3 and so on up to
    // -100.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        auto target = path.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        if (renameWithoutReplacing(path, target, error))
            return target;
        // Only a taken name is worth another try; a different error would meet the next name too.
        if (error != EEXIST)
            break;
    }
    Log::error("could not move the unreadable " + path.string() + " aside (" + std::strerror(error)
        + "); it is not written over");
    return std::nullopt;
}

} // namespace veltrane
