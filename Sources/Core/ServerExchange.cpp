/*
 * Answers from one fixed table whether an exchange's HTTP status matters and whether its body is
 * read. The exchange name doubles as the row index, and accepts applies the row's status rule.
 */
#include "Core/ServerExchange.h"

namespace veltrane {

const std::vector<ServerExchange::Rule>& ServerExchange::rules()
{
    using enum Name;
    // Rows must stand in the order in which Name declares its values, because rule() does not
    // search: NewsList has value 6 and must be the seventh row.
    static const std::vector<Rule> table = {
        { CompanyFile, "company file", false, Body::Read },
        { EnrollmentFile, "enrollment file", false, Body::Read },
        { DeviceReport, "carrier report", false, Body::NotExamined },
        { PushTokenPost, "push token", false, Body::NotExamined },
        { NoticeList, "notice list", false, Body::Read },
        { NoticeDetail, "notice", false, Body::Read },
        { NewsList, "news list", false, Body::Read },
        { NewsDetail, "news item", false, Body::Read },
        { Catalogue, "catalogue", false, Body::Read },
        { TrafficSummary, "traffic summary", false, Body::NotExamined },
        { ContactsUpload, "contacts upload", true, Body::NotExamined },
        { ContactsStatus, "contacts status", true, Body::Read },
        { ContactsRecords, "contacts records", true, Body::Read },
        { ContactsIdMap, "contacts id map", true, Body::NotExamined },
        { Directory, "company directory", false, Body::Read },
        { DirectorySearch, "directory search", false, Body::Read },
    };
    return table;
}

const ServerExchange::Rule& ServerExchange::rule(Name name)
{
    return rules()[static_cast<std::size_t>(name)];
}

bool ServerExchange::accepts(Name name, long status)
{
    // A 404 is accepted for NewsList, whose status does not count, but refused for ContactsUpload,
    // which needs 200 to 299.
    return !rule(name).statusCounts || isSuccessStatus(status);
}

} // namespace veltrane
