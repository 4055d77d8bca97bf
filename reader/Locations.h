// The names of schema documents: local paths and URLs, how a schemaLocation is
// joined to the document that names it, and the normal form under which two names
// of one document compare equal.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// True when the name, lower-cased, contains "http://" or "https://": a document
// fetched over HTTP, whose includes are fetched too.
bool IsRemoteLocation(std::string_view name);

// True when the text, lower-cased, begins with "http://" or "https://".
bool IsAbsoluteUrl(std::string_view text);

// The folder part of a local path, separator included; empty when it has none. On
// Windows the separators are "/", "\" and ":", elsewhere "/".
std::string_view FolderPart(std::string_view path);

// The folder part of a URL: up to and including its last "/" or "\" before any query
// or fragment. A URL that names only a host gets a "/".
std::string UrlFolderPart(std::string_view url);

// The normal form of a URL: scheme and host in lower case, the dot segments ("." and
// "..") of the path removed, an empty path made "/", the fragment dropped. A text
// without "://" comes back unchanged.
std::string NormalizeUrl(std::string_view url);

// The text with the user information (a name and password before "@") of every URL in
// it removed: "http://ann:secret@host/a.xsd" reads "http://host/a.xsd". Every message
// that names a location passes through this, so that no password is ever shown.
std::string HideUserInfo(std::string_view text);

}  // namespace velmora
