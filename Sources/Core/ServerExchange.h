#pragma once

#include <string_view>
#include <vector>

namespace veltrane {

// How the client reads each exchange's answer from the management server, in one table: whether
// the HTTP status counts, and whether the body is read at all. The interface relies on bodies, not
// statuses, for what the client reads, so there a usable body is used whatever its status and an
// unusable one is no answer. The address-book exchanges change what the server holds, and a
// refusal read as success would lose persons: there a status that is no success is a failure,
// and a success says all (an upload's body is not examined).
class ServerExchange {
public:
    enum class Name {
        CompanyFile,
        EnrollmentFile,
        DeviceReport,
        PushTokenPost,
        NoticeList,
        NoticeDetail,
        NewsList,
        NewsDetail,
        Catalogue,
        TrafficSummary,
        ContactsUpload,
        ContactsStatus,
        ContactsRecords,
        ContactsIdMap,
        Directory,
        DirectorySearch,
    };
    enum class Body { Read, NotExamined };
    struct Rule {
        Name name;
        std::string_view label;
        bool statusCounts;
        Body body;
    };

    static const std::vector<Rule>& rules();
    static const Rule& rule(Name name);

    // 2xx.
    static bool isSuccessStatus(long status) { return status >= 200 && status < 300; }
    // Whether an answer with `status` goes on to be read (or, for a body not examined, counts as
    // done): always where the status does not count, else only on success.
    static bool accepts(Name name, long status);
};

} // namespace veltrane
