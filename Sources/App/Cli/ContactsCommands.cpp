// veltrane-cli contacts: a local editor of the personal address book, vCard import and export,
// and the backup, restore and count tasks as the personal contacts page runs them.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
#include "Cli/ContactRecordText.h"
#include "Cli/TaskWaiter.h"

#include "Contacts/ContactRecord.h"
#include "Contacts/ContactsDetector.h"
#include "Contacts/ContactsImport.h"
#include "Contacts/ContactsResultMessage.h"
#include "Contacts/VCard.h"
#include "Core/DataLoader.h"
#include "Core/TaskType.h"
#include "Platform/AddressBook.h"
#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace veltrane::cli {

namespace {

    // What `contacts add` and `contacts edit` were given; a text given empty clears the field.
    struct PersonOptions {
        // An option that was not given differs from one given empty: without --note the note stays
        // as it is, with --note "" it is removed.
        std::optional<std::string> first, middle, last, organization, jobTitle, department, note, nickname, birthday;
        // Here an empty list means the option was not given, and applyOptions then leaves the
        // field alone.
        std::vector<std::string> phones, emails, urls, addresses, instantMessages;
    };

    // Thrown by the option parsers below and caught in guarded(), which prints the message and
    // returns ExitUsage. A command that calls applyOptions must therefore be wrapped in guarded().
    struct UsageError {
        std::string message;
    };

    // Shared by add and edit, so both take the same fields. CLI11 keeps references to the members
    // and fills them while parsing, so options must outlive this call; the callers pass static
    // objects.
    void addPersonOptions(CLI::App* command, PersonOptions& options)
    {
        command->add_option("--first", options.first, "first name");
        command->add_option("--middle", options.middle, "middle name");
        command->add_option("--last", options.last, "last name");
        command->add_option("--org", options.organization, "organisation");
        command->add_option("--job", options.jobTitle, "job title");
        command->add_option("--dept", options.department, "department");
        command->add_option("--note", options.note, "note");
        command->add_option("--nick", options.nickname, "nickname");
        command->add_option("--birthday", options.birthday, "birthday, YYYY-MM-DD");
        command->add_option("--phone", options.phones, "LABEL:NUMBER (repeatable; \":NUMBER\" for no label)");
        command->add_option("--email", options.emails, "LABEL:ADDRESS (repeatable)");
        command->add_option("--url", options.urls, "LABEL:URL (repeatable)");
        command->add_option("--address", options.addresses, "LABEL:STREET;CITY;REGION;POSTCODE;COUNTRY (repeatable)");
        command->add_option("--im", options.instantMessages, "LABEL:SERVICE:USERNAME (repeatable)");
    }

    // "LABEL:VALUE", split at the first colon.
    std::pair<std::string, std::string> labelled(const std::string& text)
    {
        // "home:a:b" gives the label "home" and the value "a:b", and ":555" gives an empty label.
        // Text with no colon at all is refused.
        auto colon = text.find(':');
        if (colon == std::string::npos)
            throw UsageError { "expected LABEL:VALUE, got \"" + text + "\"" };
        return { text.substr(0, colon), text.substr(colon + 1) };
    }

    PlistDate parseBirthday(const std::string& text)
    {
        // Zeroed first because strptime fills in only the fields its format names; the hours,
        // minutes and seconds stay at midnight.
        std::tm parts {};
        const char* end = strptime(text.c_str(), "%Y-%m-%d", &parts);
        // The text must be used up completely: "1980-02-03x" leaves an "x" behind and is refused.
        if (!end || *end != '\0')
            throw UsageError { "birthday must read YYYY-MM-DD, got \"" + text + "\"" };
        // timegm reads the fields as UTC, which matches how ContactRecordText prints the date, so
        // the day does not depend on the machine's time zone. 1970-01-02 gives 86400.
        return PlistDate { static_cast<double>(timegm(&parts)) };
    }

    std::vector<AddressBookEntry> textEntries(const std::vector<std::string>& given)
    {
        // The entries keep the order of the command line. One malformed text throws, so no partial
        // list comes back.
        std::vector<AddressBookEntry> entries;
        for (const auto& text : given) {
            auto [label, value] = labelled(text);
            entries.push_back({ label, PlistValue(value) });
        }
        return entries;
    }

    std::vector<AddressBookEntry> addressEntries(const std::vector<std::string>& given)
    {
        // The order of the keys is the order of the parts in the option text: street, city,
        // region, postcode, country.
        const char* keys[] = { kABPersonAddressStreetKey, kABPersonAddressCityKey, kABPersonAddressStateKey,
            kABPersonAddressZIPKey, kABPersonAddressCountryKey };
        std::vector<AddressBookEntry> entries;
        for (const auto& text : given) {
            auto [label, value] = labelled(text);
            PlistDictionary address;
            std::stringstream parts(value);
            std::string part;
            // "home:1 High St;Leeds;;LS1" stores the street, the city and the postcode. The empty
            // third part uses up its place without storing a region, and the text ends before the
            // country, so the loop stops there.
            for (const char* key : keys) {
                if (!std::getline(parts, part, ';'))
                    break;
                if (!part.empty())
                    address.append(key, PlistValue(part));
            }
            entries.push_back({ label, PlistValue(std::move(address)) });
        }
        return entries;
    }

    std::vector<AddressBookEntry> instantMessageEntries(const std::vector<std::string>& given)
    {
        std::vector<AddressBookEntry> entries;
        for (const auto& text : given) {
            // Split twice: "home:Jabber:ann" gives the label "home" and the rest "Jabber:ann",
            // which gives the service and the username. Later colons stay in the username.
            // "home:Jabber" is refused because its rest has no colon.
            auto [label, rest] = labelled(text);
            auto [service, username] = labelled(rest);
            entries.push_back({ label,
                PlistValue(PlistDictionary { { kABPersonInstantMessageServiceKey, service },
                    { kABPersonInstantMessageUsernameKey, username } }) });
        }
        return entries;
    }

    void applyText(AddressBookPerson& person, ABPropertyID property, const std::optional<std::string>& text)
    {
        // Three cases: not given leaves the property alone, given empty removes it, and other text
        // replaces it.
        if (!text)
            return;
        if (text->empty())
            person.removeValue(property);
        else
            person.setValue(property, PlistValue(*text));
    }

    // Changes the person object and saves nothing. Both callers save after this returns, so a
    // malformed value throws before addPerson or updatePerson of the book is reached.
    void applyOptions(const PersonOptions& options, AddressBookPerson& person)
    {
        applyText(person, kABPersonFirstNameProperty, options.first);
        applyText(person, kABPersonMiddleNameProperty, options.middle);
        applyText(person, kABPersonLastNameProperty, options.last);
        applyText(person, kABPersonOrganizationProperty, options.organization);
        applyText(person, kABPersonJobTitleProperty, options.jobTitle);
        applyText(person, kABPersonDepartmentProperty, options.department);
        applyText(person, kABPersonNoteProperty, options.note);
        applyText(person, kABPersonNicknameProperty, options.nickname);
        // Follows the rules of applyText, but the value is stored as a date instead of text, so it
        // needs parsing first.
        if (options.birthday) {
            if (options.birthday->empty())
                person.removeValue(kABPersonBirthdayProperty);
            else
                person.setValue(kABPersonBirthdayProperty, PlistValue(parseBirthday(*options.birthday)));
        }
        // A repeated option given at all replaces that whole field.
        if (!options.phones.empty())
            person.setEntries(kABPersonPhoneProperty, textEntries(options.phones));
        if (!options.emails.empty())
            person.setEntries(kABPersonEmailProperty, textEntries(options.emails));
        if (!options.urls.empty())
            person.setEntries(kABPersonURLProperty, textEntries(options.urls));
        if (!options.addresses.empty())
            person.setEntries(kABPersonAddressProperty, addressEntries(options.addresses));
        if (!options.instantMessages.empty())
            person.setEntries(kABPersonInstantMessageProperty, instantMessageEntries(options.instantMessages));
    }

    // Returns null after printing the reason, so callers just return ExitTaskError. The caller
    // owns the book.
    std::unique_ptr<AddressBook> openBook()
    {
        std::string reason;
        auto book = AddressBook::open(&reason);
        if (!book)
            std::cerr << "error: " << ContactsDetector::addressBookUnavailableMessage << " (" << reason << ")\n";
        return book;
    }

    std::string namesOf(const AddressBookPerson& person)
    {
        std::string names;
        // Missing names leave no double blank: first "Ann" and last "Lee" without a middle name
        // give "Ann Lee".
        for (auto property : { kABPersonFirstNameProperty, kABPersonMiddleNameProperty, kABPersonLastNameProperty })
            if (auto text = person.text(property); !text.empty())
                names += (names.empty() ? "" : " ") + text;
        // A person with none of the three names is listed under the organisation, which may be
        // empty too.
        if (names.empty())
            names = person.text(kABPersonOrganizationProperty);
        return names;
    }

    int listPeople(bool asPlist)
    {
        auto book = openBook();
        if (!book)
            return ExitTaskError;
        // Text lines go out as the people are walked, but a property list is a single document, so
        // its entries are gathered here and printed after the loop. An empty book prints an empty
        // array with --plist and nothing without it.
        PlistArray people;
        for (const auto& person : book->copyArrayOfAllPeople()) {
            if (asPlist)
                people.push_back(PlistDictionary { { "recordId", person.recordId() }, { "names", namesOf(person) } });
            else
                std::cout << person.recordId() << '\t' << namesOf(person) << '\n';
        }
        if (asPlist)
            CliReport::printPlist(PlistValue(std::move(people)));
        return ExitSuccess;
    }

    // The person `recordId` of `book`, or nothing after saying so on stderr.
    std::optional<AddressBookPerson> findPerson(AddressBook& book, ABRecordID recordId)
    {
        auto person = book.personWithRecordId(recordId);
        if (!person)
            std::cerr << "error: no person " << recordId << '\n';
        return person;
    }

    // Builds one dictionary from the contact record, the text fields the book alone keeps, and the
    // picture, and picks the output form last, so both forms show the same fields.
    int showPerson(ABRecordID recordId, bool asPlist)
    {
        auto book = openBook();
        if (!book)
            return ExitTaskError;
        auto person = findPerson(*book, recordId);
        if (!person)
            return ExitTaskError;
        // The change status is what a backup would say about the person, not one of its fields.
        auto record = ContactRecord::fromPerson(*person);
        record.remove(ContactRecord::statusKey);
        // What the book keeps beside the record's fields, so that every stored field shows.
        for (auto property : kABPersonBookOnlyTextProperties)
            if (const auto* value = person->value(property))
                record.set(ContactRecord::keyOf(property), *value);
        // This key is no number, so nameOfKey leaves it as it is. The text output shows the
        // picture's kind and size, while the property list carries the data itself.
        if (person->hasImage())
            record.set(ContactRecordText::imageKey, PlistValue(person->imageData()));
        if (asPlist)
            CliReport::printPlist(PlistValue(ContactRecordText::named(record)));
        else
            ContactRecordText::print(record, std::cout);
        return ExitSuccess;
    }

    int addPerson(const PersonOptions& options)
    {
        auto book = openBook();
        if (!book)
            return ExitTaskError;
        AddressBookPerson person;
        applyOptions(options, person);
        auto recordId = book->addPerson(person);
        // An empty optional means the person was not saved. On success the identifier is all that
        // goes to stdout, so a script can capture it and pass it to show, edit or delete.
        if (!recordId) {
            std::cerr << "error: the person could not be saved\n";
            return ExitTaskError;
        }
        std::cout << *recordId << '\n';
        return ExitSuccess;
    }

    int editPerson(ABRecordID recordId, const PersonOptions& options)
    {
        auto book = openBook();
        if (!book)
            return ExitTaskError;
        auto person = findPerson(*book, recordId);
        if (!person)
            return ExitTaskError;
        // The options are laid over the stored person, so fields that were not given keep their
        // values when it is saved.
        applyOptions(options, *person);
        if (!book->updatePerson(*person)) {
            std::cerr << "error: the person could not be saved\n";
            return ExitTaskError;
        }
        return ExitSuccess;
    }

    int deletePerson(ABRecordID recordId)
    {
        auto book = openBook();
        if (!book)
            return ExitTaskError;
        // There is no lookup beforehand; the result of removePerson decides between success and
        // the message.
        if (!book->removePerson(recordId)) {
            std::cerr << "error: no person " << recordId << '\n';
            return ExitTaskError;
        }
        return ExitSuccess;
    }

    // Reads the whole file before opening the book, so an unreadable path is reported without
    // touching the address book. Once people have been read, they are added even if other cards
    // were malformed, and the exit code then tells that the import was incomplete.
    int importCards(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::cerr << "error: cannot read " << path << '\n';
            return ExitTaskError;
        }
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto book = openBook();
        if (!book)
            return ExitTaskError;
        auto reading = VCard::read(text);
        // A refusal concerns the file as a whole and ends the import; the notices and problems
        // below concern single lines and do not.
        if (!reading.refusal.empty()) {
            std::cerr << "error: " << path << " is not a vCard file: " << reading.refusal << '\n';
            return ExitTaskError;
        }
        // Notices are printed for information and do not affect the exit code, unlike problems,
        // which make the command return ExitTaskError at the end.
        for (const auto& notice : reading.notices)
            std::cerr << path << ":" << notice.line << ": " << notice.message << '\n';
        for (const auto& problem : reading.problems)
            std::cerr << path << ":" << problem.line << ": " << problem.message << '\n';
        // Tested after the problems are printed, so a file whose cards were all malformed still
        // shows what was wrong with each line.
        if (reading.people.empty()) {
            std::cerr << "error: no person in " << path << '\n';
            return ExitTaskError;
        }
        // The good cards are kept whatever else the file holds.
        auto report = ContactsImport::addToBook(*book, reading.people);
        // With three good cards, one of them already in the book, and one malformed card, stdout
        // reads "2 imported, 1 identical skipped", stderr reports 1 malformed card, and the exit
        // code is ExitTaskError although two persons were added.
        std::cout << report.imported << " imported, " << report.identical << " identical skipped\n";
        if (report.failed != 0)
            std::cerr << "error: " << report.failed << " could not be saved\n";
        if (!reading.problems.empty())
            std::cerr << "error: " << reading.problems.size() << " malformed "
                      << (reading.problems.size() == 1 ? "card" : "cards") << " skipped\n";
        return report.failed != 0 || !reading.problems.empty() ? ExitTaskError : ExitSuccess;
    }

    int exportCards(const std::string& path)
    {
        auto book = openBook();
        if (!book)
            return ExitTaskError;
        // Fetched once, so the number printed is the number of persons handed to the writer. An
        // empty book is no error: the file is still written and 0 is printed.
        auto people = book->copyArrayOfAllPeople();
        if (!AtomicFile::write(path, VCard::write(people), AtomicFile::Access::FollowUmask)) {
            std::cerr << "error: cannot write " << path << '\n';
            return ExitTaskError;
        }
        std::cout << people.size() << '\n';
        return ExitSuccess;
    }

    // The page's progress bar, on the terminal (only when stderr is one).
    class TerminalProgressBar {
    public:
        explicit TerminalProgressBar(std::string title)
            : _title(std::move(title))
            , _visible(::isatty(STDERR_FILENO))
        {
            // Without a terminal there is no observer and nothing is drawn, so a log that stderr
            // is redirected to gets no carriage returns.
            if (!_visible)
                return;
            // The callback holds this, so the bar must stay at one address while it is observed;
            // runContactsTask builds it in place with emplace rather than moving it in.
            _token = NotificationCenter::defaultCenter().addObserver(
                ContactsDetector::progressNotification, [this](const Notification& note) {
                    // A notification without user info, without the key or with a value that is no
                    // integer is ignored, and the bar stays as last drawn.
                    const auto* value = note.userInfo ? note.userInfo->find(ContactsDetector::progressKey) : nullptr;
                    if (value && value->isInteger())
                        draw(static_cast<int>(value->integer().asSigned()));
                });
            // Shows an empty bar at once, before the first progress notification arrives.
            draw(0);
        }
        ~TerminalProgressBar()
        {
            // The bar is redrawn on one line and never ends it, so the line break comes here and
            // later output starts on a fresh line.
            if (_visible)
                std::cerr << '\n';
        }

    private:
        void draw(int percentage)
        {
            constexpr int width = 30;
            // 45 percent gives 45 * 30 / 100 = 13 marks and 17 blanks. Multiplying first matters,
            // as 45 / 100 would be 0 in integers. The clamp keeps both counts between 0 and 30; a
            // negative count would turn into a huge string length.
            int filled = std::clamp(percentage, 0, 100) * width / 100;
            // The carriage return goes back to the start of the line, so each drawing covers the
            // one before.
            std::cerr << '\r' << _title << " [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
                      << percentage << "%" << std::flush;
        }

        std::string _title;
        bool _visible;
        NotificationCenter::Token _token;
    };

    // Starts the task on the shared loader, waits for its result and prints it. The result gives
    // the error or the message, while the two counts are read from the detector. Any type other
    // than backup and restore starts the count.
    int runContactsTask(int type)
    {
        auto waiter = TaskWaiter::make();
        auto& loader = DataLoader::loader();
        {
            // The inner block bounds the life of the bar: its destructor ends the line before the
            // result is printed below. For a count the optional stays empty and no bar appears.
            std::optional<TerminalProgressBar> bar;
            if (type == TaskTypeBackupContacts) {
                bar.emplace("正在备份...");
                loader.backupPersonalContacts(waiter);
            } else if (type == TaskTypeRestoreContacts) {
                bar.emplace("正在恢复...");
                loader.restorePersonalContacts(waiter);
            } else {
                loader.getLocalAndServerContactsCount(waiter);
            }
            // A backup of a large book may take long; the bound only guards against a lost callback.
            bool finished = waiter->waitForFinish(24 * 3600.0);
            // Work still queued on the main loop runs before the block ends, so anything in it
            // that reports progress still finds the bar there.
            RunLoop::main().runPending();
            if (!finished) {
                std::cerr << "error: the task never finished\n";
                return ExitTaskError;
            }
        }
        const auto& result = waiter->result();
        const auto& engine = ContactsDetector::detector();
        // The detector reports "nothing changed" as an error, but for the command line it is a
        // success: it passes this test, its message is printed further down and the command
        // returns ExitSuccess.
        if (const auto* error = result.error();
            error && error->description != ContactsDetector::nothingChangedMessage) {
            std::cerr << "error: " << error->description << '\n';
            return ExitTaskError;
        }
        if (type == TaskTypeContactsCount) {
            std::cout << ContactsResultMessage::countsLine(engine.localContactsCount(), engine.serverContactsCount())
                      << '\n';
            return ExitSuccess;
        }
        auto message = ContactsResultMessage::forResult(type, result);
        // One line feed is taken off because the output adds its own; otherwise a blank line would
        // follow the message. The test for empty comes first since back() is undefined on an empty
        // string.
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        std::cout << message << '\n';
        return ExitSuccess;
    }

    // What a restore would do, counted from the server's current version and the local book; nothing
    // is written. The same lines the restore confirmation shows.
    int previewRestore()
    {
        // Stays empty until the callback stores an answer. The wait below tests only that there is
        // one, so a failed preview ends it as well and is told apart afterwards.
        std::optional<Result> preview;
        ContactsDetector::detector().previewRestoreInBackground([&preview](const Result& result) { preview = result; });
        if (!RunLoop::main().runUntil([&preview] { return preview.has_value(); }, 24 * 3600.0)) {
            std::cerr << "error: the preview never finished\n";
            return ExitTaskError;
        }
        if (const auto* error = preview->error()) {
            std::cerr << "error: " << error->description << '\n';
            return ExitTaskError;
        }
        // A result without an error must carry a dictionary, since it is dereferenced here.
        std::cout << ContactsResultMessage::forPreview(*preview->dictionary()) << '\n';
        return ExitSuccess;
    }

    // Runs a body that may stop on bad input with exit code 2.
    std::function<int()> guarded(std::function<int()> body)
    {
        return [body = std::move(body)] {
            // Only UsageError is handled; any other exception passes on to whatever runs the
            // returned function.
            try {
                return body();
            } catch (const UsageError& error) {
                std::cerr << "error: " << error.message << '\n';
                // The cast makes both returns an int, as a lambda without a declared return type
                // needs one type for all its returns.
                return static_cast<int>(ExitUsage);
            }
        };
    }

} // namespace

// Registers the subcommands and ties each to its function above. CLI11 writes option values
// through references, and the callbacks run after this function has returned, so the variables are
// static and the lambdas capture nothing. There is one set of them per process, and a value set by
// one parse is not reset here.
void registerContactsCommands(CLI::App& app, CliContext& context)
{
    auto* contacts
        = app.add_subcommand("contacts", "the personal address book: edit, import/export, back up, restore, count");
    // Exactly one subcommand must follow, so `contacts` alone is a parse error and none of the
    // callbacks below runs.
    contacts->require_subcommand(1);

    static bool listPlist = false;
    auto* list = contacts->add_subcommand("list", "one line per person: record identifier and names");
    CliReport::addPlistFlag(list, listPlist);
    list->callback(context.run([] { return listPeople(listPlist); }));

    static ABRecordID showId = 0;
    static bool showPlist = false;
    auto* show = contacts->add_subcommand("show", "the person's contact record, one field value a line");
    // CLI11 converts the text to a record identifier while parsing, so a word that is no number is
    // rejected before showPerson runs.
    show->add_option("ID", showId, "record identifier")->required();
    CliReport::addPlistFlag(show, showPlist);
    show->callback(context.run([] { return showPerson(showId, showPlist); }));

    static PersonOptions addOptions;
    auto* add = contacts->add_subcommand("add", "add a person; prints the new record identifier");
    addPersonOptions(add, addOptions);
    // add and edit are wrapped in guarded() because they parse labelled values and birthdays,
    // which may throw UsageError; the other commands do not use those parsers.
    add->callback(context.run(guarded([] { return addPerson(addOptions); })));

    // Kept apart from addOptions, so each command sees just the fields given to it.
    static PersonOptions editOptions;
    static ABRecordID editId = 0;
    auto* edit = contacts->add_subcommand("edit", "change the given fields of a person");
    edit->add_option("ID", editId, "record identifier")->required();
    addPersonOptions(edit, editOptions);
    edit->callback(context.run(guarded([] { return editPerson(editId, editOptions); })));

    static ABRecordID deleteId = 0;
    auto* remove = contacts->add_subcommand("delete", "delete a person");
    remove->add_option("ID", deleteId, "record identifier")->required();
    remove->callback(context.run([] { return deletePerson(deleteId); }));

    static std::string importPath, exportPath;
    auto* import = contacts->add_subcommand(
        "import", "add every card of a vCard file (identical persons skipped); prints how many");
    import->add_option("FILE", importPath, "vCard file")->required();
    import->callback(context.run([] { return importCards(importPath);
}));
auto* exportCommand = contacts->add_subcommand("export", "write every person to a vCard 3.0 file; prints how many");
exportCommand->add_option("FILE", exportPath, "vCard file")->required();
exportCommand->callback(context.run([] { return exportCards(exportPath); }));

contacts->add_subcommand("backup", "back up the address book to the server")->callback(context.run([] {
    return runContactsTask(TaskTypeBackupContacts);
}));
static bool dryRun = false;
auto* restore = contacts->add_subcommand("restore", "restore the server's latest version");
restore->add_flag("--dry-run", dryRun, "only count the persons a restore would add, update and leave alone");
// dryRun is read when the command runs, after parsing has set it. With the flag the command only
// previews, and no restore task is started.
restore->callback(context.run([] { return dryRun ? previewRestore() : runContactsTask(TaskTypeRestoreContacts); }));
contacts->add_subcommand("count", "count persons here and on the server")->callback(context.run([] {
    return runContactsTask(TaskTypeContactsCount);
}));
}

} // namespace veltrane::cli
