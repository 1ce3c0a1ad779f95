#include "Widgets/ImageCache.h"

#include "Platform/AtomicFile.h"
#include "Platform/OwnerOnly.h"
#include "Platform/Sandbox.h"
#include "Platform/WorkerPool.h"
#include "Widgets/Digest.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace veltrane {

namespace {

    bool isHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool mustEscape(unsigned char c)
    {
        if (c <= 0x20 || c >= 0x7F)
            return true;
        return std::strchr("\"<>\\^`{|}", c) != nullptr;
    }

    WorkerPool& fetchPool()
    {
        // Lives for the process, like the platform's own thread pools: never joined at exit.
        static WorkerPool* pool = new WorkerPool(ImageFetchPool::threadCount);
        return *pool;
    }

} // namespace

std::string ImageCache::directory()
{
    std::string path = Sandbox::cachesDirectory().string() + "/ImageCache/";
    OwnerOnly::createFolders(path);
    return path;
}

std::string ImageCache::pathForUrl(std::string_view url)
{
    return directory() + md5UpperHex(url);
}

bool ImageCache::holds(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> ImageCache::read(const std::string& path)
{
    if (!holds(path))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool ImageCache::write(const std::string& path, std::string_view bytes)
{
    return AtomicFile::write(path, bytes);
}

std::string ImageCache::escapeUrl(std::string_view url)
{
    std::string escaped;
    escaped.reserve(url.size());
    for (std::size_t index = 0; index < url.size(); ++index) {
        auto c = static_cast<unsigned char>(url[index]);
        bool startsEscape
            = c == '%' && index + 2 < url.size() && isHexDigit(url[index + 1]) && isHexDigit(url[index + 2]);
        if (mustEscape(c) || (c == '%' && !startsEscape)) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            escaped += code;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

void ImageFetchPool::submit(std::function<void()> job)
{
    fetchPool().submit(std::move(job));
}

void ImageFetchPool::waitIdle()
{
    fetchPool().waitIdle();
}

bool ImageFetchPool::isIdle()
{
    return fetchPool().isIdle();
}

} // namespace veltrane
