#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "generator/UnitAssembly.h"
#include "model/Limits.h"
#include "model/Text.h"
#include "reader/FileIO.h"
#include "reader/LineBreaks.h"
#include "reader/XmlSchema.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

std::string TreeOf(std::string_view text) {
    TXmlSchema schema;
    schema.LoadNodes(text, "");
    return schema.NodeTree();
}

}  // namespace

// Every tests/golden/trees/NAME.xsd lists as NAME.tree, byte for byte.
TEST(GoldenTrees, MatchByteForByte) {
    const fs::path dir = fs::path(VELMORA_TEST_DATA) / "golden" / "trees";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".xsd") continue;
        fs::path expected = entry.path();
        expected.replace_extension(".tree");
        SCOPED_TRACE(entry.path().filename().string());
        TXmlSchema schema;
        schema.LoadNodes(NormalizeLineBreaks(ReadFileBytes(entry.path().string())), entry.path().string());
        EXPECT_EQ(schema.NodeTree(), ReadFileBytes(expected.string()));
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no golden trees found in " << dir;
}

struct TreeCase {
    const char* what;
    const char* text;
    const char* tree;
};

class Trees : public testing::TestWithParam<TreeCase> {};

TEST_P(Trees, ListAsExpected) { EXPECT_EQ(TreeOf(GetParam().text), GetParam().tree) << GetParam().what; }

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Trees,
    testing::Values(
        TreeCase{"empty text", "", ""},
        TreeCase{"no prefix", R"(<schema><element name="a"/></schema>)", ""},
        TreeCase{"foreign prefix", R"(<x:schema><x:element name="a"/></x:schema>)", ""},
        TreeCase{"xsl passes the prefix test but names no class; its closing tag is passed over",
                 R"(<xs:schema><xsl:template name="t"><xs:element name="a"/></xsl:template><xs:element name="b"/></xs:schema>)",
                 "TSchema\r\n-TElement\r\n-TElement\r\n"},
        TreeCase{"unknown element name stays balanced",
                 R"(<xs:schema><xs:bogus><xs:element name="a"/></xs:bogus><xs:element name="b"/></xs:schema>)",
                 "TSchema\r\n-TElement\r\n-TElement\r\n"},
        TreeCase{"one closing tag too many makes further roots",
                 R"(<xs:schema></xs:schema></xs:schema><xs:element name="a"/>)", "TSchema\r\nTElement\r\n"},
        TreeCase{"a missing closing tag nests deeper",
                 R"(<xs:schema><xs:sequence><xs:element name="a"></xs:sequence><xs:element name="b"/></xs:schema>)",
                 "TSchema\r\n-TSequence\r\n--TElement\r\n--TElement\r\n"},
        TreeCase{"first root is no schema", R"(<xs:element name="a"/>)", "TElement\r\n"},
        TreeCase{"a quote in character data hides tags until the next quote",
                 R"(<xs:schema>x"y<xs:element/>z"<xs:attribute name="b"/></xs:schema>)", "TSchema\r\n-TAttribute\r\n"},
        TreeCase{"a > inside a quoted value does not end the tag",
                 R"(<xs:schema><xs:element name="a>b"/><xs:attribute/></xs:schema>)",
                 "TSchema\r\n-TElement\r\n-TAttribute\r\n"},
        TreeCase{"tags in comments make no nodes",
                 R"(<xs:schema><!-- <xs:element name="a"/> --><xs:element name="b"/><!--<xs:attribute/>--></xs:schema>)",
                 "TSchema\r\n-TElement\r\n"},
        TreeCase{"documentation content is cut out whatever it holds",
                 R"(<xs:schema><xs:annotation><xs:documentation>a "b <xs:element/></xs:documentation></xs:annotation>)"
                 R"(<xsd:annotation><xsd:documentation>" <xsd:group/></xsd:documentation></xsd:annotation></xs:schema>)",
                 "TSchema\r\n"},
        TreeCase{"documentation with attributes keeps its content",
                 R"(<xs:schema><xs:annotation><xs:documentation xml:lang="en"><xs:element name="a"/></xs:documentation></xs:annotation></xs:schema>)",
                 "TSchema\r\n-TElement\r\n"},
        TreeCase{"appinfo in an annotation hangs under the annotated node",
                 R"(<xs:schema><xs:element name="a"><xs:annotation><xs:appinfo/></xs:annotation></xs:element></xs:schema>)",
                 "TSchema\r\n-TElement\r\n--TAppInfo\r\n"},
        TreeCase{"start tags broken over lines",
                 "<xs:schema\r\n  xmlns:xs=\"x\">\r\n<xs:documentation\r\n>\"</xs:documentation>\"<xs:element\r\n\tname=\"a\"/>\r\n</xs:schema>",
                 "TSchema\r\n-TElement\r\n"},
        TreeCase{"any prefix that starts with xs, and the local name after its first colon, in any case",
                 R"(<xsd:schema><xsd:Element name="a"/><xsdx:element/><xsx:element/><xs:x:element/><xs:/><xsd:/>)"
                 R"(<xsd:sequence></xsd:sequence></xsd:schema>)",
                 "TSchema\r\n-TElement\r\n-TElement\r\n-TElement\r\n-TSequence\r\n"},
        TreeCase{"closing tags are not compared with their opening tags",
                 R"(<xs:schema><xs:element name="a"></xs:attribute><xs:element name="b"/></xs:schema>)",
                 "TSchema\r\n-TElement\r\n-TElement\r\n"}));

// The conversion in place gives what the copying conversion gives, for every mix of
// line breaks (at the ends, doubled, dense, none), and refuses what grows past the limit.
TEST(Reader, LineBreaksConvertInPlaceAsByCopy) {
    const std::string longRun(5000, 'x');
    const std::string cases[] = {"",
                                 "abc",
                                 "\r\n",
                                 "\n",
                                 "\r",
                                 "a\nb\rc\r\nd",
                                 "\n\n\r\r\r\n\n\r",
                                 "\r\n\r\nab\r\n",
                                 "<a>\n</a>\n",
                                 "x\r",
                                 "\ny",
                                 // CR LF with lone LFs among them (no lone CR)
                                 "a\r\nb\nc\r\n\r\n\nd\r\n",
                                 "\n\r\n",
                                 "\r\n\n",
                                 longRun + "\r\n" + longRun + "\n" + longRun + "\r\n",
                                 longRun + "\n" + longRun + "\r" + longRun,
                                 std::string(3000, '\n') + "z" + std::string(3000, '\r'),
                                 // CR LF with lone CRs among them
                                 "a\r\nb\rc\r\nd\r\n",
                                 "\r\r\n",
                                 longRun + "\r\n" + longRun + "\r" + longRun + "\r\n" + longRun + "\n\r"};
    auto check = [](const std::string& text) {
        std::string inPlace = text;
        NormalizeLineBreaksInPlace(inPlace);
        EXPECT_EQ(inPlace, NormalizeLineBreaks(text)) << testing::PrintToString(text);
    };
    for (const std::string& text : cases) check(text);
    // Every text of up to seven bytes of "a", CR and LF.
    for (int length = 1; length <= 7; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i) combinations *= 3;
        for (int n = 0; n < combinations; ++n) {
            std::string text;
            for (int i = 0, k = n; i < length; ++i, k /= 3) text += "a\r\n"[k % 3];
            check(text);
        }
    }
    // Longer texts, moved sixteen bytes at a time between their breaks: random ones
    // with sparse and dense breaks of every kind, with and without lone CRs.
    std::mt19937 random(20261218);
    for (int i = 0; i < 4000; ++i) {
        const std::size_t length = 1 + random() % 120;
        const unsigned density = 2 + random() % 40;  // one break in about this many bytes
        const bool loneCrs = random() % 2;
        std::string text;
        while (text.size() < length) {
            if (random() % density != 0) text += static_cast<char>('a' + random() % 26);
            else text += std::array<const char*, 3>{"\n", "\r\n", loneCrs ? "\r" : "\n"}[random() % 3];
        }
        check(text);
    }
    std::string grows = "a\nb\n";  // 6 bytes once converted
    EXPECT_THROW(NormalizeLineBreaksInPlace(grows, 5), ELimitError);
    std::string fits = "a\nb\n";
    NormalizeLineBreaksInPlace(fits, 6);
    EXPECT_EQ(fits, "a\r\nb\r\n");
}

// The tree's figures count its nodes and the arena bytes they take.
TEST(Reader, TreeFiguresCountNodesAndTheirBytes) {
    TXmlSchema schema;
    EXPECT_EQ(schema.TreeFigures().Nodes, 0u);
    schema.LoadNodes(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:element name="a"/><xs:element/></xs:schema>)",
                     "figures.xsd");
    const TXmlSchema::TTreeFigures figures = schema.TreeFigures();
    EXPECT_EQ(figures.Nodes, 3u);
    EXPECT_GE(figures.ArenaUsed, sizeof(TSchema) + 2 * sizeof(TElement));
    EXPECT_GE(figures.ArenaHeld, figures.ArenaUsed);
}

TEST(Reader, BindsTheAttributesOfEachTag) {
    TXmlSchema schema;
    schema.LoadNodes("<xs:schema targetNamespace=\"urn:x\">\r\n<xs:element\r\n    name=\"a\"\r\n    type=\"xs:int\"\r\n"
                     "    maxOccurs=\"unbounded\"/>\r\n</xs:schema>",
                     "");
    auto* root = dynamic_cast<TSchema*>(schema.Root().First());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->TargetNamespace(), "urn:x");
    auto* element = dynamic_cast<TElement*>(root->FirstChild());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->NameAttr(), "a");
    EXPECT_EQ(element->TypeAttr(), "Integer");
    EXPECT_EQ(element->MaxOccurs, limits::kUnboundedOccurs);
}

TEST(Reader, LoadReplacesTheTreeAndNoSchemaRootGivesNoUnit) {
    TXmlSchema schema;
    schema.LoadNodes(R"(<xs:schema><xs:element name="a"/></xs:schema>)", "");
    schema.LoadNodes(R"(<xs:element name="b"/>)", "");
    EXPECT_EQ(schema.NodeTree(), "TElement\r\n");
    EXPECT_EQ(GenerateUnit(schema.MainSchema(), "", "", ""), "");
}

struct PreprocessCase {
    const char* in;
    const char* out;
};

TEST(Reader, Preprocess) {
    for (const PreprocessCase& c : std::vector<PreprocessCase>{
             {"a<!-- x -->b<!--y-->c", "a<!---->b<!---->c"},
             {"a<!-- x", "a<!-- x"},
             {"<!-->x-->", "<!---->"},
             {"<xsd:documentation>\"<</xsd:documentation>", "<xsd:documentation></xsd:documentation>"},
             {"<xs:documentation>a</xs:documentation><xs:documentation>b", "<xs:documentation></xs:documentation><xs:documentation>b"},
             {"<xs:documentation xml:lang=\"en\">a</xs:documentation>", "<xs:documentation xml:lang=\"en\">a</xs:documentation>"},
             {"<XS:documentation>a</XS:documentation>", "<XS:documentation>a</XS:documentation>"},
             {"<!-- <xs:documentation> -->a</xs:documentation>", "<!---->a</xs:documentation>"},
             // The forms the document's schema element binds, with the same exact-text rule.
             {"<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><documentation>\"<</documentation>"
              "<documentation xml:lang=\"en\">\"</documentation>",
              "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><documentation></documentation>"
              "<documentation xml:lang=\"en\">\"</documentation>"},
             {"<p:schema xmlns:p=\"http://www.w3.org/2001/XMLSchema\"><p:documentation>\"</p:documentation><documentation>x</documentation>",
              "<p:schema xmlns:p=\"http://www.w3.org/2001/XMLSchema\"><p:documentation></p:documentation><documentation>x</documentation>"},
             {"<schema><documentation>x</documentation>", "<schema><documentation>x</documentation>"},
         })
        EXPECT_EQ(Preprocess(c.in), c.out) << c.in;
}

// A random text of 1 to Most pieces: the markers the cuts look for, near-misses of them,
// schema tags of each binding, line breaks, quotes and letters.
std::string RandomMarkerText(std::mt19937& random, int Most) {
    static const std::vector<std::string> pieces = {
        "<!--", "-->", "-", "!", "<", ">", "a", "\r", "\n", "\r\n", "\"",
        "<xsd:documentation>", "</xsd:documentation>", "<xs:documentation>", "</xs:documentation>",
        "<documentation>", "</documentation>", "<p:documentation>", "</p:documentation>",
        "<xs:documentation", "<documentation ",
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">",
        "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\">",
        "<p:schema xmlns:p=\"http://www.w3.org/2001/XMLSchema\">",
    };
    std::string text;
    const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(Most));
    for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    return text;
}

// The cuts as plainly written: comments, then the two fixed documentation forms, then
// those the schema element binds, each one whole pass of find and cut.
std::string CutInTurn(const std::string& text, const std::string& open, const std::string& close) {
    std::string out;
    std::size_t read = 0;
    for (std::size_t p = text.find(open); p != std::string::npos;) {
        const std::size_t q = text.find(close, p + open.size());
        if (q == std::string::npos) break;
        out.append(text, read, p + open.size() - read);
        read = q;
        p = text.find(open, q + close.size());
    }
    return out.append(text, read);
}

// The comment cut notes which documentation markers stand, and the cut of a marker
// that stands nowhere is passed over: random texts of markers come out as if every cut
// had run in turn. Short texts, and long ones whose markers cross the blocks of 64
// bytes the scans read at once.
TEST(Reader, PreprocessingCutsAsEveryCutInTurn) {
    std::mt19937 random(20261218);
    for (int i = 0; i < 36000; ++i) {
        const std::string text = RandomMarkerText(random, i < 30000 ? 16 : 120);
        std::string expected = CutInTurn(text, "<!--", "-->");
        expected = CutInTurn(expected, "<xsd:documentation>", "</xsd:documentation>");
        expected = CutInTurn(expected, "<xs:documentation>", "</xs:documentation>");
        const TXsdBinding binding = FindXsdBinding(expected);
        if (binding.Default) expected = CutInTurn(expected, "<documentation>", "</documentation>");
        if (!binding.Prefix.empty())
            expected = CutInTurn(expected, "<" + binding.Prefix + "documentation>", "</" + binding.Prefix + "documentation>");
        std::string cut = text;
        const TXsdBinding found = PreprocessInPlace(cut);
        ASSERT_EQ(cut, expected) << text;
        ASSERT_EQ(found.Default, binding.Default) << text;
        ASSERT_EQ(found.Prefix, binding.Prefix) << text;
    }
}

// A text the cuts call settled is read as it is, its line breaks changed, without
// cutting again: cutting again must leave it and its binding as they are. Random texts
// of markers, schema tags, line breaks and letters, many of them not settled.
TEST(Reader, PreprocessingASettledTextAgainChangesNothing) {
    std::mt19937 random(20261216);
    std::size_t settledTexts = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = RandomMarkerText(random, 14);
        bool settled = false;
        const TXsdBinding first = PreprocessInPlace(text, &settled);
        if (!settled) continue;
        ++settledTexts;
        std::string again = NormalizeLineBreaks(text, SIZE_MAX);
        const std::string normalized = again;
        const TXsdBinding second = PreprocessInPlace(again);
        ASSERT_EQ(again, normalized) << text;
        ASSERT_EQ(second.Default, first.Default) << text;
        ASSERT_EQ(second.Prefix, first.Prefix) << text;
    }
    EXPECT_GT(settledTexts, 1000u);
    // Content cut from a documentation element written the binding's way: not settled.
    std::string bound = "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><documentation>x</documentation>";
    bool settled = true;
    PreprocessInPlace(bound, &settled);
    EXPECT_FALSE(settled);
}

TEST(Reader, CutTagsInOnePass) {
    const std::string text = R"(x<a "<>"><b <c>d>e"<f>"<g/>)";
    std::vector<std::string> tags;
    for (const TTagSpan& s : CutTags(text)) tags.push_back(text.substr(s.Offset, s.Length));
    EXPECT_EQ(tags, (std::vector<std::string>{R"(<a "<>">)", "<c>", "<g/>"}));
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"> <", {}},                                // a '>' with no tag open; a '<' never closed
        {R"(<a b="x>)", {}},                         // the text ends inside quotes
        {R"("<a>"<b>)", {"<b>"}},                    // a quote outside any tag counts too
        {"<a\r\n  b=\"1\">\r\n<c/>", {"<a\r\n  b=\"1\">", "<c/>"}},
    };
    for (const auto& [in, expected] : cases) {
        std::vector<std::string> got;
        for (const TTagSpan& s : CutTags(in)) got.push_back(in.substr(s.Offset, s.Length));
        EXPECT_EQ(got, expected) << in;
    }
}

// The tags of random texts of the bytes that matter and a few others, against the rule
// read byte by byte: "<" opens (again), ">" closes an open tag, a double quote toggles
// quoting anywhere, and inside quotes nothing else counts. Texts of many sizes, so that
// tags and quoted values cross the blocks the scan reads at once.
TEST(Reader, CutTagsFollowsTheRuleOnRandomTexts) {
    auto byRule = [](std::string_view t) {
        std::vector<std::pair<uint32_t, uint32_t>> tags;
        bool quoted = false, open = false;
        std::size_t start = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '"') {
                quoted = !quoted;
            } else if (!quoted && t[i] == '<') {
                start = i;
                open = true;
            } else if (!quoted && t[i] == '>' && open) {
                tags.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(i + 1 - start));
                open = false;
            }
        }
        return tags;
    };
    std::mt19937 random(1216);
    const std::string_view bytes = "<>\"ab =/\r\n";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % (round < 2000 ? 80 : 400), ' ');
        for (char& c : text) c = random() % 3 ? bytes[random() % bytes.size()] : 'x';
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const TTagSpan& s : CutTags(text)) got.emplace_back(s.Offset, s.Length);
        ASSERT_EQ(got, byRule(text)) << testing::PrintToString(text);
    }
}

struct TagCase {
    const char* tag;
    bool xsd;
    TTagKind kind;
    const char* local;
};

TEST(Reader, TagClassification) {
    for (const TagCase& c : std::vector<TagCase>{
             {"<xs:complexType name=\"a\">", true, TTagKind::tagOpen, "complexType"},
             {"<xsd:element name=\"a\"/>", true, TTagKind::tagEmpty, "element"},
             {"</xs:sequence>", true, TTagKind::tagClose, "sequence"},
             {"</xs:sequence/>", true, TTagKind::tagOther, "sequence"},
             {"<xsl:template>", true, TTagKind::tagOpen, "template"},
             {"<XSD:element/>", false, TTagKind::tagOther, "element"},
             {"<element/>", false, TTagKind::tagOther, ""},
             {"<?xml version=\"1.0\"?>", false, TTagKind::tagOther, ""},
             {"<xs:schema\r\n>", true, TTagKind::tagOpen, "schema"},
             {"<xs:element\tname=\"a\"/>", true, TTagKind::tagEmpty, "element"},
             {"<xs \"a:b\" c:d>", true, TTagKind::tagOpen, "d"},
         }) {
        EXPECT_EQ(IsXsdTag(c.tag), c.xsd) << c.tag;
        EXPECT_EQ(ClassifyTag(c.tag), c.kind) << c.tag;
        EXPECT_EQ(LocalName(c.tag), c.local) << c.tag;
    }
}

// The first schema element decides how the document writes the XML Schema namespace.
TEST(Reader, XsdBindingOfTheSchemaElement) {
    const struct {
        const char* text;
        bool isDefault;
        const char* prefix;
    } cases[] = {
        {R"(<?xml version="1.0"?><schema xmlns="http://www.w3.org/2001/XMLSchema">)", true, ""},
        {"<s:schema xmlns:s = 'http://www.w3.org/2001/XMLSchema'\r\n xmlns=\"urn:other\">", false, "s:"},
        {R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">)", false, ""},  // xs counts anyway
        {R"(<schema xmlns="http://www.w3.org/2001/XMLSchema/">)", false, ""},         // another namespace
        {R"(<wsdl:types><xsd:schema xmlns:q="http://www.w3.org/2001/XMLSchema"/>)", false, "q:"},
        {R"(<element xmlns="http://www.w3.org/2001/XMLSchema"/>)", false, ""},  // no schema element
        {R"(<!----><schema)", false, ""},                                        // never completed
    };
    for (const auto& c : cases) {
        const TXsdBinding binding = FindXsdBinding(c.text);
        EXPECT_EQ(binding.Default, c.isDefault) << c.text;
        EXPECT_EQ(binding.Prefix, c.prefix) << c.text;
    }
}

TEST(Reader, BoundTagClassification) {
    TXsdBinding both;
    both.Default = true;
    both.Prefix = "p:";
    TXsdBinding none;
    const struct {
        const char* tag;
        const TXsdBinding& binding;
        TTagKind kind;
        const char* local;
    } cases[] = {
        {"<complexType name=\"a\">", both, TTagKind::tagOpen, "complexType"},
        {"<element\r\n name=\"a:b\"/>", both, TTagKind::tagEmpty, "element"},
        {"</sequence>", both, TTagKind::tagClose, "sequence"},
        {"<p:choice>", both, TTagKind::tagOpen, "choice"},
        {"</p:choice >", both, TTagKind::tagClose, "choice"},
        {"<q:choice>", both, TTagKind::tagOther, ""},
        {"<?xml version=\"1.0\"?>", both, TTagKind::tagOther, ""},
        {"<!---->", both, TTagKind::tagOther, ""},
        {"</sequence/>", both, TTagKind::tagOther, ""},
        {"<element/>", none, TTagKind::tagOther, ""},
    };
    for (const auto& c : cases) {
        std::string_view local;
        EXPECT_EQ(ClassifyBoundTag(c.tag, c.binding, local), c.kind) << c.tag;
        EXPECT_EQ(local, c.local) << c.tag;
    }
}

// Unprefixed and third-prefix documents, included ones too, load like xs: ones; their
// built-in type names map the same way.
TEST(Reader, SchemasInTheDefaultNamespaceOrUnderAnyPrefix) {
    TXmlSchema schema;
    schema.LoadNodes(R"(<schema xmlns="http://www.w3.org/2001/XMLSchema"><annotation><documentation>"</documentation></annotation>
        <element name="a" type="int"/><foo:element xmlns:foo="urn:x"/></schema>)", "");
    EXPECT_EQ(schema.NodeTree(), "TSchema\r\n-TElement\r\n");
    auto* element = dynamic_cast<TElement*>(schema.Root().First()->FirstChild());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->TypeAttr(), "Integer");
    schema.LoadNodes(R"(<p:schema xmlns:p="http://www.w3.org/2001/XMLSchema"><p:element name="a" type="p:dateTime"/><element/></p:schema>)", "");
    EXPECT_EQ(schema.NodeTree(), "TSchema\r\n-TElement\r\n");
    element = dynamic_cast<TElement*>(schema.Root().First()->FirstChild());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->TypeAttr(), "String");
}

TEST(Reader, NormalizeLineBreaks) {
    EXPECT_EQ(NormalizeLineBreaks("a\rb\nc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(NormalizeLineBreaks(std::string("\0\xff", 2)), std::string("\0\xff", 2));
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"no break", "no break"},
        {"\r", "\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"x\r\n\ry\n\nz\r", "x\r\n\r\ny\r\n\r\nz\r\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeLineBreaks(in), out) << in;
}

// The size limit holds for the text as it comes out: a lone CR or LF takes two bytes.
TEST(Reader, NormalizeLineBreaksKeepsToTheLimitOfItsResult) {
    struct Case {
        std::string In;
        std::size_t Max;
        bool Fits;
    };
    const Case cases[] = {
        {"\r\r\r", 6, true},   {"\r\r\r", 5, false}, {"\n\n\n", 5, false},  {"\r\n\r\n", 4, true},
        {"abc", 3, true},      {"abc", 2, false},    {"ab\r", 4, true},     {"ab\r", 3, false},
        {"", 0, true},         {std::string(1000, '\r'), 1999, false},
        // Dense with breaks: converted byte by byte.
        {"\r\r\n\n", 7, true}, {"x\ry\n\r\nz\n\r", 14, true}, {"x\ry\n\r\nz\n\r", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.In) + " within " + std::to_string(c.Max));
        if (c.Fits) {
            EXPECT_EQ(NormalizeLineBreaks(c.In, c.Max), NormalizeLineBreaks(c.In));
        } else {
            try {
                NormalizeLineBreaks(c.In, c.Max);
                ADD_FAILURE() << "no error";
            } catch (const ELimitError& e) {
                EXPECT_EQ(std::string(e.what()), "The text is larger than " + ByteCountText(c.Max) +
                                                     " once its line breaks are CR LF (the document size limit)");
            }
        }
    }
}

namespace {

// Line breaks made CR LF one byte at a time: what every faster way must give.
std::string PlainCrLf(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r' || in[i] == '\n') {
            out += "\r\n";
            if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

}  // namespace

// Text converted in pieces (as a file is read in blocks) gives what it gives in one,
// wherever the pieces are cut: a CR that ends one piece and the LF that starts the next
// are one line break, and CR LF pairs and runs of CRs across the spans the pieces are
// converted in stay as they are.
TEST(Reader, LineBreaksAppendedInPiecesAsInOne) {
    std::vector<std::string> texts = {"a\r\nb", "\r\r\n\n\r", "\r\n\r\n", "x\ry\nz\r\n"};
    // Long lines with a stray LF and a lone CR, and short dense lines, both past a span.
    std::string mixed;
    for (int i = 0; mixed.size() < 20000; ++i)
        mixed += std::string(40 + i % 50, 'a') + (i % 97 == 0 ? "\n" : i % 89 == 0 ? "\r" : "\r\n");
    texts.push_back(mixed);
    std::string dense;
    for (int i = 0; dense.size() < 20000; ++i) dense += i % 3 ? "x\n" : "\r";
    texts.push_back(dense);
    texts.push_back(std::string(4095, 'a') + "\r\n" + std::string(4094, 'b') + std::string(20, '\r') + "\nc");
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::string& text = texts[t];
        const std::string expected = PlainCrLf(text);
        EXPECT_EQ(NormalizeLineBreaks(text), expected) << "text " << t;
        for (const std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(4095),
                                        std::size_t(4097), std::size_t(65536)}) {
            std::string out;
            TCrLfAppender appender(out, SIZE_MAX);
            for (std::size_t at = 0; at < text.size(); at += piece)
                appender.Append(std::string_view(text).substr(at, piece));
            EXPECT_EQ(out, expected) << "text " << t << " in pieces of " << piece;
        }
    }
    // The limit holds across pieces: the piece that would pass it is not appended.
    std::string out;
    TCrLfAppender limited(out, 5);
    limited.Append("ab\r");
    EXPECT_EQ(out, "ab\r\n");
    limited.Append("\n");  // the CR's own LF adds nothing
    EXPECT_THROW(limited.Append("\n"), ELimitError);
    EXPECT_EQ(out, "ab\r\n");
}

// Texts of a MiB and more; sparse and dense breaks alike give what a plain byte-by-byte
// conversion gives.
TEST(Reader, NormalizeLineBreaksOfLargeTexts) {
    const std::string pieces[] = {"<xs:element name=\"a\"/>", "\r", "\n", "\r\n", "\n\r", "b"};
    for (const int sparse : {0, 1}) {
        SCOPED_TRACE(sparse ? "sparse" : "dense");
        std::string text;
        for (unsigned i = 0; text.size() < (3u << 20) / 2; i = i * 1103515245u + 12345u)
            text += pieces[sparse ? ((i >> 16) % 8 == 0 ? 1 + (i >> 20) % 4 : 0) : (i >> 16) % 6];
        EXPECT_EQ(NormalizeLineBreaks(text), PlainCrLf(text));
    }
}

#ifndef _WIN32  // links, pipes, sockets and devices: the Windows build's files are in files_test.cpp
namespace {

// A fresh folder for the test, removed with everything in it.
class TScratch {
public:
    TScratch() {
        std::string t = (fs::temp_directory_path() / "velmora-fileio-XXXXXX").string();
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
        FPath = t;
    }
    ~TScratch() {
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

bool IsLink(const std::string& p) { return fs::is_symlink(fs::symlink_status(p)); }
std::string LinkTarget(const std::string& p) { return fs::read_symlink(p).string(); }

}  // namespace

// A file with LF line breaks is made CR LF where it was read: the read leaves room for
// lines of the usual length, so that a large document is not held twice while it moves.
// Denser line breaks move it, with the same result.
TEST(FileIO, ReadLeavesRoomForItsLineBreaksToBecomeCrLf) {
    TScratch d;
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "  <xs:element name=\"e\"/>\n";
    WriteFileAtomically(d / "lines.xsd", lines);
    std::string text = ReadFileBytes(d / "lines.xsd");
    ASSERT_EQ(text, lines);
    const char* const before = text.data();
    NormalizeLineBreaksInPlace(text);
    EXPECT_EQ(text.data(), before);
    EXPECT_EQ(text, NormalizeLineBreaks(lines));

    const std::string dense(50000, '\n');
    WriteFileAtomically(d / "dense.xsd", dense);
    std::string denseText = ReadFileBytes(d / "dense.xsd");
    NormalizeLineBreaksInPlace(denseText);
    EXPECT_EQ(denseText, NormalizeLineBreaks(dense));
}

// Where a unit may be written: regular files are replaced whole, links followed and kept,
// devices and pipes written as they are, anything else refused, no temporary file left.
TEST(FileIO, WritesThroughLinksIntoDevicesAndPipesAndRefusesTheRest) {
    struct Case {
        const char* Label;
        std::function<std::string(const TScratch&)> Prepare;  // the path to write
        std::string Error;                                    // after "Cannot create file PATH: "
        std::function<void(const TScratch&)> Check;           // after a write that succeeds
    };
    auto file = [](const std::string& p) { return ReadFileBytes(p); };
    const std::string longName(246, 'n');
    const std::vector<Case> cases = {
        {"a file replaced", [](const TScratch& d) { WriteFileAtomically(d / "u.pas", "old"); return d / "u.pas"; }, "",
         [&](const TScratch& d) { EXPECT_EQ(file(d / "u.pas"), "new"); }},
        {"a link to a file in another folder: the file replaced, the link kept",
         [](const TScratch& d) {
             fs::create_directory(d.Path() / "sub");
             WriteFileAtomically(d / "sub/t.pas", "old");
             fs::create_symlink("sub/t.pas", d.Path() / "u.pas");
             return d / "u.pas";
         },
         "",
         [&](const TScratch& d) {
             EXPECT_TRUE(IsLink(d / "u.pas"));
             EXPECT_EQ(LinkTarget(d / "u.pas"), "sub/t.pas");
             EXPECT_EQ(file(d / "sub/t.pas"), "new");
         }},
        {"a link to a link to nothing yet: the file made where the last one points",
         [](const TScratch& d) {
             fs::create_directory(d.Path() / "sub");
             fs::create_symlink("made.pas", d.Path() / "sub/l2");
             fs::create_symlink("sub/l2", d.Path() / "u.pas");
             return d / "u.pas";
         },
         "",
         [&](const TScratch& d) {
             EXPECT_TRUE(IsLink(d / "u.pas"));
             EXPECT_TRUE(IsLink(d / "sub/l2"));
             EXPECT_EQ(file(d / "sub/made.pas"), "new");
         }},
        {"a device", [](const TScratch&) { return std::string("/dev/null"); }, "",
         [](const TScratch&) {
             struct stat st {};
             ASSERT_EQ(::lstat("/dev/null", &st), 0);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
         }},
        {"a name as long as the file system allows less the temporary name's additions",
         [&](const TScratch& d) { return d / longName; }, "",
         [&](const TScratch& d) { EXPECT_EQ(file(d / longName), "new"); }},
        {"a name of 255 bytes", [](const TScratch& d) { return d / std::string(255, 'm'); }, "",
         [&](const TScratch& d) { EXPECT_EQ(file(d / std::string(255, 'm')), "new"); }},
        {"a folder",
         [](const TScratch& d) {
             fs::create_directory(d.Path() / "u.pas");
             return d / "u.pas";
         },
         "it is a folder", nullptr},
        {"a link to a folder",
         [](const TScratch& d) {
             fs::create_directory(d.Path() / "f");
             fs::create_symlink("f", d.Path() / "u.pas");
             return d / "u.pas";
         },
         "it is a folder", nullptr},
        {"a socket",
         [](const TScratch& d) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             const std::string p = d / "u.pas";
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             ::close(fd);
             return p;
         },
         "not a regular file, a device or a pipe", nullptr},
        {"a circle of links",
         [](const TScratch& d) {
             fs::create_symlink("b", d.Path() / "a");
             fs::create_symlink("a", d.Path() / "b");
             return d / "a";
         },
         "Too many levels of symbolic links", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TScratch dir;
        const std::string path = c.Prepare(dir);
        std::vector<std::string> before;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) before.push_back(e.path().string());
        std::string error;
        try {
            WriteFileAtomically(path, "new");
        } catch (const EFileError& e) {
            error = e.what();
        }
        if (c.Error.empty()) {
            EXPECT_EQ(error, "");
            if (c.Check) c.Check(dir);
        } else {
            EXPECT_EQ(error, "Cannot create file " + path + ": " + c.Error);
        }
        // Nothing beside what the write was to make: no temporary file left behind.
        std::size_t after = 0, temporaries = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
            ++after;
            if (e.path().filename().string()[0] == '.') ++temporaries;  // the temporary names begin with "."

        }
        EXPECT_EQ(temporaries, 0u);
        EXPECT_LE(after, before.size() + 1);
    }
}

// A pipe is written as it stands: its reader gets the bytes, and the pipe stays a pipe.
TEST(FileIO, APipeIsWrittenDirectly) {
    TScratch dir;
    const std::string fifo = dir / "u.pas";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buf[256];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        if (fd >= 0) ::close(fd);
    });
    WriteFileAtomically(fifo, "unit text");
    reader.join();
    EXPECT_EQ(got, "unit text");
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

// A million nested tags load and free without recursion; their listing is too large
// to build and is refused with a clear error instead.
TEST(Reader, MillionLevelsDeep) {
    constexpr int kDepth = 1000000;
    std::string text;
    text.reserve(kDepth * 25 + 32);
    text += "<xs:schema>";
    for (int i = 1; i < kDepth; ++i) text += "<xs:element>";
    for (int i = 0; i < kDepth; ++i) text += "</xs:element>";
    TXmlSchema schema;
    schema.LoadNodes(text, "");
    TNodeItem* n = schema.Root().First();
    int depth = 0;
    while (n) {
        ++depth;
        n = n->FirstChild();
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_THROW(schema.NodeTree(), ELimitError);
}
