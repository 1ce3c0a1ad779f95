#pragma once

#include "DevServer/PushHub.h"
#include "DevServer/ServerStore.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veltrane::devserver {

struct ListenPorts {
    int http = 0;
    int tls = 0;
    int apn = 0;
};

// What every route needs: the store, the push hub and where the listeners are.
struct ServerContext {
    ServerStore& store;
    PushHub& push;
    ListenPorts ports;
    double pushWaitSeconds = 25;
    std::size_t maximumBackupBodyBytes = std::size_t { 512 } << 20;
    // The company directory never changes while the server runs: its answers are made once.
    std::mutex directoryCacheMutex;
    std::unordered_map<std::string, std::string> directoryCache;
    // News pages are made again only once the news changed; a page's links carry the host it was asked on.
    std::mutex newsCacheMutex;
    NewsGeneration newsCacheGeneration;
    std::unordered_map<std::string, std::string> newsPageCache;
};

} // namespace veltrane::devserver
