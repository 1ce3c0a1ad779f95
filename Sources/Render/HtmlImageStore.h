#pragma once

#include "Kit/Image.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace veltrane::render {

// Pictures of HTML pages, by absolute address: fetched once through the HTTP client (off the main
// thread, completion on the main loop), decoded, kept for the process. Main thread only.
class HtmlImageStore {
public:
    static HtmlImageStore& shared();

    // The picture if it has arrived (an empty image for a failed fetch); nothing while it is on its way.
    const kit::Image* find(const std::string& url) const;
    // Starts a fetch unless the address is known; `arrived` runs on the main loop when it lands.
    void request(const std::string& url, std::function<void()> arrived);
    // For tests and offline pages: a picture known without a fetch.
    void insert(const std::string& url, kit::Image image);
    bool isPending(const std::string& url) const { return _pending.count(url) != 0; }
    // Whether any fetch is still on its way (a host's `until-idle` waits for pictures too).
    bool hasPendingFetches() const { return !_pending.empty(); }

    // An address of `src` relative to the page's `base` ("http://h/a/b.html" + "c.png").
    static std::string resolve(const std::string& src, const std::string& base);

private:
    std::map<std::string, kit::Image> _images;
    std::set<std::string> _pending;
    std::map<std::string, std::vector<std::function<void()>>> _waiting;
};

} // namespace veltrane::render
