/*
 * Keeps decoded pictures in one process-wide store: a list ordered by last use, with a map from
 * path to list position. A lookup moves its entry to the front, and a new entry pushes others off
 * the back once the byte total passes the bound. Loading marks its path as being decoded, releases
 * the lock while it reads and decodes, then takes the lock again to record the result and wake
 * waiters. The public functions forward to that store, and the main-thread lookup first empties it
 * if a new memory warning has been counted.
 */
#include "Widgets/DecodedImageCache.h"

#include "Kit/Application.h"
#include "Widgets/ImageCache.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <unordered_map>

namespace veltrane {

namespace {

    // An empty image still holds a place, so that a flood of non-pictures stays bounded too.
    constexpr std::size_t smallestCost = 256;

    // Takes the larger of the pixel bytes and the floor: a 40,000-byte bitmap costs 40,000, while
    // a 16-byte one or an image without a bitmap costs 256.
    std::size_t costOf(const kit::Image& image)
    {
        const kit::Bitmap* bitmap = image.bitmap();
        return bitmap ? std::max(bitmap->rgba.size(), smallestCost) : smallestCost;
    }

    class Store {
    public:
        std::optional<kit::Image> find(const std::string& path)
        {
            std::lock_guard guard(_lock);
            return findLocked(path);
        }

        std::optional<kit::Image> load(const std::string& path)
        {
            std::unique_lock hold(_lock);
            // Waits only while this same path is being decoded; loads of other paths go on in
            // parallel.
            _decodeDone.wait(hold, [&] { return !_decoding.contains(path); });
            // Looked up after the wait, since the decode just waited for may have stored the
            // picture. If that one found no file, this caller goes on to try for itself.
            if (auto found = findLocked(path))
                return found;
            _decoding.insert(path);
            // Reading and decoding are slow, so they run unlocked; the path in _decoding keeps a
            // second load of it out meanwhile.
            hold.unlock();
            std::optional<std::string> bytes = ImageCache::read(path);
            std::optional<kit::Image> image;
            if (bytes)
                image = kit::Image::fromBytes(*bytes);
            hold.lock();
            _decoding.erase(path);
            if (image)
                keepLocked(path, *image);
            // Wakes every waiter because they may be waiting for different paths; each checks its
            // own again. The path must already be erased, or its waiters would go back to sleep.
            _decodeDone.notify_all();
            return image;
        }

        kit::Image store(const std::string& path, std::string_view bytes)
        {
            // Decoded before the lock is taken, so lookups on other threads are not held up by it.
            kit::Image image = kit::Image::fromBytes(bytes);
            std::lock_guard guard(_lock);
            keepLocked(path, image);
            return image;
        }

        unsigned decodeCount(const std::string& path)
        {
            std::lock_guard guard(_lock);
            auto found = _decodes.find(path);
            return found == _decodes.end() ? 0 : found->second;
        }

        std::size_t byteSize()
        {
            std::lock_guard guard(_lock);
            return _bytes;
        }

        void clear()
        {
            std::lock_guard guard(_lock);
            _entries.clear();
            _byPath.clear();
            _bytes = 0;
        }

    private:
        struct Entry {
            std::string path;
            kit::Image image;
            std::size_t cost = 0;
        };

        std::optional<kit::Image> findLocked(const std::string& path)
        {
            auto found = _byPath.find(path);
            if (found == _byPath.end())
                return std::nullopt;
            // Splicing relinks the node without copying it, so the iterator held in _byPath stays
            // valid.
            _entries.splice(_entries.begin(), _entries, found->second);
            return found->second->image;
        }

        // The caller must hold _lock. Counts a decode even when the picture turns out too large to
        // keep.
        void keepLocked(const std::string& path, const kit::Image& image)
        {
            ++_decodes[path];
            if (auto found = _byPath.find(path); found != _byPath.end()) {
                // An earlier entry for the path gives back its cost first, or its bytes would be
                // counted twice.
                _bytes -= found->second->cost;
                _entries.erase(found->second);
                _byPath.erase(found);
            }
            std::size_t cost = costOf(image);
            // A picture larger than the whole bound would push out everything and still not fit,
            // so it is returned to the caller but not kept.
            if (cost > DecodedImageCache::byteBound)
                return;
            _entries.push_front({ path, image, cost });
            _byPath[path] = _entries.begin();
            _bytes += cost;
            // With 30 MiB held and 5 MiB added, entries leave the back until at most 32 MiB
            // remain. The new entry is at the front and fits by itself, so it is never the one
            // dropped.
            while (_bytes > DecodedImageCache::byteBound) {
                _bytes -= _entries.back().cost;
                // The map entry goes first, because its key is read from the list entry that is
                // popped next.
                _byPath.erase(_entries.back().path);
                _entries.pop_back();
            }
        }

        std::mutex _lock;
        std::condition_variable _decodeDone;
        // Most recently shown first.
        std::list<Entry> _entries;
        // Has exactly one iterator per list entry, so both containers must change together under
        // _lock.
        std::unordered_map<std::string, std::list<Entry>::iterator> _byPath;
        std::set<std::string> _decoding;
        std::unordered_map<std::string, unsigned> _decodes;
        std::size_t _bytes = 0;
    };

    Store& decodedPictures()
    {
        // Lives for the process: fetch workers are never joined at exit.
        static Store* shared = new Store;
        return *shared;
    }

    void dropAfterMemoryWarning()
    {
        static unsigned warningsSeen = 0;
        unsigned warnings = kit::Application::shared().memoryWarningCount();
        if (warnings == warningsSeen)
            return;
        // Remembers the count acted on, so each rise empties the store once. This static has no
        // lock, which is why the lookup belongs to the main thread.
        warningsSeen = warnings;
        decodedPictures().clear();
    }

} // namespace

std::optional<kit::Image> DecodedImageCache::find(const std::string& path)
{
    dropAfterMemoryWarning();
    return decodedPictures().find(path);
}

std::optional<kit::Image> DecodedImageCache::load(const std::string& path)
{
    return decodedPictures().load(path);
}

kit::Image DecodedImageCache::store(const std::string& path, std::string_view bytes)
{
    return decodedPictures().store(path, bytes);
}

unsigned DecodedImageCache::decodeCount(const std::string& path)
{
    return decodedPictures().decodeCount(path);
}

std::size_t DecodedImageCache::byteSize()
{
    return decodedPictures().byteSize();
}

void DecodedImageCache::clear()
{
    decodedPictures().clear();
}

} // namespace veltrane
