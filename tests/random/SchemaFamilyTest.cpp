// The random family generator: a seed gives one family; the links between documents keep
// the rules of xs:include and xs:import and form cycles only when asked; the families
// carry the schema constructs the compile sweep is meant to exercise. The documents are
// read back from their texts, not from the generator's own description of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SchemaFamily.h"
#include "Sweep.h"
#include "reader/FileIO.h"

namespace velmora::random {
namespace {

// Features compares root bindings with this name to tell prefixes of the schema language from
// prefixes bound to the family's own namespaces.
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

// Searches the text of one tag. The whitespace in front of Name keeps a longer attribute name with
// the same ending from matching. Name goes into the pattern unescaped, so it must hold no regex
// metacharacters. A missing attribute and an empty value both give an empty string, so callers
// can't tell them apart.
std::string Attribute(const std::string& Tag, const std::string& Name) {
    const std::regex pattern("\\s" + Name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(Tag, m, pattern) ? m[1].str() : std::string();
}

std::string RootTag(const std::string& Text) {
    // Accepts the root with any prefix or none. The negated class also spans line breaks, so a
    // root tag laid out over several lines is still found whole; it ends at a '>', so no attribute
    // value of the root may contain one.
    static const std::regex root(R"re(<([\w.-]+:)?schema[\s>][^>]*>)re");
    std::smatch m;
    return std::regex_search(Text, m, root) ? m[0].str() : std::string();
}

// The namespace declarations of the root: prefix ("" for the default) to namespace.
std::map<std::string, std::string> Bindings(const std::string& Text) {
    // The prefix part is optional: for a plain xmlns="..." group 2 stays unmatched and its str()
    // is empty, which gives the "" key of the default namespace.
    static const std::regex binding(R"re(\sxmlns(:([\w.-]+))?="([^"]*)")re");
    std::map<std::string, std::string> found;
    // Kept in a named variable because the regex iterators point into it; iterating over the
    // temporary that RootTag returns would leave them dangling.
    const std::string root = RootTag(Text);
    for (auto it = std::sregex_iterator(root.begin(), root.end(), binding); it != std::sregex_iterator(); ++it)
        found[(*it)[2].str()] = (*it)[3].str();
    return found;
}

// One xs:include or xs:import as the text states it. A field is empty when its tag has no such
// attribute.
struct TParsedLink {
    bool Import;
    std::string Location;
    std::string Namespace;
};

// Returns the links in text order. Group 2 of the pattern is the local name without prefix, so
// xs:import, xsd:import and import are all told from an include by the same comparison.
std::vector<TParsedLink> ParsedLinks(const std::string& Text) {
    static const std::regex link(R"re(<([\w.-]+:)?(include|import)\s[^>]*>)re");
    std::vector<TParsedLink> links;
    for (auto it = std::sregex_iterator(Text.begin(), Text.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string tag = (*it)[0].str();
        links.push_back({(*it)[2].str() == "import", Attribute(tag, "schemaLocation"), Attribute(tag, "namespace")});
    }
    return links;
}

// The values of each restriction with enumerations, in document order.
std::vector<std::vector<std::string>> Enumerations(const std::string& Text) {
    // The [^/] before '>' rejects a self-closing restriction, which would otherwise swallow text
    // up to the end tag of a later one. The body is matched lazily, so it stops at the nearest end
    // tag, and with [\s\S] because a dot doesn't match line breaks.
    static const std::regex restriction(
        R"re(<([\w.-]+:)?restriction\s[^>]*[^/]>([\s\S]*?)</([\w.-]+:)?restriction>)re");
    static const std::regex value(R"re(<([\w.-]+:)?enumeration\s+value="([^"]*)")re");
    std::vector<std::vector<std::string>> found;
    for (auto it = std::sregex_iterator(Text.begin(), Text.end(), restriction); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[2].str();
        std::vector<std::string> values;
        for (auto v = std::sregex_iterator(body.begin(), body.end(), value); v != std::sregex_iterator(); ++v)
            values.push_back((*v)[2].str());
        // Restrictions with other facets only, such as a pattern or a length, leave no entry.
        if (!values.empty()) found.push_back(values);
    }
    return found;
}

std::string Lower(std::string Text) {
    // The cast to unsigned char is needed: std::tolower is undefined for negative values, which
    // bytes of non-ASCII text have where char is signed.
    for (char& c : Text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}

// Gives two entries for each seed: the mixed options and the same with IncludeCycles flipped.
// Whatever MixedOptions draws, exactly one of the two asks for cycles, so Count seeds yield 2 *
// Count families, Count of them cyclic.
std::vector<TFamilyOptions> SweepOptions(uint32_t Count) {
    std::vector<TFamilyOptions> all;
    for (uint32_t seed = 1; seed <= Count; ++seed) {
        all.push_back(MixedOptions(seed));
        TFamilyOptions cyclic = MixedOptions(seed);
        cyclic.IncludeCycles = !cyclic.IncludeCycles;
        all.push_back(cyclic);
    }
    return all;
}

TEST(SchemaFamilyGenerator, OneFamilyPerSeed) {
    for (TSizeClass size : {TSizeClass::Small, TSizeClass::Medium, TSizeClass::Large}) {
        for (bool cycles : {false, true}) {
            // Aggregate initialization, so the values follow the field order Seed, Size,
            // IncludeCycles; reordering TFamilyOptions would break this and the other braced lists
            // here.
            const TFamilyOptions options{42, size, cycles};
            const TSchemaFamily a = GenerateFamily(options), b = GenerateFamily(options);
            // Fatal on a mismatch, because the loop indexes both families by the size of the
            // first.
            ASSERT_EQ(a.Documents.size(), b.Documents.size());
            for (std::size_t d = 0; d < a.Documents.size(); ++d) {
                EXPECT_EQ(a.Documents[d].FileName, b.Documents[d].FileName);
                EXPECT_EQ(a.Documents[d].Text, b.Documents[d].Text);
            }
            // Equal texts for equal seeds would also hold if the seed were ignored; the
            // neighbouring seed has to change the main document.
            const TSchemaFamily other = GenerateFamily({43, size, cycles});
            EXPECT_NE(a.Documents[0].Text, other.Documents[0].Text) << SizeClassName(size);
        }
    }
}

// Compares total text size over the same 40 seeds, so one unusually short or long family doesn't
// decide. Each class must be more than twice the one before: if Small came to 100 bytes, Medium
// would need over 200 and Large over 400.
TEST(SchemaFamilyGenerator, SizeClassesGrow) {
    std::map<TSizeClass, std::size_t> bytes;
    for (TSizeClass size : {TSizeClass::Small, TSizeClass::Medium, TSizeClass::Large})
        for (uint32_t seed = 1; seed <= 40; ++seed)
            for (const TFamilyDocument& d : GenerateFamily({seed, size, false}).Documents) bytes[size] += d.Text.size();
    EXPECT_LT(bytes[TSizeClass::Small] * 2, bytes[TSizeClass::Medium]);
    EXPECT_LT(bytes[TSizeClass::Medium] * 2, bytes[TSizeClass::Large]);
}

// Read from the texts: every location names a document of the family; an include keeps
// the includer's namespace or has none; an import names the target's namespace, never the
// importer's own; every document is reached from the main one; includes form a cycle
// exactly when asked; the order for per-document compiling puts the documents a document
// links to before it; the unit names the file names give are distinct identifiers.
TEST(SchemaFamilyGenerator, LinksKeepTheRulesOfIncludeAndImport) {
    // Totals over all families, checked after the loop. Without them the rules for links could
    // hold merely because no such link was ever generated.
    int cyclic = 0, chameleon = 0, imports = 0, shared = 0;
    for (const TFamilyOptions& options : SweepOptions(150)) {
        const TSchemaFamily family = GenerateFamily(options);
        const auto& docs = family.Documents;
        SCOPED_TRACE("seed " + std::to_string(options.Seed) + (options.IncludeCycles ? " with cycles" : ""));
        // A cycle between documents needs at least two of them. The lower bound also guards the
        // walk below, which starts at document 0.
        ASSERT_GE(docs.size(), options.IncludeCycles ? 2u : 1u);
        ASSERT_LE(docs.size(), 5u);
        std::map<std::string, std::size_t> byFile;
        std::set<std::string> units;
        for (std::size_t d = 0; d < docs.size(); ++d) {
            byFile[docs[d].FileName] = d;
            std::string unit = DefaultUnitFileName(docs[d].FileName);
            // Cuts the four characters of the file extension, dot included, to leave the unit
            // name; the name returned must be at least that long.
            unit.resize(unit.size() - 4);
            EXPECT_TRUE(std::regex_match(unit, std::regex("[A-Za-z_][A-Za-z0-9_]*"))) << unit;
            // Compared in lower case, so names such as Order and order count as the same unit. A
            // repeated file name fails here as well.
            EXPECT_TRUE(units.insert(Lower(unit)).second) << unit << " twice";
        }
        // The two graphs serve different checks: includes alone decide whether there is a cycle,
        // while reachability and compile order follow imports too.
        std::vector<std::vector<std::size_t>> includes(docs.size()), all(docs.size());
        std::vector<int> linkedTo(docs.size(), 0);
        for (std::size_t d = 0; d < docs.size(); ++d) {
            const std::string ns = Attribute(RootTag(docs[d].Text), "targetNamespace");
            // Once every document passes this, the TargetNamespace field agrees with the text, so
            // the checks on link targets may use the field.
            EXPECT_EQ(ns, docs[d].TargetNamespace);
            for (const TParsedLink& link : ParsedLinks(docs[d].Text)) {
                // Must come before the lookup: operator[] would insert an unknown name with index
                // 0 and silently take the link as one to the main document.
                ASSERT_TRUE(byFile.count(link.Location)) << docs[d].FileName << " names " << link.Location;
                const std::size_t target = byFile[link.Location];
                ++linkedTo[target];
                const std::string targetNs = docs[target].TargetNamespace;
                all[d].push_back(target);
                if (link.Import) {
                    ++imports;
                    EXPECT_EQ(link.Namespace, targetNs);
                    // Needed beside the comparison above, which an import without a namespace
                    // attribute would pass if its target had no namespace.
                    EXPECT_FALSE(targetNs.empty());
                    EXPECT_NE(targetNs, ns) << docs[d].FileName << " imports its own namespace";
                    const auto bindings = Bindings(docs[d].Text);
                    // A default namespace doesn't count: the importer must have a non-empty prefix
                    // for the names it takes from the target.
                    EXPECT_TRUE(std::any_of(bindings.begin(), bindings.end(),
                                            [&](const auto& b) { return !b.first.empty() && b.second == targetNs; }))
                        << docs[d].FileName << " binds no prefix to " << targetNs;
                } else {
                    includes[d].push_back(target);
                    EXPECT_TRUE(targetNs.empty() || targetNs == ns)
                        << docs[d].FileName << " includes " << link.Location;
                    if (targetNs.empty() && !ns.empty()) ++chameleon;
                }
            }
        }
        shared += static_cast<int>(std::count_if(linkedTo.begin(), linkedTo.end(), [](int n) { return n > 1; }));

        // Documents are marked when they are put on the list, not when taken off, so each is
        // visited once and the walk ends even with cycles.
        std::set<std::size_t> reached{0};
        std::vector<std::size_t> todo{0};
        while (!todo.empty()) {
            const std::size_t d = todo.back();
            todo.pop_back();
            for (std::size_t t : all[d])
                if (reached.insert(t).second) todo.push_back(t);
        }
        EXPECT_EQ(reached.size(), docs.size()) << "a document not reached from the main one";

        // A cycle of includes: a document that reaches itself over them.
        bool cycle = false;
        for (std::size_t start = 0; start < docs.size() && !cycle; ++start) {
            std::set<std::size_t> seen;
            // Starts from the targets of start, not from start itself, so meeting start again
            // proves a real path back. With 0 including 1 and 1 including 0, the stack holds 1,
            // then 0, which equals start.
            std::vector<std::size_t> stack(includes[start].begin(), includes[start].end());
            while (!stack.empty() && !cycle) {
                const std::size_t d = stack.back();
                stack.pop_back();
                cycle = d == start;
                // Expanding each document once bounds the walk when it enters a cycle that start
                // isn't part of.
                if (seen.insert(d).second) stack.insert(stack.end(), includes[d].begin(), includes[d].end());
            }
        }
        // The cycle found in the texts is held against what was asked for, and then the family's
        // own answer against the texts.
        EXPECT_EQ(cycle, options.IncludeCycles);
        EXPECT_EQ(family.HasIncludeCycle(), cycle);
        cyclic += cycle;

        const std::vector<std::size_t> order = family.LeavesFirst();
        if (cycle) {
            EXPECT_TRUE(order.empty());
        } else {
            // Here only the includes are known to be free of cycles. Since the order must cover
            // every document, a cycle that runs over imports fails too.
            ASSERT_EQ(order.size(), docs.size());
            std::vector<std::size_t> position(docs.size());
            // Inverts the order: {2, 0, 1} gives position[2] = 0, position[0] = 1 and position[1]
            // = 2, so each link becomes a comparison of two positions.
            for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
            for (std::size_t d = 0; d < docs.size(); ++d)
                for (std::size_t t : all[d]) EXPECT_LT(position[t], position[d]);
        }
    }
    // Follows from SweepOptions(150), which asks for cycles once per seed; change both numbers
    // together.
    EXPECT_EQ(cyclic, 150);
    EXPECT_GT(chameleon, 0);
    EXPECT_GT(imports, 0);
    EXPECT_GT(shared, 0) << "no document reached along two paths";
}

// What one family shows of the constructs the sweep should meet.
std::set<std::string> Features(const TSchemaFamily& Family) {
    // The names on the left must match the strings in FamiliesCarryTheConstructsToTest exactly.
    // Adjacent raw strings are joined into one pattern.
    static const std::vector<std::pair<std::string, std::string>> sources = {
        {"named complex type", R"re(<([\w-]+:)?complexType\s+name=)re"},
        {"anonymous complex type", R"re(<([\w-]+:)?complexType>)re"},
        {"sequence", R"re(<([\w-]+:)?sequence[\s>])re"},
        {"choice", R"re(<([\w-]+:)?choice[\s>])re"},
        {"all", R"re(<([\w-]+:)?all[\s>])re"},
        {"maxOccurs unbounded", R"re(maxOccurs="unbounded")re"},
        {"maxOccurs a number", R"re(maxOccurs="([2-9]|10)")re"},
        {"minOccurs 0", R"re(minOccurs="0")re"},
        {"attribute default", R"re(<([\w-]+:)?attribute\s[^>]*default=)re"},
        {"attribute fixed", R"re(<([\w-]+:)?attribute\s[^>]*fixed=)re"},
        {"required attribute", R"re(use="required")re"},
        {"attribute group", R"re(<([\w-]+:)?attributeGroup\s+name=)re"},
        {"attribute group reference", R"re(<([\w-]+:)?attributeGroup\s+ref=)re"},
        {"attribute reference", R"re(<([\w-]+:)?attribute\s+ref=)re"},
        {"named group", R"re(<([\w-]+:)?group\s+name=)re"},
        {"group reference", R"re(<([\w-]+:)?group\s+ref=)re"},
        {"simple content extension", R"re(<([\w-]+:)?simpleContent>\s*<([\w-]+:)?extension\s+base=)re"},
        {"complex content extension", R"re(<([\w-]+:)?complexContent>\s*<([\w-]+:)?extension\s+base=)re"},
        {"named simple type", R"re(<([\w-]+:)?simpleType\s+name=)re"},
        {"pattern", R"re(<([\w-]+:)?pattern\s)re"},
        {"length", R"re(<([\w-]+:)?(length|minLength|maxLength)\s)re"},
        {"minInclusive", R"re(<([\w-]+:)?minInclusive\s)re"},
        {"union", R"re(<([\w-]+:)?union[\s>])re"},
        {"list", R"re(<([\w-]+:)?list[\s>])re"},
        {"element reference", R"re(<([\w-]+:)?element\s+ref=)re"},
        {"element default", R"re(<([\w-]+:)?element\s[^>]*default=)re"},
        {"default with an apostrophe", R"re(default="[^"]*'[^"]*")re"},
        {"numeric default", R"re(default="-?[0-9]+(\.[0-9]+)?")re"},
        {"anyType", R"re(type="([\w-]+:)?anyType")re"},
        {"anySimpleType", R"re(type="([\w-]+:)?anySimpleType")re"},
        {"name with a hyphen", R"re(\sname="[^"]*-[^"]*")re"},
        {"name with a dot", R"re(\sname="[^"]*\.[^"]*")re"},
        {"reserved word as a type name",
         R"re(Type\s+name="(type|end|begin|class|object|record|string|set|file|label|array|interface|unit|)re"
         R"re(property|procedure|function|packed|case|in|of)")re"},
        {"reserved word as an element name",
         R"re(element\s+name="(type|end|begin|class|object|string|file|label|set|array|record|unit|property|)re"
         R"re(to|do|and|not|mod)")re"},
        {"enumeration value with digits only", R"re(enumeration\s+value="[0-9]+")re"},
        {"enumeration value with a hyphen", R"re(enumeration\s+value="[^"]*-[^"]*")re"},
        {"enumeration value a reserved word", R"re(enumeration\s+value="(type|end|begin|class|in|string)")re"},
        {"xs prefix", R"re(xmlns:xs="http://www.w3.org/2001/XMLSchema")re"},
        {"xsd prefix", R"re(xmlns:xsd="http://www.w3.org/2001/XMLSchema")re"},
        {"another prefix", R"re(xmlns:(s|x|schema|w3)="http://www.w3.org/2001/XMLSchema")re"},
        {"default namespace", R"re(xmlns="http://www.w3.org/2001/XMLSchema")re"},
        {"unprefixed built-in type", R"re(type="(string|int|boolean|decimal|date)")re"},
    };
    // Compiled once, on the first call, because building a std::regex is costly and this function
    // runs for hundreds of families.
    static const std::vector<std::pair<std::string, std::regex>> patterns = [] {
        std::vector<std::pair<std::string, std::regex>> compiled;
        for (const auto& [name, source] : sources) compiled.push_back({name, std::regex(source)});
        return compiled;
    }();
    std::set<std::string> found;
    // Counts, over all documents of the family, the restrictions that list a value.
    std::map<std::string, int> typesWithValue;
    for (const TFamilyDocument& doc : Family.Documents) {
        for (const auto& [name, pattern] : patterns)
            if (std::regex_search(doc.Text, pattern)) found.insert(name);
        const auto bindings = Bindings(doc.Text);
        for (const auto& [prefix, ns] : bindings) {
            // What remains are prefixes bound to the document's own namespace or to another one.
            if (prefix.empty() || ns == kXsd) continue;
            const bool own = ns == doc.TargetNamespace;
            // A binding alone isn't enough; the prefix must be used in a reference. For the prefix
            // t the pattern finds type="t:, base="t:, ref="t: or itemType="t:.
            if (std::regex_search(doc.Text, std::regex("(type|base|ref|itemType)=\"" + prefix + ":")))
                found.insert(own ? "own type under a prefix" : "imported type under its prefix");
        }
        // The count test must stay first, since at() throws when the root declares no default
        // namespace.
        if (bindings.count("") && bindings.at("") == kXsd &&
            std::regex_search(doc.Text, std::regex(R"re(type="[\w.-]+:[\w.-]+")re")))
            found.insert("default namespace with own types under a prefix");
        for (const auto& values : Enumerations(doc.Text)) {
            std::set<std::string> lower;
            // Yes and yes both fold to yes, so the second insert fails and the feature is found.
            for (const std::string& v : values)
                if (!lower.insert(Lower(v)).second) found.insert("enumeration values differing only in case");
            // The set removes repeats, so one restriction adds at most one to the count of a
            // value.
            for (const std::string& v : std::set<std::string>(values.begin(), values.end())) ++typesWithValue[v];
        }
        for (const TParsedLink& link : ParsedLinks(doc.Text)) {
            found.insert(link.Import ? "import" : "include");
            for (const TFamilyDocument& target : Family.Documents)
                if (target.FileName == link.Location && !link.Import && target.TargetNamespace.empty() &&
                    !doc.TargetNamespace.empty())
                    found.insert("chameleon include");
        }
        if (doc.TargetNamespace.empty()) found.insert("document without a target namespace");
    }
    for (const auto& [value, types] : typesWithValue)
        if (types > 1 && (value == "yes" || value == "no")) found.insert("yes and no in several types");
    if (Family.HasIncludeCycle()) found.insert("include cycle");
    return found;
}

TEST(SchemaFamilyGenerator, FamiliesCarryTheConstructsToTest) {
    std::map<std::string, int> families;
    for (uint32_t seed = 1; seed <= 200; ++seed)
        for (const std::string& f : Features(GenerateFamily(MixedOptions(seed)))) ++families[f];
    const char* expected[] = {
        "named complex type", "anonymous complex type", "sequence", "choice", "all", "maxOccurs unbounded",
        "maxOccurs a number", "minOccurs 0", "attribute default", "attribute fixed", "required attribute",
        "attribute group", "attribute group reference", "attribute reference", "named group", "group reference",
        "simple content extension", "complex content extension", "named simple type", "pattern", "length",
        "minInclusive", "union", "list", "element reference", "element default", "default with an apostrophe",
        "numeric default", "anyType", "anySimpleType", "name with a hyphen", "name with a dot",
        "reserved word as a type name", "reserved word as an element name", "enumeration value with digits only",
        "enumeration value with a hyphen", "enumeration value a reserved word",
        "enumeration values differing only in case", "yes and no in several types", "xs prefix", "xsd prefix",
        "another prefix", "default namespace", "unprefixed built-in type",
        "default namespace with own types under a prefix", "own type under a prefix",
        "imported type under its prefix", "include", "import", "chameleon include",
        "document without a target namespace", "include cycle"};
    // A feature never found, or a name misspelt in the list, reads as 0 through operator[] and
    // fails instead of being skipped.
    for (const char* feature : expected) EXPECT_GE(families[feature], 3) << feature;
}

TEST(SeedLists, RangesBothWays) {
    // The input is unsorted and holds 2 twice; the result is sorted without repeats. Two
    // neighbours already form a range, as 9-10 shows.
    EXPECT_EQ(SeedList({9, 1, 2, 3, 7, 10, 2}), "1-3,7,9-10");
    EXPECT_EQ(SeedList({}), "");
    std::vector<uint32_t> seeds;
    ASSERT_TRUE(ParseSeedList("1-3,7,9-10", seeds));
    EXPECT_EQ(seeds, (std::vector<uint32_t>{1, 2, 3, 7, 9, 10}));
    // Empty text, a trailing comma, a descending range, a letter, ranges open at either end and a
    // wrong separator are refused. So the empty list, written as "", doesn't read back.
    for (const char* bad : {"", "1,", "3-1", "a", "1-", "-2", "1;2"}) {
        std::vector<uint32_t> ignored;
        EXPECT_FALSE(ParseSeedList(bad, ignored)) << bad;
    }
}

}  // namespace
}  // namespace velmora::random
