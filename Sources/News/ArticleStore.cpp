#include "News/ArticleStore.h"

#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/WorkerPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace veltrane {

namespace {

    WorkerPool& saver()
    {
        static WorkerPool* pool = new WorkerPool(1);
        return *pool;
    }

    // FNV-1a over the id's property-list text: a stable, file-safe name for any kind of id.
    std::string digestOf(const PlistValue& id)
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : id.toXml()) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return text;
    }

} // namespace

ArticleStore& ArticleStore::shared()
{
    // The folder follows the home, which tests and --home change after start. Main thread only.
    static ArticleStore* store = nullptr;
    static std::filesystem::path home;
    if (!store || home != Sandbox::cachesDirectory()) {
        home = Sandbox::cachesDirectory();
        delete store;
        store = new ArticleStore(home / "Articles");
    }
    return *store;
}

ArticleStore::ArticleStore(std::filesystem::path folder, std::size_t capacity)
    : _folder(std::move(folder))
    , _capacity(capacity)
{
}

std::filesystem::path ArticleStore::pathFor(const PlistValue& id) const
{
    return _folder / (digestOf(id) + ".plist");
}

void ArticleStore::saveInBackground(const PlistValue& id, PlistDictionary article)
{
    // The job holds its own copy of where to write: the shared store is made anew when the home changes.
    saver().submit([store = *this, id, article = std::move(article)] {
        store.save(id, article);
        store.dropPastCapacity();
    });
}

void ArticleStore::save(const PlistValue& id, const PlistDictionary& article) const
{
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    PlistValue kept(PlistDictionary { { "id", id }, { "article", PlistValue(article) } });
    if (!AtomicFile::write(pathFor(id), kept.toXml()))
        Log::warning("could not keep the article " + id.text() + " for reading offline");
}

void ArticleStore::dropPastCapacity() const
{
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    for (const auto& entry : std::filesystem::directory_iterator(_folder, error))
        if (entry.path().extension() == ".plist")
            files.emplace_back(entry.last_write_time(error), entry.path());
    if (files.size() <= _capacity)
        return;
    std::sort(files.begin(), files.end());
    for (std::size_t index = 0; index + _capacity < files.size(); ++index)
        std::filesystem::remove(files[index].second, error);
}

std::optional<PlistDictionary> ArticleStore::saved(const PlistValue& id) const
{
    std::ifstream file(pathFor(id), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    auto kept = PlistValue::parse(bytes.str());
    // Two ids that share a digest never show each other's article.
    const PlistValue* keptId = kept ? kept->get("id") : nullptr;
    const PlistValue* article = kept ? kept->get("article") : nullptr;
    if (!keptId || *keptId != id || !article || !article->isDictionary())
        return std::nullopt;
    return article->dictionary();
}

void ArticleStore::waitIdle()
{
    saver().waitIdle();
}

} // namespace veltrane
