/*
 * Runs stores on disk through a kill test: for each one, a writer rewrites it in an endless loop
 * until its process is killed, and a check then judges what was left behind. The two run in
 * separate processes, so they share only the files under the sandbox home and the helpers that
 * build content from a generation number. Most checks find that number in the file, build the same
 * content again and compare, so any complete generation passes and a mixture of two fails. A file
 * that does not exist yet counts as a kill before the first write. The table at the end pairs the
 * functions under the names by which they are looked up.
 */
#include "Durability/StoreWriters.h"

#include "APNSwitch/ApnListKind.h"
#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfileGenerator.h"
#include "APNSwitch/ProfilePublisher.h"
#include "Core/FeedCache.h"
#include "Core/SettingsStore.h"
#include "Notifications/NotificationReadState.h"
#include "Platform/AddressBook.h"
#include "Platform/AddressBookPerson.h"
#include "Platform/AddressBookProperty.h"
#include "Platform/AtomicFile.h"
#include "Platform/FileInterfaceCounters.h"
#include "Platform/PlistValue.h"
#include "Platform/Sandbox.h"
#include "Traffic/FlowDataArchive.h"
#include "Traffic/FlowDataDetector.h"
#include "Widgets/ImageCache.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace veltrane::durability {

namespace {

    // Large enough that a write takes a while, so kills land inside writes and not only between them.
    std::string payloadFor(std::int64_t generation)
    {
        // The letter repeats every 26 generations, so the number at the end keeps them apart:
        // generation 1 is 65536 times 'b' and then "1", generation 27 the same letters and then
        // "27".
        return std::string(64 * 1024, static_cast<char>('a' + generation % 26)) + std::to_string(generation);
    }

    // A missing key and a value of another type both give nullopt, so callers treat them as one
    // failure.
    std::optional<std::int64_t> integerUnder(const PlistValue& dictionary, std::string_view key)
    {
        const PlistValue* value = dictionary.get(key);
        if (!value || !value->isInteger())
            return std::nullopt;
        return value->integer().asSigned();
    }

    // --- Settings.plist -------------------------------------------------------------------------------

    constexpr const char* generationKey = "DurabilityGeneration";
    constexpr const char* payloadKey = "DurabilityPayload";
    // Stays the same in every generation, so the check can compare it without knowing which
    // generation survived.
    constexpr const char* keptServer = "http://127.0.0.1:9";

    void writeSettingsForever()
    {
        auto& store = SettingsStore::shared();
        std::int64_t generation = 0;
        // Goes on from the stored generation after a restart; with no usable value the first one
        // written is 1.
        if (auto value = store.value(generationKey); value && value->isInteger())
            generation = value->integer().asSigned();
        // Set ahead of the first save in the loop, so a file left by any of those saves has to
        // hold it.
        store.setValue(SettingsKey::ServerUrl, PlistValue(keptServer));
        for (;;) {
            ++generation;
            store.setValue(generationKey, PlistValue(static_cast<long long>(generation)));
            // Number and payload must both be set before the save. A file saved between the two
            // would pair generation n with the payload of n − 1, which checkSettings reports as a
            // mismatch.
            store.setValue(payloadKey, PlistValue(payloadFor(generation)));
            store.save();
        }
    }

    std::optional<std::string> checkSettings()
    {
        auto path = Sandbox::documentsDirectory() / SettingsStore::fileName;
        if (!std::filesystem::exists(path))
            return std::nullopt; // killed before the first save
        // The file is read directly before this function touches SettingsStore, so the verdict on
        // the bytes does not depend on how the store loads them.
        auto root = PlistValue::readFile(path);
        if (!root || !root->isDictionary())
            return "Settings.plist does not read back as a dictionary";
        auto generation = integerUnder(*root, generationKey);
        const PlistValue* payload = root->get(payloadKey);
        // The stored number decides the expected payload: with generation 5 the file must hold
        // 65536 times 'f' followed by "5".
        if (!generation || !payload || !payload->isString() || payload->string() != payloadFor(*generation))
            return "Settings.plist holds a generation and a payload that do not match";
        // Asked of the store and not of the parsed file, because this is the value a starting
        // client would work with.
        if (SettingsStore::shared().string(SettingsKey::ServerUrl) != std::string(keptServer))
            return "the next start lost ServerUrl";
        return std::nullopt;
    }

    // --- ReadStatus.plist -----------------------------------------------------------------------------

    void writeReadStateForever()
    {
        // Ids count from 0, so the number of stored ids is also the next one: after 0, 1, 2 a
        // restarted writer goes on with 3 and leaves no gap.
        for (auto next = static_cast<long long>(NotificationReadState::readIds().size());; ++next)
            NotificationReadState::setReadNotification(PlistValue(next));
    }

    std::optional<std::string> checkReadState()
    {
        auto path = Sandbox::cachesDirectory() / NotificationReadState::fileName;
        if (!std::filesystem::exists(path))
            return std::nullopt;
        auto root = PlistValue::readFile(path);
        if (!root || !root->isArray())
            return "ReadStatus.plist does not read back as an array";
        // Each write adds the next id, so any whole generation is 0, 1, … n − 1.
        const auto& ids = root->array();
        // A gap, a duplicate or a foreign value shows at its index: 0, 1, 3 fails at 2. A shorter
        // list such as 0, 1 passes as an earlier generation, and so does an empty one.
        for (std::size_t index = 0; index < ids.size(); ++index)
            if (!ids[index].isInteger() || ids[index].integer().asSigned() != static_cast<std::int64_t>(index))
                return "ReadStatus.plist holds ids out of order at " + std::to_string(index);
        // The values on disk are settled by now, so comparing the count is enough to show that the
        // store's own reader takes them all.
        if (NotificationReadState::readIds().size() != ids.size())
            return "the next start reads another read state";
        return std::nullopt;
    }

    // --- flowdata.fd and the year summary -------------------------------------------------------------

    std::filesystem::path countersPath()
    {
        return Sandbox::home() / "counters.txt";
    }

    // Boot time and clock are fixed, so every process sees the same boot and the same moment, and
    // only the counter file changes between updates.
    FlowDataDetector::Environment stagedTraffic()
    {
        FlowDataDetector::Environment environment;
        environment.counters = std::make_shared<FileInterfaceCounters>(countersPath());
        environment.bootSeconds = [] { return std::int64_t(1700000000); };
        environment.now = [] { return std::time_t(1780000000); };
        return environment;
    }

    void writeLedgerForever()
    {
        FlowDataDetector detector(stagedTraffic());
        // The step starts at 1 in each process, so a restarted writer shows lower counters than it
        // had reached before the kill. The products are unsigned 32-bit and wrap: step 1431656
        // times 3000 gives 704.
        for (std::uint32_t step = 1;; ++step) {
            std::ostringstream counters;
            counters << "en0 " << step * 1000u << " " << step * 3000u << "\npdp_ip0 " << step << " " << step * 2u
                     << "\n";
            // Replaced before the update, so that each pass has new numbers to take in. Step 2
            // offers 2000 and 6000 for en0, and 2 and 4 for pdp_ip0.
            AtomicFile::write(countersPath(), counters.str());
            detector.updateStates();
        }
    }

    // The ledger carries no generation number, so this check asks only that the files parse and
    // that a new detector can run on them.
    std::optional<std::string> checkLedger()
    {
        auto ledger = FlowDataDetector::ledgerPath();
        if (std::filesystem::exists(ledger)) {
            std::ifstream input(ledger, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(input)), {});
            if (!FlowDataArchive::unarchive(bytes))
                return "flowdata.fd does not read back as a ledger";
        }
        for (const auto& entry : std::filesystem::directory_iterator(Sandbox::documentsDirectory())) {
            auto name = entry.path().filename().string();
            // Matching the end of the name takes in every summary, whatever stands before the
            // suffix.
            if (name.ends_with("flowdata.xml") && !PlistValue::readFile(entry.path()))
                return name + " does not read back as a property list";
        }
        // Stands for the next start on the files the kill left. No value is compared: it passes
        // when the update returns without throwing or crashing.
        FlowDataDetector next(stagedTraffic());
        next.updateStates();
        return std::nullopt;
    }

    // --- APN records, profiles and the current setting ------------------------------------------------

    constexpr const char* durableApn = "durable.apn";

    // Description and password both carry the generation, so parts of two generations in one
    // record do not match. The APN name is constant, which makes every generation rewrite the same
    // record.
    ApnInfo recordFor(std::int64_t generation)
    {
        ApnInfo record;
        record.apnDesc = "desc-" + std::to_string(generation);
        record.apn = durableApn;
        record.user = "user";
        record.pwd = "pwd-" + std::to_string(generation) + std::string(2000, 'p');
        record.ip = "10.0.0.1";
        record.port = "8080";
        return record;
    }

    std::optional<std::int64_t> generationOfDescription(const std::string& description)
    {
        if (!description.starts_with("desc-"))
            return std::nullopt;
        // std::stoll throws when no digits follow the prefix or the number is too large; either
        // way the description counts as unreadable.
        try {
            return std::stoll(description.substr(5));
        } catch (...) {
            return std::nullopt;
        }
    }

    void writeApnForever()
    {
        // Declared before the store that is given it, so it is destroyed after the store.
        ProfilePublisher publisher;
        ApnStore store(Sandbox::documentsDirectory(), ProfileGenerator(), publisher);
        std::int64_t generation = 0;
        for (const auto& record : store.readApnInfoForTable(ApnListKind::Internet))
            if (record.apn == durableApn)
                generation = generationOfDescription(record.apnDesc).value_or(0);
        for (;;) {
            // Counting up first makes generation 1 on a fresh home, which is odd and creates the
            // record that generation 2 then edits. A restart at 5 goes on with 6 and edits the
            // record it found.
            ++generation;
            auto record = recordFor(generation);
            // Every other generation goes through the editor's path, which rewrites a record in place.
            if (generation % 2)
                store.saveNewRecord(ApnListKind::Internet, record);
            else
                store.saveEditedRecord(ApnListKind::Internet, durableApn, record);
            // Comes after the record is saved, so once this file exists a record must exist too.
            // checkApn relies on that order.
            store.writeCurrentSetting(ApnListKind::Internet, record.apnDesc);
        }
    }

    std::optional<std::string> checkApn()
    {
        ProfilePublisher publisher;
        ApnStore store(Sandbox::documentsDirectory(), ProfileGenerator(), publisher);
        auto recordPath = Sandbox::documentsDirectory() / ApnStore::recordFileName(ApnListKind::Internet, durableApn);
        auto profilePath = Sandbox::documentsDirectory() / ProfileGenerator::profileFileName(durableApn);
        bool written = std::filesystem::exists(Sandbox::documentsDirectory() / ApnStore::currentSettingFileName);
        auto records = store.readApnInfoForTable(ApnListKind::Internet);
        auto found = std::find_if(
            records.begin(), records.end(), [](const ApnInfo& record) { return record.apn == durableApn; });
        // Without a current setting, a missing record means the kill came during the first
        // generation. With one, a record had already been saved and has been lost.
        if (found == records.end())
            return written ? std::optional<std::string>("the APN record is gone after a kill") : std::nullopt;
        auto generation = generationOfDescription(found->apnDesc);
        // The description names the generation and the password must agree: "desc-7" needs "pwd-7"
        // followed by 2000 times 'p'.
        if (!generation || found->pwd != recordFor(*generation).pwd)
            return "the APN record is torn";
        // The profile may be absent, but one that exists has to parse. Its content is not compared
        // with the record.
        if (std::filesystem::exists(profilePath) && !PlistValue::readFile(profilePath))
            return "the APN profile does not read back as a property list";
        if (written && !store.currentSetting())
            return "the current-setting file does not read back";
        return std::nullopt;
    }

    // --- the address book -----------------------------------------------------------------------------

    std::string lastNameFor(int index)
    {
        return "Person" + std::to_string(index);
    }

    void writeAddressBookForever()
    {
        auto book = AddressBook::open();
        if (!book)
            return;
        // People are numbered from 0, so the count is the next free number and a restart continues
        // the row without a gap.
        for (int index = book->personCount();; ++index) {
            AddressBookPerson person;
            person.setValue(kABPersonLastNameProperty, PlistValue(lastNameFor(index)));
            person.setValue(kABPersonNoteProperty, PlistValue(std::string(4000, 'n')));
            book->addPerson(person);
        }
    }

    std::optional<std::string> checkAddressBook()
    {
        std::string error;
        auto book = AddressBook::open(&error);
        if (!book)
            return "the address book does not open: " + error;
        auto people = book->copyArrayOfAllPeople();
        std::vector<std::string> names;
        for (const auto& person : people)
            names.push_back(person.text(kABPersonLastNameProperty));
        // The book may return people in any order, so both lists are sorted. They sort as text,
        // with Person10 before Person2, which does no harm because both sides follow the same
        // rule.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        // The count fixes which names must exist: two people have to be Person0 and Person1, so
        // finding Person0 and Person2 means one was lost.
        for (int index = 0; index < static_cast<int>(people.size()); ++index)
            expected.push_back(lastNameFor(index));
        std::sort(expected.begin(), expected.end());
        if (names != expected)
            return "the address book lost or half-wrote a person";
        return std::nullopt;
    }

    // --- the picture cache ----------------------------------------------------------------------------

    constexpr const char* pictureUrl = "http://127.0.0.1:9/pictures/durable.png";

    std::string pictureFor(std::int64_t generation)
    {
        // The number stands in front, ended by a newline, so the check can read it before it knows
        // the rest: generation 27 is "27", a newline and 131072 times 'B'.
        return std::to_string(generation) + "\n" + std::string(128 * 1024, static_cast<char>('A' + generation % 26));
    }

    void writePictureCacheForever()
    {
        auto path = ImageCache::pathForUrl(pictureUrl);
        // Starts at 1 in every process; the check needs only one file that agrees with itself, not
        // a rising sequence.
        for (std::int64_t generation = 1;; ++generation)
            ImageCache::write(path, pictureFor(generation));
    }

    std::optional<std::string> checkPictureCache()
    {
        auto bytes = ImageCache::read(ImageCache::pathForUrl(pictureUrl));
        if (!bytes)
            return std::nullopt;
        auto newline = bytes->find('\n');
        try {
            // A cut-off file still names its generation but is shorter than the rebuilt picture.
            // If the text before the newline is no number, std::stoll throws and control falls
            // through to the torn verdict.
            if (newline != std::string::npos && *bytes == pictureFor(std::stoll(bytes->substr(0, newline))))
                return std::nullopt;
        } catch (...) {
        }
        return "the cached picture is torn";
    }

    // --- the offline caches of news, applications and notices -----------------------------------------

    std::vector<FeedCache> offlineCaches()
    {
        return { FeedCache::news(), FeedCache::apps(), FeedCache::notifications() };
    }

    // A cache as a fresh answer would leave it: many entries, each carrying the generation.
    PlistValue feedFor(const FeedCache& cache, std::int64_t generation)
    {
        PlistArray entries;
        for (int index = 0; index < 200; ++index) {
            PlistDictionary entry;
            entry.set("generation", PlistValue(static_cast<long long>(generation)));
            entry.set("title", PlistValue(std::string(300, static_cast<char>('a' + index % 26))));
            entries.emplace_back(std::move(entry));
        }
        // The applications cache is a dictionary with its entries under "apps"; the other two are
        // bare arrays.
        if (cache.fileName() != FeedCache::appsFileName)
            return PlistValue(std::move(entries));
        PlistDictionary catalogue;
        catalogue.set("generation", PlistValue(static_cast<long long>(generation)));
        catalogue.set("apps", PlistValue(std::move(entries)));
        return PlistValue(std::move(catalogue));
    }

    void writeOfflineCachesForever()
    {
        auto caches = offlineCaches();
        // The caches are written in turn, so a kill can leave news at generation 8 and
        // applications at 7. That is valid, since the check judges each file by its own number.
        for (std::int64_t generation = 1;; ++generation)
            for (const auto& cache : caches)
                cache.write(feedFor(cache, generation));
    }

    std::optional<std::int64_t> generationOfFeed(const PlistValue& root)
    {
        if (root.isDictionary())
            return integerUnder(root, "generation");
        // The empty test has to come before front(), which is undefined on an empty array.
        if (!root.isArray() || root.array().empty() || !root.array().front().isDictionary())
            return std::nullopt;
        return integerUnder(root.array().front(), "generation");
    }

    std::optional<std::string> checkOfflineCaches()
    {
        for (const auto& cache : offlineCaches()) {
            if (!std::filesystem::exists(cache.path()))
                continue;
            auto root = PlistValue::readFile(cache.path());
            auto generation = root ? generationOfFeed(*root) : std::nullopt;
            // Compares the whole tree, so one entry out of 200 from another generation is enough
            // to fail.
            if (!generation || !(*root == feedFor(cache, *generation)))
                return cache.fileName() + " does not read back as a whole generation";
            if (!cache.read())
                return "the next start does not use " + cache.fileName();
        }
        return std::nullopt;
    }

} // namespace

const std::vector<StoreWriter>& storeWriters()
{
    // Built on the first call and constant afterwards, so references and pointers into it stay
    // valid until the process ends.
    static const std::vector<StoreWriter> writers = {
        { "settings", writeSettingsForever, checkSettings },
        { "readstate", writeReadStateForever, checkReadState },
        { "ledger", writeLedgerForever, checkLedger },
        { "apn", writeApnForever, checkApn },
        { "addressbook", writeAddressBookForever, checkAddressBook },
        { "picturecache", writePictureCacheForever, checkPictureCache },
        { "offlinecaches", writeOfflineCachesForever, checkOfflineCaches },
    };
    return writers;
}

// Matches the exact name and returns nullptr for an unknown one, so callers must test the result.
const StoreWriter* storeWriterNamed(const std::string& name)
{
    for (const auto& writer : storeWriters())
        if (writer.name == name)
            return &writer;
    return nullptr;
}

} // namespace veltrane::durability
