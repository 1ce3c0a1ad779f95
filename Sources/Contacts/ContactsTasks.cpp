/*
 * Registers the three contact task types, each as a function that runs one method of the shared
 * detector and returns its result.
 */
#include "Contacts/ContactsTasks.h"

#include "Contacts/ContactsDetector.h"
#include "Core/DataLoader.h"
#include "Core/TaskRegistry.h"

#include <mutex>

namespace veltrane {

void ContactsTasks::install()
{
    TaskRegistry::install({
        { TaskTypeBackupContacts,
            [](DataLoader&, const PlistDictionary&) { return ContactsDetector::detector().checkChangesAndPost(); } },
        { TaskTypeRestoreContacts,
            [](DataLoader&, const PlistDictionary&) { return ContactsDetector::detector().restoreFromServer(); } },
        { TaskTypeContactsCount,
            [](DataLoader&, const PlistDictionary&) {
                return ContactsDetector::detector().checkLocalAndServerContactsInfo();
            } },
    });
    static std::once_flag stepInstalled;
    // Repeated calls of install() add the step just once; the step calls detector() merely to have
    // the instance made.
    std::call_once(stepInstalled, [] { DataLoader::installCreationStep([] { ContactsDetector::detector(); }); });
}

} // namespace veltrane
