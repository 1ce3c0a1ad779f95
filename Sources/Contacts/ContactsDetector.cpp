#include "Contacts/ContactsDetector.h"

#include "Contacts/ContactRecord.h"
#include "Contacts/ContactsAnswer.h"
#include "Contacts/RestorePlan.h"
#include "Core/DataLoader.h"
#include "Core/ServerExchange.h"
#include "Core/TaskHelper.h"
#include "Platform/AddressBook.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlistNodeTree.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"
#include "Platform/StoreFile.h"
#include "Platform/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <unordered_map>
#include <utility>

namespace veltrane {

namespace {

    // Records are looked over in list order, each in a heap block of its own: asking for a record's
    // entries a few records ahead lets the memory reads of a large book overlap instead of waiting
    // one by one.
    constexpr std::size_t prefetchDistance = 12;
    constexpr std::size_t prefetchLines = 8;

    void prefetchEntries(const PlistValue& item)
    {
        const auto* record = item.dictionaryIf();
        if (!record || record->empty())
            return;
        const auto* first = reinterpret_cast<const char*>(&*record->begin());
        const auto* end = reinterpret_cast<const char*>(&*(record->end() - 1) + 1);
        for (std::size_t line = 0; line < prefetchLines && first + 64 * line < end; ++line)
            __builtin_prefetch(first + 64 * line);
    }

    struct IdentifiedRecord {
        ABRecordID recordId;
        const PlistDictionary* record;
        ContactRecord::Identity identity;
    };

    // The dictionary records of `list` that carry a record identifier, in ascending identifier order
    // (stable, so equal identifiers keep their listing order). Each record is looked over once, for
    // its identifier and modification date together: the walk then compares without going back
    // to records that a large book has long pushed out of the cache.
    std::vector<IdentifiedRecord> byRecordId(const PlistArray& list)
    {
        std::vector<IdentifiedRecord> ordered;
        ordered.reserve(list.size());
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (index + prefetchDistance < list.size())
                prefetchEntries(list[index + prefetchDistance]);
            const auto* record = list[index].dictionaryIf();
            if (!record)
                continue;
            auto identity = ContactRecord::identityOf(*record);
            if (identity.recordId)
                ordered.push_back({ *identity.recordId, record, identity });
        }
        // Both lists normally come in identifier order already: checking that is linear, sorting is not.
        auto byId = [](const auto& a, const auto& b) { return a.recordId < b.recordId; };
        if (!std::is_sorted(ordered.begin(), ordered.end(), byId))
            std::stable_sort(ordered.begin(), ordered.end(), byId);
        return ordered;
    }

    constexpr const char* bodyContentKey = "content";

    // Whether the upload is the list itself: every record, in its order (copies of them, each saying
    // "NEW"), as a first backup of a book read in identifier order posts it.
    bool postsEveryRecordAsItIs(const PlistArray& upload, const PlistArray& records)
    {
        if (upload.size() != records.size())
            return false;
        for (std::size_t index = 0; index < upload.size(); ++index) {
            const auto* posted = upload[index].dictionaryIf();
            const auto* record = records[index].dictionaryIf();
            if (!posted || !record || ContactRecord::recordId(*posted) != ContactRecord::recordId(*record))
                return false;
        }
        return true;
    }

    void countUnlessZero(PlistDictionary& changes, const char* key, std::size_t count)
    {
        if (count != 0)
            changes.set(key, PlistValue(static_cast<int>(count)));
    }

    int countOf(const PlistDictionary& changes, const char* key)
    {
        const auto* value = changes.find(key);
        return value ? ContactsAnswer::wholeNumber(*value) : 0;
    }

    // Progress as the screen shows it: a share of a span, cut to a whole percentage.
    int percentageAt(int start, std::size_t index, std::size_t total, int span)
    {
        return start + static_cast<int>(static_cast<double>(index) * span / static_cast<double>(total));
    }

    double secondsSince1970()
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }

    std::filesystem::path snapshotPath()
    {
        return Sandbox::documentsDirectory() / ContactsDetector::snapshotFileName;
    }

    // The first line of a refusal's text, short enough for a log line.
    std::string firstLineOf(const std::string& body)
    {
        auto line = body.substr(0, std::min(body.find_first_of("\r\n"), std::size_t { 200 }));
        return line.empty() ? "(no text)" : line;
    }

    // The HTTP client's error for a transport failure, the server's for a status that is no success:
    // a refused or failed request must never read as a saved backup or an empty server.
    std::optional<Error> failureOf(const HttpResult& answer, ServerExchange::Name exchange)
    {
        if (!answer.succeeded())
            return *answer.error;
        const auto& response = *answer.response;
        if (ServerExchange::accepts(exchange, response.status))
            return std::nullopt;
        Log::warning("contacts: the server answered HTTP " + std::to_string(response.status) + ": "
            + firstLineOf(response.body));
        return Error::system(ContactsDetector::serverStatusMessage(response.status));
    }

    Result unexpectedAnswer(const char* what)
    {
        Log::warning(std::string("contacts: the ") + what + " answer is not what the server sends");
        return Error::system(ContactsDetector::unexpectedAnswerMessage);
    }

    // POST `body` to `url`: done when the server answers with a success status. Nothing in the
    // answer's body is relied on ("ok", a page or nothing all mean the same).
    Result postAcknowledged(const std::optional<std::string>& url, std::string body, ServerExchange::Name exchange)
    {
        if (!url)
            return Error::system(TaskHelper::noServerMessage);
        auto answer = HttpClient::post(*url, std::move(body), TaskHelper::requestTimeoutSeconds());
        if (auto failure = failureOf(answer, exchange))
            return *failure;
        return Result();
    }

} // namespace

ContactsDetector& ContactsDetector::detector()
{
    static ContactsDetector shared;
    return shared;
}

int ContactsDetector::getLocalContactsCount()
{
    std::string reason;
    auto book = AddressBook::open(&reason);
    if (!book) {
        Log::warning("address book: " + reason);
        return 0;
    }
    return book->personCount();
}

std::optional<PlistArray> ContactsDetector::parseAllLocalContacts(int startPercentage)
{
    return readLocalContacts(startPercentage);
}

std::optional<PlistArray> ContactsDetector::readLocalContacts(std::optional<int> startPercentage)
{
    std::string reason;
    auto book = AddressBook::open(&reason);
    if (!book) {
        Log::warning("address book: " + reason);
        return std::nullopt;
    }
    auto people = book->copyArrayOfAllPeople();
    if (startPercentage)
        publishProgress(*startPercentage);
    PlistArray records;
    records.reserve(people.size());
    for (std::size_t index = 0; index < people.size(); ++index) {
        records.emplace_back(ContactRecord::fromPerson(people[index]));
        if (startPercentage)
            publishProgress(percentageAt(*startPercentage, index, people.size(), 40));
    }
    return records;
}

PlistArray ContactsDetector::changedContacts(
    const PlistArray& current, const std::optional<PlistArray>& lastPost, PlistDictionary& changes)
{
    auto currentRecords = byRecordId(current);
    auto postedRecords = lastPost ? byRecordId(*lastPost) : std::vector<IdentifiedRecord>();
    PlistArray added, updated, deleted;
    std::size_t i = 0, j = 0;
    const std::size_t n = currentRecords.size();
    while (i < n) {
        publishProgress(percentageAt(40, i, n, 20));
        if (j >= postedRecords.size())
            break;
        const auto& now = currentRecords[i];
        const auto& then = postedRecords[j];
        if (now.recordId == then.recordId) {
            if (!ContactRecord::sameModificationDate(now.identity, then.identity))
                updated.emplace_back(ContactRecord::withStatus(*now.record, ContactRecord::statusUpdate));
            ++i;
            ++j;
        } else if (now.recordId < then.recordId) {
            added.emplace_back(*now.record);
            ++i;
        } else {
            deleted.emplace_back(ContactRecord::withStatus(*then.record, ContactRecord::statusDelete));
            ++j;
        }
    }
    for (; i < n; ++i)
        added.emplace_back(*currentRecords[i].record);
    for (; j < postedRecords.size(); ++j)
        deleted.emplace_back(ContactRecord::withStatus(*postedRecords[j].record, ContactRecord::statusDelete));

    countUnlessZero(changes, ContactRecord::statusNew, added.size());
    countUnlessZero(changes, ContactRecord::statusUpdate, updated.size());
    countUnlessZero(changes, ContactRecord::statusDelete, deleted.size());
    PlistArray upload = std::move(added);
    upload.reserve(upload.size() + updated.size() + deleted.size());
    std::move(updated.begin(), updated.end(), std::back_inserter(upload));
    std::move(deleted.begin(), deleted.end(), std::back_inserter(upload));
    return upload;
}

PlistDictionary ContactsDetector::dictionaryToPost(PlistArray records)
{
    PlistDictionary body;
    body.append("name", PlistValue(""));
    body.append("description", PlistValue(""));
    body.append("version", PlistValue(secondsSince1970()));
    body.append(bodyContentKey, PlistValue(std::move(records)));
    return body;
}

Result ContactsDetector::checkChangesAndPost()
{
    auto current = parseAllLocalContacts(0);
    if (!current)
        return Error::system(addressBookUnavailableMessage);
    // A snapshot that cannot be read makes this a first backup (everyone posted as new, which
    // the server takes as replacing them); the unreadable file is moved aside before the new one
    // is written, so what it held can still be looked at.
    StoreFile snapshotFile(snapshotPath());
    std::optional<PlistArray> lastPost;
    if (auto snapshot = snapshotFile.readPlist(PlistValue::Kind::Array))
        lastPost = std::move(snapshot->array());

    PlistDictionary changes;
    auto upload = changedContacts(*current, lastPost, changes);
    if (upload.empty())
        return Error::system(nothingChangedMessage);

    // The snapshot's text is made beside the upload (the serializations are most of a large
    // backup's time); it is written only once the server holds the changes.
    const auto personCount = static_cast<std::int32_t>(current->size());
    std::string body;
    std::future<std::string> snapshotText;
    if (!lastPost && postsEveryRecordAsItIs(upload, *current)) {
        // A first backup posts the snapshot's records themselves: one node tree gives both texts,
        // the snapshot's written while the upload travels.
        auto tree = std::make_shared<PlistNodeTree>(PlistValue(dictionaryToPost(std::move(upload))));
        body = tree->toXml();
        snapshotText
            = std::async(std::launch::async, [tree = std::move(tree), records = std::move(*current)]() mutable {
                  auto text = tree->entryToXml(bodyContentKey);
                  tree.reset(); // freed here rather than on the worker once the upload is answered
                  PlistArray().swap(records);
                  return text;
              });
    } else {
        snapshotText
            = std::async(std::launch::async, [records = PlistValue(std::move(*current))] { return records.toXml(); });
        body = PlistValue(dictionaryToPost(std::move(upload))).toXml();
    }
    publishProgress(85);
    if (body.empty())
        return Error::system(bodyNotSerializableMessage);
    if (auto posted = postContactsToServer(std::move(body)); posted.isError())
        return posted;

    // The snapshot moves forward only now that the server holds the changes.
    _localContactsCount.store(personCount);
    auto text = snapshotText.get();
    if (text.empty() || !snapshotFile.write(text))
        Log::warning("contacts: the backup snapshot could not be written; the next backup posts these changes again");
    learnServerCountAfterBackup(changes);
    publishProgress(100);
    return changes;
}

void ContactsDetector::learnServerCountAfterBackup(const PlistDictionary& changes)
{
    _serverContactsCount.store(_serverContactsCount.load() + countOf(changes, ContactRecord::statusNew)
        - countOf(changes, ContactRecord::statusDelete));
    auto status = getLatestContactInfo();
    if (const auto* latest = status.dictionary(); latest && !latest->empty()) {
        const auto& count = latest->begin()->second;
        if (count.isInteger() || count.isReal())
            _serverContactsCount.store(ContactsAnswer::wholeNumber(count));
    }
}

Result ContactsDetector::loadServerRecords(std::optional<PlistArray>& records, std::int32_t& serverCount)
{
    auto status = getLatestContactInfo();
    if (status.isError())
        return status;
    const auto* latest = status.dictionary();
    if (!latest || latest->empty()) {
        serverCount = 0;
        return Result();
    }
    const auto& [version, count] = *latest->begin();
    if (version.empty()) {
        serverCount = ContactsAnswer::wholeNumber(count);
        return Result();
    }
    records.emplace();
    if (auto fetched = fetchRecordsOfVersion(version, *records); fetched.isError()) {
        records.reset();
        return fetched;
    }
    auto kept = std::count_if(records->begin(), records->end(), [](const PlistValue& item) {
        const auto* record = item.dictionaryIf();
        return !record || ContactRecord::status(*record) != ContactRecord::statusDelete;
    });
    serverCount = static_cast<std::int32_t>(kept);
    return Result();
}

Result ContactsDetector::restoreFromServer()
{
    publishProgress(0);
    std::optional<PlistArray> serverRecords;
    std::int32_t serverCount = 0;
    // The version the person saw previewed is the one restored, without a second download; a
    // failed fetch leaves the count as it was: it moves only once the records are in hand.
    if (auto previewed = takePreviewedVersion()) {
        serverRecords = std::move(previewed->records);
        serverCount = previewed->serverCount;
    } else if (auto loaded = loadServerRecords(serverRecords, serverCount); loaded.isError()) {
        return loaded;
    }
    _serverContactsCount.store(serverCount);

    publishProgress(20);
    auto localRecords = parseAllLocalContacts(20);
    if (!localRecords)
        return Error::system(addressBookUnavailableMessage);

    RestoreCounts counts;
    PlistDictionary idMap;
    if (serverRecords) {
        RestorePlan plan(*serverRecords, *localRecords);
        if (auto restored = restoreRecords(*serverRecords, plan, counts, idMap); restored.isError())
            return restored;
    }

    PlistDictionary changes;
    countUnlessZero(changes, ContactRecord::statusUpdate, static_cast<std::size_t>(counts.updated));
    countUnlessZero(changes, ContactRecord::statusNew, static_cast<std::size_t>(counts.added));
    _localContactsCount.store(static_cast<std::int32_t>(localRecords->size()) + counts.added);
    if (!idMap.empty())
        postNewIdsToServer(idMap); // its outcome changes nothing the user sees
    publishProgress(100);
    return changes;
}

Result ContactsDetector::restoreRecords(
    const PlistArray& serverRecords, const RestorePlan& plan, RestoreCounts& counts, PlistDictionary& idMap)
{
    std::string reason;
    auto book = AddressBook::open(&reason);
    if (!book) {
        Log::warning("address book: " + reason);
        return Error::system(addressBookUnavailableMessage);
    }
    // One transaction for the whole restore: a commit per person is where ten thousand persons
    // spent their seconds, and a restore cut short leaves the book as it was.
    RestoreCounts written;
    PlistDictionary writtenIds;
    bool saved = book->performChanges([&] {
        const std::size_t total = serverRecords.size();
        for (std::size_t k = 0; k < total; ++k) {
            publishProgress(percentageAt(60, k, total, 30));
            writeStep(*book, serverRecords, plan, k, written, writtenIds);
        }
        return true;
    });
    if (!saved)
        return Error::system(addressBookNotSavedMessage);
    counts = std::move(written);
    idMap = std::move(writtenIds);
    return Result();
}

void ContactsDetector::writeStep(AddressBook& book, const PlistArray& serverRecords, const RestorePlan& plan,
    std::size_t k, RestoreCounts& counts, PlistDictionary& idMap)
{
    auto step = plan.steps()[k];
    if (step == RestorePlan::Step::Skip || step == RestorePlan::Step::LeaveAlone)
        return;
    const auto& record = serverRecords[k].dictionary();
    auto serverId = plan.serverId(k);
    if (step == RestorePlan::Step::Update) {
        auto person = book.personWithRecordId(*serverId);
        if (!person)
            return;
        saveInfoToPerson(record, *person);
        if (book.updatePerson(*person))
            ++counts.updated;
        else
            Log::warning("contacts: person " + std::to_string(*serverId) + " could not be saved");
        return;
    }
    AddressBookPerson person;
    saveInfoToPerson(record, person);
    auto newId = book.addPerson(person);
    if (!newId) {
        Log::warning("contacts: a restored person could not be saved");
        return;
    }
    ++counts.added;
    if (!serverId)
        return;
    // Appended: a lookup per person would make the map quadratic in the size of the book.
    if (counts.mappedIds.insert(*serverId).second)
        idMap.append(std::to_string(*serverId), PlistValue(static_cast<int>(*newId)));
    else
        idMap.set(std::to_string(*serverId), PlistValue(static_cast<int>(*newId)));
}

Result ContactsDetector::previewRestore()
{
    forgetPreviewedVersion();
    std::optional<PlistArray> serverRecords;
    std::int32_t serverCount = 0;
    if (auto loaded = loadServerRecords(serverRecords, serverCount); loaded.isError())
        return loaded;
    auto localRecords = readLocalContacts(std::nullopt);
    if (!localRecords)
        return Error::system(addressBookUnavailableMessage);
    RestorePlan plan(serverRecords ? *serverRecords : PlistArray(), *localRecords);
    {
        std::lock_guard guard(_previewedLock);
        _previewed = PreviewedVersion { serverRecords, serverCount };
    }
    return PlistDictionary { { ContactRecord::statusNew, PlistValue(plan.added()) },
        { ContactRecord::statusUpdate, PlistValue(plan.updated()) },
        { previewUnchangedKey, PlistValue(plan.leftAlone()) } };
}

void ContactsDetector::forgetPreviewedVersion()
{
    std::lock_guard guard(_previewedLock);
    _previewed.reset();
}

std::optional<ContactsDetector::PreviewedVersion> ContactsDetector::takePreviewedVersion()
{
    std::lock_guard guard(_previewedLock);
    return std::exchange(_previewed, std::nullopt);
}

void ContactsDetector::previewRestoreInBackground(std::function<void(const Result&)> completion)
{
    // One worker: previews asked for in a row are answered in order.
    static WorkerPool worker(1);
    worker.submit([this, completion = std::move(completion)] {
        auto preview = std::make_shared<Result>(previewRestore());
        RunLoop::main().post([completion, preview] { completion(*preview); });
    });
}

Result ContactsDetector::checkLocalAndServerContactsInfo()
{
    // The book's own count first: the page shows it even when the server cannot be asked.
    _localContactsCount.store(getLocalContactsCount());
    auto status = getLatestContactInfo();
    if (status.isError())
        return status;
    const auto* latest = status.dictionary();
    if (!latest || latest->empty()) {
        _serverContactsCount.store(0);
    } else if (const auto& count = latest->begin()->second; count.isInteger() || count.isReal()) {
        _serverContactsCount.store(ContactsAnswer::wholeNumber(count));
    }
    return Result();
}

void ContactsDetector::saveInfoToPerson(const PlistDictionary& record, AddressBookPerson& person)
{
    ContactRecord::writeToPerson(record, person);
}

void ContactsDetector::publishProgress(std::int32_t percentage)
{
    RunLoop::main().post([percentage] { publishProgressFunction(percentage); });
}

void ContactsDetector::publishProgressFunction(std::int32_t percentage)
{
    NotificationCenter::defaultCenter().post(
        progressNotification, nullptr, PlistDictionary { { progressKey, PlistValue(percentage) } });
}

std::string ContactsDetector::serverStatusMessage(long status)
{
    return "服务器错误（HTTP " + std::to_string(status) + "）";
}

Result ContactsDetector::postContactsToServer(std::string body)
{
    return postAcknowledged(
        DataLoader::getContactsVersionsUrl(), std::move(body), ServerExchange::Name::ContactsUpload);
}

namespace {

    // GET `url` and let `interpret` read the body of a successful answer; no address is the no-server
    // error, a transport failure the HTTP client's own, any other status the server's.
    Result fetchAnswer(const std::optional<std::string>& url, ServerExchange::Name exchange,
        const std::function<Result(std::string_view)>& interpret)
    {
        if (!url)
            return Error::system(TaskHelper::noServerMessage);
        auto answer = HttpClient::get(*url, TaskHelper::requestTimeoutSeconds());
        if (auto failure = failureOf(answer, exchange))
            return *failure;
        return interpret(answer.response->body);
    }

} // namespace

Result ContactsDetector::getLatestContactInfo()
{
    return fetchAnswer(
        DataLoader::getContactLatestVersionInfoUrl(), ServerExchange::Name::ContactsStatus, [](std::string_view body) {
            // An empty body or one that is no dictionary is the interface's "no answer": no backup to
            // count or restore, and a backup can be made.
            auto status = ContactsAnswer::parseStatus(body);
            if (!status) {
                Log::info("contacts: the status answer holds no version; taken as no backup on the server");
                return Result();
            }
            if (!status->latest)
                return Result();
            return Result(PlistDictionary { { std::move(status->latest->version), std::move(status->latest->count) } });
        });
}

Result ContactsDetector::getContactsOfVersion(const std::string& version)
{
    PlistArray records;
    auto fetched = fetchRecordsOfVersion(version, records);
    return fetched.isError() ? fetched : Result(std::move(records));
}

Result ContactsDetector::fetchRecordsOfVersion(const std::string& version, PlistArray& records)
{
    return fetchAnswer(DataLoader::getContactsDetailsUrl(version), ServerExchange::Name::ContactsRecords,
        [&records](std::string_view body) {
            auto parsed = ContactsAnswer::parseRecordList(body);
            if (!parsed)
                return unexpectedAnswer("records");
            records = std::move(*parsed);
            return Result();
        });
}

Result ContactsDetector::postNewIdsToServer(const PlistDictionary& idMap)
{
    return postAcknowledged(
        DataLoader::getContactsChangeIdUrl(), PlistValue(idMap).toXml(), ServerExchange::Name::ContactsIdMap);
}

} // namespace veltrane
