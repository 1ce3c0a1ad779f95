#include "Contacts/RestorePlan.h"

#include "Contacts/ContactRecord.h"

#include <unordered_map>
#include <unordered_set>

namespace veltrane {

namespace {

    std::unordered_map<ABRecordID, const PlistDictionary*> byRecordId(const PlistArray& records)
    {
        std::unordered_map<ABRecordID, const PlistDictionary*> indexed;
        indexed.reserve(records.size());
        for (const auto& item : records)
            if (const auto* record = item.dictionaryIf())
                if (auto recordId = ContactRecord::recordId(*record))
                    indexed.emplace(*recordId, record);
        return indexed;
    }

} // namespace

RestorePlan::RestorePlan(const PlistArray& serverRecords, const PlistArray& localRecords)
{
    auto localById = byRecordId(localRecords);
    std::unordered_set<ABRecordID> touched;
    _steps.reserve(serverRecords.size());
    _serverIds.reserve(serverRecords.size());
    for (const auto& item : serverRecords) {
        const auto* record = item.dictionaryIf();
        auto serverId = record ? ContactRecord::recordId(*record) : std::nullopt;
        _serverIds.push_back(serverId);
        if (!record || ContactRecord::status(*record) == ContactRecord::statusDelete) {
            _steps.push_back(Step::Skip);
            continue;
        }
        auto found = serverId ? localById.find(*serverId) : localById.end();
        // The same identifier on another handset may name someone else: only a person with the
        // same names is the same person; a differently named one stays beside a new person.
        if (found == localById.end() || !ContactRecord::sameNames(*found->second, *record)) {
            _steps.push_back(Step::Add);
            ++_added;
            continue;
        }
        // A person the last restore wrote carries a newer date than the server's copy, yet holds
        // what the server holds: writing it again would change nothing but the date.
        const auto& local = *found->second;
        if (ContactRecord::sameModificationDate(local, *record) || ContactRecord::alreadyHolds(local, *record)) {
            _steps.push_back(Step::LeaveAlone);
            continue;
        }
        _steps.push_back(Step::Update);
        ++_updated;
        touched.insert(*serverId);
    }
    _leftAlone = static_cast<int>(localById.size() - touched.size());
}

} // namespace veltrane
