// Texts of failed fetches that both HTTP clients (libcurl and WinHTTP) write alike: the
// reason phrase of a status, the size in "larger than ...", and the reasons of a timeout
// and of too many redirects.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

// The reason phrase of a status when the server sent none (HTTP/2 has none); nullptr
// for a status without a standard phrase.
const char* StandardReason(long code);

// "64 MiB" for whole MiB, "4096 bytes" otherwise.
std::string SizeText(std::size_t bytes);

// libcurl's words for a timeout and for a redirect loop; the WinHTTP client uses them too,
// so a message reads the same on every system.
inline constexpr const char* kTimeoutReason = "Timeout was reached";
std::string TooManyRedirectsReason(long maxRedirects);

}  // namespace velmora
