#include "reader/XmlCatalogs.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#ifdef VELMORA_HAVE_LIBXML2
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#endif

#include "reader/FileIO.h"

namespace velmora {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

#ifdef VELMORA_HAVE_LIBXML2
// libxml2 reports a catalog it cannot parse on its own; the error raised here says it.
void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}
#endif

}  // namespace

std::optional<std::string> PathOfFileUri(const std::string& Uri) {
    std::string_view rest(Uri);
    if (rest.substr(0, 7) != "file://") return std::nullopt;
    rest.remove_prefix(7);
    if (!rest.empty() && rest.front() != '/') {  // file://host/path: only the local host
        const std::size_t slash = rest.find('/');
        if (rest.substr(0, slash) != "localhost") return std::nullopt;
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash);
    }
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 && HexDigit(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
#ifdef _WIN32
    // file:///C:/dir/x.xsd names C:/dir/x.xsd.
    if (path.size() > 2 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == ':')
        path.erase(0, 1);
#endif
    return path;
}

#ifdef VELMORA_HAVE_LIBXML2

TXmlCatalogs::TXmlCatalogs(const std::vector<std::string>& Files) {
    xmlInitParser();
    const auto fail = [this](const std::string& Message) {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        for (void* catalog : FCatalogs) xmlFreeCatalog(static_cast<xmlCatalogPtr>(catalog));
        FCatalogs.clear();
        throw std::runtime_error(Message);
    };
    xmlSetGenericErrorFunc(nullptr, &Silent);
    xmlSetStructuredErrorFunc(nullptr, &SilentStructured);
    for (const std::string& file : Files) {
        // libxml2 takes a missing file for an empty catalog, and reads a catalog only when
        // it is first asked: both are checked here, so that a bad file is named at once.
        if (!FileExists(file)) fail("Cannot read the XML catalog " + file + ": no such file");
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(file.c_str(), nullptr), &std::free);
        if (!real) fail("Cannot read the XML catalog " + file + ": " + std::strerror(errno));
        xmlDocPtr doc = xmlReadFile(real.get(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) fail("Cannot read the XML catalog " + file + ": not well-formed XML");
        const xmlNode* root = xmlDocGetRootElement(doc);
        const bool isCatalog = root && xmlStrEqual(root->name, BAD_CAST "catalog") && root->ns &&
                               xmlStrEqual(root->ns->href, BAD_CAST "urn:oasis:names:tc:entity:xmlns:xml:catalog");
        xmlFreeDoc(doc);
        if (!isCatalog) fail("Cannot read the XML catalog " + file + ": its root is no OASIS catalog element");
        // Relative entries resolve against the catalog's own place.
        xmlCatalogPtr catalog = xmlLoadACatalog(real.get());
        if (!catalog) fail("Cannot read the XML catalog " + file + ": not a catalog");
        FCatalogs.push_back(catalog);
    }
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

TXmlCatalogs::~TXmlCatalogs() {
    for (void* catalog : FCatalogs) xmlFreeCatalog(static_cast<xmlCatalogPtr>(catalog));
}

std::optional<std::string> TXmlCatalogs::Resolve(const std::string& Uri) const {
    const auto* uri = reinterpret_cast<const xmlChar*>(Uri.c_str());
    // A catalog it reaches through nextCatalog is read now; one that is damaged counts as
    // empty, quietly.
    struct TQuiet {
        TQuiet() {
            xmlSetGenericErrorFunc(nullptr, &Silent);
            xmlSetStructuredErrorFunc(nullptr, &SilentStructured);
        }
        ~TQuiet() {
            xmlSetGenericErrorFunc(nullptr, nullptr);
            xmlSetStructuredErrorFunc(nullptr, nullptr);
        }
    } quiet;
    for (void* entry : FCatalogs) {
        auto* catalog = static_cast<xmlCatalogPtr>(entry);
        xmlChar* found = xmlACatalogResolveURI(catalog, uri);
        if (!found) found = xmlACatalogResolveSystem(catalog, uri);
        if (!found) continue;
        std::string target(reinterpret_cast<const char*>(found));
        xmlFree(found);
        if (auto path = PathOfFileUri(target)) return path;
        return target;
    }
    return std::nullopt;
}

#else

TXmlCatalogs::TXmlCatalogs(const std::vector<std::string>& Files) {
    if (!Files.empty())
        throw std::runtime_error("Cannot read the XML catalog " + Files.front() +
                                 ": this build has no XML catalog support (libxml2)");
}

TXmlCatalogs::~TXmlCatalogs() = default;

std::optional<std::string> TXmlCatalogs::Resolve(const std::string&) const { return std::nullopt; }

#endif

}  // namespace velmora
