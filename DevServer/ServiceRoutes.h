#pragma once

#include "DevServer/Router.h"
#include "DevServer/ServerContext.h"

namespace veltrane::devserver {

// The dev server's own services beside the management interface: demo pictures, the push
// long-poll, and read/write hooks for tests and demos under /devserver/.
//   GET  /pictures/NAME                        a generated demo picture
//   GET  /push/wait?token=HEX&udid=ID          the next push (XML property list) or an empty body,
//                                              for the device that registered the token only
//   GET  /devserver/requests?limit=N&path=P    the request log, an array of dictionaries
//   GET  /devserver/device?udid=U              what the handset posted (reports, tokens, maps, backups)
//   POST /devserver/notifications              {title, body, origin, surveyid}: add and push a notice
class ServiceRoutes {
public:
    static void install(Router& router, ServerContext& context);

    static PlistValue requestLogValue(const std::vector<RequestLogEntry>& entries);
};

} // namespace veltrane::devserver
