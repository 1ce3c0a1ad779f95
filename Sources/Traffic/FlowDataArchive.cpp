/*
 * Converts the monthly records to a keyed archive and back. Writing goes through ObjectTable,
 * which hands out an index for each object added, and the finished table becomes "$objects" with
 * "$top" pointing at the array. Reading goes the other way through ObjectReader: from "$top" to
 * the array, from its items to the records, and from those to their keys and counters. Class names
 * are checked on the way, and one bad record rejects the whole archive.
 */
#include "Traffic/FlowDataArchive.h"

#include <array>
#include <map>

namespace veltrane {

namespace {

    // Sits at index 0 of the table, so a UID of 0 means no object. ObjectTable's constructor and
    // isNull both depend on that.
    constexpr const char* nullObject = "$null";
    constexpr const char* classKey = "$class";
    constexpr const char* arrayItemsKey = "NS.objects";

    // The four counter keys with the record's getter and setter for each.
    struct CounterKey {
        const char* name;
        std::uint32_t (MonthFlowData::*get)() const;
        void (MonthFlowData::*set)(std::uint32_t);
    };
    // Writer and reader both loop over this table, so a counter's name cannot differ between them.
    // Renaming an entry makes files already written read as 0 for that counter.
    constexpr std::array<CounterKey, 4> counterKeys { {
        { "wifiSent", &MonthFlowData::wifiSent, &MonthFlowData::setWifiSent },
        { "wifiReceived", &MonthFlowData::wifiReceived, &MonthFlowData::setWifiReceived },
        { "WWANSent", &MonthFlowData::WWANSent, &MonthFlowData::setWWANSent },
        { "WWANReceived", &MonthFlowData::WWANReceived, &MonthFlowData::setWWANReceived },
    } };

    // Builds "$objects": every object appended once, referenced by its index.
    class ObjectTable {
    public:
        ObjectTable() { _objects.emplace_back(nullObject); }

        // The UID is the position of the object just appended. Entries must therefore never be
        // removed or reordered, and replace changes the content of a slot but not its place.
        PlistUid add(PlistValue object)
        {
            _objects.push_back(std::move(object));
            return PlistUid { _objects.size() - 1 };
        }
        // Equal numbers share one object.
        PlistUid number(std::uint32_t value)
        {
            auto found = _numbers.find(value);
            if (found != _numbers.end())
                return found->second;
            // Counters of 10, 20, 10 and 0 add three objects, the third counter reusing the UID of
            // the first.
            return _numbers[value] = add(PlistValue(value));
        }
        void replace(PlistUid uid, PlistValue object) { _objects[uid.value] = std::move(object); }
        // Empties the table into the caller's hands, so it comes after the last add.
        PlistArray take() { return std::move(_objects); }

    private:
        PlistArray _objects;
        std::map<std::uint32_t, PlistUid> _numbers;
    };

    // The hierarchy runs from the class itself up to its root class, as keyed archives list it.
    PlistDictionary classEntry(const char* name, std::initializer_list<const char*> hierarchy)
    {
        PlistArray classes;
        for (const char* each : hierarchy)
            classes.emplace_back(each);
        return PlistDictionary { { "$classes", PlistValue(std::move(classes)) }, { "$classname", PlistValue(name) } };
    }

    // Reads archives back, following UIDs into "$objects".
    class ObjectReader {
    public:
        // Keeps a reference, not a copy: the archive must outlive the reader and the pointers that
        // resolve returns.
        explicit ObjectReader(const PlistArray& objects)
            : _objects(objects)
        {
        }

        const PlistValue* resolve(const PlistValue& reference) const
        {
            // UIDs come from the file, so one past the end of the table must give null rather than
            // be followed.
            if (!reference.isUid() || reference.uid().value >= _objects.size())
                return nullptr;
            return &_objects[reference.uid().value];
        }
        bool isNull(const PlistValue& reference) const { return reference.isUid() && reference.uid().value == 0; }

        // Follows "$class" to the class entry and takes its "$classname". A break in that chain
        // gives nothing, which compares unequal to a class name, so the callers reject the object.
        std::optional<std::string> className(const PlistDictionary& object) const
        {
            const auto* reference = object.find(classKey);
            const auto* entry = reference ? resolve(*reference) : nullptr;
            const auto* name = entry ? entry->get("$classname") : nullptr;
            if (!name || !name->isString())
                return std::nullopt;
            return name->string();
        }

        // A counter: a UID of a number object, or a number stored inline; a missing key reads 0.
        std::optional<std::uint32_t> counter(const PlistDictionary& object, const char* key) const
        {
            const auto* stored = object.find(key);
            if (!stored)
                return 0;
            const auto* number = stored->isUid() ? resolve(*stored) : stored;
            if (!number || !number->isInteger())
                return std::nullopt;
            // Takes the low 32 bits, the width the counters have in MonthFlowData.
            return static_cast<std::uint32_t>(number->integer().bits);
        }

        std::optional<MonthFlowData> record(const PlistValue& reference) const
        {
            const auto* object = resolve(reference);
            if (!object || !object->isDictionary()
                || className(object->dictionary()) != FlowDataArchive::recordClassName)
                return std::nullopt;
            const auto& fields = object->dictionary();
            MonthFlowData record;
            // An absent key, or one that refers to "$null", leaves the record's key as
            // constructed. A reference to something other than a string fails the record.
            if (const auto* keyReference = fields.find("key"); keyReference && !isNull(*keyReference)) {
                const auto* key = resolve(*keyReference);
                if (!key || !key->isString())
                    return std::nullopt;
                record.setKey(key->string());
            }
            for (const auto& counterKey : counterKeys) {
                auto value = counter(fields, counterKey.name);
                // Nothing here means a dangling reference or a value that is not an integer; a
                // missing counter has already come back as 0.
                if (!value)
                    return std::nullopt;
                (record.*counterKey.set)(*value);
            }
            return record;
        }

    private:
        const PlistArray& _objects;
    };

    // The writer uses the mutable name, but an archive whose root is a plain array holds its items
    // in the same way.
    bool isArrayClass(const std::optional<std::string>& name)
    {
        return name == "NSMutableArray" || name == "NSArray";
    }

} // namespace

// For a single record with counters 10, 20, 10 and 0 the table is: 0 "$null", 1 the array, 2 the
// record, 3 its key, 4 to 6 the numbers 10, 20 and 0, 7 the record class, 8 the array class.
PlistValue FlowDataArchive::archive(const std::vector<MonthFlowData>& records)
{
    ObjectTable objects;
    PlistUid arrayUid = objects.add(PlistValue()); // filled in once its items are known
    PlistArray items;
    std::vector<PlistUid> recordUids;
    for (const auto& record : records) {
        // The slot is reserved before the key and numbers are added, so the record precedes the
        // objects it refers to.
        PlistUid recordUid = objects.add(PlistValue());
        PlistDictionary fields;
        fields.append("key", objects.add(PlistValue(record.key())));
        for (const auto& counterKey : counterKeys)
            fields.append(counterKey.name, objects.number((record.*counterKey.get)()));
        objects.replace(recordUid, PlistValue(std::move(fields)));
        recordUids.push_back(recordUid);
        items.emplace_back(recordUid);
    }
    PlistUid recordClass = objects.add(classEntry(recordClassName, { recordClassName, "NSObject" }));
    PlistUid arrayClass = objects.add(classEntry(arrayClassName, { arrayClassName, "NSArray", "NSObject" }));
    // The class entries follow the objects that use them, so their references are filled in last.
    PlistArray table = objects.take();
    // Works on the table after take, where the saved UIDs are still valid indexes because the move
    // kept the order.
    for (auto uid : recordUids)
        table[uid.value].dictionary().append(classKey, recordClass);
    table[arrayUid.value]
        = PlistDictionary { { arrayItemsKey, PlistValue(std::move(items)) }, { classKey, arrayClass } };

    return PlistDictionary {
        { "$version", PlistValue(archiveVersion) },
        { "$archiver", PlistValue(archiverName) },
        { "$top", PlistDictionary { { "root", arrayUid } } },
        { "$objects", PlistValue(std::move(table)) },
    };
}

// Nothing means the archive is malformed, while an empty array gives an empty vector. Callers can
// tell the two apart.
std::optional<std::vector<MonthFlowData>> FlowDataArchive::unarchiveValue(const PlistValue& archive)
{
    const auto* objects = archive.get("$objects");
    const auto* top = archive.get("$top");
    const auto* rootReference = top ? top->get("root") : nullptr;
    if (!objects || !objects->isArray() || !rootReference)
        return std::nullopt;

    ObjectReader reader(objects->array());
    const auto* root = reader.resolve(*rootReference);
    if (!root || !root->isDictionary() || !isArrayClass(reader.className(root->dictionary())))
        return std::nullopt;
    const auto* items = root->get(arrayItemsKey);
    if (!items || !items->isArray())
        return std::nullopt;

    std::vector<MonthFlowData> records;
    // The items keep their stored order, on which the newest-first rule rests.
    records.reserve(items->array().size());
    for (const auto& reference : items->array()) {
        auto record = reader.record(reference);
        if (!record)
            return std::nullopt;
        records.push_back(std::move(*record));
    }
    return records;
}

std::optional<std::vector<MonthFlowData>> FlowDataArchive::unarchive(std::string_view bytes)
{
    auto archive = PlistValue::parse(bytes);
    if (!archive)
        return std::nullopt;
    return unarchiveValue(*archive);
}

} // namespace veltrane
