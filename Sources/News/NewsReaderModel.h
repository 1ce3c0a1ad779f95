#pragma once

#include "Core/DetailRequest.h"

#include <optional>
#include <string>

namespace veltrane {

// One entry's detail, owned by the reader screen: its id, the detail dictionary once it arrived,
// and the texts the reader shows. Main thread only.
class NewsReaderModel {
public:
    enum class Outcome {
        Failed, // show errorMessage for 2 seconds; the reader stays as it was
        Ignored, // the answer was not a dictionary: nothing is shown
        Shown, // newsItem() holds the new detail; rebuild the content view
        ShownSaved, // the server failed (errorMessage says how): newsItem() holds the saved copy
    };
    struct Change {
        Outcome outcome = Outcome::Ignored;
        std::string errorMessage;
    };

    // Releasing the reader cancels every news-detail task, so no answer reaches a screen that is gone.
    NewsReaderModel(DataLoader& loader, PlistValue newsId);

    // Asks for the detail, with the reader as the task's delegate.
    void load(DataLoader::Delegate delegate);
    Change taskFinished(const Result& result);

    const PlistValue& newsId() const { return _request.id(); }
    const std::optional<PlistDictionary>& newsItem() const { return _newsItem; }
    // Whether newsItem() is the copy kept when the article was last read, not the server's answer.
    bool isSavedCopy() const { return _savedCopy; }

    std::string title() const { return field("title"); }
    std::string publisher() const { return field("publisher"); }
    std::string date() const { return field("date"); }
    std::string photosPath() const { return field("photosPath"); }
    std::string bodys() const { return field("bodys"); }
    // Publisher and date joined by two spaces.
    std::string byline() const { return publisher() + "  " + date(); }
    bool hasPhoto() const { return !photosPath().empty(); }

    static constexpr double errorOverlaySeconds = 2;
    static constexpr const char* savedCopyNote = "显示的是上次保存的文章";

private:
    std::string field(const char* key) const;

    DetailRequest _request;
    std::optional<PlistDictionary> _newsItem;
    bool _savedCopy = false;
};

} // namespace veltrane
