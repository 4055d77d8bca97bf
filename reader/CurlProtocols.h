// The restriction of every libcurl fetch, and every redirect it follows, to http and
// https: the string options where the loaded libcurl has them (7.85 and later), the
// older bit masks where it does not. Kept apart from the client so that the fallback
// can be tried without an old libcurl.
#pragma once

// The older options are deprecated in new headers; they are used on purpose here.
#ifndef CURL_DISABLE_DEPRECATION
#define CURL_DISABLE_DEPRECATION 1
#endif
#include <curl/curl.h>

namespace velmora {

// Set(option, value) sets one option on the handle and answers libcurl's code. True
// when the fetch is restricted; false when this libcurl takes neither form, and then
// nothing may be fetched: no fetch ever runs unrestricted.
template <class TSetOption>
bool RestrictToHttp(TSetOption&& Set) {
    if (Set(CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK)
        return true;
    const long mask = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return Set(CURLOPT_PROTOCOLS, mask) == CURLE_OK && Set(CURLOPT_REDIR_PROTOCOLS, mask) == CURLE_OK;
}

}  // namespace velmora
