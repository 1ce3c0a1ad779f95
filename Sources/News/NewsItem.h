#pragma once

#include <optional>
#include <string>

namespace veltrane {

// A plain record of optional texts that the news item view renders (the notification detail fills
// one too).
struct NewsItem {
    std::optional<std::string> title;
    std::optional<std::string> iconUrl; // no view shows it; the notification detail leaves it empty
    std::optional<std::string> description;
    std::optional<std::string> pubDate;
    std::optional<std::string> source;
};

} // namespace veltrane
