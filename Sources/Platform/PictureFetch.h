#pragma once

#include "Platform/HttpClient.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The rules every picture fetch keeps, whoever names the address (a feed, an article's <img>, a CSS
// background): only http and https, a time-out and a size bound, and never a host on this machine
// or the local link, which a server's page could otherwise use to reach services that trust
// loopback, unless the page itself came from such a host (the development server on 127.0.0.1).
class PictureFetch {
public:
    static constexpr double timeoutSeconds = 60;
    static constexpr std::size_t maximumBytes = std::size_t { 16 } << 20;

    // Whether the picture at `url` may be fetched for a page that came from `pageUrl` (empty: the
    // page came from no server, so no local host is allowed).
    static bool mayFetch(std::string_view url, std::string_view pageUrl);
    // The request for a picture that may be fetched, with the bounds above; a page from a remote
    // host also has a name that resolves to this machine refused once connected.
    static HttpRequest request(const std::string& url, std::string_view pageUrl);

    // The host of an http(s) address, lower-case, without brackets or port; nothing otherwise.
    static std::optional<std::string> hostOf(std::string_view url);
    // Names and literal addresses of this machine and the link: localhost, 127/8, 0.0.0.0, ::1,
    // 169.254/16, fe80::/10, and IPv4 mapped into IPv6 of those.
    static bool isLocalHost(std::string_view host);
    // A numeric address (as a connection reports its peer) that is loopback or link-local.
    static bool isLocalAddress(std::string_view address);
};

} // namespace veltrane
