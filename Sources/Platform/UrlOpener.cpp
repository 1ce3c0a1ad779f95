/*
 * Keeps the process-wide opener behind one lock; the desktop opener is built on first use, whether
 * that is a read or a replacement.
 */
#include "Platform/UrlOpener.h"

#include "Platform/SystemUrlOpener.h"

#include <mutex>

namespace veltrane {

namespace {
    std::mutex openerLock;
    std::shared_ptr<UrlOpener>& currentOpener()
    {
        static std::shared_ptr<UrlOpener> opener = std::make_shared<SystemUrlOpener>();
        return opener;
    }
} // namespace

std::shared_ptr<UrlOpener> UrlOpener::shared()
{
    std::lock_guard guard(openerLock);
    // The caller gets its own reference, so an opener in use outlives a replacement made
    // meanwhile.
    return currentOpener();
}

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener)
{
    std::lock_guard guard(openerLock);
    currentOpener() = std::move(opener);
}

} // namespace veltrane
