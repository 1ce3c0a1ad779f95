/*
 * Stores downloaded pictures as files named by the digest of their URL and runs fetch jobs on a
 * shared pool. Reading a file renews its timestamp, and writing one trims the folder by those
 * timestamps, oldest first, so the file system itself carries the record of use. The budget is an
 * atomic value, which lets workers read it without a lock.
 */
#include "Widgets/ImageCache.h"

#include "Kit/Image.h"
#include "Platform/AtomicFile.h"
#include "Platform/OwnerOnly.h"
#include "Platform/Sandbox.h"
#include "Platform/WorkerPool.h"
#include "Widgets/Digest.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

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
        // The null character must be caught by the range test above, because strchr would match it
        // against the end of the list.
        return std::strchr("\"<>\\^`{|}", c) != nullptr;
    }

    std::atomic<std::uintmax_t>& budget()
    {
        static std::atomic<std::uintmax_t> bytes = ImageCache::defaultBudgetBytes;
        return bytes;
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
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A use: the file's time is when it was last wanted, which the trimming goes by.
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    return bytes;
}

bool ImageCache::write(const std::string& path, std::string_view bytes)
{
    // The picture test runs first, so other bytes never reach the disk or replace an existing
    // file.
    if (!kit::Image::isPicture(bytes) || !AtomicFile::write(path, bytes))
        return false;
    // The new file is named as the one to spare, so that a write cannot evict its own result.
    trim(std::filesystem::path(path).parent_path(), path);
    return true;
}

std::uintmax_t ImageCache::budgetBytes()
{
    return budget().load();
}

void ImageCache::setBudgetBytes(std::uintmax_t bytes)
{
    budget() = bytes;
}

void ImageCache::trim(const std::filesystem::path& folder, const std::string& keep)
{
    struct Entry {
        std::filesystem::path path;
        std::uintmax_t size;
        std::filesystem::file_time_type used;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    // With an error code, a folder that cannot be opened yields no entries instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored))
            continue;
        Entry found { entry.path(), entry.file_size(ignored), entry.last_write_time(ignored) };
        total += found.size;
        entries.push_back(std::move(found));
    }
    std::uintmax_t limit = budgetBytes();
    if (total <= limit)
        return;
    // Oldest use first. With a 64 MiB limit and 70 MiB held, removing files of 4 and 3 MiB leaves
    // 63 and stops there.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const auto& entry : entries) {
        if (total <= limit)
            break;
        // The spared file still counts towards the total, so the folder stays over budget when
        // that file alone exceeds it.
        if (entry.path == keep)
            continue;
        std::error_code ignored;
        // Only a removal that happened lowers the total; a file already gone or not removable
        // makes the loop go on to the next one.
        if (std::filesystem::remove(entry.path, ignored))
            total -= entry.size;
    }
}

std::string ImageCache::escapeUrl(std::string_view url)
{
    std::string escaped;
    escaped.reserve(url.size());
    for (std::size_t index = 0; index < url.size(); ++index) {
        auto c = static_cast<unsigned char>(url[index]);
        // A "%" counts as an escape only with two hex digits after it: "a%20b" stays as it is,
        // while "100%" becomes "100%25". The length test keeps both look-aheads inside the text.
        bool startsEscape
            = c == '%' && index + 2 < url.size() && isHexDigit(url[index + 1]) && isHexDigit(url[index + 2]);
        if (mustEscape(c) || (c == '%' && !startsEscape)) {
            // Room for "%", two digits and the terminating null. Bytes are escaped one at a time,
            // so a two-byte "é" becomes "%C3%A9".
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
