/*
 * Serves the address-book endpoint on a loopback HTTP server and records what a client sends to
 * it. The constructor installs one GET and one POST handler, which choose their answer by the
 * request's parameters. Accepted uploads change the stored persons and the version count, and
 * later GET answers are made from both unless a test has set a fixed body. One mutex guards this
 * state, because the handlers run on the server's threads while the test sets answers and reads
 * the logs from its own.
 */
#pragma once

#include "Platform/PlistValue.h"

#include "Support/LoopbackServer.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// A stand-in for the management server's address-book endpoints: keeps one version of the
// persons (uploads applied by record identifier), answers the status and the records, and
// remembers every request. Tests may replace the status, records or upload answer with any body,
// and answer any of them with another HTTP status.
class AddressBookStubServer {
public:
    // Both handlers hold a pointer to this object, so it must not move or go away while the server
    // runs. They are in place before start(), so the first request already finds them.
    AddressBookStubServer()
    {
        auto& server = _loopback.server();
        server.Get("/zefa/resource/addressbook", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard guard(_lock);
            if (request.has_param("status")) {
                _requests.push_back("GET status");
                response.status = _statusAnswerCode;
                response.set_content(_statusBody ? *_statusBody : statusFromState(), "text/xml");
            } else if (request.has_param("version")) {
                _requests.push_back("GET version=" + request.get_param_value("version"));
                response.status = _recordsAnswerCode;
                response.set_content(_recordsBody
                        ? *_recordsBody
                        : PlistValue(PlistDictionary { { "recordlist", PlistValue(stateArray()) } }).toXml(),
                    "text/xml");
            } else {
                // Neither parameter was given: the request is logged and the response left as the
                // library set it up.
                _requests.push_back("GET ?");
            }
        });
        server.Post("/zefa/resource/addressbook", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard guard(_lock);
            if (request.has_param("type")) {
                _requests.push_back("POST type=" + request.get_param_value("type"));
                // A body that does not parse is logged as a default PlistValue, so there is still
                // one entry for each such request.
                _idMaps.push_back(PlistValue::parse(request.body).value_or(PlistValue()));
            } else {
                _requests.push_back("POST upload");
                auto body = PlistValue::parse(request.body).value_or(PlistValue());
                // A server that fails or refuses the upload keeps what it had.
                if (_uploadAnswerCode < 300)
                    applyUpload(body);
                _uploads.push_back(std::move(body));
                response.status = _uploadAnswerCode;
                response.set_content(_uploadAnswer, "text/plain");
                return;
            }
            response.set_content("", "text/plain");
        });
        _loopback.start();
    }

    std::string baseUrl() const { return _loopback.baseUrl(); }

    std::vector<std::string> requests()
    {
        std::lock_guard guard(_lock);
        return _requests;
    }
    std::vector<PlistValue> uploads()
    {
        std::lock_guard guard(_lock);
        return _uploads;
    }
    std::vector<PlistValue> idMaps()
    {
        std::lock_guard guard(_lock);
        return _idMaps;
    }
    // The "content" records of the last upload.
    PlistArray lastContent()
    {
        std::lock_guard guard(_lock);
        const auto* content = _uploads.empty() ? nullptr : _uploads.back().get("content");
        return content && content->isArray() ? content->array() : PlistArray();
    }
    void setStatusBody(std::optional<std::string> body)
    {
        std::lock_guard guard(_lock);
        _statusBody = std::move(body);
    }
    void setRecordsBody(std::optional<std::string> body)
    {
        std::lock_guard guard(_lock);
        _recordsBody = std::move(body);
    }
    // The HTTP status of the status, records and upload answers (200 unless set).
    void setAnswerCodes(int status, int records, int upload)
    {
        std::lock_guard guard(_lock);
        _statusAnswerCode = status;
        _recordsAnswerCode = records;
        _uploadAnswerCode = upload;
    }
    void setUploadAnswer(std::string body)
    {
        std::lock_guard guard(_lock);
        _uploadAnswer = std::move(body);
    }
    // Each record must have a "200" key, as its identifier is read without a check. The version
    // count stays, so the status keeps its "v" key and changes just the number of persons.
    void setState(const PlistArray& records)
    {
        std::lock_guard guard(_lock);
        _state.clear();
        for (const auto& record : records)
            _state[record.get("200")->integer().asSigned()] = record;
    }
    // Clears the request log alone; uploads, identifier maps and persons stay.
    void clearRequests()
    {
        std::lock_guard guard(_lock);
        _requests.clear();
    }

private:
    // After two accepted uploads that leave five persons, the status is a dictionary with v2 set
    // to 5. The caller must hold the lock: taking it again here could deadlock, as std::mutex
    // isn't recursive.
    std::string statusFromState() const
    {
        return PlistValue(
            PlistDictionary { { "v" + std::to_string(_uploadCount), PlistValue(static_cast<int>(_state.size())) } })
            .toXml();
    }
    PlistArray stateArray() const
    {
        PlistArray records;
        // The map hands the records out by ascending identifier, not in upload order.
        for (const auto& [id, record] : _state)
            records.push_back(record);
        return records;
    }
    // Runs under the caller's lock. The upload is counted first, so one without a content array
    // still makes a new version.
    void applyUpload(const PlistValue& body)
    {
        ++_uploadCount;
        const auto* content = body.get("content");
        if (!content || !content->isArray())
            return;
        for (const auto& record : content->array()) {
            auto id = record.get("200")->integer().asSigned();
            if (record.get("100")->string() == "DELETE")
                _state.erase(id);
            else
                _state[id] = record;
        }
    }

    LoopbackServer _loopback;
    std::mutex _lock;
    std::vector<std::string> _requests;
    std::vector<PlistValue> _uploads;
    std::vector<PlistValue> _idMaps;
    std::map<long long, PlistValue> _state;
    std::optional<std::string> _statusBody;
    std::optional<std::string> _recordsBody;
    int _uploadCount = 0;
    int _statusAnswerCode = 200;
    int _recordsAnswerCode = 200;
    int _uploadAnswerCode = 200;
    std::string _uploadAnswer;
};

} // namespace veltrane::testsupport
