/*
 * Checks contact backups and id maps that arrive as property lists, and folds such changes into a
 * list of records. The two parsers turn down a whole body at its first bad item and put the cause
 * into `reason`, so a caller never gets a half-read result. The two apply functions take the old
 * list by value and return a new one. They go through maps keyed by record id, which leaves one
 * record per id, in ascending order. Nothing is kept between calls.
 */
#include "DevServer/AddressBookBackup.h"

#include "DevServer/InputChecks.h"

namespace veltrane::devserver {

namespace {

    // Keys inside a record's dictionary: "200" holds its integer id, "100" its status word.
    constexpr const char* kRecordIdKey = "200";
    constexpr const char* kStatusKey = "100";

    bool isKnownStatus(const std::string& status)
    {
        return status == "NEW" || status == "UPDATE" || status == "DELETE";
    }

    // Records without an integer id are dropped, and of several with the same id the last one
    // stays: ids 5, 2, 5 leave 2 and the second 5. The id is copied out before the record is
    // moved.
    std::map<std::int64_t, PlistValue> indexById(PlistArray&& records)
    {
        std::map<std::int64_t, PlistValue> byId;
        for (auto& record : records)
            if (auto id = AddressBookBackup::recordId(record))
                byId.insert_or_assign(*id, std::move(record));
        return byId;
    }

    // The map's keys can be let go because each record carries its id under "200"; the order is
    // ascending by id.
    PlistArray toArray(std::map<std::int64_t, PlistValue>&& byId)
    {
        PlistArray records;
        records.reserve(byId.size());
        for (auto& [id, record] : byId)
            records.push_back(std::move(record));
        return records;
    }

    // The index in the message counts from 0. `reason` is written without a test on failure, so it
    // must not be null.
    bool checkRecord(const PlistValue& record, size_t index, std::string* reason)
    {
        auto where = "content record " + std::to_string(index);
        if (!record.isDictionary()) {
            *reason = where + " is not a dictionary";
            return false;
        }
        if (!AddressBookBackup::recordId(record)) {
            *reason = where + " has no integer \"200\"";
            return false;
        }
        const auto* status = record.get(kStatusKey);
        if (!status || !status->isString() || !isKnownStatus(status->string())) {
            *reason = where + " has no \"100\" of NEW, UPDATE or DELETE";
            return false;
        }
        return true;
    }

} // namespace

// A missing id and one that is not an integer look the same to the caller: no value.
std::optional<std::int64_t> AddressBookBackup::recordId(const PlistValue& record)
{
    const auto* id = record.get(kRecordIdKey);
    if (!id || !id->isInteger())
        return std::nullopt;
    return id->integer().asSigned();
}

std::optional<BackupUpload> AddressBookBackup::parseUpload(std::string_view body, std::string* reason)
{
    auto root = InputChecks::parseBody(body, PlistValue::Kind::Dictionary, reason);
    if (!root)
        return std::nullopt;
    BackupUpload upload;
    const auto* content = root->get("content");
    if (!content || !content->isArray()) {
        *reason = "backup body has no \"content\" array";
        return std::nullopt;
    }
    if (content->array().size() > maximumRecords) {
        *reason = "backup body holds too many records";
        return std::nullopt;
    }
    for (size_t index = 0; index < content->array().size(); ++index)
        if (!checkRecord(content->array()[index], index, reason))
            return std::nullopt;
    // Both texts may be absent, but one that is present must be a string before string() is called
    // on it below.
    for (const char* key : { "name", "description" }) {
        const auto* text = root->get(key);
        if (text && !text->isString()) {
            *reason = std::string("backup body \"") + key + "\" is not text";
            return std::nullopt;
        }
    }
    if (const auto* name = root->get("name"))
        upload.name = name->string();
    if (const auto* description = root->get("description"))
        upload.description = description->string();
    if (const auto* version = root->get("version")) {
        // A whole number is accepted as well as a real one, so 2 is read as 2.0.
        if (version->isReal())
            upload.clientVersion = version->real();
        else if (version->isInteger())
            upload.clientVersion = static_cast<double>(version->integer().asSigned());
        else {
            *reason = "backup body \"version\" is not a number";
            return std::nullopt;
        }
    }
    // The array is moved out last, when no check can fail any more and nothing reads the records
    // in place. Its key was found above, so the result of find is used without a test.
    upload.content = std::move(root->dictionary().find("content")->array());
    return upload;
}

// Changes are applied in order, so the last one for an id wins. Any status but DELETE adds the
// record or replaces the old one whole, without merging fields; deleting an unknown id does
// nothing. From ids 1 and 2, a DELETE of 1 and a NEW 3 leave 2 and 3.
PlistArray AddressBookBackup::applyChanges(PlistArray state, PlistArray changes)
{
    auto byId = indexById(std::move(state));
    for (auto& change : changes) {
        auto id = recordId(change);
        const auto* status = change.get(kStatusKey);
        if (!id || !status || !status->isString())
            continue;
        // `status` points into `change`, so its text has to be read before the record is moved
        // away.
        if (status->string() == "DELETE")
            byId.erase(*id);
        else
            byId.insert_or_assign(*id, std::move(change));
    }
    return toArray(std::move(byId));
}

// Dictionary keys are text, so the old ids are parsed from decimal while the new ones must be
// integers. An empty dictionary gives an empty map.
std::optional<ContactIdMap> AddressBookBackup::parseIdMap(std::string_view body, std::string* reason)
{
    auto root = InputChecks::parseBody(body, PlistValue::Kind::Dictionary, reason);
    if (!root)
        return std::nullopt;
    ContactIdMap idMap;
    for (const auto& [key, value] : root->dictionary()) {
        auto oldId = InputChecks::parseInteger(key);
        if (!oldId) {
            *reason = "id map key \"" + key + "\" is not a decimal record identifier";
            return std::nullopt;
        }
        if (!value.isInteger()) {
            *reason = "id map value for \"" + key + "\" is not an integer";
            return std::nullopt;
        }
        idMap[*oldId] = value.integer().asSigned();
    }
    return idMap;
}

// Each record is looked up once, by its old id, and renamed records are gathered apart. With 1→2
// and 2→3, record 1 ends as 2 and record 2 as 3; renaming within one map could overwrite record 2
// or move record 1 on to 3. Records without an id are dropped.
PlistArray AddressBookBackup::applyIdMap(PlistArray state, const ContactIdMap& idMap)
{
    std::map<std::int64_t, PlistValue> unmapped;
    std::map<std::int64_t, PlistValue> mapped;
    for (auto& record : state) {
        auto id = recordId(record);
        if (!id)
            continue;
        auto found = idMap.find(*id);
        if (found == idMap.end()) {
            unmapped.insert_or_assign(*id, std::move(record));
            continue;
        }
        PlistValue renamed = std::move(record);
        // The id inside the record must change along with the map key, since only the record
        // itself reaches the returned array.
        renamed.dictionary().set(kRecordIdKey, PlistValue(static_cast<long long>(found->second)));
        mapped.insert_or_assign(found->second, std::move(renamed));
    }
    // A person the handset just created wins over an unmapped record that claimed the same id.
    for (auto& [id, record] : mapped)
        unmapped.insert_or_assign(id, std::move(record));
    return toArray(std::move(unmapped));
}

} // namespace veltrane::devserver
