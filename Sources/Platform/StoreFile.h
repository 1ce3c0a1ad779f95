#pragma once

#include "Platform/PlistValue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// One file that the client reads whole and later rewrites whole: the settings store, the read
// state, the APN current setting, the last-posted contacts, the offline caches. A file that is there
// but cannot be read (cut short, not a property list, the wrong root, bytes the store refuses) is
// never taken as empty and written over: the first write moves it aside as
// "<name>.unreadable-<UTC time>" beside it, with a warning in the log, so what it held can still be
// recovered by hand. Every store of this kind goes through StoreFile; not thread-safe by itself (a
// store holds its own lock around it).
class StoreFile {
public:
    enum class State { Missing, Readable, Unreadable };

    explicit StoreFile(std::filesystem::path path);

    // The bytes of the file. Nothing when it is missing (state Missing) or cannot be read (state
    // Unreadable, logged).
    std::optional<std::string> readBytes();
    // The file as a property list whose root is of `root` kind. Nothing when missing, or when it is
    // anything else (state Unreadable, logged with the reason).
    std::optional<PlistValue> readPlist(PlistValue::Kind root);
    // For stores that check the bytes themselves: the file was read but its contents are refused.
    void markUnreadable(std::string_view reason);

    // Writes the bytes whole and atomically, owner-only. An unreadable file is moved aside first; when it cannot
    // be moved, nothing is written and the answer is false.
    bool write(std::string_view bytes);
    bool writePlist(const PlistValue& value, PlistValue::Format format = PlistValue::Format::Xml);

    State state() const { return _state; }
    bool isUnreadable() const { return _state == State::Unreadable; }
    // Why the file was taken as unreadable; empty otherwise.
    const std::string& reason() const { return _reason; }
    const std::filesystem::path& path() const { return _path; }
    // Where the last unreadable file was moved to, once a write has moved it.
    const std::optional<std::filesystem::path>& movedAsideTo() const { return _movedAsideTo; }

    // Moves `path` to "<path>.unreadable-<yyyyMMddTHHmmssZ>" (a counter appended when that name is
    // taken) and answers the new path; nothing when the move failed. A missing file answers `path`.
    static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);

    static constexpr std::string_view asideInfix = ".unreadable-";

private:
    std::filesystem::path _path;
    State _state = State::Missing;
    std::string _reason;
    std::optional<std::filesystem::path> _movedAsideTo;
};

} // namespace veltrane
