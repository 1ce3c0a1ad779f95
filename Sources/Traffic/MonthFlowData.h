#pragma once

#include <cstdint>
#include <string>

namespace veltrane {

// One month of traffic: the month "yyyy-MM" and four byte counters. Totals are plain 32-bit values
// that wrap modulo 2^32. Without a key the same type carries one sample of the interface counters.
class MonthFlowData {
public:
    MonthFlowData() = default;
    MonthFlowData(std::string key, std::uint32_t wifiSent, std::uint32_t wifiReceived, std::uint32_t WWANSent,
        std::uint32_t WWANReceived)
        : _key(std::move(key))
        , _wifiSent(wifiSent)
        , _wifiReceived(wifiReceived)
        , _WWANSent(WWANSent)
        , _WWANReceived(WWANReceived)
    {
    }

    const std::string& key() const { return _key; }
    std::uint32_t wifiSent() const { return _wifiSent; }
    std::uint32_t wifiReceived() const { return _wifiReceived; }
    std::uint32_t WWANSent() const { return _WWANSent; }
    std::uint32_t WWANReceived() const { return _WWANReceived; }

    void setKey(std::string key) { _key = std::move(key); }
    void setWifiSent(std::uint32_t bytes) { _wifiSent = bytes; }
    void setWifiReceived(std::uint32_t bytes) { _wifiReceived = bytes; }
    void setWWANSent(std::uint32_t bytes) { _WWANSent = bytes; }
    void setWWANReceived(std::uint32_t bytes) { _WWANReceived = bytes; }

    bool operator==(const MonthFlowData&) const = default;

private:
    std::string _key;
    std::uint32_t _wifiSent = 0;
    std::uint32_t _wifiReceived = 0;
    std::uint32_t _WWANSent = 0;
    std::uint32_t _WWANReceived = 0;
};

} // namespace veltrane
