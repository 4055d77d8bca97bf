#include "reader/Locations.h"

#include "model/Text.h"

namespace velmora {

namespace {

bool ContainsNoCase(std::string_view s, std::string_view lowerNeedle) {
    if (lowerNeedle.size() > s.size()) return false;
    for (std::size_t i = 0; i + lowerNeedle.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < lowerNeedle.size() && LowerAscii(s[i + k]) == lowerNeedle[k]) ++k;
        if (k == lowerNeedle.size()) return true;
    }
    return false;
}

bool StartsWithNoCase(std::string_view s, std::string_view lowerPrefix) {
    return s.size() >= lowerPrefix.size() && SameText(s.substr(0, lowerPrefix.size()), lowerPrefix);
}

// Removes the dot segments of a URL path in one pass (the algorithm of RFC 3986,
// section 5.2.4, with an index in place of cutting the input's front).
std::string RemoveDotSegments(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    auto popSegment = [&out] {
        const std::size_t slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    std::size_t i = 0;
    while (i < in.size()) {
        const std::string_view rest = in.substr(i);
        if (StartsWith(rest, "../")) {
            i += 3;
        } else if (StartsWith(rest, "./")) {
            i += 2;
        } else if (StartsWith(rest, "/./")) {
            i += 2;
        } else if (rest == "/.") {
            out += '/';
            break;
        } else if (StartsWith(rest, "/../")) {
            i += 3;
            popSegment();
        } else if (rest == "/..") {
            popSegment();
            out += '/';
            break;
        } else if (rest == "." || rest == "..") {
            break;
        } else {
            const std::size_t end = in.find('/', i + 1);
            const std::size_t stop = end == std::string_view::npos ? in.size() : end;
            out.append(in.substr(i, stop - i));
            i = stop;
        }
    }
    return out;
}

}  // namespace

bool IsRemoteLocation(std::string_view name) {
    return ContainsNoCase(name, "http://") || ContainsNoCase(name, "https://");
}

bool IsAbsoluteUrl(std::string_view text) {
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

std::string_view FolderPart(std::string_view path) {
#ifdef _WIN32
    const std::size_t p = path.find_last_of("/\\:");
#else
    const std::size_t p = path.rfind('/');
#endif
    return p == std::string_view::npos ? std::string_view() : path.substr(0, p + 1);
}

std::string UrlFolderPart(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t pathStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t tail = url.find_first_of("?#", pathStart);
    const std::string_view head = url.substr(0, tail);
    const std::size_t p = head.find_last_of("/\\");
    if (p == std::string_view::npos || p < pathStart) return std::string(head) + "/";
    return std::string(head.substr(0, p + 1));
}

std::string NormalizeUrl(std::string_view url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return std::string(url);
    std::string out = LowerCase(url.substr(0, sep));
    out += "://";
    const std::size_t authStart = sep + 3;
    std::size_t authEnd = url.find_first_of("/?#", authStart);
    if (authEnd == std::string_view::npos) authEnd = url.size();
    // The host (after any user information) in lower case; the port is digits.
    const std::string_view authority = url.substr(authStart, authEnd - authStart);
    const std::size_t at = authority.rfind('@');
    const std::size_t hostStart = at == std::string_view::npos ? 0 : at + 1;
    out.append(authority.substr(0, hostStart));
    out += LowerCase(authority.substr(hostStart));

    std::size_t pathEnd = url.find_first_of("?#", authEnd);
    if (pathEnd == std::string_view::npos) pathEnd = url.size();
    const std::string path = RemoveDotSegments(url.substr(authEnd, pathEnd - authEnd));
    out += path.empty() || path[0] != '/' ? "/" + path : path;
    if (pathEnd < url.size() && url[pathEnd] == '?') {
        const std::size_t fragment = url.find('#', pathEnd);
        out.append(url.substr(pathEnd, fragment == std::string_view::npos ? std::string_view::npos : fragment - pathEnd));
    }
    return out;
}

std::string HideUserInfo(std::string_view text) {
    std::string out;
    std::size_t done = 0;  // text before this is in out
    for (std::size_t sep = text.find("://"); sep != std::string_view::npos; sep = text.find("://", sep + 3)) {
        const std::size_t authStart = sep + 3;
        // The authority ends where the path, query or fragment begins, or where the URL
        // itself ends inside a message (a blank, a quote, a bracket).
        std::size_t authEnd = text.find_first_of("/?#\\ \t\r\n\"'<>()[]", authStart);
        if (authEnd == std::string_view::npos) authEnd = text.size();
        const std::size_t at = text.substr(authStart, authEnd - authStart).rfind('@');
        if (at == std::string_view::npos) continue;
        out.append(text.substr(done, authStart - done));
        done = authStart + at + 1;
    }
    if (done == 0) return std::string(text);
    out.append(text.substr(done));
    return out;
}

}  // namespace velmora
