#pragma once

#include "APNSwitch/ApnInfo.h"
#include "APNSwitch/ApnListKind.h"
#include "APNSwitch/ProfileGenerator.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

class ProfilePublisher;

// The active record of a list: what the home screen's quick buttons re-install.
struct ActiveApn {
    std::string apn;
    std::string apnDesc;
    bool operator==(const ActiveApn&) const = default;
};

// The APN lists, kept as one small text file per record in the documents directory and rebuilt
// from the directory listing on every load. The store only touches names that begin with a list
// prefix, profiles named after a record's `apn`, and "CurrentAPNFileName". Main thread only.
class StoreFile;

class ApnStore {
public:
    static constexpr const char* currentSettingFileName = "CurrentAPNFileName";

    enum class SwitchOutcome {
        Switched,
        ProfileMissing, // the record's profile file is gone: the list shows missingProfileMessage()
        NoSuchRecord, // no well-formed record file for that `apn` in the list
    };
    struct SwitchResult {
        SwitchOutcome outcome = SwitchOutcome::NoSuchRecord;
        std::vector<ApnInfo> records; // the list as reloaded after the switch
        std::string publishedAddress; // set when an activation published the profile
        bool handedToBrowser = false; // whether the browser took that address
    };

    enum class QuickOutcome {
        Published,
        NoActiveRecord, // the screen shows the list's APN settings instead
        ProfileMissing, // "当前apn已被删除", whichever the list
    };
    struct QuickResult {
        QuickOutcome outcome = QuickOutcome::NoActiveRecord;
        std::string publishedAddress;
        bool handedToBrowser = false;
    };

    // Uses the sandbox's documents directory, the shipped template and the shared publisher.
    ApnStore();
    ApnStore(std::filesystem::path documents, ProfileGenerator generator, ProfilePublisher& publisher);

    const std::filesystem::path& documents() const { return _documents; }
    // Who hands this store's profiles to the browser (the home screen also starts its background server).
    ProfilePublisher& publisher() const { return *_publisher; }

    // The file's UTF-8 text; empty when it does not exist or is not valid UTF-8.
    std::string readFile(const std::string& name) const;
    // Creates or replaces the file (owner-only: records hold the password as typed).
    bool writeFile(const std::string& text, const std::string& name) const;
    // The documents directory's entry names in listing order.
    std::vector<std::string> getDirectory() const;

    // The list's records in listing order; files that are not well-formed records are skipped.
    std::vector<ApnInfo> readApnInfoForTable(ApnListKind kind) const;
    // What a public list screen does before it loads: restores a missing built-in record.
    void ensureBuiltInRecords() const;
    void writeHexlynNetAPN() const;
    void writeHexlynWapAPN() const;

    // The row switch: on marks the record active (all others of its list inactive), writes the
    // current setting and publishes the profile; off only clears the record's flag.
    SwitchResult openInternetFile(ApnListKind kind, const std::string& apn, bool on) const;
    // The home screen's quick installation of the list's active record.
    QuickResult quickInstall(ApnListKind kind) const;

    // Saves from the forms, already validated. The record and its profile are written together or
    // not at all: nothing changes when `apn` (or the edited record's old `apn`) would leave the
    // documents directory or a file cannot be written (a name too long for the file system). Only
    // without a usable template is the record kept alone, so switching it on says its profile is
    // missing. Returns whether both files were written.
    bool saveNewRecord(ApnListKind kind, ApnInfo record) const;
    bool saveEditedRecord(ApnListKind kind, const std::string& oldApn, ApnInfo record) const;
    // Removes the record file and its profile; returns the reloaded list.
    std::vector<ApnInfo> deleteRecord(ApnListKind kind, const std::string& apn) const;

    std::optional<ActiveApn> activeRecord(ApnListKind kind) const;
    // The current-setting text; nothing when no record was ever put into effect, empty when the file
    // cannot be read (the next write moves it aside).
    std::optional<std::string> currentSetting() const;
    void writeCurrentSetting(ApnListKind kind, const std::string& apnDesc) const;
    // What the current-setting file holds for a record of `kind`: the list's label and "(description)".
    static std::string currentSettingText(ApnListKind kind, const std::string& apnDesc);

    bool profileExists(const std::string& apn) const;
    // Whether an `apn` can name files of the documents directory and nothing beyond it.
    static bool isSafeApn(std::string_view apn);
    // The built-in values, whose rows offer no delete.
    static bool isBuiltInApn(std::string_view apn) { return apn == "ravelo" || apn == "tesmik"; }
    static std::string recordFileName(ApnListKind kind, std::string_view apn);

private:
    static std::optional<std::string> readCurrentSettingFile(StoreFile& file);
    void writeBuiltInRecord(const std::string& apnDesc, const std::string& apn) const;
    // Rewrites a record's text with a new status, keeping every other byte; nothing for a malformed text.
    static std::optional<std::string> withStatus(const std::string& text, std::string_view status);
    std::vector<std::string> recordFileNames(ApnListKind kind) const;
    enum class Saved { RecordAndProfile, RecordOnly, Nothing };
    Saved writeRecordAndProfile(ApnListKind kind, const ApnInfo& record) const;
    // The file's bytes as they are; nothing when it does not exist.
    std::optional<std::string> fileBytes(const std::string& name) const;
    void removeFile(const std::string& name) const;

    std::filesystem::path _documents;
    ProfileGenerator _generator;
    ProfilePublisher* _publisher;
};

} // namespace veltrane
