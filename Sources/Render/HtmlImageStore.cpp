#include "Render/HtmlImageStore.h"

#include "Platform/HttpClient.h"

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

    constexpr double pictureTimeoutSeconds = 60;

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
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + src;
}

const kit::Image* HtmlImageStore::find(const std::string& url) const
{
    auto found = _images.find(url);
    return found == _images.end() ? nullptr : &found->second;
}

void HtmlImageStore::insert(const std::string& url, kit::Image image)
{
    _images[url] = std::move(image);
}

void HtmlImageStore::request(const std::string& url, std::function<void()> arrived)
{
    if (_images.count(url))
        return;
    if (arrived)
        _waiting[url].push_back(std::move(arrived));
    if (!_pending.insert(url).second)
        return;
    bool fetchable = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!fetchable) {
        // Nothing else is fetched: the page shows no picture there.
        _pending.erase(url);
        _images[url] = kit::Image();
        _waiting.erase(url);
        return;
    }
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = pictureTimeoutSeconds;
    HttpClient::sendAsync(request, [url](const HttpResult& result) {
        HtmlImageStore& store = shared();
        kit::Image image;
        if (result.response && result.response->status >= 200 && result.response->status < 300)
            image = kit::Image::fromBytes(result.response->body);
        store._images[url] = image;
        store._pending.erase(url);
        auto waiting = std::move(store._waiting[url]);
        store._waiting.erase(url);
        for (auto& callback : waiting)
            callback();
    });
}

} // namespace veltrane::render
