/*
 * Builds a family of linked XML Schema documents from one seed, writes it to a folder, and answers
 * questions about the links of a finished family. TBuilder works in fixed stages: documents and
 * links, prefixes and layout, names of the global declarations, their text kind by kind, and last
 * the documents around that text. One random stream feeds the stages, so a draw that is added,
 * dropped or moved changes what follows it for the same seed. Declarations already written leave
 * facts behind, such as a sample value or their element names, from which later ones choose
 * fitting defaults, bases and groups. The stages share documents and declarations by index,
 * pointer and reference, so neither list may grow once its stage is over.
 */
#include "SchemaFamily.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace velmora::random {
namespace {

namespace fs = std::filesystem;

constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// Draws from a Mersenne twister without the standard distributions, whose results differ
// between standard libraries: a seed gives the same family everywhere.
class TDraw {
public:
    explicit TDraw(uint32_t Seed) : FEngine(Seed) {}
    // Both ends can come up: Between(2, 5) adds the engine's value modulo 4 to 2. High must not be
    // below Low; with High one less than Low the divisor would be 0.
    int Between(int Low, int High) {
        return Low + static_cast<int>(FEngine() % static_cast<uint32_t>(High - Low + 1));
    }
    // Compares a number from 0 to 99, so 0 percent is never true and 100 percent always is. Either
    // way one draw is used up.
    bool Chance(int Percent) { return static_cast<int>(FEngine() % 100) < Percent; }
    // The result refers into Items. A container built inside the call dies at the end of that
    // statement, so callers who pass one copy the picked value. Items must not be empty, as its
    // size is the divisor.
    template <class C>
    const auto& Pick(const C& Items) {
        return Items[FEngine() % Items.size()];
    }
    // A Fisher-Yates shuffle from the end: position i - 1 changes places with one of the first i.
    // It is written out because std::shuffle leaves open how it uses the engine. A list of n items
    // costs n - 1 draws, and an empty one none.
    template <class C>
    void Shuffle(C& Items) {
        for (std::size_t i = Items.size(); i > 1; --i) std::swap(Items[i - 1], Items[FEngine() % i]);
    }

private:
    // The C++ standard lays down the number sequence of this engine, which the promise of equal
    // families rests on.
    std::mt19937 FEngine;
};

using TStrings = std::vector<std::string>;

// Names of global declarations and local ones: ordinary words, names that differ only in
// case, names with '-', '.' and '_', and Delphi's reserved words and directives.
const TStrings kTypeNames = {
    "Address", "Person", "Order", "OrderLine", "Item", "Price", "Amount", "Money", "Party", "Contact",
    "Note", "Status", "Code", "Color", "Size", "Country", "Currency", "Quantity", "Product", "Invoice",
    "Payment", "Customer", "Header", "Document", "Reference", "Period", "Measure", "Identifier", "item",
    "address", "status", "Order_Info", "ship-to", "bill.to", "order-line.v2", "Party-Name", "type", "end",
    "begin", "class", "object", "record", "string", "set", "file", "label", "array", "interface", "unit",
    "property", "procedure", "function", "packed", "case", "in", "of"};
const TStrings kElementNames = {
    "name", "street", "city", "zip", "id", "value", "amount", "currency", "note", "item", "items", "line",
    "code", "description", "quantity", "price", "date", "status", "color", "count", "Address", "Price",
    "Item", "Order", "first-name", "last.name", "e-mail", "ship-to", "bill.to", "line.no", "type", "end",
    "begin", "class", "object", "string", "file", "label", "set", "array", "record", "unit", "property",
    "to", "do", "and", "not", "mod", "private", "public", "result", "index", "default", "length"};
const TStrings kAttributeNames = {"id", "lang", "version", "currency", "unit", "type", "kind", "code",
                                  "ref", "name", "default", "end", "of", "schema-version", "x.y",
                                  "is-valid", "count", "scale", "begin", "class", "format"};
// Serves attribute groups and model groups alike. They are separate symbol spaces, so one
// namespace may hold a group of each sort under the same name.
const TStrings kGroupNames = {"CommonAttributes", "Contents", "DetailGroup", "IdAttributes", "link-attrs",
                              "choice.set", "Body", "record", "end", "Extras", "common"};

// Enumeration values: digits, hyphens, reserved words, values met in several types
// ("yes", "no") and values that differ only in case.
const TStrings kEnumValues = {"yes", "no", "Yes", "No", "YES", "true", "false", "red", "Red", "RED",
                              "green", "blue", "low", "medium", "high", "A", "B", "C", "a", "b",
                              "1", "2", "3", "10", "01", "a-b", "x-ray", "v1.0", "1.5", "type",
                              "end", "begin", "class", "in", "string", "N/A", "not applicable", "it's",
                              "EUR", "USD", "eur", "-", "+", "", "Other"};
const std::vector<TStrings> kFlagValues = {
    {"yes", "no"}, {"Yes", "No"}, {"true", "false"}, {"Y", "N"}, {"yes", "no", "unknown"}};
// Valid for int as well as integer, the two bases WriteEnumeration puts over them. Up to 5 are
// taken from a shuffled copy, so the list must not get shorter than that.
const TStrings kIntegerValues = {"0", "1", "2", "3", "10", "-1", "99"};

struct TBuiltin {
    const char* Name;
    // The share in PickBuiltin's draw: string with 12 comes up twelve times as often as byte with
    // 1.
    int Weight;
    TStrings Samples;  // valid values; none for a type whose values the family never writes
};

// The built-in types a declaration may name, with values valid for them.
const std::vector<TBuiltin> kBuiltins = {
    {"string", 12, {"O'Brien", "it's here", "N/A", "plain text", "Rock 'n' Roll", "''"}},
    {"normalizedString", 1, {"a b c"}},
    {"token", 2, {"abc", "x-1"}},
    {"boolean", 4, {"true", "false", "1", "0"}},
    {"int", 4, {"42", "-7", "0"}},
    {"integer", 3, {"100", "-12"}},
    {"long", 1, {"123456789012"}},
    {"short", 1, {"12"}},
    {"byte", 1, {"-3"}},
    {"unsignedInt", 1, {"7"}},
    {"positiveInteger", 1, {"5"}},
    {"nonNegativeInteger", 1, {"0"}},
    {"decimal", 4, {"12.50", "-0.5"}},
    {"float", 1, {"1.5E2", "2.5"}},
    {"double", 1, {"3.14", "-1e-3"}},
    {"date", 3, {"2024-02-29"}},
    {"dateTime", 2, {"2024-01-31T12:00:00Z"}},
    {"time", 1, {"10:30:00"}},
    {"duration", 1, {"P1DT2H"}},
    {"gYear", 1, {"2024"}},
    {"base64Binary", 1, {"QUJD"}},
    {"hexBinary", 1, {"0FB7"}},
    {"anyURI", 1, {"http://example.com/a?b=c"}},
    {"language", 1, {"en-GB"}},
    {"NMTOKEN", 1, {"abc-1"}},
    {"NMTOKENS", 1, {"a b"}},
    {"QName", 1, {}},
};
// Atomic built-in types, for list items and union members.
const TStrings kAtomicBuiltins = {"int", "token", "date", "decimal", "NMTOKEN", "boolean", "string", "gYear"};

// Sample has to match Pattern and stay within 40 characters, because WriteDerived restricts a
// pattern type by a maxLength of 40 and keeps using the same sample.
struct TPattern {
    const char* Pattern;
    const char* Sample;
};
const std::vector<TPattern> kPatterns = {
    {"[A-Z]{3}", "EUR"},
    {"\\d{4}-\\d{2}-\\d{2}", "2024-01-31"},
    {"[a-z]+(-[a-z]+)*", "ab-cd"},
    {"[0-9]{5}(-[0-9]{4})?", "12345"},
    {"\\p{Lu}{2}", "DE"},
    {"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+", "a.b@example.com"},
    {"(yes|no)", "yes"},
    {"[^']+", "abc"},
    {"\\w+'s", "Ann's"},
};

// MaybeAnnotation writes the entry with bold markup unescaped, so such an entry must be
// well-formed XML as it stands. The others are escaped and may hold a bare ampersand or less-than
// sign.
const TStrings kDocumentation = {"The customer's address.", "Amounts are in EUR & USD, never < 0.",
                                 "Use <b>bold</b> sparingly.", "Kept for compatibility with version 1."};

const TStrings kMainFiles = {"order.xsd",          "main.xsd",       "catalog.xsd",
                             "purchase_order.xsd", "invoice-v2.xsd", "Shipment.xsd"};
// After a shuffle the first entries name the further documents, one each, so there must be at
// least 4, the most that PlanDocuments adds. No name may also be in kMainFiles, since a family's
// documents are written to one folder.
const TStrings kOtherFiles = {"common.xsd",   "types.xsd",      "codes-v1.xsd", "base_types.xsd",
                              "address.xsd",  "ext.xsd",        "party-info.xsd", "units.xsd",
                              "core.xsd",     "shared_defs.xsd", "CommonAggregates.xsd", "metadata.xsd"};
const TStrings kMainNamespaces = {"http://example.com/order", "urn:example:main:v1",
                                  "http://www.example.org/schemas/catalog/2024",
                                  "urn:oasis:names:tc:example:2"};
// Each new import takes the next entry of a shuffled copy, so two imported documents never
// introduce the same namespace. None of these is a main namespace either, which keeps a document
// from importing its own.
const TStrings kOtherNamespaces = {"http://example.com/common", "urn:example:codes", "http://example.org/ext/v2",
                                   "urn:example:party",         "http://example.com/units#", "urn:example:core:1.0"};

// Accepts "v1.0" and "x-ray" but not "N/A", "it's" or "not applicable". The empty string is
// refused by itself, because all_of would be true for it while an NMTOKEN has at least one
// character.
bool IsNmtoken(const std::string& Value) {
    if (Value.empty()) return false;
    return std::all_of(Value.begin(), Value.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':';
    });
}

// These four characters separate the items of a list value. WriteList asks here whether an item's
// sample can stand as a list of one.
bool HasSpace(const std::string& Value) {
    return Value.find_first_of(" \t\r\n") != std::string::npos;
}

// Fits text and attribute values in double quotes, the only quotes written around values here. An
// apostrophe can therefore stay as it is.
std::string Escaped(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

enum class TKind { SimpleType, ComplexType, Element, Attribute, AttributeGroup, Group };

// The symbol spaces of a target namespace: simple and complex types share one.
int SpaceOf(TKind Kind) {
    switch (Kind) {
        case TKind::SimpleType:
        case TKind::ComplexType: return 0;
        case TKind::Element: return 1;
        case TKind::Attribute: return 2;
        case TKind::AttributeGroup: return 3;
        case TKind::Group: return 4;
    }
    return 0;
}

// What a simple type offers to those who name it.
struct TSimpleFacts {
    // An enumeration may have the empty string as its drawn sample. That reads as unknown too, and
    // no default or fixed value is written from it.
    std::string Sample;                 // a valid value; empty when none is known
    TStrings Enumeration;               // the values, when it is an enumeration
    // Also set on a type that WriteDerived makes from a pattern type, so that it can serve as a
    // base in turn.
    bool Pattern = false;
    // XML Schema allows no list of lists, so WriteList passes over types with this mark when it
    // looks for an item type.
    bool List = false;                  // a list, or a union with a list among its members
};

// What a complex type, a group or an attribute group brings to the content it joins.
struct TComplexFacts {
    // Divides the possible bases: WriteSimpleContent extends only types that have this set,
    // WriteExtension only types that do not.
    bool SimpleContent = false;
    bool All = false;                   // the content is an xs:all: an extension adds no particles
    std::set<std::string> Elements;     // local names of the element particles, the base type's too
    std::set<std::string> Attributes;   // local names of the attributes, the base type's too
};

// One global declaration. It is planned first with its name and document, and gets its text and
// facts later in Fill. Because the names exist before any text does, an element can be declared
// with a complex type that is still to be written, even the one it stands in.
struct TComponent {
    TKind Kind;
    std::string Name;
    std::size_t Doc;
    TSimpleFacts Simple;
    TComplexFacts Complex;
    // Set as the last step of Fill, so a declaration being written is not yet among those it may
    // derive from or refer to by content.
    bool Filled = false;
    // The whole declaration in its document's style, indented as a child of the schema element.
    // DocumentText inserts it unchanged.
    std::string Text;
};

struct TDoc {
    std::string FileName;
    std::string Ns;
    // Targets are indexes into the family's documents. The order here is the order of the include
    // and import lines in the text.
    std::vector<TLink> Links;
    std::string XsPrefix;             // empty: the XML Schema namespace is the default namespace
    std::string OwnPrefix;            // prefix of the target namespace; empty: the default namespace
    std::string OwnAlias;             // a second way to name the target namespace, besides the default
    // Holds the direct imports. Reference looks them up with at(), so each import link needs an
    // entry, which ChooseStyles provides.
    std::map<std::string, std::string> ImportPrefixes;  // by namespace
    std::string Indent = "  ";
    std::string Newline = "\n";
    std::vector<std::size_t> Components;
};

using TAttributes = std::vector<std::pair<std::string, std::string>>;

// Lines of XML in one document's style: its prefix for the XML Schema namespace, its
// indentation and its line breaks.
class TWriter {
public:
    // Keeps a reference to the document, which must stay where it is while the writer lives.
    // Writers are made only after PlanDocuments has added the last document.
    TWriter(const TDoc& Doc, int Depth) : FDoc(Doc), FDepth(Depth) {}

    // Needs a Close with the same tag later. No stack of open tags is kept, so a wrong or missing
    // Close gives broken XML and a shifted indentation without any error.
    void Open(std::string_view Tag, const TAttributes& Attributes = {}) {
        Start(Tag, Attributes);
        Text += '>';
        Text += FDoc.Newline;
        ++FDepth;
    }
    void Empty(std::string_view Tag, const TAttributes& Attributes = {}) {
        Start(Tag, Attributes);
        Text += "/>";
        Text += FDoc.Newline;
    }
    // Lowers the depth before it indents, which puts the closing tag under the opening one.
    void Close(std::string_view Tag) {
        --FDepth;
        Indent();
        Text += "</" + Qualified(Tag) + '>' + FDoc.Newline;
    }
    // <Tag>Content</Tag>, the content written as it stands (it may hold markup).
    void Leaf(std::string_view Tag, std::string_view Content) {
        Indent();
        Text += '<' + Qualified(Tag) + '>';
        Text += Content;
        Text += "</" + Qualified(Tag) + '>' + FDoc.Newline;
    }

    // Text written by another writer of the same document, at the depth it was written for.
    void Append(const std::string& Written) { Text += Written; }
    // Lets a caller start a second writer at the depth where its text will be inserted, as
    // LocalAttribute does with Depth() + 2.
    int Depth() const { return FDepth; }

    std::string Text;

private:
    std::string Qualified(std::string_view Tag) const {
        return FDoc.XsPrefix.empty() ? std::string(Tag) : FDoc.XsPrefix + ':' + std::string(Tag);
    }
    void Indent() {
        for (int i = 0; i < FDepth; ++i) Text += FDoc.Indent;
    }
    // Leaves the tag unfinished: Open ends it with a bracket, Empty with a slash and a bracket.
    // Values are escaped here, so callers pass them raw; text escaped beforehand would be escaped
    // twice.
    void Start(std::string_view Tag, const TAttributes& Attributes) {
        Indent();
        Text += '<' + Qualified(Tag);
        for (const auto& [name, value] : Attributes) Text += ' ' + name + "=\"" + Escaped(value) + '"';
    }

    const TDoc& FDoc;
    int FDepth;
};

// Component points into the builder's list of declarations, whose elements stay in place once
// PlanComponents is done.
struct TScoped {
    const TComponent* Component;
    std::string QName;  // as the referring document writes it
};

// Serves for one family. Build appends to the members and never clears the list of documents, so a
// second call on the same object would continue the first family instead of starting another.
class TBuilder {
public:
    explicit TBuilder(const TFamilyOptions& Options) : FOptions(Options), FDraw(Options.Seed) {}

    TSchemaFamily Build() {
        // The order of the stages is fixed by what they read: styles need the links to give out
        // import prefixes, names need the namespaces found by ComputeScopes, and references in the
        // text need both reach and prefixes.
        PlanDocuments();
        ChooseStyles();
        PlanComponents();
        // Simple types come first because their samples and values serve the other kinds. Groups
        // come before complex types, so an anonymous complex type inside a group finds no filled
        // base and never extends a named type. Elements can come last, since a reference to one
        // needs only its name.
        for (TKind kind : {TKind::SimpleType, TKind::Attribute, TKind::AttributeGroup, TKind::Group,
                           TKind::ComplexType, TKind::Element})
            for (TComponent& c : FComponents)
                if (c.Kind == kind) Fill(c);
        TSchemaFamily family;
        family.Options = FOptions;
        // DocumentText draws as well, so the documents have to be written in index order to stay
        // the same for a seed.
        for (std::size_t d = 0; d < FDocs.size(); ++d)
            family.Documents.push_back({FDocs[d].FileName, FDocs[d].Ns, FDocs[d].Links, DocumentText(d)});
        return family;
    }

private:
    // ---- Documents, their links and namespaces ----

    void PlanDocuments() {
        int extra = 0;
        // For a small family the list gives no further document in two cases of five, one in two
        // cases and two in the last.
        switch (FOptions.Size) {
            case TSizeClass::Small: extra = FDraw.Pick(std::vector<int>{0, 0, 1, 1, 2}); break;
            case TSizeClass::Medium: extra = FDraw.Between(0, 4); break;
            case TSizeClass::Large: extra = FDraw.Between(1, 4); break;
        }
        // A cycle needs a second document that can include the main one.
        if (FOptions.IncludeCycles) extra = std::max(extra, 1);
        TStrings files = kOtherFiles;
        FDraw.Shuffle(files);
        TStrings namespaces = kOtherNamespaces;
        FDraw.Shuffle(namespaces);
        std::size_t nextNamespace = 0;

        TDoc main;
        main.FileName = FDraw.Pick(kMainFiles);
        // In 15 of 100 families the main document has no target namespace. A document it includes
        // then has none either.
        if (FDraw.Chance(85)) main.Ns = FDraw.Pick(kMainNamespaces);
        FDocs.push_back(main);
        // This list runs parallel to the documents: wherever a document is added, one entry is
        // added here too.
        FHead.push_back(false);

        // The parent has a lower index than the new document, so these first links form a tree
        // below the main document. Each document can be reached from it, and there is no cycle
        // yet.
        for (int i = 1; i <= extra; ++i) {
            // In a family with cycles, document 1 is an include of the main document in the same
            // namespace, decided without a draw. The link back, added further down, is an include
            // too and is valid because the namespaces agree.
            const bool cycleSeed = FOptions.IncludeCycles && i == 1;
            const std::size_t parent = cycleSeed ? 0 : static_cast<std::size_t>(FDraw.Between(0, i - 1));
            TDoc doc;
            doc.FileName = files[i - 1];
            const int how = cycleSeed ? 0 : FDraw.Between(0, 99);
            bool import = false;
            // Under a parent with a namespace, 35 of 100 documents share it, 20 have none and 45
            // are imported with a new one. Under a parent without a namespace the middle 20 join
            // the imports, as the first case already gives documents without one.
            if (how < 35) {
                doc.Ns = FDocs[parent].Ns;  // the same namespace, or none under a document without one
            } else if (how < 55 && !FDocs[parent].Ns.empty()) {
                doc.Ns.clear();  // chameleon
            } else {
                doc.Ns = namespaces[nextNamespace++];
                import = true;
            }
            // The target is the number of documents before the next line adds this one, which is
            // exactly the index it will get.
            FDocs[parent].Links.push_back({import ? TLinkKind::Import : TLinkKind::Include, FDocs.size()});
            FDocs.push_back(doc);
            FHead.push_back(import);
        }

        // More includes of documents already included elsewhere (the same document reached
        // along two paths), from lower documents to higher ones: still no cycle.
        for (std::size_t c = 1; c < FDocs.size(); ++c)
            for (std::size_t p = 0; p < c; ++p)
                if (!Linked(p, c) && (FDocs[c].Ns.empty() || FDocs[c].Ns == FDocs[p].Ns) && FDraw.Chance(10))
                    FDocs[p].Links.push_back({TLinkKind::Include, c});

        if (FOptions.IncludeCycles) {
            // The first further document includes the main one, which includes it; other
            // includes of the same namespace may turn back as well.
            FDocs[1].Links.push_back({TLinkKind::Include, 0});
            // Starts at 2 because document 1 has its way back already. The namespaces must be
            // equal: a chameleon may be included by a document with a namespace, but it cannot
            // include that document in return.
            for (std::size_t c = 2; c < FDocs.size(); ++c)
                for (std::size_t p = 0; p < c; ++p)
                    if (LinkedBy(p, c, TLinkKind::Include) && FDocs[c].Ns == FDocs[p].Ns && !Linked(c, p) &&
                        FDraw.Chance(30))
                        FDocs[c].Links.push_back({TLinkKind::Include, p});
        }
        // Has to run after the last include is added and before the loop below, which reads the
        // landing namespaces. The imports added afterwards change nothing here, because reach and
        // landing follow includes only.
        ComputeScopes();

        // A namespace imported again by another document, always with the same location.
        for (std::size_t c = 1; c < FDocs.size(); ++c)
            for (std::size_t p = 0; p < c; ++p)
                if (FHead[c] && !Linked(p, c) && !FLanding[p].count(FDocs[c].Ns) && FDraw.Chance(10))
                    FDocs[p].Links.push_back({TLinkKind::Import, c});
        // Imports and includes may stand in any mixture at the head of a schema, so the shuffle
        // keeps the documents valid.
        for (TDoc& doc : FDocs) FDraw.Shuffle(doc.Links);
    }

    bool Linked(std::size_t From, std::size_t To) const {
        for (const TLink& l : FDocs[From].Links)
            if (l.Target == To) return true;
        return false;
    }
    bool LinkedBy(std::size_t From, std::size_t To, TLinkKind Kind) const {
        for (const TLink& l : FDocs[From].Links)
            if (l.Target == To && l.Kind == Kind) return true;
        return false;
    }

    // The documents each one reaches by includes (itself among them), and the namespaces
    // each one's declarations land in: its own, or for a document without one, that of
    // every document including it and none (read on its own).
    void ComputeScopes() {
        const std::size_t n = FDocs.size();
        FReach.assign(n, {});
        for (std::size_t d = 0; d < n; ++d) {
            // A walk along the includes with a list of its own instead of recursion. A document
            // already in the set is passed over, which ends the walk even when includes lead back
            // to the start.
            std::vector<std::size_t> todo{d};
            while (!todo.empty()) {
                const std::size_t at = todo.back();
                todo.pop_back();
                if (!FReach[d].insert(at).second) continue;
                for (const TLink& l : FDocs[at].Links)
                    if (l.Kind == TLinkKind::Include) todo.push_back(l.Target);
            }
        }
        FLanding.assign(n, {});
        for (std::size_t d = 0; d < n; ++d) FLanding[d].insert(FDocs[d].Ns);
        // Rounds go on until one adds nothing, because one chameleon may pass namespaces on to
        // another. If a document of namespace A includes x, and x includes y, both without a
        // namespace, y can get A only after x has it. The sets only grow and the namespaces are
        // finite in number, so the loop ends.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t p = 0; p < n; ++p)
                for (const TLink& l : FDocs[p].Links)
                    if (l.Kind == TLinkKind::Include && FDocs[l.Target].Ns.empty())
                        for (const std::string& ns : std::set<std::string>(FLanding[p]))
                            changed |= FLanding[l.Target].insert(ns).second;
        }
    }

    // How each document writes the XML Schema namespace, its own and those it imports.
    void ChooseStyles() {
        // The prefixes for the document's own namespace, for XML Schema and for imports come from
        // pools without a common entry, so a document cannot bind one prefix to two namespaces.
        static const TStrings kOwnPrefixes = {"tns", "t", "my", "this"};
        static const TStrings kOtherXsPrefixes = {"s", "x", "schema", "w3"};
        static const TStrings kImportPrefixes = {"cmn", "ext", "q1", "ns1", "imp", "b", "c", "codes"};
        static const TStrings kIndents = {"  ", "    ", "\t"};
        for (TDoc& doc : FDocs) {
            // From 60 to 79 XML Schema becomes the default namespace, but only in a document with
            // a target namespace. Without one, the document's own names are written bare and would
            // be read as names of XML Schema.
            const int style = FDraw.Between(0, 99);
            if (style < 35) doc.XsPrefix = "xs";
            else if (style < 60) doc.XsPrefix = "xsd";
            else if (style < 80 && !doc.Ns.empty()) doc.XsPrefix.clear();
            else doc.XsPrefix = FDraw.Pick(kOtherXsPrefixes);
            if (!doc.Ns.empty()) {
                // Only one namespace can be the default. When XML Schema has taken it, the target
                // namespace must get a prefix; in the other cases an empty OwnPrefix means that
                // the target namespace is the default one.
                if (doc.XsPrefix.empty() || FDraw.Chance(50)) {
                    doc.OwnPrefix = FDraw.Pick(kOwnPrefixes);
                } else if (FDraw.Chance(40)) {
                    doc.OwnAlias = "tns";  // bound besides the default namespace, used now and then
                }
            }
            TStrings prefixes = kImportPrefixes;
            FDraw.Shuffle(prefixes);
            std::size_t next = 0;
            for (const TLink& l : doc.Links) {
                const std::string& ns = FDocs[l.Target].Ns;
                // Prefixes belong to namespaces, not to links, so a namespace gets a single prefix
                // however many links lead to it.
                if (l.Kind != TLinkKind::Import || doc.ImportPrefixes.count(ns)) continue;
                doc.ImportPrefixes[ns] = prefixes[next++];
            }
            doc.Indent = FDraw.Pick(kIndents);
            if (FDraw.Chance(20)) doc.Newline = "\r\n";
        }
    }

    // ---- Global declarations ----

    void PlanComponents() {
        // The rows follow the order of the array of kinds below, and each holds the least and the
        // greatest number per document: {4, 8} in the second row means 4 to 8 complex types. That
        // row starts at 1 or more for each size, so an element always finds a complex type to name
        // in its own document.
        int range[6][2] = {};
        switch (FOptions.Size) {
            case TSizeClass::Small: {
                const int r[6][2] = {{1, 3}, {1, 4}, {1, 2}, {0, 1}, {0, 1}, {0, 1}};
                std::copy(&r[0][0], &r[0][0] + 12, &range[0][0]);
                break;
            }
            case TSizeClass::Medium: {
                const int r[6][2] = {{2, 6}, {4, 8}, {2, 4}, {0, 2}, {0, 2}, {0, 2}};
                std::copy(&r[0][0], &r[0][0] + 12, &range[0][0]);
                break;
            }
            case TSizeClass::Large: {
                const int r[6][2] = {{6, 12}, {10, 20}, {4, 8}, {1, 3}, {1, 3}, {1, 3}};
                std::copy(&r[0][0], &r[0][0] + 12, &range[0][0]);
                break;
            }
        }
        const TKind kinds[6] = {TKind::SimpleType, TKind::ComplexType, TKind::Element,
                                TKind::Attribute,  TKind::AttributeGroup, TKind::Group};
        // The last documents first. Declarations are filled kind by kind in this order, and
        // a base type, a referenced group or a member type is one filled before: the
        // documents a document reaches come first, and no derivation or group turns back.
        for (std::size_t d = FDocs.size(); d-- > 0;) {
            std::vector<std::size_t> planned;
            for (int k = 0; k < 6; ++k) {
                const int count = FDraw.Between(range[k][0], range[k][1]);
                for (int i = 0; i < count; ++i) {
                    // The only place that adds declarations. InScope later hands out pointers to
                    // them, which a growing vector would leave dangling.
                    FComponents.push_back(TComponent{kinds[k], GlobalName(d, kinds[k]), d, {}, {}, false, {}});
                    planned.push_back(FComponents.size() - 1);
                }
            }
            // Mixes the kinds in the document's own list of indexes only. The common list keeps
            // the planned order, on which the filling depends.
            FDraw.Shuffle(planned);
            FDocs[d].Components = planned;
        }
    }

    // A name must be free in each namespace the document may land in. A chameleon included by
    // documents of A and B is checked against no namespace, A and B, because it declares its names
    // in all three. The comparison is exact, so Item and item can stand side by side.
    bool NameFree(std::size_t Doc, TKind Kind, const std::string& Name) const {
        for (const std::string& ns : FLanding[Doc]) {
            const auto it = FTaken.find({ns, SpaceOf(Kind)});
            if (it != FTaken.end() && it->second.count(Name)) return false;
        }
        return true;
    }

    // Tries up to 12 draws, then takes a name from the pool with the first free number from 2 on,
    // such as Order2. That search ends because only finitely many names are taken. The result is
    // reserved in the landing namespaces before it is returned, so the next call sees it.
    std::string GlobalName(std::size_t Doc, TKind Kind) {
        const TStrings* pool = &kTypeNames;
        if (Kind == TKind::Element) pool = &kElementNames;
        if (Kind == TKind::Attribute) pool = &kAttributeNames;
        if (Kind == TKind::AttributeGroup || Kind == TKind::Group) pool = &kGroupNames;
        const bool type = Kind == TKind::SimpleType || Kind == TKind::ComplexType;
        std::string name;
        for (int attempt = 0; attempt < 12 && name.empty(); ++attempt) {
            std::string candidate = FDraw.Pick(*pool);
            // A global element often shares its name with a type: another symbol space.
            if (Kind == TKind::Element && FDraw.Chance(30)) candidate = FDraw.Pick(kTypeNames);
            if (type && FDraw.Chance(25)) candidate += "Type";
            if (NameFree(Doc, Kind, candidate)) name = candidate;
        }
        if (name.empty()) {
            const std::string base = FDraw.Pick(*pool);
            for (int n = 2; name.empty(); ++n)
                if (NameFree(Doc, Kind, base + std::to_string(n))) name = base + std::to_string(n);
        }
        for (const std::string& ns : FLanding[Doc]) FTaken[{ns, SpaceOf(Kind)}].insert(name);
        return name;
    }

    // How document From writes a reference to C; nothing when C is out of its reach.
    std::optional<std::string> Reference(std::size_t From, const TComponent& C) {
        const TDoc& doc = FDocs[From];
        // Includes are asked before imports: a chameleon that a document includes, and also gets
        // through an import, is named as part of the document's own namespace.
        if (FReach[From].count(C.Doc)) {
            // The name goes without a prefix here. When the document is a chameleon, its
            // references follow it into the namespace of the document that includes it.
            if (doc.Ns.empty()) return C.Name;
            if (!doc.OwnPrefix.empty()) return doc.OwnPrefix + ':' + C.Name;
            // This draw is made for documents with an alias only, once for each declaration in
            // reach. A call to InScope can thus move the random stream even when its result goes
            // unused, so such calls cannot be reordered or dropped freely.
            if (!doc.OwnAlias.empty() && FDraw.Chance(30)) return doc.OwnAlias + ':' + C.Name;
            return C.Name;
        }
        // Only the document's own imports count, as an import is not passed on to others. The
        // prefix is that of the imported document, even for a declaration in a chameleon below it:
        // if cmn stands for a document that includes one without a namespace, a type Code from
        // there is written cmn:Code.
        for (const TLink& l : doc.Links)
            if (l.Kind == TLinkKind::Import && FReach[l.Target].count(C.Doc))
                return doc.ImportPrefixes.at(FDocs[l.Target].Ns) + ':' + C.Name;
        return std::nullopt;
    }

    // The declarations of a kind that document Doc may name; only filled ones when their
    // contents matter (bases, groups, members), which keeps derivations acyclic.
    std::vector<TScoped> InScope(std::size_t Doc, TKind Kind, bool FilledOnly) {
        std::vector<TScoped> found;
        for (const TComponent& c : FComponents) {
            // The facts of an unfilled declaration are still empty. A caller that reads them must
            // ask for filled ones; a caller that only writes the name can take them all.
            if (c.Kind != Kind || (FilledOnly && !c.Filled)) continue;
            if (auto q = Reference(Doc, c)) found.push_back({&c, *q});
        }
        return found;
    }

    std::string Xs(std::size_t Doc, std::string_view Local) const {
        const std::string& prefix = FDocs[Doc].XsPrefix;
        return prefix.empty() ? std::string(Local) : prefix + ':' + std::string(Local);
    }

    // Walks the list and takes the weights off the drawn number until it falls within one. With
    // the weights 12, 1 and 2 at the front, 11 still gives string, 12 gives normalizedString, and
    // 13 and 14 give token.
    const TBuiltin& PickBuiltin() {
        int total = 0;
        for (const TBuiltin& b : kBuiltins) total += b.Weight;
        int at = FDraw.Between(0, total - 1);
        for (const TBuiltin& b : kBuiltins) {
            if (at < b.Weight) return b;
            at -= b.Weight;
        }
        return kBuiltins.front();
    }
    // Called with names from kAtomicBuiltins. A name added there needs an entry in kBuiltins, or
    // this throws, and that entry needs samples, because the callers pick one without checking.
    const TBuiltin& Builtin(std::string_view Name) const {
        for (const TBuiltin& b : kBuiltins)
            if (Name == b.Name) return b;
        throw std::logic_error("no built-in type " + std::string(Name));
    }

    // Looks only at the set it is given and does not add the result. The caller has to insert the
    // name before asking for the next one.
    std::string FreeLocalName(const TStrings& Pool, const std::set<std::string>& Taken) {
        for (int attempt = 0; attempt < 12; ++attempt) {
            const std::string& candidate = FDraw.Pick(Pool);
            if (!Taken.count(candidate)) return candidate;
        }
        const std::string base = FDraw.Pick(Pool);
        for (int n = 2;; ++n)
            if (!Taken.count(base + std::to_string(n))) return base + std::to_string(n);
    }

    int ParticleCount() {
        switch (FOptions.Size) {
            case TSizeClass::Small: return FDraw.Between(1, 4);
            case TSizeClass::Medium: return FDraw.Between(1, 5);
            case TSizeClass::Large: return FDraw.Between(2, 8);
        }
        return 1;
    }

    // Callers place it directly after the opening tag, because XML Schema wants the annotation
    // ahead of the other children.
    void MaybeAnnotation(TWriter& W, int Percent) {
        if (!FDraw.Chance(Percent)) return;
        W.Open("annotation");
        std::string text = FDraw.Pick(kDocumentation);
        // Markup in the documentation stays markup; the rest is escaped.
        if (text.find("<b>") == std::string::npos) text = Escaped(text);
        W.Leaf("documentation", text);
        W.Close("annotation");
    }

    // ---- Simple types ----

    // A simple type's content (restriction, union or list) below an xs:simpleType.
    TSimpleFacts WriteSimpleBody(TWriter& W, std::size_t Doc, int Nesting) {
        // The shares in 100 are 35 enumerations, 10 patterns, 8 lengths, 8 ranges, 5 digit limits,
        // 10 derived types, 12 unions and 12 lists. Nesting is 1 inside an anonymous member of a
        // union and 0 elsewhere. Only at 0 may a union or list hold another simple type, which
        // bounds the recursion.
        const int r = FDraw.Between(0, 99);
        if (r < 35) return WriteEnumeration(W, Doc);
        if (r < 45) return WritePattern(W, Doc);
        if (r < 53) return WriteLength(W, Doc);
        if (r < 61) return WriteRange(W, Doc);
        if (r < 66) return WriteDigits(W, Doc);
        if (r < 76) return WriteDerived(W, Doc);
        if (r < 88) return WriteUnion(W, Doc, Nesting);
        return WriteList(W, Doc, Nesting);
    }

    TSimpleFacts WriteEnumeration(TWriter& W, std::size_t Doc) {
        TStrings values;
        std::string base = "string";
        // A quarter are flag values, 10 in 100 are whole numbers, and the rest is drawn from the
        // mixed pool.
        const int r = FDraw.Between(0, 99);
        if (r < 25) {
            values = FDraw.Pick(kFlagValues);
            base = FDraw.Chance(50) ? "string" : "token";
        } else if (r < 35) {
            TStrings pool = kIntegerValues;
            FDraw.Shuffle(pool);
            // The pool holds each value once, so the first 2 to 5 after the shuffle are a
            // selection without duplicates.
            values.assign(pool.begin(), pool.begin() + FDraw.Between(2, 5));
            base = FDraw.Chance(50) ? "int" : "integer";
        } else {
            TStrings pool = kEnumValues;
            FDraw.Shuffle(pool);
            values.assign(pool.begin(), pool.begin() + FDraw.Between(2, 6));
            if (FDraw.Chance(30)) {
                // A value that differs from another only in case.
                for (const std::string& v : TStrings(values)) {
                    // The loop runs over a copy, because adding a value could move the ones it
                    // walks along. Only the first value that begins with a letter counts: "red"
                    // adds "RED", or "Red" if "RED" is there already, and nothing if both are.
                    if (v.empty() || !std::isalpha(static_cast<unsigned char>(v[0]))) continue;
                    std::string upper = v, capital = v;
                    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
                    for (const std::string& variant : {upper, capital})
                        if (std::find(values.begin(), values.end(), variant) == values.end()) {
                            values.push_back(variant);
                            break;
                        }
                    break;
                }
            }
            base = FDraw.Pick(TStrings{"string", "string", "token", "NMTOKEN", "normalizedString"});
            // Checked after the variant has joined. A single value that is no NMTOKEN, such as
            // "N/A" or the empty one, would make the restriction invalid, so the base goes back to
            // string.
            if (base == "NMTOKEN" && !std::all_of(values.begin(), values.end(), IsNmtoken)) base = "string";
        }
        W.Open("restriction", {{"base", Xs(Doc, base)}});
        for (const std::string& v : values) W.Empty("enumeration", {{"value", v}});
        W.Close("restriction");
        TSimpleFacts facts;
        facts.Enumeration = values;
        facts.Sample = FDraw.Pick(values);
        return facts;
    }

    TSimpleFacts WritePattern(TWriter& W, std::size_t Doc) {
        const TPattern& p = FDraw.Pick(kPatterns);
        W.Open("restriction", {{"base", Xs(Doc, FDraw.Chance(70) ? "string" : "token")}});
        W.Empty("pattern", {{"value", p.Pattern}});
        if (FDraw.Chance(30)) W.Empty("maxLength", {{"value", "64"}});
        W.Close("restriction");
        TSimpleFacts facts;
        facts.Sample = p.Sample;
        facts.Pattern = true;
        return facts;
    }

    TSimpleFacts WriteLength(TWriter& W, std::size_t Doc) {
        TSimpleFacts facts;
        W.Open("restriction", {{"base", Xs(Doc, "string")}});
        if (FDraw.Chance(50)) {
            // A length of 3 gives the sample ABC. The lengths offered must not exceed 5, the
            // number of letters it is cut from.
            const int length = FDraw.Pick(std::vector<int>{2, 3, 5});
            W.Empty("length", {{"value", std::to_string(length)}});
            facts.Sample = std::string("ABCDE").substr(0, static_cast<std::size_t>(length));
        } else {
            W.Empty("minLength", {{"value", FDraw.Chance(50) ? "0" : "1"}});
            W.Empty("maxLength", {{"value", FDraw.Pick(TStrings{"10", "35", "70", "256"})}});
            // Seven characters fit both lower bounds and even the smallest upper bound, 10. The
            // apostrophe comes along into any default value made from it.
            facts.Sample = "It's ok";
        }
        W.Close("restriction");
        return facts;
    }

    TSimpleFacts WriteRange(TWriter& W, std::size_t Doc) {
        const std::string base =
            FDraw.Pick(TStrings{"int", "integer", "short", "long", "decimal", "nonNegativeInteger"});
        // A nonNegativeInteger cannot have a bound below zero, so -100 is offered to the other
        // bases only.
        const int low = base == "nonNegativeInteger" ? FDraw.Between(0, 1) : FDraw.Pick(std::vector<int>{0, 1, -100});
        const int high = FDraw.Pick(std::vector<int>{99, 100, 9999});
        W.Open("restriction", {{"base", Xs(Doc, base)}});
        W.Empty(FDraw.Chance(30) ? "minExclusive" : "minInclusive", {{"value", std::to_string(low)}});
        W.Empty(FDraw.Chance(30) ? "maxExclusive" : "maxInclusive", {{"value", std::to_string(high)}});
        W.Close("restriction");
        TSimpleFacts facts;
        // One above the lower bound is valid whether the bounds are inclusive or exclusive: -100
        // gives -99, and 1 gives 2. The upper bound is at least 99 and never in the way.
        facts.Sample = std::to_string(low + 1);
        return facts;
    }

    TSimpleFacts WriteDigits(TWriter& W, std::size_t Doc) {
        const int fraction = FDraw.Pick(std::vector<int>{0, 2, 4});
        W.Open("restriction", {{"base", Xs(Doc, "decimal")}});
        W.Empty("totalDigits", {{"value", FDraw.Pick(TStrings{"5", "10", "18"})}});
        W.Empty("fractionDigits", {{"value", std::to_string(fraction)}});
        W.Close("restriction");
        TSimpleFacts facts;
        // 12.5 has three digits, one of them after the point, which fits each limit drawn above
        // except a fraction of 0 digits. For that one a whole number is used.
        facts.Sample = fraction ? "12.5" : "12";
        return facts;
    }

    // A restriction of a named enumeration (some of its values) or of a named pattern type.
    TSimpleFacts WriteDerived(TWriter& W, std::size_t Doc) {
        std::vector<TScoped> bases;
        for (const TScoped& s : InScope(Doc, TKind::SimpleType, true))
            if ((!s.Component->Simple.Enumeration.empty() && !s.Component->Simple.List) || s.Component->Simple.Pattern)
                bases.push_back(s);
        // The first simple type of a family has nothing to restrict, and neither has one that
        // reaches only unions, lists, ranges and the like.
        if (bases.empty()) return WriteEnumeration(W, Doc);
        const TScoped& base = FDraw.Pick(bases);
        TSimpleFacts facts;
        W.Open("restriction", {{"base", base.QName}});
        if (!base.Component->Simple.Enumeration.empty()) {
            TStrings values = base.Component->Simple.Enumeration;
            FDraw.Shuffle(values);
            // A restriction may only narrow its base, so the shuffled values of the base are cut
            // to between one and all of them. No new value is added, and the result can be a base
            // again.
            values.resize(static_cast<std::size_t>(FDraw.Between(1, static_cast<int>(values.size()))));
            for (const std::string& v : values) W.Empty("enumeration", {{"value", v}});
            facts.Enumeration = values;
            facts.Sample = FDraw.Pick(values);
        } else {
            // The base's pattern still holds, so its sample stays valid. The limit of 40 is not
            // above the 64 that a pattern type may have set itself, as a restriction must not
            // widen it.
            W.Empty("maxLength", {{"value", "40"}});
            facts.Pattern = true;
            facts.Sample = base.Component->Simple.Sample;
        }
        W.Close("restriction");
        return facts;
    }

    TSimpleFacts WriteUnion(TWriter& W, std::size_t Doc, int Nesting) {
        TStrings members;
        TStrings samples;
        TSimpleFacts facts;
        const std::vector<TScoped> named = InScope(Doc, TKind::SimpleType, true);
        // Draws one to three members, each either a built-in type or a named one in scope. The
        // enumeration and pattern facts stay unset for a union, so WriteDerived does not use it as
        // a base.
        const int count = FDraw.Between(1, 3);
        for (int i = 0; i < count; ++i) {
            std::string q, sample;
            if (named.empty() || FDraw.Chance(50)) {
                const TBuiltin& b = Builtin(FDraw.Pick(kAtomicBuiltins));
                q = Xs(Doc, b.Name);
                sample = FDraw.Pick(b.Samples);
            } else {
                const TScoped& s = FDraw.Pick(named);
                q = s.QName;
                sample = s.Component->Simple.Sample;
                facts.List |= s.Component->Simple.List;
            }
            // A member drawn again is dropped together with its sample, which keeps the two lists
            // in step.
            if (std::find(members.begin(), members.end(), q) != members.end()) continue;
            members.push_back(q);
            samples.push_back(sample);
        }
        // An anonymous member may be a union or list itself, but it is written with Nesting 1 and
        // so cannot hold a further anonymous type.
        const bool anonymous = Nesting == 0 && FDraw.Chance(30);
        std::string memberTypes;
        for (const std::string& m : members) memberTypes += (memberTypes.empty() ? "" : " ") + m;
        const TAttributes attributes = {{"memberTypes", memberTypes}};
        if (!anonymous) {
            W.Empty("union", attributes);
        } else {
            W.Open("union", members.empty() ? TAttributes{} : attributes);
            W.Open("simpleType");
            const TSimpleFacts member = WriteSimpleBody(W, Doc, Nesting + 1);
            W.Close("simpleType");
            W.Close("union");
            samples.push_back(member.Sample);
            facts.List |= member.List;
        }
        // What is valid for one member is valid for the union, so the first sample will do. There
        // always is one, because the first draw cannot be a duplicate, though its text may be
        // empty.
        facts.Sample = samples.front();
        return facts;
    }

    TSimpleFacts WriteList(TWriter& W, std::size_t Doc, int Nesting) {
        std::vector<TScoped> items;
        for (const TScoped& s : InScope(Doc, TKind::SimpleType, true))
            if (!s.Component->Simple.List) items.push_back(s);
        TSimpleFacts facts;
        facts.List = true;
        std::string itemSample;
        const int r = FDraw.Between(0, 99);
        // Below 40 a named item type is used if one is in scope. Up to 59, an outermost list
        // writes its item type in place, and what remains takes a built-in type.
        if (r < 40 && !items.empty()) {
            const TScoped& s = FDraw.Pick(items);
            W.Empty("list", {{"itemType", s.QName}});
            itemSample = s.Component->Simple.Sample;
        } else if (r < 60 && Nesting == 0) {
            W.Open("list");
            W.Open("simpleType");
            // Both of these restrict a built-in atomic type, so the item type written in place can
            // never be a list.
            itemSample = (FDraw.Chance(70) ? WriteEnumeration(W, Doc) : WritePattern(W, Doc)).Sample;
            W.Close("simpleType");
            W.Close("list");
        } else {
            const TBuiltin& b = Builtin(FDraw.Pick(kAtomicBuiltins));
            W.Empty("list", {{"itemType", Xs(Doc, b.Name)}});
            itemSample = FDraw.Pick(b.Samples);
        }
        // "EUR" is also a list of one item. "not applicable" would be read as two items that need
        // not be valid, so the list then has no sample.
        if (!HasSpace(itemSample)) facts.Sample = itemSample;
        return facts;
    }

    // The type of an element or attribute with simple content: a built-in type or a named
    // simple type in reach.
    std::pair<std::string, TSimpleFacts> SimpleTypeReference(std::size_t Doc) {
        // When no named simple type is in scope yet, the draw for one ends in a built-in type as
        // well.
        if (FDraw.Chance(45)) {
            const std::vector<TScoped> named = InScope(Doc, TKind::SimpleType, true);
            if (!named.empty()) {
                const TScoped& s = FDraw.Pick(named);
                return {s.QName, s.Component->Simple};
            }
        }
        const TBuiltin& b = PickBuiltin();
        TSimpleFacts facts;
        // QName has no samples, since its values would depend on the prefixes in force. The sample
        // stays empty, and callers then write no default.
        if (!b.Samples.empty()) facts.Sample = FDraw.Pick(b.Samples);
        return {Xs(Doc, b.Name), facts};
    }

    // ---- Attributes ----

    void WriteAttributes(TWriter& W, std::size_t Doc, std::set<std::string>& Names, int Count) {
        // A reference that finds nothing suitable returns false and a local attribute is written
        // instead, so each round produces something. One round may add several names when it
        // refers to an attribute group.
        for (int i = 0; i < Count; ++i) {
            const int r = FDraw.Between(0, 99);
            if (r < 15 && AttributeReference(W, Doc, Names)) continue;
            if (r >= 15 && r < 30 && AttributeGroupReference(W, Doc, Names)) continue;
            LocalAttribute(W, Doc, Names);
        }
    }

    void LocalAttribute(TWriter& W, std::size_t Doc, std::set<std::string>& Names) {
        const std::string name = FreeLocalName(kAttributeNames, Names);
        Names.insert(name);
        TAttributes a = {{"name", name}};
        TSimpleFacts facts;
        bool anonymous = false;
        // Of 100 attributes, 85 name a type, 8 hold an anonymous one, 4 are anySimpleType and 3
        // have no type. The last sort has no sample and thus gets neither a default nor a fixed
        // value.
        const int r = FDraw.Between(0, 99);
        if (r < 85) {
            auto [q, f] = SimpleTypeReference(Doc);
            a.push_back({"type", q});
            facts = f;
        } else if (r < 93) {
            anonymous = true;
        } else if (r < 97) {
            a.push_back({"type", Xs(Doc, "anySimpleType")});
            facts.Sample = "any value";
        }
        const int use = FDraw.Between(0, 99);
        if (use < 25) a.push_back({"use", "required"});
        else if (use < 45) a.push_back({"use", "optional"});
        // An anonymous type is drawn first: its values decide the default.
        TWriter body(FDocs[Doc], W.Depth() + 2);
        if (anonymous) facts = WriteSimpleBody(body, Doc, 0);
        if (!facts.Sample.empty()) {
            // XML Schema forbids a default beside use="required", while a fixed value may stand
            // there. A use of 10 is therefore kept from the default without a draw and can at most
            // become fixed. The two exclude each other, hence the else.
            if (use >= 25 && FDraw.Chance(30)) a.push_back({"default", facts.Sample});
            else if (FDraw.Chance(8)) a.push_back({"fixed", facts.Sample});
        }
        if (!anonymous) {
            W.Empty("attribute", a);
            return;
        }
        W.Open("attribute", a);
        W.Open("simpleType");
        // The text was written two levels below the attribute, which is where it stands now that
        // both tags are open.
        W.Append(body.Text);
        W.Close("simpleType");
        W.Close("attribute");
    }

    bool AttributeReference(TWriter& W, std::size_t Doc, std::set<std::string>& Names) {
        std::vector<TScoped> found;
        for (const TScoped& s : InScope(Doc, TKind::Attribute, false))
            if (!Names.count(s.Component->Name)) found.push_back(s);
        if (found.empty()) return false;
        const TScoped& s = FDraw.Pick(found);
        // Reserves the local name whatever its namespace. That is stricter than XML Schema, which
        // would accept two attributes of one name from different namespaces.
        Names.insert(s.Component->Name);
        TAttributes a = {{"ref", s.QName}};
        if (FDraw.Chance(30)) a.push_back({"use", "required"});
        W.Empty("attribute", a);
        return true;
    }

    // A filled component of Kind in scope none of whose names (Field of its content) Names
    // holds yet, picked at random; its names join Names. Nothing when there is none.
    std::optional<TScoped> TakeDisjoint(std::size_t Doc, TKind Kind, std::set<std::string> TComplexFacts::*Field,
                                        std::set<std::string>& Names) {
        std::vector<TScoped> found;
        for (const TScoped& s : InScope(Doc, Kind, true)) {
            const auto& theirs = s.Component->Complex.*Field;
            if (std::none_of(theirs.begin(), theirs.end(), [&](const std::string& n) { return Names.count(n); }))
                found.push_back(s);
        }
        if (found.empty()) return std::nullopt;
        // A copy, because the list of candidates ends with this function. The pointer inside it
        // stays good, as it leads to the builder's own list.
        TScoped s = FDraw.Pick(found);
        const auto& theirs = s.Component->Complex.*Field;
        Names.insert(theirs.begin(), theirs.end());
        return s;
    }

    bool AttributeGroupReference(TWriter& W, std::size_t Doc, std::set<std::string>& Names) {
        const std::optional<TScoped> s = TakeDisjoint(Doc, TKind::AttributeGroup, &TComplexFacts::Attributes, Names);
        if (!s) return false;
        W.Empty("attributeGroup", {{"ref", s->QName}});
        return true;
    }

    // ---- Particles ----

    // minOccurs and maxOccurs of a particle; true when it may occur more than once.
    // Within a particle that repeats, counts stay 0, 1 and unbounded, and compositors and
    // group references do not repeat: such models are deterministic, but libxml2 (the
    // check of the families' validity) unfolds counted repetitions and nested loops and
    // then takes them for ambiguous.
    bool AddOccurs(TAttributes& A, bool InAll, bool Repeating, bool Compositor) {
        // An element in xs:all occurs at most once, so only minOccurs is open to choice here.
        if (InAll) {
            if (FDraw.Chance(40)) A.push_back({"minOccurs", "0"});
            return false;
        }
        int low = 1;
        const int r = FDraw.Between(0, 99);
        if (r < 40) low = 0;
        else if (r < 45 && !Repeating) low = 2;
        if (low != 1 || FDraw.Chance(20)) A.push_back({"minOccurs", std::to_string(low)});
        const int m = FDraw.Between(0, 99);
        // A compositor or group inside something that repeats may be optional, but it never gets
        // an unbounded count of its own.
        const bool single = Repeating && Compositor;
        if (m < 30 && !single) {
            A.push_back({"maxOccurs", "unbounded"});
            return true;
        }
        if (m < 45 && !Repeating) {
            A.push_back({"maxOccurs", std::to_string(std::max(low, FDraw.Pick(std::vector<int>{3, 5, 10})))});
            return true;
        }
        // A minOccurs of 2 needs a maxOccurs too, because the default of 1 would be less. With r
        // at 42 and m at 70 both are written as 2.
        if (low > 1) {
            A.push_back({"maxOccurs", std::to_string(low)});
            return true;
        }
        if (m < 55) A.push_back({"maxOccurs", "1"});
        return false;
    }

    // Particles of one content model: Names holds the element names it has so far, which
    // stay distinct (no two declarations of one name with different types).
    void WriteParticles(TWriter& W, std::size_t Doc, std::set<std::string>& Names, int Depth, bool InAll,
                        bool Repeating) {
        // The ranges below are tries: a reference without a candidate falls through to a local
        // element. In xs:all the ranges for groups and compositors end there as well, since only
        // elements are allowed in it.
        const int count = ParticleCount();
        for (int i = 0; i < count; ++i) {
            const int r = FDraw.Between(0, 99);
            if (r < 12 && ElementReference(W, Doc, Names, InAll, Repeating)) continue;
            if (!InAll && r >= 12 && r < 20 && GroupReference(W, Doc, Names, Repeating)) continue;
            if (!InAll && r >= 20 && r < 28 && Depth < 3) {
                const char* compositor = FDraw.Chance(60) ? "sequence" : "choice";
                TAttributes a;
                const bool repeats = AddOccurs(a, false, Repeating, true);
                W.Open(compositor, a);
                // The set of names is shared with the nested compositor, because its elements
                // belong to the same content model. Repetition is inherited: what stands in a
                // repeating compositor repeats with it, even if its own count is 1.
                WriteParticles(W, Doc, Names, Depth + 1, false, Repeating || repeats);
                W.Close(compositor);
                continue;
            }
            LocalElement(W, Doc, Names, Depth, InAll, Repeating);
        }
    }

    void LocalElement(TWriter& W, std::size_t Doc, std::set<std::string>& Names, int Depth, bool InAll,
                      bool Repeating) {
        const std::string name = FreeLocalName(kElementNames, Names);
        Names.insert(name);
        TAttributes a = {{"name", name}};
        std::optional<TSimpleFacts> simple;
        enum { kNone, kComplexChild, kSimpleChild } child = kNone;
        // The shares in 100 are 45 simple types by name, 25 complex types by name, 10 anonymous
        // types by depth, 8 anonymous simple types, 5 anyType, 2 without a type and 5
        // anySimpleType.
        const int r = FDraw.Between(0, 99);
        if (r >= 45 && r < 70) {
            const std::vector<TScoped> types = InScope(Doc, TKind::ComplexType, false);
            if (!types.empty()) a.push_back({"type", FDraw.Pick(types).QName});
            else child = kComplexChild;
        } else if (r >= 70 && r < 80) {
            // Depth is 1 directly in the model of a global declaration and grows with each nested
            // compositor and anonymous type. An anonymous complex type is thus written only at
            // depth 1, and deeper elements get a simple one, which ends the recursion.
            child = Depth < 2 ? kComplexChild : kSimpleChild;
        } else if (r >= 80 && r < 88) {
            child = kSimpleChild;
        } else if (r >= 88 && r < 93) {
            a.push_back({"type", Xs(Doc, "anyType")});
        } else if (r >= 93 && r < 95) {
            // no type: xs:anyType
        } else if (r >= 95) {
            a.push_back({"type", Xs(Doc, "anySimpleType")});
            simple = TSimpleFacts{};
            simple->Sample = "anything";
        } else {
            auto [q, f] = SimpleTypeReference(Doc);
            a.push_back({"type", q});
            simple = f;
        }
        AddOccurs(a, InAll, Repeating, false);
        // The content of an anonymous simple type is written ahead into its own writer, because a
        // default in the element's opening tag needs the sample that only this content yields.
        TWriter body(FDocs[Doc], W.Depth() + 2);
        if (child == kSimpleChild) simple = WriteSimpleBody(body, Doc, 0);
        if (simple && !simple->Sample.empty()) {
            if (FDraw.Chance(20)) a.push_back({"default", simple->Sample});
            else if (FDraw.Chance(4)) a.push_back({"fixed", simple->Sample});
        }
        if (FDraw.Chance(8)) a.push_back({"nillable", "true"});
        if (child == kNone) {
            W.Empty("element", a);
            return;
        }
        W.Open("element", a);
        if (child == kSimpleChild) {
            W.Open("simpleType");
            W.Append(body.Text);
            W.Close("simpleType");
        } else {
            W.Open("complexType");
            // An anonymous type has a content model of its own, so its names start from an empty
            // set and the repetition of the element around it does not matter inside.
            WriteComplexBody(W, Doc, Depth + 1);
            W.Close("complexType");
        }
        W.Close("element");
    }

    bool ElementReference(TWriter& W, std::size_t Doc, std::set<std::string>& Names, bool InAll, bool Repeating) {
        std::vector<TScoped> found;
        // Global elements are filled last. Asking for filled ones would find none while groups and
        // named complex types are being written.
        for (const TScoped& s : InScope(Doc, TKind::Element, false))
            if (!Names.count(s.Component->Name)) found.push_back(s);
        if (found.empty()) return false;
        const TScoped& s = FDraw.Pick(found);
        Names.insert(s.Component->Name);
        TAttributes a = {{"ref", s.QName}};
        AddOccurs(a, InAll, Repeating, false);
        W.Empty("element", a);
        return true;
    }

    bool GroupReference(TWriter& W, std::size_t Doc, std::set<std::string>& Names, bool Repeating) {
        const std::optional<TScoped> s = TakeDisjoint(Doc, TKind::Group, &TComplexFacts::Elements, Names);
        if (!s) return false;
        TAttributes a = {{"ref", s->QName}};
        AddOccurs(a, false, Repeating, true);
        W.Empty("group", a);
        return true;
    }

    // ---- Complex types ----

    // A complex type's content below xs:complexType: simple content, an extension of a
    // named complex type, a model group or none; then its attributes.
    TComplexFacts WriteComplexBody(TWriter& W, std::size_t Doc, int Depth) {
        TComplexFacts facts;
        // The shares in 100 are 12 with simple content, 18 extensions, 10 xs:all, 12 choices, 4
        // references to a group, 5 without particles and 39 sequences.
        const int r = FDraw.Between(0, 99);
        if (r < 12) {
            WriteSimpleContent(W, Doc, facts);
            return facts;
        }
        // WriteExtension answers false before it has written anything or touched the facts, so the
        // type can still go on to a sequence below.
        if (r < 30 && WriteExtension(W, Doc, facts, Depth)) return facts;
        if (r >= 30 && r < 40) {
            W.Open("all", FDraw.Chance(20) ? TAttributes{{"minOccurs", "0"}} : TAttributes{});
            WriteParticles(W, Doc, facts.Elements, Depth, true, false);
            W.Close("all");
            facts.All = true;
        } else if (r >= 40 && r < 52) {
            TAttributes a;
            if (FDraw.Chance(20)) a.push_back({"minOccurs", "0"});
            // Decided before the content is written, because the particles inside must know
            // whether they repeat in order to keep to the simpler counts.
            const bool repeats = FDraw.Chance(40);
            if (repeats) a.push_back({"maxOccurs", "unbounded"});
            W.Open("choice", a);
            WriteParticles(W, Doc, facts.Elements, Depth, false, repeats);
            W.Close("choice");
        } else if (r >= 52 && r < 56 && GroupReference(W, Doc, facts.Elements, false)) {
        } else if (r >= 56 && r < 61) {
            // no particles: attributes only
        } else {
            // Also takes the extensions that found no base and the group references that found no
            // group.
            W.Open("sequence");
            WriteParticles(W, Doc, facts.Elements, Depth, false, false);
            W.Close("sequence");
        }
        WriteAttributes(W, Doc, facts.Attributes, FDraw.Between(0, 3));
        return facts;
    }

    void WriteSimpleContent(TWriter& W, std::size_t Doc, TComplexFacts& Facts) {
        std::string base;
        const int r = FDraw.Between(0, 99);
        // A quarter look for a complex type with simple content to extend. When there is none,
        // base stays empty and a simple type is used.
        if (r >= 75) {
            std::vector<TScoped> bases;
            for (const TScoped& s : InScope(Doc, TKind::ComplexType, true))
                if (s.Component->Complex.SimpleContent) bases.push_back(s);
            if (!bases.empty()) {
                const TScoped& s = FDraw.Pick(bases);
                base = s.QName;
                // An extension inherits the attributes of its base, so their names are taken
                // before the new ones are drawn.
                Facts.Attributes = s.Component->Complex.Attributes;
            }
        }
        if (base.empty()) base = SimpleTypeReference(Doc).first;
        W.Open("simpleContent");
        W.Open("extension", {{"base", base}});
        WriteAttributes(W, Doc, Facts.Attributes, FDraw.Between(1, 3));
        W.Close("extension");
        W.Close("simpleContent");
        Facts.SimpleContent = true;
    }

    bool WriteExtension(TWriter& W, std::size_t Doc, TComplexFacts& Facts, int Depth) {
        std::vector<TScoped> bases;
        for (const TScoped& s : InScope(Doc, TKind::ComplexType, true))
            if (!s.Component->Complex.SimpleContent) bases.push_back(s);
        if (bases.empty()) return false;
        const TScoped& base = FDraw.Pick(bases);
        // Starts from the facts of the base, so its element and attribute names count as used. The
        // new type's facts then cover the whole chain, and a type derived from it later avoids the
        // names of each ancestor.
        Facts = base.Component->Complex;
        W.Open("complexContent");
        W.Open("extension", {{"base", base.QName}});
        // A quarter of the extensions add attributes at most, and those of an xs:all do so without
        // a draw, as nothing may follow such a group in a sequence.
        if (!Facts.All && FDraw.Chance(75)) {
            const char* compositor = FDraw.Chance(75) ? "sequence" : "choice";
            W.Open(compositor);
            WriteParticles(W, Doc, Facts.Elements, Depth, false, false);
            W.Close(compositor);
        }
        WriteAttributes(W, Doc, Facts.Attributes, FDraw.Between(0, 2));
        W.Close("extension");
        W.Close("complexContent");
        return true;
    }

    // ---- Global declarations, filled ----

    void Fill(TComponent& C) {
        const std::size_t doc = C.Doc;
        // Global declarations are children of the schema element, hence depth 1.
        TWriter w(FDocs[doc], 1);
        switch (C.Kind) {
            case TKind::SimpleType:
                w.Open("simpleType", {{"name", C.Name}});
                MaybeAnnotation(w, 10);
                C.Simple = WriteSimpleBody(w, doc, 0);
                w.Close("simpleType");
                break;
            case TKind::ComplexType:
                w.Open("complexType", {{"name", C.Name}});
                MaybeAnnotation(w, 10);
                C.Complex = WriteComplexBody(w, doc, 1);
                w.Close("complexType");
                break;
            case TKind::Element: FillElement(w, C); break;
            case TKind::Attribute: {
                // The facts are used for the default here but not stored, since a reference to the
                // attribute takes only its name.
                auto [q, facts] = SimpleTypeReference(doc);
                TAttributes a = {{"name", C.Name}, {"type", q}};
                if (!facts.Sample.empty() && FDraw.Chance(25)) a.push_back({"default", facts.Sample});
                w.Empty("attribute", a);
                break;
            }
            case TKind::AttributeGroup:
                w.Open("attributeGroup", {{"name", C.Name}});
                WriteAttributes(w, doc, C.Complex.Attributes, FDraw.Between(1, 3));
                w.Close("attributeGroup");
                break;
            case TKind::Group: {
                w.Open("group", {{"name", C.Name}});
                const char* compositor = FDraw.Chance(60) ? "sequence" : "choice";
                w.Open(compositor);
                // A group may be referenced where it repeats.
                WriteParticles(w, doc, C.Complex.Elements, 1, false, true);
                w.Close(compositor);
                w.Close("group");
                break;
            }
        }
        C.Text = w.Text;
        C.Filled = true;
    }

    void FillElement(TWriter& W, TComponent& C) {
        const std::size_t doc = C.Doc;
        TAttributes a = {{"name", C.Name}};
        const int r = FDraw.Between(0, 99);
        // All named complex types are filled by now, yet nothing here reads their contents: an
        // element needs just the name of its type.
        const std::vector<TScoped> types = InScope(doc, TKind::ComplexType, false);
        bool anonymous = false;
        if (r < 40 && !types.empty()) {
            a.push_back({"type", FDraw.Pick(types).QName});
        } else if (r < 70) {
            anonymous = true;
        } else if (r < 94) {
            auto [q, facts] = SimpleTypeReference(doc);
            a.push_back({"type", q});
            if (!facts.Sample.empty() && FDraw.Chance(25)) a.push_back({"default", facts.Sample});
        } else {
            a.push_back({"type", Xs(doc, "anyType")});
        }
        if (FDraw.Chance(8)) a.push_back({"nillable", "true"});
        const bool annotated = FDraw.Chance(10);
        if (!anonymous && !annotated) {
            W.Empty("element", a);
            return;
        }
        W.Open("element", a);
        // The chance was already drawn into annotated, because it decides whether the element can
        // be an empty tag. With 100 percent the annotation is certain to follow.
        if (annotated) MaybeAnnotation(W, 100);
        if (anonymous) {
            W.Open("complexType");
            // The returned facts are dropped: an anonymous type has no name by which another could
            // extend it.
            WriteComplexBody(W, doc, 1);
            W.Close("complexType");
        }
        W.Close("element");
    }

    // ---- Documents ----

    std::string DocumentText(std::size_t D) {
        const TDoc& doc = FDocs[D];
        const std::string& nl = doc.Newline;
        std::string text;
        if (FDraw.Chance(70)) text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nl;
        TAttributes root;
        root.push_back({doc.XsPrefix.empty() ? "xmlns" : "xmlns:" + doc.XsPrefix, kXsdNamespace});
        if (!doc.Ns.empty()) {
            // XsPrefix and OwnPrefix are never both empty when there is a target namespace, so the
            // root element gets a plain xmlns once at most.
            root.push_back({doc.OwnPrefix.empty() ? "xmlns" : "xmlns:" + doc.OwnPrefix, doc.Ns});
            if (!doc.OwnAlias.empty()) root.push_back({"xmlns:" + doc.OwnAlias, doc.Ns});
        }
        for (const auto& [ns, prefix] : doc.ImportPrefixes) root.push_back({"xmlns:" + prefix, ns});
        if (!doc.Ns.empty()) root.push_back({"targetNamespace", doc.Ns});
        if (FDraw.Chance(60)) root.push_back({"elementFormDefault", "qualified"});
        if (FDraw.Chance(15)) root.push_back({"attributeFormDefault", "unqualified"});
        if (FDraw.Chance(20)) root.push_back({"version", "1.0"});
        // The order of attributes has no meaning in XML, so namespace bindings may come after
        // attributes that have nothing to do with them.
        FDraw.Shuffle(root);
        const std::string schemaTag = doc.XsPrefix.empty() ? "schema" : doc.XsPrefix + ":schema";
        text += '<' + schemaTag;
        const bool ownLines = FDraw.Chance(50);
        for (const auto& [name, value] : root)
            text += (ownLines ? nl + doc.Indent + doc.Indent : std::string(" ")) + name + "=\"" + Escaped(value) + '"';
        text += '>' + nl;

        // Includes and imports must stand before the declarations in a schema, so they go into a
        // head of their own.
        TWriter head(doc, 1);
        MaybeAnnotation(head, 25);
        for (const TLink& l : doc.Links) {
            const TDoc& target = FDocs[l.Target];
            if (l.Kind == TLinkKind::Include) head.Empty("include", {{"schemaLocation", target.FileName}});
            else head.Empty("import", {{"namespace", target.Ns}, {"schemaLocation", target.FileName}});
        }
        text += head.Text;
        // Global declarations may stand in any order, so a type can be used above the place where
        // it is declared. The order of filling does not show in the text.
        std::vector<std::size_t> order = doc.Components;
        FDraw.Shuffle(order);
        for (std::size_t c : order) text += FComponents[c].Text;
        text += "</" + schemaTag + '>' + nl;
        return text;
    }

    TFamilyOptions FOptions;
    TDraw FDraw;
    std::vector<TDoc> FDocs;
    std::vector<bool> FHead;                         // the document an import names
    std::vector<std::set<std::size_t>> FReach;       // by includes, itself among them
    std::vector<std::set<std::string>> FLanding;     // namespaces its declarations land in
    std::vector<TComponent> FComponents;
    std::map<std::pair<std::string, int>, std::set<std::string>> FTaken;  // names by namespace and space
};

}  // namespace

const char* SizeClassName(TSizeClass Size) {
    switch (Size) {
        case TSizeClass::Small: return "small";
        case TSizeClass::Medium: return "medium";
        case TSizeClass::Large: return "large";
    }
    return "?";
}

TFamilyOptions MixedOptions(uint32_t Seed) {
    TFamilyOptions options;
    options.Seed = Seed;
    // The last digit decides the size: 0 to 5 small, 6 to 8 medium, 9 large. Cycles come with each
    // eighth seed. Seed 19 is large and has cycles (19 modulo 8 is 3), and seed 9 is large without
    // them.
    const uint32_t size = Seed % 10;
    options.Size = size < 6 ? TSizeClass::Small : size < 9 ? TSizeClass::Medium : TSizeClass::Large;
    options.IncludeCycles = Seed % 8 == 3;
    return options;
}

bool TSchemaFamily::HasIncludeCycle() const {
    // Colours: 0 unvisited, 1 on the current path, 2 done.
    std::vector<int> colour(Documents.size(), 0);
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // document, next link
    for (std::size_t start = 0; start < Documents.size(); ++start) {
        if (colour[start]) continue;
        stack.push_back({start, 0});
        colour[start] = 1;
        while (!stack.empty()) {
            // These refer to the top of the stack, which a push may move. The next link is
            // therefore counted up before the push, and neither name is used after it.
            auto& [doc, next] = stack.back();
            const auto& links = Documents[doc].Links;
            if (next == links.size()) {
                colour[doc] = 2;
                stack.pop_back();
                continue;
            }
            const TLink& l = links[next++];
            // A way back that leads through an import is not counted as a cycle here.
            if (l.Kind != TLinkKind::Include) continue;
            // Colour 1 means that the target is still on the path, as when a document includes the
            // one that included it. A target of colour 2 is merely reached a second time, as when
            // two documents include the same third one.
            if (colour[l.Target] == 1) return true;
            if (colour[l.Target] == 0) {
                colour[l.Target] = 1;
                stack.push_back({l.Target, 0});
            }
        }
    }
    return false;
}

std::vector<std::size_t> TSchemaFamily::LeavesFirst() const {
    const std::size_t n = Documents.size();
    std::vector<std::size_t> pending(n, 0);  // links to documents not yet placed
    std::vector<std::vector<std::size_t>> linkedFrom(n);
    for (std::size_t d = 0; d < n; ++d)
        for (const TLink& l : Documents[d].Links) {
            // Both kinds of link count. A target named twice is counted twice and also listed
            // twice in linkedFrom, so the number still comes down to 0.
            ++pending[d];
            linkedFrom[l.Target].push_back(d);
        }
    std::vector<std::size_t> order, ready;
    // Filled from the highest index down, so that the lowest one is on top and is placed first.
    for (std::size_t d = n; d-- > 0;)
        if (!pending[d]) ready.push_back(d);
    while (!ready.empty()) {
        const std::size_t d = ready.back();
        ready.pop_back();
        order.push_back(d);
        // A document becomes ready when the last document it links to has been placed, so its
        // targets always precede it in the result.
        for (std::size_t from : linkedFrom[d])
            if (--pending[from] == 0) ready.push_back(from);
    }
    // Documents on a cycle, and those with links leading to one, never become ready. The caller
    // gets an empty list then, not a part of the order.
    if (order.size() != n) order.clear();
    return order;
}

TSchemaFamily GenerateFamily(const TFamilyOptions& Options) { return TBuilder(Options).Build(); }

void WriteFamily(const TSchemaFamily& Family, const std::filesystem::path& Folder) {
    fs::create_directories(Folder);
    for (const TFamilyDocument& d : Family.Documents) {
        // Opened in binary mode so that the line ends chosen for the document, LF or CR LF, reach
        // the file unchanged on each platform.
        std::ofstream out(Folder / d.FileName, std::ios::binary);
        out << d.Text;
        if (!out) throw std::runtime_error("cannot write " + (Folder / d.FileName).string());
    }
}

}  // namespace velmora::random
