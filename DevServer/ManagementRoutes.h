/*
 * Declares a set of handlers without state of their own: one public call ties them to paths on a
 * router, and what they share lives in the context passed to each.
 */
#pragma once

#include "DevServer/Router.h"
#include "DevServer/ServerContext.h"

namespace veltrane::devserver {

// The management-server exchanges the handset makes on the plain HTTP listener: configuration
// files, news, notifications and the push token, the catalogue, the carrier and traffic reports.
class ManagementRoutes {
public:
    // Call once per router while setting it up. The context is kept by reference and must live as
    // long as the router can still serve requests.
    static void install(Router& router, ServerContext& context);

private:
    static void companyConfig(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void enrollmentConfig(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    // Shares its path with newsDetail; the request's "id" decides which one runs.
    static void newsList(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void newsDetail(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void notificationList(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void notificationDetail(
        ServerContext& context, const httplib::Request& request, httplib::Response& response);
    // The POST side of the path that the two notification handlers answer for GET.
    static void pushToken(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void catalogue(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    // Like traffic, checks the posted body first and then stores it unchanged.
    static void deviceInfo(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void traffic(ServerContext& context, const httplib::Request& request, httplib::Response& response);
};

} // namespace veltrane::devserver
