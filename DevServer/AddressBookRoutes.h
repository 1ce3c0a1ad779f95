#pragma once

#include "DevServer/Router.h"
#include "DevServer/ServerContext.h"

namespace veltrane::devserver {

// Personal address-book backups (upload, status, one version, id map) and the company directory.
class AddressBookRoutes {
public:
    static void install(Router& router, ServerContext& context);

    // The directory answers, public for the fuzz-free unit tests of their shapes.
    static PlistValue directorySections(const std::vector<DirectoryPerson>& persons);
    static PlistValue directoryPersons(const std::vector<DirectoryPerson>& persons);

private:
    static void backupQuery(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void backupPost(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void directory(ServerContext& context, const httplib::Request& request, httplib::Response& response);
};

} // namespace veltrane::devserver
