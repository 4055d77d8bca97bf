// The HTTP client through which the reader fetches imported and remotely included
// schemas: one GET per document, the body as bytes. The reader knows only this
// interface; the implementations live in CurlHttpClient.cpp (libcurl, everywhere but
// Windows) and WinHttpClient.cpp (the system's WinHTTP, on Windows).
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "model/Limits.h"
#include "model/RunControl.h"

namespace velmora {

// A failed fetch: "Cannot fetch " + URL + ": " + reason.
class EHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bounds of one fetch. The defaults are the program's; tests shorten them. A time
// of 0 sets no bound (the connection then waits as long as the whole fetch may).
struct THttpLimits {
    long ConnectTimeoutMs = limits::kHttpConnectTimeoutSeconds * 1000;
    long LowSpeedBytesPerSecond = limits::kHttpLowSpeedBytesPerSecond;
    long LowSpeedSeconds = limits::kHttpLowSpeedSeconds;
    long TotalTimeoutMs = limits::kHttpTotalSeconds * 1000;
    long MaxRedirects = limits::kHttpMaxRedirects;
    std::size_t MaxBodyBytes = limits::kMaxFetchBytes;
    // All fetches between two BeginLoad calls together (redirects and failed fetches too).
    long LoadTotalMs = limits::kHttpLoadSeconds * 1000;
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    // GET of an absolute http or https URL, following redirects; the body byte for
    // byte. Any failure, a status other than 2xx among them, raises EHttpError.
    virtual std::string Get(const std::string& url) = 0;

    // The Accept request header sent with every GET (none when empty).
    void SetAccept(std::string accept) { FAccept = std::move(accept); }
    const std::string& Accept() const { return FAccept; }

    void SetLimits(const THttpLimits& limits) { FLimits = limits; }
    const THttpLimits& Limits() const { return FLimits; }

    // A fetch under way ends with ECancelled soon after Control's cancel request.
    void SetRunControl(const TRunControl* Control) { FControl = Control; }

    // A new load begins: its fetches share a fresh LoadTotalMs.
    void BeginLoad() { FLoadSpentMs = 0; }

protected:
    std::string FAccept;
    THttpLimits FLimits;
    const TRunControl* FControl = nullptr;
    long FLoadSpentMs = 0;  // the time the fetches of the current load have taken
};

#ifdef _WIN32
// The client on WinHTTP. Thread-compatible: one client per thread.
std::unique_ptr<IHttpClient> MakeWinHttpClient();
#else
// The client on libcurl. Thread-compatible: one client per thread.
std::unique_ptr<IHttpClient> MakeCurlHttpClient();
#endif

// The client of this system: WinHTTP on Windows, libcurl elsewhere.
inline std::unique_ptr<IHttpClient> MakePlatformHttpClient() {
#ifdef _WIN32
    return MakeWinHttpClient();
#else
    return MakeCurlHttpClient();
#endif
}

}  // namespace velmora
