#pragma once

#include "Kit/Image.h"

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veltrane::render {

// Pictures of HTML pages, by absolute address: fetched under the rules of every picture fetch (http
// and https only, no host of this machine unless the page came from one, a time-out and a size
// bound), fetched and decoded off the main thread, completion on the main loop. Each is decoded no
// larger than a screen can show, and the store keeps at most `budgetBytes` of pixels, letting go
// of the least recently used first (a page asks again for one it needs). Main thread only.
class HtmlImageStore {
public:
    static HtmlImageStore& shared();

    static constexpr std::size_t budgetBytes = std::size_t { 48 } << 20;

    // The picture if it has arrived (an empty image for a failed fetch); nothing while it is on its
    // way or when it was never asked for or let go. Counts as a use.
    const kit::Image* find(const std::string& url);
    // Starts a fetch for a page from `pageUrl` unless the address is known or on its way; `arrived`
    // runs on the main loop when it lands.
    void request(const std::string& url, const std::string& pageUrl, std::function<void()> arrived);
    // For tests and offline pages: a picture known without a fetch.
    void insert(const std::string& url, kit::Image image);
    bool isPending(const std::string& url) const { return _pending.count(url) != 0; }
    // Whether any fetch is still on its way (a host's `until-idle` waits for pictures too).
    bool hasPendingFetches() const { return !_pending.empty(); }
    // The pixels held now.
    std::size_t heldBytes() const { return _heldBytes; }

    // The longest side, in pixels, a page's picture is decoded to: the screen's longest side.
    static int maximumPixelSide();

    // An address of `src` relative to the page's `base` ("http://h/a/b.html" + "c.png").
    static std::string resolve(const std::string& src, const std::string& base);

private:
    struct Held {
        kit::Image image;
        std::list<std::string>::iterator use;
    };
    void keep(const std::string& url, kit::Image image);
    void arrive(const std::string& url, kit::Image image);

    std::map<std::string, Held> _images;
    std::list<std::string> _uses; // most recent first
    std::size_t _heldBytes = 0;
    std::set<std::string> _pending;
    std::map<std::string, std::vector<std::function<void()>>> _waiting;
};

} // namespace veltrane::render
