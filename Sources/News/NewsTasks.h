#pragma once

namespace veltrane {

// The news subsystem's task types: a page of the list (its first page also kept as the offline
// cache, the one page the list shows after a refresh) and an article.
class NewsTasks {
public:
    static void install();
};

} // namespace veltrane
