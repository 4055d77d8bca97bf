// The HTTP client on libcurl: one GET per call on a reused easy handle (so a family
// of schemas from one server shares its connection), redirects followed, every
// limit of THttpLimits applied, the body capped while it arrives. Every option is
// checked as it is set: a libcurl that refuses one fetches nothing.
#include "reader/CurlProtocols.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "reader/HttpClient.h"
#include "reader/HttpText.h"
#include "reader/Locations.h"
#include "reader/RuntimeLibrary.h"

namespace velmora {

namespace {

// libcurl, and the thirty-odd libraries it brings along, is loaded on the first fetch
// rather than at start: most runs read local files only, and mapping those libraries
// costs every run tens of milliseconds of page faults.
struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// The loaded and initialised library, or nullptr when it cannot be loaded. A
// function-local static runs the loading and curl_global_init (not thread-safe) once.
const CurlApi* Curl() {
    static const CurlApi* const api = []() -> const CurlApi* {
        TRuntimeLibrary lib("libcurl.so.4");
        static CurlApi a;
        lib.Load(a.global_init, "curl_global_init");
        lib.Load(a.easy_init, "curl_easy_init");
        lib.Load(a.easy_reset, "curl_easy_reset");
        lib.Load(a.easy_cleanup, "curl_easy_cleanup");
        lib.Load(a.easy_setopt, "curl_easy_setopt");
        lib.Load(a.easy_perform, "curl_easy_perform");
        lib.Load(a.easy_getinfo, "curl_easy_getinfo");
        lib.Load(a.easy_strerror, "curl_easy_strerror");
        lib.Load(a.slist_append, "curl_slist_append");
        lib.Load(a.slist_free_all, "curl_slist_free_all");
        if (!lib.Complete() || a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &a;
    }();
    return api;
}

// The state of one transfer, shared with the callbacks.
struct Transfer {
    CURL* Handle = nullptr;
    std::string Body;
    std::size_t MaxBody = 0;
    bool TooLarge = false;
    bool OutOfMemory = false;
    bool BadStatus = false;
    std::string Reason;  // the reason phrase of the last status line received
    const TRunControl* Control = nullptr;
};

// Called about once a second while a transfer idles, and after each piece it moves:
// a cancel request aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<Transfer*>(user);
    return t.Control && t.Control->Cancelled() ? 1 : 0;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The body of a failed response is not wanted; stop at its first bytes.
    long code = 0;
    Curl()->easy_getinfo(t.Handle, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || code > 299) {
        t.BadStatus = true;
        return 0;
    }
    if (n > t.MaxBody - t.Body.size()) {
        t.TooLarge = true;
        return 0;
    }
    try {
        t.Body.append(data, n);
    } catch (...) {  // nothing may be thrown through libcurl
        t.OutOfMemory = true;
        return 0;
    }
    return n;
}

// Keeps the reason phrase of each status line ("HTTP/1.1 404 Not Found"); after the
// redirects the last one is the final response's.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        std::size_t p = line.find(' ');
        if (p != std::string_view::npos) p = line.find_first_not_of(' ', p);
        if (p != std::string_view::npos) p = line.find(' ', p);  // after the status code
        std::string_view reason = p == std::string_view::npos ? std::string_view() : line.substr(p + 1);
        while (!reason.empty() && static_cast<unsigned char>(reason.back()) <= ' ') reason.remove_suffix(1);
        while (!reason.empty() && reason.front() == ' ') reason.remove_prefix(1);
        t.Reason.assign(reason);
    }
    return n;
}

// How far the time a transfer took, as measured here, may fall short of libcurl's own.
constexpr long kClockSlackMs = 100;

class TCurlHttpClient final : public IHttpClient {
public:
    ~TCurlHttpClient() override {
        if (FHandle) Curl()->easy_cleanup(FHandle);
    }

    std::string Get(const std::string& url) override {
        // Every message names the URL without its user information (no password is shown).
        auto fail = [&url](const std::string& cause) -> EHttpError {
            return EHttpError(HideUserInfo("Cannot fetch " + url + ": " + cause));
        };
        if (url.find('\0') != std::string::npos) throw fail("the URL holds a NUL byte");
        const CurlApi* curl = Curl();
        if (!curl) throw fail("libcurl could not be loaded or initialised");
        if (!FHandle) FHandle = curl->easy_init();
        if (!FHandle) throw fail("libcurl could not be initialised");
        curl->easy_reset(FHandle);  // keeps the connection cache

        // What is left of the load's time for fetches; this fetch may take no more.
        const long loadLeftMs = FLimits.LoadTotalMs - FLoadSpentMs;
        if (loadLeftMs <= 0) throw fail(LoadTimeText());
        const long timeoutMs = std::min(FLimits.TotalTimeoutMs, loadLeftMs);

        Transfer t;
        t.Handle = FHandle;
        t.MaxBody = FLimits.MaxBodyBytes;
        t.Control = FControl;
        if (FControl) FControl->ThrowIfCancelled();
        char errorText[CURL_ERROR_SIZE] = {0};
        const std::string acceptLine = "Accept:" + (FAccept.empty() ? std::string() : " " + FAccept);
        const std::unique_ptr<curl_slist, decltype(curl->slist_free_all)> headers(
            curl->slist_append(nullptr, acceptLine.c_str()), curl->slist_free_all);
        if (!headers) throw fail("out of memory");

        CURL* h = FHandle;
        // The handle outlives this call: it must not keep pointers into this frame,
        // however the call ends.
        struct Unhook {
            const CurlApi* Curl;
            CURL* Handle;
            ~Unhook() {
                Curl->easy_setopt(Handle, CURLOPT_HTTPHEADER, nullptr);
                Curl->easy_setopt(Handle, CURLOPT_ERRORBUFFER, nullptr);
                Curl->easy_setopt(Handle, CURLOPT_WRITEDATA, nullptr);
                Curl->easy_setopt(Handle, CURLOPT_HEADERDATA, nullptr);
                Curl->easy_setopt(Handle, CURLOPT_XFERINFODATA, nullptr);
            }
        } unhook{curl, h};
        auto set = [&](CURLoption option, const char* name, auto value) {
            const CURLcode rc = curl->easy_setopt(h, option, value);
            if (rc != CURLE_OK)
                throw fail(std::string("libcurl refuses the option ") + name + " (" + curl->easy_strerror(rc) + ")");
        };
        set(CURLOPT_URL, "CURLOPT_URL", url.c_str());
        set(CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L);
        set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
        // Fetches and redirects over http and https only (never file://, ftp://, ...).
        const bool restricted = RestrictToHttp([&](CURLoption option, auto value) {
            return curl->easy_setopt(h, option, value);
        });
        if (!restricted) throw fail("this libcurl cannot restrict fetches to http and https");
        set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
        set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", FLimits.MaxRedirects);
        set(CURLOPT_CONNECTTIMEOUT_MS, "CURLOPT_CONNECTTIMEOUT_MS", FLimits.ConnectTimeoutMs);
        set(CURLOPT_TIMEOUT_MS, "CURLOPT_TIMEOUT_MS", timeoutMs);
        set(CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", FLimits.LowSpeedBytesPerSecond);
        set(CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", FLimits.LowSpeedSeconds);
        // Refuses a body whose announced length is too large before it arrives;
        // OnBody stops one without a length.
        set(CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE", static_cast<curl_off_t>(FLimits.MaxBodyBytes));
        set(CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER", headers.get());
        set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &OnBody);
        set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &t);
        set(CURLOPT_HEADERFUNCTION, "CURLOPT_HEADERFUNCTION", &OnHeader);
        set(CURLOPT_HEADERDATA, "CURLOPT_HEADERDATA", &t);
        set(CURLOPT_ERRORBUFFER, "CURLOPT_ERRORBUFFER", errorText);
        set(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", &OnProgress);
        set(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", &t);
        set(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);

        const auto started = std::chrono::steady_clock::now();
        const CURLcode rc = curl->easy_perform(h);
        const long tookMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
        FLoadSpentMs += tookMs;
        // The transfer ran into what was left of the load's time, not into its own limit
        // (libcurl's clock and this one differ by a few milliseconds): the load's time is up.
        const bool loadTimeUp = rc == CURLE_OPERATION_TIMEDOUT && timeoutMs < FLimits.TotalTimeoutMs &&
                                tookMs + kClockSlackMs >= timeoutMs;
        if (loadTimeUp) FLoadSpentMs = std::max(FLoadSpentMs, FLimits.LoadTotalMs);
        long code = 0;
        curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);

        if (rc == CURLE_ABORTED_BY_CALLBACK && t.Control && t.Control->Cancelled()) throw ECancelled();
        if (t.OutOfMemory) throw fail("out of memory");
        if (t.TooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            throw fail("the document is larger than " + SizeText(FLimits.MaxBodyBytes));
        if (t.BadStatus || (rc == CURLE_OK && (code < 200 || code > 299))) {
            std::string reason = t.Reason;
            if (reason.empty()) {
                const char* standard = StandardReason(code);
                reason = standard ? standard : "HTTP status";
            }
            throw fail(std::to_string(code) + " " + reason);
        }
        if (loadTimeUp) throw fail(LoadTimeText());
        if (rc != CURLE_OK) {
            std::string cause = curl->easy_strerror(rc);
            std::string_view detail(errorText);
            while (!detail.empty() && static_cast<unsigned char>(detail.back()) <= ' ') detail.remove_suffix(1);
            if (!detail.empty() && detail != cause) cause += " (" + std::string(detail) + ")";
            throw fail(cause);
        }
        return std::move(t.Body);
    }

private:
    std::string LoadTimeText() const {
        const long ms = FLimits.LoadTotalMs;
        const std::string amount = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        return "the fetches of this load took more than " + amount + " in all (the load's time limit)";
    }

    CURL* FHandle = nullptr;
};

}  // namespace

std::unique_ptr<IHttpClient> MakeCurlHttpClient() { return std::make_unique<TCurlHttpClient>(); }

}  // namespace velmora
