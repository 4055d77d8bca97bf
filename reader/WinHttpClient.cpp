// The HTTP client on Windows' own WinHTTP: one GET per call in a session kept for the
// client's life (so a family of schemas from one server shares its connections), the
// limits of THttpLimits applied and the messages of the libcurl client kept.
//
// Redirects are followed here rather than by WinHTTP, so that their number is bounded by
// THttpLimits and a redirect loop reads as it does with libcurl. The low-speed limit is
// WinHTTP's receive timeout: no byte for LowSpeedSeconds ends the transfer, which is the
// libcurl rule for the default of 1 byte per second. The total time is checked before
// every request and read, and caps each timeout.
#ifdef _WIN32

#include "model/WindowsApi.h"
#include <winhttp.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "model/Text.h"
#include "reader/HttpClient.h"
#include "reader/HttpText.h"
#include "reader/Locations.h"
#include "reader/WinText.h"

namespace velmora {

namespace {

// Closes a WinHTTP handle when it goes out of scope.
class THandle {
public:
    explicit THandle(HINTERNET handle = nullptr) : FHandle(handle) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle() {
        if (FHandle) WinHttpCloseHandle(FHandle);
    }
    HINTERNET Get() const { return FHandle; }

private:
    HINTERNET FHandle;
};

// The cause of a failed WinHTTP call, in libcurl's words where libcurl has words for it.
std::string FailureText(DWORD code) {
    const std::string system = WinErrorText(code, L"winhttp.dll");
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:  // the socket's own timeout, as Wine reports it
            return std::string(kTimeoutReason) + " (" + system + ")";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "Couldn't resolve host name (" + system + ")";
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case WSAECONNREFUSED:
            return "Couldn't connect to server (" + system + ")";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "Weird server reply (" + system + ")";
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
            return "Failure when receiving data from the peer (" + system + ")";
        default: return system;
    }
}

// A header of the response as text; empty when it is absent.
std::wstring QueryText(HINTERNET request, DWORD what) {
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &bytes,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    text.resize(bytes / sizeof(wchar_t));
    return text;
}

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a Location header leads from url: a URL with a scheme as it stands (one other
// than http and https is then refused), a path from the root of url's host, anything
// else relative to url's folder.
std::string RedirectTarget(const std::string& url, const std::string& location) {
    const std::size_t scheme = location.find("://");
    if (scheme != std::string::npos && scheme < location.find_first_of("/?#")) return location;
    if (StartsWith(location, "//")) return url.substr(0, url.find("://") + 1) + location;
    if (StartsWith(location, "/")) {
        const std::size_t hostStart = url.find("://") + 3;
        const std::size_t pathStart = url.find_first_of("/?#", hostStart);
        return url.substr(0, pathStart) + location;
    }
    return NormalizeUrl(UrlFolderPart(url) + location);
}

class TWinHttpClient final : public IHttpClient {
public:
    std::string Get(const std::string& url) override {
        const std::string what = HideUserInfo("Cannot fetch " + url + ": ");
        if (url.find('\0') != std::string::npos) throw EHttpError(what + "the URL holds a NUL byte");
        // WinHTTP's synchronous calls cannot be interrupted: a cancel request is heard
        // before the request and between the pieces of the body.
        if (FControl) FControl->ThrowIfCancelled();
        if (!FSession) {
            FSession = WinHttpOpen(L"Velmora", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0);
            if (!FSession) throw EHttpError(what + FailureText(GetLastError()));
        }
        const ULONGLONG start = GetTickCount64();
        std::string current = url;
        for (long redirects = 0;; ++redirects) {
            std::string location;
            std::string body = Fetch(what, current, start, location);
            if (location.empty()) return body;
            if (redirects >= FLimits.MaxRedirects) throw EHttpError(what + TooManyRedirectsReason(FLimits.MaxRedirects));
            current = RedirectTarget(current, location);
        }
    }

    ~TWinHttpClient() override {
        if (FSession) WinHttpCloseHandle(FSession);
    }

private:
    // The milliseconds left of the whole fetch; raises the timeout when none are.
    // A limit of 0 or less is no limit, as with libcurl; WinHTTP takes timeouts as int.
    DWORD Remaining(const std::string& what, ULONGLONG start) const {
        constexpr ULONGLONG kLongest = INT_MAX;
        if (FLimits.TotalTimeoutMs <= 0) return static_cast<DWORD>(kLongest);
        const ULONGLONG spent = GetTickCount64() - start;
        const ULONGLONG total = static_cast<ULONGLONG>(FLimits.TotalTimeoutMs);
        if (spent >= total)
            throw EHttpError(what + kTimeoutReason + " (more than " + std::to_string(total) + " ms in all)");
        return static_cast<DWORD>(std::min(total - spent, kLongest));
    }

    // One request. A redirect sets location and returns nothing; a 2xx response returns
    // its body; anything else raises EHttpError.
    std::string Fetch(const std::string& what, const std::string& url, ULONGLONG start, std::string& location) {
        auto fail = [&](DWORD code) { throw EHttpError(what + FailureText(code)); };
        std::wstring wurl;
        if (!Utf8ToWide(url, wurl)) throw EHttpError(what + "the URL is not valid UTF-8");
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
            static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(wurl.c_str(), static_cast<DWORD>(wurl.size()), 0, &parts)) {
            const DWORD error = GetLastError();
            if (error == ERROR_WINHTTP_UNRECOGNIZED_SCHEME) throw EHttpError(what + "Unsupported protocol");
            fail(error);
        }
        if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
            throw EHttpError(what + "Unsupported protocol");
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
        // The fragment stays at home; the query goes with the path.
        std::wstring extra(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
        extra = extra.substr(0, extra.find(L'#'));
        if (path.empty()) path = L"/";
        path += extra;

        const DWORD left = Remaining(what, start);
        const DWORD connectMs = FLimits.ConnectTimeoutMs > 0 ? static_cast<DWORD>(FLimits.ConnectTimeoutMs) : left;
        const bool stallLimit = FLimits.LowSpeedSeconds > 0 && FLimits.LowSpeedBytesPerSecond > 0;
        const DWORD stallMs =
            stallLimit ? static_cast<DWORD>(std::min<ULONGLONG>(static_cast<ULONGLONG>(FLimits.LowSpeedSeconds) * 1000,
                                                                INT_MAX))
                       : left;
        THandle connection(WinHttpConnect(FSession, host.c_str(), parts.nPort, 0));
        if (!connection.Get()) fail(GetLastError());
        THandle request(WinHttpOpenRequest(connection.Get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
        if (!request.Get()) fail(GetLastError());
        DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(request.Get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
        if (!WinHttpSetTimeouts(request.Get(), static_cast<int>(std::min(connectMs, left)),
                                static_cast<int>(std::min(connectMs, left)), static_cast<int>(std::min(stallMs, left)),
                                static_cast<int>(std::min(stallMs, left))))
            fail(GetLastError());
        // The wait for the response's headers has a timeout of its own (Wine's default is
        // none): a server that takes the request and never answers has stalled too.
        DWORD headersMs = std::min(stallMs, left);
        WinHttpSetOption(request.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersMs, sizeof headersMs);
        std::wstring headers;
        if (!FAccept.empty()) {
            std::wstring accept;
            if (!Utf8ToWide(FAccept, accept)) throw EHttpError(what + "the Accept header is not valid UTF-8");
            headers = L"Accept: " + accept;
        }
        if (!WinHttpSendRequest(request.Get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !WinHttpReceiveResponse(request.Get(), nullptr))
            fail(GetLastError());

        DWORD status = 0;
        DWORD size = sizeof status;
        if (!WinHttpQueryHeaders(request.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
            fail(GetLastError());
        if (IsRedirect(status)) {
            location = WideToUtf8(QueryText(request.Get(), WINHTTP_QUERY_LOCATION));
            if (!location.empty()) return {};
        }
        if (status < 200 || status > 299) {
            std::string reason = WideToUtf8(QueryText(request.Get(), WINHTTP_QUERY_STATUS_TEXT));
            while (!reason.empty() && static_cast<unsigned char>(reason.back()) <= ' ') reason.pop_back();
            if (reason.empty()) {
                const char* standard = StandardReason(static_cast<long>(status));
                reason = standard ? standard : "HTTP status";
            }
            throw EHttpError(what + std::to_string(status) + " " + reason);
        }
        const std::string tooLarge = what + "the document is larger than " + SizeText(FLimits.MaxBodyBytes);
        // A body whose announced length is too large is refused before it arrives.
        const std::wstring length = QueryText(request.Get(), WINHTTP_QUERY_CONTENT_LENGTH);
        unsigned long long announced = 0;
        bool digits = !length.empty();
        if (digits) {
            for (wchar_t c : length) {
                if (c < L'0' || c > L'9' || announced > (~0ull - 9) / 10) {
                    digits = false;
                    break;
                }
                announced = announced * 10 + static_cast<unsigned>(c - L'0');
            }
            if (digits && announced > FLimits.MaxBodyBytes) throw EHttpError(tooLarge);
        }
        std::string body;
        std::vector<char> buffer(1 << 16);
        for (;;) {
            if (FControl) FControl->ThrowIfCancelled();
            const DWORD now = Remaining(what, start);
            const int stall = static_cast<int>(std::min(stallMs, now));
            WinHttpSetTimeouts(request.Get(), stall, stall, stall, stall);
            DWORD got = 0;
            if (!WinHttpReadData(request.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got))
                fail(GetLastError());
            if (got == 0) break;
            if (got > FLimits.MaxBodyBytes - body.size()) throw EHttpError(tooLarge);
            body.append(buffer.data(), got);
        }
        // WinHTTP ends a body cut short by the server as if it were whole.
        if (digits && body.size() < announced)
            throw EHttpError(what + "Transferred a partial file (transfer closed with " +
                             std::to_string(announced - body.size()) + " bytes remaining to read)");
        return body;
    }

    HINTERNET FSession = nullptr;
};

}  // namespace

std::unique_ptr<IHttpClient> MakeWinHttpClient() { return std::make_unique<TWinHttpClient>(); }

}  // namespace velmora

#endif  // _WIN32
