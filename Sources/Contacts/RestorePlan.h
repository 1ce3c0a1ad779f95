#pragma once

#include "Platform/AddressBookProperty.h"
#include "Platform/PlistValue.h"

#include <optional>
#include <vector>

namespace veltrane {

// What a restore does with each record of the server's version, worked out from that version and
// the local book before anything is written. The restore follows its plan, and the preview shown
// before "确定恢复" counts it, so the two always agree on the same server version and book.
class RestorePlan {
public:
    enum class Step {
        Skip, // a "DELETE" record or no record at all: a restore never deletes
        Add, // nobody here under that identifier (or someone else): a new person
        Update, // the same person, and the server's version would change them
        LeaveAlone // the same person, already as the server has them
    };

    // `serverRecords` in the server's order; `localRecords` as the book lists them.
    RestorePlan(const PlistArray& serverRecords, const PlistArray& localRecords);

    // One step per server record, in the server's order.
    const std::vector<Step>& steps() const { return _steps; }
    // The server record's identifier, for the id map of an added person and the person updated.
    std::optional<ABRecordID> serverId(std::size_t index) const { return _serverIds[index]; }

    int added() const { return _added; }
    int updated() const { return _updated; }
    // Persons of the local book the restore does not touch (those not on the server included).
    int leftAlone() const { return _leftAlone; }

private:
    std::vector<Step> _steps;
    std::vector<std::optional<ABRecordID>> _serverIds;
    int _added = 0;
    int _updated = 0;
    int _leftAlone = 0;
};

} // namespace veltrane
