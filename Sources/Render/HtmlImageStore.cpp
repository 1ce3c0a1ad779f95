/*
 * Downloads, decodes and holds page pictures. `request` queues the callback and hands the fetch to
 * a worker, which decodes the body and posts the result to the main loop; there `arrive` stores it
 * through `keep` and runs the callbacks. `find` serves what is held and moves it to the front of
 * the use list, from whose back `keep` evicts. The maps and the list are touched only on the main
 * thread, so they need no lock.
 */
#include "Render/HtmlImageStore.h"

#include "Kit/Screen.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/PictureFetch.h"
#include "Platform/RunLoop.h"
#include "Platform/WorkerPool.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

namespace {

    bool hasScheme(const std::string& text)
    {
        auto colon = text.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        for (std::size_t i = 0; i < colon; ++i)
            if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '+' && text[i] != '-'
                && text[i] != '.')
                return false;
        return true;
    }

    // Fetching and decoding a page's pictures: a few at a time, like the other picture fetches.
    WorkerPool& pictureWorkers()
    {
        static WorkerPool* pool = new WorkerPool(4); // lives for the process, never joined at exit
        return *pool;
    }

} // namespace

HtmlImageStore& HtmlImageStore::shared()
{
    static HtmlImageStore store;
    return store;
}

std::string HtmlImageStore::resolve(const std::string& src, const std::string& base)
{
    if (src.empty() || hasScheme(src) || base.empty())
        return src;
    auto schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos)
        return src;
    if (src.rfind("//", 0) == 0)
        return base.substr(0, schemeEnd + 1) + src;
    auto pathStart = base.find('/', schemeEnd + 3);
    std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (src.front() == '/')
        return origin + src;
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    // The query goes first, or a slash in it would pass for a folder: "/a/b.html?x=/y" becomes
    // "/a/b.html", and "c.png" then lands in "/a/".
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + src;
}

const kit::Image* HtmlImageStore::find(const std::string& url)
{
    auto found = _images.find(url);
    if (found == _images.end())
        return nullptr;
    // Splicing keeps the iterator in `Held` valid. The returned pointer holds until `keep`
    // replaces or evicts this entry.
    _uses.splice(_uses.begin(), _uses, found->second.use);
    return &found->second.image;
}

void HtmlImageStore::insert(const std::string& url, kit::Image image)
{
    keep(url, std::move(image));
}

void HtmlImageStore::keep(const std::string& url, kit::Image image)
{
    if (auto old = _images.find(url); old != _images.end()) {
        _heldBytes -= old->second.image.byteCount();
        _uses.erase(old->second.use);
        _images.erase(old);
    }
    _uses.push_front(url);
    // The size must be read before the next line moves the image away.
    _heldBytes += image.byteCount();
    _images[url] = Held { std::move(image), _uses.begin() };
    // The newest stays even when it alone is over the budget: the page that asked shows it.
    while (_heldBytes > budgetBytes && _uses.size() > 1) {
        auto oldest = _images.find(_uses.back());
        _heldBytes -= oldest->second.image.byteCount();
        _images.erase(oldest);
        _uses.pop_back();
    }
}

int HtmlImageStore::maximumPixelSide()
{
    kit::Size screen = kit::Screen::main().bounds().size;
    double side = std::max(screen.width, screen.height) * kit::Screen::main().scale();
    return std::max(1, static_cast<int>(std::ceil(side)));
}

void HtmlImageStore::arrive(const std::string& url, kit::Image image)
{
    // Stored first, so that the callbacks can find it. Their list is moved out and erased before
    // they run, since a callback may call `request` and change `_waiting`.
    keep(url, std::move(image));
    _pending.erase(url);
    auto waiting = std::move(_waiting[url]);
    _waiting.erase(url);
    for (auto& callback : waiting)
        callback();
}

void HtmlImageStore::request(const std::string& url, const std::string& pageUrl, std::function<void()> arrived)
{
    // A failed fetch left an empty image, which counts as known: there is no second try while it
    // is held, and `arrived` does not run.
    if (_images.count(url))
        return;
    if (arrived)
        _waiting[url].push_back(std::move(arrived));
    // The callback is already queued, so two requests for one address share one fetch and both are
    // told.
    if (!_pending.insert(url).second)
        return;
    if (!PictureFetch::mayFetch(url, pageUrl)) {
        // Not fetched: the page shows no picture there.
        Log::info("picture not fetched (not http(s), or a host of this machine): " + url);
        _pending.erase(url);
        // The empty image stops later requests at the first check; callbacks queued here are
        // dropped without running.
        keep(url, kit::Image());
        _waiting.erase(url);
        return;
    }
    int side = maximumPixelSide();
    pictureWorkers().submit([request = PictureFetch::request(url, pageUrl), url, side] {
        HttpResult result = HttpClient::send(request);
        kit::Image image;
        // Any other outcome leaves the image empty but is still posted, or the address would stay
        // pending.
        if (result.response && result.response->status >= 200 && result.response->status < 300)
            image = kit::Image::fromBytes(result.response->body, 1, side);
        RunLoop::main().post([url, image = std::move(image)]() mutable { shared().arrive(url, std::move(image)); });
    });
}

} // namespace veltrane::render
