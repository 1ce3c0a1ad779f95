#include "APNSwitch/ApnStore.h"

#include "APNSwitch/ProfilePublisher.h"
#include "APNSwitch/TextChecks.h"
#include "Platform/AtomicFile.h"
#include "Platform/Sandbox.h"
#include "Platform/StoreFile.h"

#include <fstream>
#include <sstream>

namespace veltrane {

ApnStore::ApnStore()
    : ApnStore(Sandbox::documentsDirectory(), ProfileGenerator(), ProfilePublisher::shared())
{
}

ApnStore::ApnStore(std::filesystem::path documents, ProfileGenerator generator, ProfilePublisher& publisher)
    : _documents(std::move(documents))
    , _generator(std::move(generator))
    , _publisher(&publisher)
{
}

bool ApnStore::isSafeApn(std::string_view apn)
{
    return apn != "." && apn != ".." && apn.find('/') == std::string_view::npos
        && apn.find('\0') == std::string_view::npos;
}

std::string ApnStore::recordFileName(ApnListKind kind, std::string_view apn)
{
    return std::string(recordFilePrefix(kind)) + std::string(apn);
}

std::string ApnStore::readFile(const std::string& name) const
{
    std::ifstream file(_documents / name, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream contents;
    contents << file.rdbuf();
    std::string text = contents.str();
    return isValidUtf8(text) ? text : std::string();
}

bool ApnStore::writeFile(const std::string& text, const std::string& name) const
{
    return AtomicFile::write(_documents / name, text);
}

std::optional<std::string> ApnStore::fileBytes(const std::string& name) const
{
    std::ifstream file(_documents / name, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void ApnStore::removeFile(const std::string& name) const
{
    std::error_code ignored;
    std::filesystem::remove(_documents / name, ignored);
}

std::vector<std::string> ApnStore::getDirectory() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(_documents, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    return names;
}

std::vector<std::string> ApnStore::recordFileNames(ApnListKind kind) const
{
    std::vector<std::string> names;
    for (auto& name : getDirectory())
        if (name.starts_with(recordFilePrefix(kind)))
            names.push_back(name);
    return names;
}

std::vector<ApnInfo> ApnStore::readApnInfoForTable(ApnListKind kind) const
{
    std::vector<ApnInfo> records;
    for (auto& name : recordFileNames(kind)) {
        auto record = ApnInfo::fromRecordText(readFile(name));
        if (record && isSafeApn(record->apn))
            records.push_back(std::move(*record));
    }
    return records;
}

void ApnStore::writeBuiltInRecord(const std::string& apnDesc, const std::string& apn) const
{
    ApnInfo record { apnDesc, apn, "", "", "NO", "", "0" };
    writeFile(record.recordText(), recordFileName(ApnListKind::Internet, apn));
    _generator.writeConfigContent(record, _documents);
}

void ApnStore::writeHexlynNetAPN() const
{
    writeBuiltInRecord("Hexlyn3G-ravelo", "ravelo");
}
void ApnStore::writeHexlynWapAPN() const
{
    writeBuiltInRecord("Hexlyn3G-tesmik", "tesmik");
}

void ApnStore::ensureBuiltInRecords() const
{
    // Only a missing record file brings a built-in back; an existing one is never touched.
    std::error_code ignored;
    if (!std::filesystem::exists(_documents / recordFileName(ApnListKind::Internet, "ravelo"), ignored))
        writeHexlynNetAPN();
    if (!std::filesystem::exists(_documents / recordFileName(ApnListKind::Internet, "tesmik"), ignored))
        writeHexlynWapAPN();
}

std::optional<std::string> ApnStore::withStatus(const std::string& text, std::string_view status)
{
    if (!ApnInfo::fromRecordText(text))
        return std::nullopt;
    std::size_t statusStart = text.find(ApnSeparator::afterPwd) + ApnSeparator::afterPwd.size();
    std::size_t statusEnd = text.find(ApnSeparator::afterStatus);
    return text.substr(0, statusStart) + std::string(status) + text.substr(statusEnd);
}

bool ApnStore::profileExists(const std::string& apn) const
{
    std::error_code ignored;
    return isSafeApn(apn) && std::filesystem::exists(_documents / ProfileGenerator::profileFileName(apn), ignored);
}

ApnStore::SwitchResult ApnStore::openInternetFile(ApnListKind kind, const std::string& apn, bool on) const
{
    SwitchResult result;
    if (!isSafeApn(apn))
        return result;
    std::string recordName = recordFileName(kind, apn);
    std::string recordText = readFile(recordName);
    auto switched = withStatus(recordText, on ? "YES" : "NO");
    if (!switched)
        return result;
    if (!profileExists(apn)) {
        result.outcome = SwitchOutcome::ProfileMissing;
        return result;
    }
    if (on) {
        // One active record per list: clear every flag of this list first (the other list keeps its own).
        for (auto& name : recordFileNames(kind)) {
            std::string text = readFile(name);
            if (auto cleared = withStatus(text, "NO"); cleared && *cleared != text)
                writeFile(*cleared, name);
        }
    }
    writeFile(*switched, recordName);
    result.outcome = SwitchOutcome::Switched;
    result.records = readApnInfoForTable(kind);
    if (on) {
        writeCurrentSetting(kind, ApnInfo::fromRecordText(recordText)->apnDesc);
        result.publishedAddress
            = _publisher->openSafari(ProfileGenerator::profileFileName(apn), &result.handedToBrowser);
    }
    return result;
}

ApnStore::QuickResult ApnStore::quickInstall(ApnListKind kind) const
{
    QuickResult result;
    auto active = activeRecord(kind);
    if (!active)
        return result;
    if (!profileExists(active->apn)) {
        result.outcome = QuickOutcome::ProfileMissing;
        return result;
    }
    writeCurrentSetting(kind, active->apnDesc);
    result.outcome = QuickOutcome::Published;
    result.publishedAddress
        = _publisher->openSafari(ProfileGenerator::profileFileName(active->apn), &result.handedToBrowser);
    return result;
}

bool ApnStore::saveNewRecord(ApnListKind kind, ApnInfo record) const
{
    if (!isSafeApn(record.apn))
        return false;
    record.status = "NO";
    return writeRecordAndProfile(kind, record) == Saved::RecordAndProfile;
}

bool ApnStore::saveEditedRecord(ApnListKind kind, const std::string& oldApn, ApnInfo record) const
{
    if (!isSafeApn(record.apn) || !isSafeApn(oldApn))
        return false;
    // An edited record always comes back inactive; the current-setting file is left as it was.
    // The new files are written before the old ones go, so a crash in between keeps a record;
    // an edit that keeps its apn simply replaces its files in place.
    record.status = "NO";
    auto saved = writeRecordAndProfile(kind, record);
    if (saved == Saved::Nothing)
        return false;
    if (oldApn != record.apn) {
        removeFile(recordFileName(kind, oldApn));
        removeFile(ProfileGenerator::profileFileName(oldApn));
    }
    return saved == Saved::RecordAndProfile;
}

ApnStore::Saved ApnStore::writeRecordAndProfile(ApnListKind kind, const ApnInfo& record) const
{
    auto profileName = ProfileGenerator::profileFileName(record.apn);
    auto recordName = recordFileName(kind, record.apn);
    auto profile = _generator.configContent(record);
    if (!profile) {
        // No usable template is the build's fault, not the record's: the record is kept and says, when
        // switched on, that its profile is missing. An older profile would install other settings.
        removeFile(profileName);
        return writeFile(record.recordText(), recordName) ? Saved::RecordOnly : Saved::Nothing;
    }
    // Otherwise both or neither: a record whose profile could not be written would be listed and then
    // fail to switch on. The profile goes first, as one left alone by a crash is never listed.
    auto previousProfile = fileBytes(profileName);
    if (!writeFile(*profile, profileName))
        return Saved::Nothing;
    if (writeFile(record.recordText(), recordName))
        return Saved::RecordAndProfile;
    // The record could not follow: the profile that was there (the other list's record may share it) comes back.
    if (previousProfile)
        writeFile(*previousProfile, profileName);
    else
        removeFile(profileName);
    return Saved::Nothing;
}

std::vector<ApnInfo> ApnStore::deleteRecord(ApnListKind kind, const std::string& apn) const
{
    if (isSafeApn(apn)) {
        // The setting in force goes with its record: the system information screen must not name
        // a record that no longer exists.
        auto record = ApnInfo::fromRecordText(readFile(recordFileName(kind, apn)));
        if (record && record->isActive() && currentSetting() == currentSettingText(kind, record->apnDesc))
            removeFile(currentSettingFileName);
        removeFile(recordFileName(kind, apn));
        removeFile(ProfileGenerator::profileFileName(apn));
    }
    return readApnInfoForTable(kind);
}

std::optional<ActiveApn> ApnStore::activeRecord(ApnListKind kind) const
{
    std::optional<ActiveApn> candidate;
    for (auto& name : recordFileNames(kind)) {
        auto record = ApnInfo::fromRecordText(readFile(name));
        // The last active record in listing order wins.
        if (record && !record->apn.empty() && isSafeApn(record->apn) && record->isActive())
            candidate = ActiveApn { record->apn, record->apnDesc };
    }
    return candidate;
}

// The current-setting file as a store file: its text, with a file that is no UTF-8 text (or cannot be
// read at all) marked unreadable.
std::optional<std::string> ApnStore::readCurrentSettingFile(StoreFile& file)
{
    auto text = file.readBytes();
    if (text && !isValidUtf8(*text)) {
        file.markUnreadable("it is not UTF-8 text");
        return std::string();
    }
    if (!text && file.isUnreadable())
        return std::string();
    return text;
}

std::optional<std::string> ApnStore::currentSetting() const
{
    StoreFile file(_documents / currentSettingFileName);
    return readCurrentSettingFile(file);
}

std::string ApnStore::currentSettingText(ApnListKind kind, const std::string& apnDesc)
{
    std::string text(listLabel(kind));
    if (!apnDesc.empty())
        text += "(" + apnDesc + ")";
    return text;
}

void ApnStore::writeCurrentSetting(ApnListKind kind, const std::string& apnDesc) const
{
    std::string text = currentSettingText(kind, apnDesc);
    // A file that cannot be read is moved aside rather than replaced unseen.
    StoreFile file(_documents / currentSettingFileName);
    readCurrentSettingFile(file);
    file.write(text);
}

} // namespace veltrane
