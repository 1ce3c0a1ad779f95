#pragma once

#include "Platform/PlistDictionary.h"
#include "Platform/PlistValue.h"

#include <cstddef>
#include <filesystem>
#include <optional>

namespace veltrane {

// The articles the person opened, kept in Library/Caches/Articles/ so that the reader still shows
// one when the server cannot be reached: one file per article, named by a digest of its id and
// holding the id itself, the most recent `capacity` kept. Saving happens on a worker; reading one
// article is one small file.
class ArticleStore {
public:
    static ArticleStore& shared();
    explicit ArticleStore(std::filesystem::path folder, std::size_t capacity = defaultCapacity);

    // Keeps the article in the background, then drops the least recently saved ones past capacity.
    void saveInBackground(const PlistValue& id, PlistDictionary article);
    // The kept article of this id; nothing when none was kept (or its file is unreadable).
    std::optional<PlistDictionary> saved(const PlistValue& id) const;
    // Blocks until every save has been written (tests, the end of a command).
    void waitIdle();

    const std::filesystem::path& folder() const { return _folder; }
    static constexpr std::size_t defaultCapacity = 50;

private:
    std::filesystem::path pathFor(const PlistValue& id) const;
    void save(const PlistValue& id, const PlistDictionary& article) const;
    void dropPastCapacity() const;

    std::filesystem::path _folder;
    std::size_t _capacity;
};

} // namespace veltrane
