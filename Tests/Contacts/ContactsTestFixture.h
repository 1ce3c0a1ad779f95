/*
 * Gives the contacts tests a clean start and short helpers for filling, editing and reading the
 * address book. SetUp() has to run before a test touches the settings or the book, because it
 * resets the first and opens the second. Progress notes are collected in _progress and read
 * through progress(), which first runs what the main loop has pending.
 */
#pragma once

#include "Contacts/ContactRecord.h"
#include "Contacts/ContactsDetector.h"
#include "Core/SettingsStore.h"
#include "Platform/AddressBook.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane::testsupport {

// A person with names and, optionally, one mobile phone.
inline AddressBookPerson makePerson(const std::string& first, const std::string& last, const std::string& phone = {})
{
    // An empty argument leaves its property unset instead of storing an empty value.
    AddressBookPerson person;
    if (!first.empty())
        person.setValue(kABPersonFirstNameProperty, PlistValue(first));
    if (!last.empty())
        person.setValue(kABPersonLastNameProperty, PlistValue(last));
    if (!phone.empty())
        person.setEntries(kABPersonPhoneProperty, { { kABPersonPhoneMobileLabel, PlistValue(phone) } });
    return person;
}

// Gives an empty string both for a missing property and for one that is not text.
inline std::string textOf(const PlistDictionary& record, ABPropertyID property)
{
    const auto* value = record.find(ContactRecord::keyOf(property));
    return value && value->isString() ? value->string() : std::string();
}

// A fresh home, an empty address book and a settings store pointing at `serverUrl` (when
// given); collects the progress notifications the engine posts.
class ContactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes the test's own thread the main loop's thread, the one on which the helpers below
        // run its pending closures.
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().reset();
        SettingsStore::shared().resetForTesting();
        _book = AddressBook::open();
        ASSERT_TRUE(_book);
        _progressToken = NotificationCenter::defaultCenter().addObserver(
            ContactsDetector::progressNotification, [this](const Notification& note) {
                // A failed ASSERT here leaves only the lambda: the failure is recorded, no
                // progress is added and the test goes on.
                ASSERT_TRUE(note.userInfo);
                const auto* value = note.userInfo->find(ContactsDetector::progressKey);
                ASSERT_TRUE(value && value->isInteger());
                _progress.push_back(static_cast<int>(value->integer().asSigned()));
            });
    }
    void TearDown() override
    {
        // Runs what is still pending while the fixture's members exist, because the observer
        // writes to _progress.
        RunLoop::main().runPending();
        SettingsStore::shared().resetForTesting();
    }

    void pointAtServer(const std::string& serverUrl)
    {
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(serverUrl));
    }

    // Returns a value, so it cannot use ASSERT; a failed add is recorded and the test continues
    // with kABRecordInvalidID.
    ABRecordID add(const std::string& first, const std::string& last, const std::string& phone = {})
    {
        auto recordId = _book->addPerson(makePerson(first, last, phone));
        EXPECT_TRUE(recordId);
        return recordId.value_or(kABRecordInvalidID);
    }
    // A failed ASSERT ends this helper, not the calling test.
    void rename(ABRecordID recordId, const std::string& first)
    {
        auto person = _book->personWithRecordId(recordId);
        ASSERT_TRUE(person);
        person->setValue(kABPersonFirstNameProperty, PlistValue(first));
        ASSERT_TRUE(_book->updatePerson(*person));
    }
    // The progress posted so far (delivered by running the main loop's pending closures).
    std::vector<int> progress()
    {
        RunLoop::main().runPending();
        return _progress;
    }
    std::filesystem::path snapshotPath() const { return _home.documents() / ContactsDetector::snapshotFileName; }

    // Declared first, so the home exists before the book and the engine are made and outlasts
    // them.
    TemporaryHome _home;
    std::unique_ptr<AddressBook> _book;
    ContactsDetector _engine;
    NotificationCenter::Token _progressToken;
    std::vector<int> _progress;
};

} // namespace veltrane::testsupport
