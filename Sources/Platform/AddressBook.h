#pragma once

#include "Platform/AddressBookPerson.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace veltrane {

// The personal address book: an SQLite database in the home (Library/AddressBook.sqlite). Persons
// get ascending record identifiers that are never reused; every change to a person is saved at
// once and moves its modification date forward. One object is one connection: use it on one
// thread; several objects (threads, processes) may share the file.
class AddressBook {
public:
    // Opens (creating when missing) the book at `path`; nothing, and a reason, when it cannot.
    static std::unique_ptr<AddressBook> open(const std::filesystem::path& path, std::string* error = nullptr);
    // The book of the current home.
    static std::unique_ptr<AddressBook> open(std::string* error = nullptr);
    static std::filesystem::path defaultPath();

    ~AddressBook();
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;

    // Every person, by ascending record identifier.
    std::vector<AddressBookPerson> copyArrayOfAllPeople();
    std::optional<AddressBookPerson> personWithRecordId(ABRecordID recordId);
    int personCount();
    // Whether a person has `name` as its `nameProperty` and `entry` among its `entryProperty` values
    // (any, when `entry` is empty).
    bool holdsPerson(
        ABPropertyID nameProperty, const std::string& name, ABPropertyID entryProperty, const std::string& entry);

    // Saves a new person (its record identifier is ignored) and returns the identifier it got.
    std::optional<ABRecordID> addPerson(const AddressBookPerson& person);
    // Saves every field of an existing person in place of the stored ones. False when the person
    // is not in the book or the write failed (the stored person is then unchanged).
    bool updatePerson(const AddressBookPerson& person);
    bool removePerson(ABRecordID recordId);

    // Runs `changes` (adds, updates, removals of this book) as one transaction: saved together
    // when it answers true, none of them otherwise. Thousands of persons written one commit each
    // spend their time in commits; a restore or an import is one act of the user anyway.
    bool performChanges(const std::function<bool()>& changes);

    // The text shown for a raw entry label; labels the book does not know are shown as they are.
    static std::string localizedLabel(const std::string& label);

    // Where new modification dates come from (seconds since 1970); tests pin it.
    using WallClock = std::function<double()>;
    void setWallClock(WallClock clock) { _wallClock = std::move(clock); }

private:
    explicit AddressBook(sqlite3* database);
    bool createSchema();
    bool addImageColumn();
    bool execute(const char* sql);
    // A statement prepared once for the life of the connection; `sql` is a literal.
    sqlite3_stmt* kept(const char* sql);
    std::vector<AddressBookPerson> loadPeople(std::optional<ABRecordID> only);
    bool writeFields(ABRecordID recordId, const AddressBookPerson& person);
    double nextModificationDate(std::optional<PlistDate> previous) const;

    sqlite3* _database = nullptr;
    WallClock _wallClock;
    bool _insideBatch = false;
    std::unordered_map<const char*, sqlite3_stmt*> _statements;
};

} // namespace veltrane
