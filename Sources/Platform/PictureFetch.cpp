/*
 * Decides from the address text whether a picture may be fetched and builds the bounded request
 * for it. mayFetch and request both take a host out of an address with hostOf and classify it with
 * isLocalHost, which tries names first and then numeric forms. The text check does no name lookup,
 * so request also sets refuseLocalPeers for the connection to act on. No state is kept between
 * calls.
 */
#include "Platform/PictureFetch.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace veltrane {

namespace {

    std::string lower(std::string_view text)
    {
        std::string out(text);
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    }

    bool isLocalIpv4(const in_addr& address)
    {
        std::uint32_t value = ntohl(address.s_addr);
        return (value >> 24) == 127 || value == 0 || (value >> 16) == ((169u << 8) | 254u);
    }

    bool isLocalIpv6(const in6_addr& address)
    {
        if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address) || IN6_IS_ADDR_LINKLOCAL(&address))
            return true;
        if (IN6_IS_ADDR_V4MAPPED(&address) || IN6_IS_ADDR_V4COMPAT(&address)) {
            in_addr v4 {};
            std::copy(address.s6_addr + 12, address.s6_addr + 16, reinterpret_cast<unsigned char*>(&v4.s_addr));
            return isLocalIpv4(v4);
        }
        return false;
    }

} // namespace

std::optional<std::string> PictureFetch::hostOf(std::string_view url)
{
    std::string text = lower(url.substr(0, std::min<std::size_t>(url.size(), 8)));
    std::size_t start = text.starts_with("http://") ? 7 : text.starts_with("https://") ? 8 : 0;
    if (start == 0)
        return std::nullopt;
    std::string_view rest = url.substr(start);
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    // The last '@' counts, so "u@x@host" gives "host".
    if (auto at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    std::string_view host;
    if (rest.starts_with('[')) {
        auto close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(1, close - 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    if (host.empty())
        return std::nullopt;
    return lower(host);
}

bool PictureFetch::isLocalAddress(std::string_view address)
{
    std::string text(address);
    in_addr v4 {};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return isLocalIpv4(v4);
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return isLocalIpv6(v6);
    return false;
}

bool PictureFetch::isLocalHost(std::string_view host)
{
    std::string name = lower(host);
    // A trailing dot marks a fully qualified name, so "localhost." has to compare equal to
    // "localhost".
    while (name.ends_with('.'))
        name.pop_back();
    if (name == "localhost" || name.ends_with(".localhost") || name == "ip6-localhost" || name == "ip6-loopback")
        return true;
    if (isLocalAddress(name))
        return true;
    // Forms the resolver also reads as IPv4: "127.1", "2130706433", "0x7f000001".
    in_addr loose {};
    return ::inet_aton(name.c_str(), &loose) == 1 && isLocalIpv4(loose);
}

bool PictureFetch::mayFetch(std::string_view url, std::string_view pageUrl)
{
    auto host = hostOf(url);
    if (!host)
        return false;
    if (!isLocalHost(*host))
        return true;
    // A local picture is allowed only to a page that is itself local; an empty or non-http page
    // address has no host and is refused.
    auto pageHost = hostOf(pageUrl);
    return pageHost && isLocalHost(*pageHost);
}

HttpRequest PictureFetch::request(const std::string& url, std::string_view pageUrl)
{
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    request.maximumBodyBytes = maximumBytes;
    auto pageHost = hostOf(pageUrl);
    request.refuseLocalPeers = !(pageHost && isLocalHost(*pageHost));
    return request;
}

} // namespace veltrane
