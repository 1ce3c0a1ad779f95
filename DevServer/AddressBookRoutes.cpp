/*
 * Answers a handset's requests for its contact backups and for the company directory, as property
 * lists in XML. Control starts in install, which binds each path to a handler; a handler checks
 * its parameters, writes a refusal and returns early when one is bad, and otherwise turns what the
 * store gives into the answer. Uploads go through the AddressBookBackup parsers before the store
 * sees them. Directory pages are also kept as finished XML in a cache in the shared context, which
 * is guarded by a mutex there.
 */
#include "DevServer/AddressBookRoutes.h"

#include "DevServer/InputChecks.h"
#include "DevServer/ReleasedMemory.h"

#include <future>

namespace veltrane::devserver {

namespace {

    // Bounds the page size a request may ask for, not its start position.
    constexpr std::int64_t kMaximumDirectoryPage = 100000;
    // Counted in bytes, not characters: a Chinese character usually takes three bytes in UTF-8, so
    // about 85 of them fit.
    constexpr size_t kMaximumSearchBytes = 256;

    PlistValue personValue(const DirectoryPerson& person)
    {
        return PlistValue(PlistDictionary {
            { "name", person.name },
            { "phone", person.phone },
            { "email", person.email },
            { "department", person.department },
        });
    }

} // namespace

void AddressBookRoutes::install(Router& router, ServerContext& context)
{
    // GET and POST share one path: GET reads backups, and POST stores one or an id map under the
    // body limit held in the context.
    router.get("/zefa/resource/addressbook", Router::bound(context, &AddressBookRoutes::backupQuery));
    router.postBounded("/zefa/resource/addressbook", context.maximumBackupBodyBytes,
        Router::bound(context, &AddressBookRoutes::backupPost));
    router.get("/zefa/resource/addressBookList", Router::bound(context, &AddressBookRoutes::directory));
}

void AddressBookRoutes::backupQuery(
    ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    const auto* udid = Router::requireParameter(request, response, "udid");
    if (!udid)
        return;
    // Status is looked at first, so a request with both "status" and "version" gets the status
    // answer.
    if (request.has_param("status")) {
        auto latest = context.store.latestBackupSummary(*udid);
        // The answer has at most one entry, the latest version's id with its person count, such as
        // "v7": 120. It stays an empty dictionary when the device has no backup, which is not an
        // error.
        PlistDictionary status;
        if (latest)
            status.set(latest->versionId, PlistValue(static_cast<long long>(latest->personCount)));
        return Router::answerPlist(response, PlistValue(std::move(status)));
    }
    if (request.has_param("version")) {
        const auto* versionId = Router::requireParameter(request, response, "version");
        if (!versionId)
            return;
        auto answer = context.store.backupAnswer(*udid, *versionId);
        if (!answer)
            return Router::refuse(response, 404, "no such backup version for this device");
        // The store hands back finished XML here, so it is sent as it is and not built from a
        // PlistValue.
        Router::answerXml(response, *answer);
        return ReleasedMemory::afterLargeRequest();
    }
    Router::refuse(response, 400, "ask for \"status\" or a \"version\"");
}

void AddressBookRoutes::backupPost(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    const auto* udid = Router::requireParameter(request, response, "udid");
    if (!udid)
        return;
    std::string reason;
    // The mere presence of "type" makes the body an id map; without it the body is a backup
    // upload.
    if (request.has_param("type")) {
        if (request.get_param_value("type") != "update")
            return Router::refuse(response, 400, "the only upload type is \"update\"");
        auto idMap = AddressBookBackup::parseIdMap(request.body, &reason);
        if (!idMap)
            return Router::refuse(response, 400, reason);
        // Both the parsed map and the raw body are handed over, and only after the whole map has
        // parsed.
        context.store.storeIdMap(*udid, *idMap, request.body);
        return Router::answerPlist(response, PlistValue(PlistDictionary { { "status", "ok" } }));
    }
    // The device's latest state is read beside the upload: the two parses are most of the work.
    auto latest = std::async(std::launch::async, [&] { return context.store.latestBackup(*udid); });
    auto upload = AddressBookBackup::parseUpload(request.body, &reason);
    if (!upload) {
        latest.wait(); // it reads `udid` and the store
        return Router::refuse(response, 400, reason);
    }
    // get() waits for the reading thread and rethrows an exception raised there, so nothing is
    // stored when the earlier state could not be read.
    auto versionId = context.store.storeBackup(*udid, std::move(*upload), latest.get());
    Router::answerPlist(response, PlistValue(PlistDictionary { { "status", "ok" }, { "version", versionId } }));
}

PlistValue AddressBookRoutes::directorySections(const std::vector<DirectoryPerson>& persons)
{
    PlistDictionary sections;
    PlistValue* current = nullptr;
    std::string currentTitle;
    // Persons arrive ordered by section, so each section is one run.
    for (const auto& person : persons) {
        // The null test matters for the first person: an empty section title equals the initial
        // currentTitle, yet still needs its array made. For sections A, A, B the lookup runs at
        // the first A and at B only.
        if (!current || person.section != currentTitle) {
            currentTitle = person.section;
            // A title that comes back after another section finds its existing array and is
            // appended to, not replaced. The pointer is fetched again after set, and set is called
            // nowhere else, so it does not go stale.
            if (!(current = sections.find(currentTitle))) {
                sections.set(currentTitle, PlistValue(PlistArray {}));
                current = sections.find(currentTitle);
            }
        }
        current->array().push_back(personValue(person));
    }
    return PlistValue(std::move(sections));
}

PlistValue AddressBookRoutes::directoryPersons(const std::vector<DirectoryPerson>& persons)
{
    PlistArray found;
    found.reserve(persons.size());
    for (const auto& person : persons)
        found.push_back(personValue(person));
    return PlistValue(std::move(found));
}

void AddressBookRoutes::directory(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    if (!Router::requireParameter(request, response, "udid"))
        return;
    // A name search takes precedence over paging: "start" and "size" are not read when "name" is
    // present. The result is a flat array, while a page is a dictionary of sections.
    if (request.has_param("name")) {
        const auto* name = Router::requireParameter(request, response, "name");
        if (!name)
            return;
        if (name->size() > kMaximumSearchBytes)
            return Router::refuse(response, 400, "the search text is too long");
        if (name->empty())
            return Router::answerPlist(response, PlistValue(PlistArray {}));
        return Router::answerPlist(response, directoryPersons(context.store.searchDirectory(*name)));
    }
    const auto* startText = Router::requireParameter(request, response, "start");
    // "size" is asked for only when "start" was there, so a request lacking both gets a single
    // refusal.
    const auto* sizeText = startText ? Router::requireParameter(request, response, "size") : nullptr;
    if (!sizeText)
        return;
    auto start = InputChecks::parseInteger(*startText);
    auto size = InputChecks::parseInteger(*sizeText);
    // The null tests come first because the comparisons dereference the results. A size of 0
    // passes.
    if (!start || !size || *start < 0 || *size < 0 || *size > kMaximumDirectoryPage || *start > INT32_MAX)
        return Router::refuse(response, 400, "\"start\" and \"size\" must be integers from 0");
    // The colon keeps pairs apart: 1 and 23 give "1:23", while 12 and 3 give "12:3".
    std::string key = std::to_string(*start) + ":" + std::to_string(*size);
    {
        // The lock is held while the cached text is handed to the response, since another request
        // may clear the map.
        std::lock_guard lock(context.directoryCacheMutex);
        if (auto cached = context.directoryCache.find(key); cached != context.directoryCache.end())
            return Router::answerXml(response, cached->second);
    }
    // Built outside the lock so that other requests are not held up by the store. Two requests may
    // therefore build the same page at once; emplace then keeps the first copy, and each sends its
    // own.
    std::string xml = directorySections(context.store.directory(*start, *size)).toXml();
    {
        std::lock_guard lock(context.directoryCacheMutex);
        // A few distinct pages at most in practice; keep the cache from growing without bound.
        if (context.directoryCache.size() > 64)
            context.directoryCache.clear();
        context.directoryCache.emplace(key, xml);
    }
    Router::answerXml(response, xml);
}

} // namespace veltrane::devserver
