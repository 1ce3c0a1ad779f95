#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::devserver {

// Faults staged for client tests: `--fault WHERE=MODE`. WHERE is a path ("/zefa/resource/news"), a
// path with a query name ("/zefa/resource/informationList?id": only requests whose query has that
// name), or a method and a path ("POST /zefa/resource/addressbook"); the most specific one that
// matches a request applies. MODE is one of
//   delay:SECONDS  answer normally, but only after the delay
//   garbage        answer 200 with a body that is not a property list
//   500            answer the normal body with HTTP status 500
//   reset          drop the connection in the middle of the answer
//   wrongroot      answer 200 with a property list whose root is the other kind (array ↔ dictionary)
// and the shapes other servers give the same answer, each a correct one by the interface:
//   bom            the normal XML after a UTF-8 byte-order mark
//   utf16          the normal XML in UTF-16 (little-endian, with its mark, declared so)
//   binary         the normal answer as a binary property list
//   text-ok        answer 200 with the text "ok" (what a server may say to an upload)
//   empty          answer 200 with no body at all
//   status-404-good-body   the normal body with HTTP status 404
struct Fault {
    enum class Kind {
        Delay,
        Garbage,
        ServerError,
        Reset,
        WrongRoot,
        Bom,
        Utf16,
        Binary,
        TextOk,
        Empty,
        NotFoundGoodBody
    };
    Kind kind = Kind::Delay;
    double delaySeconds = 0;
};

class FaultPlan {
public:
    // Adds one `PATH=MODE` option; false with the reason for a malformed one.
    bool add(const std::string& option, std::string* reason);
    // The fault for a request: by query name, then by method, then by path alone.
    const Fault* find(
        const std::string& method, const std::string& path, const std::vector<std::string>& queryNames) const;
    bool empty() const { return _faults.empty(); }

    // The modes, for messages.
    static const char* const modeList;

private:
    std::map<std::string, Fault> _faults;
};

} // namespace veltrane::devserver
