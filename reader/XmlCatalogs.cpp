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
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#endif

#include "reader/FileIO.h"
#ifdef VELMORA_HAVE_LIBXML2
#include "reader/RuntimeLibrary.h"
#endif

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

// The functions of libxml2 the catalogs use. The library is opened at run time, the first
// time a catalog is read: loading it (and the Unicode library it needs) would cost every
// run a few milliseconds, most of a small schema's conversion, and most runs name no
// catalog.
struct XmlApi {
    decltype(&::xmlInitParser) InitParser;
    decltype(&::xmlSetGenericErrorFunc) SetGenericErrorFunc;
    decltype(&::xmlSetStructuredErrorFunc) SetStructuredErrorFunc;
    decltype(&::xmlReadFile) ReadFile;
    decltype(&::xmlDocGetRootElement) DocGetRootElement;
    decltype(&::xmlFreeDoc) FreeDoc;
    decltype(&::xmlLoadACatalog) LoadACatalog;
    decltype(&::xmlFreeCatalog) FreeCatalog;
    decltype(&::xmlACatalogResolveURI) ACatalogResolveURI;
    decltype(&::xmlACatalogResolveSystem) ACatalogResolveSystem;
    xmlFreeFunc* Free;  // the library's deallocator (a variable of it), for the strings it returns
};

// The loaded and initialised library, or nullptr when it cannot be loaded. A
// function-local static loads it and runs xmlInitParser (not thread-safe) once.
const XmlApi* Xml() {
    static const XmlApi* const api = []() -> const XmlApi* {
        TRuntimeLibrary lib("libxml2.so.2");
        static XmlApi a;
        lib.Load(a.InitParser, "xmlInitParser");
        lib.Load(a.SetGenericErrorFunc, "xmlSetGenericErrorFunc");
        lib.Load(a.SetStructuredErrorFunc, "xmlSetStructuredErrorFunc");
        lib.Load(a.ReadFile, "xmlReadFile");
        lib.Load(a.DocGetRootElement, "xmlDocGetRootElement");
        lib.Load(a.FreeDoc, "xmlFreeDoc");
        lib.Load(a.LoadACatalog, "xmlLoadACatalog");
        lib.Load(a.FreeCatalog, "xmlFreeCatalog");
        lib.Load(a.ACatalogResolveURI, "xmlACatalogResolveURI");
        lib.Load(a.ACatalogResolveSystem, "xmlACatalogResolveSystem");
        lib.Load(a.Free, "xmlFree");
        if (!lib.Complete()) return nullptr;
        a.InitParser();
        return &a;
    }();
    return api;
}

// An element's name or namespace is the given one.
bool SameXmlName(const xmlChar* Name, const char* Expected) {
    return Name && std::strcmp(reinterpret_cast<const char*>(Name), Expected) == 0;
}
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
    if (Files.empty()) return;
    const XmlApi* xml = Xml();
    if (!xml)
        throw std::runtime_error("Cannot read the XML catalog " + Files.front() +
                                 ": the XML library libxml2 (libxml2.so.2) cannot be loaded");
    const auto fail = [this, xml](const std::string& Message) {
        xml->SetGenericErrorFunc(nullptr, nullptr);
        xml->SetStructuredErrorFunc(nullptr, nullptr);
        for (void* catalog : FCatalogs) xml->FreeCatalog(static_cast<xmlCatalogPtr>(catalog));
        FCatalogs.clear();
        throw std::runtime_error(Message);
    };
    xml->SetGenericErrorFunc(nullptr, &Silent);
    xml->SetStructuredErrorFunc(nullptr, &SilentStructured);
    for (const std::string& file : Files) {
        // libxml2 takes a missing file for an empty catalog, and reads a catalog only when
        // it is first asked: both are checked here, so that a bad file is named at once.
        if (!FileExists(file)) fail("Cannot read the XML catalog " + file + ": no such file");
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(file.c_str(), nullptr), &std::free);
        if (!real) fail("Cannot read the XML catalog " + file + ": " + std::strerror(errno));
        xmlDocPtr doc = xml->ReadFile(real.get(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) fail("Cannot read the XML catalog " + file + ": not well-formed XML");
        const xmlNode* root = xml->DocGetRootElement(doc);
        const bool isCatalog = root && SameXmlName(root->name, "catalog") && root->ns &&
                               SameXmlName(root->ns->href, "urn:oasis:names:tc:entity:xmlns:xml:catalog");
        xml->FreeDoc(doc);
        if (!isCatalog) fail("Cannot read the XML catalog " + file + ": its root is no OASIS catalog element");
        // Relative entries resolve against the catalog's own place.
        xmlCatalogPtr catalog = xml->LoadACatalog(real.get());
        if (!catalog) fail("Cannot read the XML catalog " + file + ": not a catalog");
        FCatalogs.push_back(catalog);
    }
    xml->SetGenericErrorFunc(nullptr, nullptr);
    xml->SetStructuredErrorFunc(nullptr, nullptr);
}

TXmlCatalogs::~TXmlCatalogs() {
    if (FCatalogs.empty()) return;  // the library may never have been loaded
    for (void* catalog : FCatalogs) Xml()->FreeCatalog(static_cast<xmlCatalogPtr>(catalog));
}

std::optional<std::string> TXmlCatalogs::Resolve(const std::string& Uri) const {
    if (FCatalogs.empty()) return std::nullopt;
    const XmlApi* xml = Xml();
    const auto* uri = reinterpret_cast<const xmlChar*>(Uri.c_str());
    // A catalog it reaches through nextCatalog is read now; one that is damaged counts as
    // empty, quietly.
    struct TQuiet {
        const XmlApi& Xml;
        explicit TQuiet(const XmlApi& x) : Xml(x) {
            Xml.SetGenericErrorFunc(nullptr, &Silent);
            Xml.SetStructuredErrorFunc(nullptr, &SilentStructured);
        }
        ~TQuiet() {
            Xml.SetGenericErrorFunc(nullptr, nullptr);
            Xml.SetStructuredErrorFunc(nullptr, nullptr);
        }
    } quiet(*xml);
    for (void* entry : FCatalogs) {
        auto* catalog = static_cast<xmlCatalogPtr>(entry);
        xmlChar* found = xml->ACatalogResolveURI(catalog, uri);
        if (!found) found = xml->ACatalogResolveSystem(catalog, uri);
        if (!found) continue;
        std::string target(reinterpret_cast<const char*>(found));
        (*xml->Free)(found);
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
