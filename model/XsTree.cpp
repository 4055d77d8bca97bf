#include "model/XsTree.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <memory>
#include <new>
#include <stdexcept>

#include "model/FlatHash.h"
#include "model/Limits.h"
#include "model/Text.h"

#include <type_traits>

namespace velmora {

namespace {

template <class T>
TXsdNode* CreateOf(TNodeArena* Arena) {
    return TNodeItem::Make<T>(Arena);
}

template <class T>
TXsdNode* CloneOf(TNodeArena* Arena, const TXsdNode& Proto) {
    return TNodeItem::Make<T>(Arena, static_cast<const T&>(Proto));
}

// The copy function of a class, where its values can be copied (a schema stands for
// one loaded document, so it is always made afresh).
template <class T>
constexpr auto CloneFunctionOf() -> TXsdNode* (*)(TNodeArena*, const TXsdNode&) {
    if constexpr (std::is_copy_constructible_v<T>)
        return &CloneOf<T>;
    else
        return nullptr;
}

#define PSTR(Cls, Prop, Slot) {#Prop, TPropKind::String, TTextSlot::Slot, nullptr}
#define PCARD(Cls, Prop, Field) \
    {#Prop, TPropKind::Cardinal, TTextSlot::None, [](TXsdNode& n, uint32_t v) { static_cast<Cls&>(n).Field = v; }}
#define POTHER(Prop, Kind) {#Prop, Kind, TTextSlot::None, nullptr}

const TPropInfo kXsdIdProps[] = {PSTR(TXsdId, ID, ID)};
const TPropInfo kMinMaxProps[] = {PCARD(TXsdIdMinMax, MinOccurs, MinOccurs), PCARD(TXsdIdMinMax, MaxOccurs, MaxOccurs)};
const TPropInfo kIdNameProps[] = {PSTR(TXsdIdName, Name, Name)};
const TPropInfo kNameRefProps[] = {PSTR(TXsdIdNameRef, Name, Name), PSTR(TXsdIdNameRef, Ref, Ref),
                                   PSTR(TXsdIdNameRef, Refer, Ref)};
const TPropInfo kAttrElemProps[] = {
    PSTR(TXsdAttributeElement, TypeValue, TypeValue), PSTR(TXsdAttributeElement, DefaultValue, DefaultValue),
    PSTR(TXsdAttributeElement, Fixed, Fixed), PSTR(TXsdAttributeElement, Form, Form)};
const TPropInfo kSchemaLocProps[] = {PSTR(TXsdIdSchemaLoc, SchemaLocation, SchemaLocation)};
const TPropInfo kXpathProps[] = {PSTR(TXsdIdXpath, XPath, XPath)};
const TPropInfo kAllSeqProps[] = {PCARD(TXsdAllSequence, MinOccurs, MinOccurs),
                                  PCARD(TXsdAllSequence, MaxOccurs, MaxOccurs)};
const TPropInfo kAnyProps[] = {PSTR(TAny, NameSpace, NameSpace), PSTR(TAny, ProcessContents, ProcessContents)};
const TPropInfo kAnyAttrProps[] = {PSTR(TAnyAttribute, Namespace, Namespace),
                                   PSTR(TAnyAttribute, ProcessContents, ProcessContents)};
const TPropInfo kAppInfoProps[] = {PSTR(TAppInfo, Source, Source)};
const TPropInfo kAttributeProps[] = {PSTR(TAttribute, UseValue, UseValue)};
const TPropInfo kChoiceProps[] = {PCARD(TChoice, MinOccurs, MinOccurs), PCARD(TChoice, MaxOccurs, MaxOccurs)};
const TPropInfo kComplexContentProps[] = {PSTR(TComplexContent, Mixed, Mixed)};
const TPropInfo kComplexTypeProps[] = {
    PSTR(TComplexType, AbstractValue, AbstractValue), PSTR(TComplexType, Block, Block),
    PSTR(TComplexType, Final, Final), PSTR(TComplexType, Nullable, Nullable), PSTR(TComplexType, Mixed, Mixed)};
const TPropInfo kDocumentationProps[] = {PSTR(TDocumentation, Source, Source),
                                         PSTR(TDocumentation, XmlLang, XmlLang)};
const TPropInfo kElementProps[] = {PSTR(TElement, AbstractValue, AbstractValue),
                                   PSTR(TElement, Block, Block),
                                   PSTR(TElement, Final, Final),
                                   PCARD(TElement, MinOccurs, MinOccurs),
                                   PCARD(TElement, MaxOccurs, MaxOccurs),
                                   POTHER(Nullable, TPropKind::Boolean),
                                   PSTR(TElement, SubstitutionGroup, SubstitutionGroup)};
const TPropInfo kIdBaseProps[] = {PSTR(TXsdIdBase, Base, Base)};
const TPropInfo kGroupProps[] = {PCARD(TGroup, MinOccurs, MinOccurs), PCARD(TGroup, MaxOccurs, MaxOccurs)};
const TPropInfo kImportProps[] = {PSTR(TImport, Namespace, Namespace)};
const TPropInfo kListProps[] = {PSTR(TList, ItemType, ItemType)};
const TPropInfo kNotationProps[] = {PSTR(TNotation, PublicValue, PublicValue), PSTR(TNotation, System, System)};
const TPropInfo kSchemaProps[] = {
    PSTR(TSchema, AttributeFromDefault, AttributeFromDefault),
    PSTR(TSchema, BlockDefault, BlockDefault),
    PSTR(TSchema, ElementFormDefault, ElementFormDefault),
    PSTR(TSchema, FinalDefault, FinalDefault),
    PSTR(TSchema, TargetNamespace, TargetNamespace),
    PSTR(TSchema, Version, Version),
    PSTR(TSchema, XmlnsXsd, XmlnsXsd),
    PSTR(TSchema, XmlnsXsi, XmlnsXsi),
    PSTR(TSchema, Xmlns, Xmlns),
    PSTR(TSchema, XsiSchemaLocation, XsiSchemaLocation)};
const TPropInfo kRestrictionStringProps[] = {PSTR(TRestrictionString, Value, Value)};
const TPropInfo kRestrictionDoubleProps[] = {POTHER(Value, TPropKind::Double)};
const TPropInfo kRestrictionWordProps[] = {PCARD(TRestrictionWord, Value, Value)};
const TPropInfo kWhiteSpaceProps[] = {POTHER(Value, TPropKind::WhiteSpace)};

#undef PSTR
#undef PCARD
#undef POTHER

}  // namespace

std::array<const TNodeClassInfo*, kNodeClassChain> NodeClassChain(const TNodeClassInfo* Base,
                                                                  const TNodeClassInfo* Self) {
    std::array<const TNodeClassInfo*, kNodeClassChain> chain{};
    const std::size_t depth = Base ? Base->Depth + 1u : 0;
    // A deeper class is a programming error that every run would show at start.
    if (depth >= kNodeClassChain) std::abort();
    if (Base) chain = Base->Chain;
    chain[depth] = Self;
    return chain;
}

#define PROPS(arr) arr, std::size(arr)
#define NOPROPS nullptr, 0

// Abstract bases: never created from a tag.
const TNodeClassInfo TXsdNode::ClassInfo = {"TXsdNode", nullptr, NOPROPS, nullptr};
const TNodeClassInfo TXsdId::ClassInfo = {"TXsdId", &TXsdNode::ClassInfo, PROPS(kXsdIdProps), nullptr};
const TNodeClassInfo TDelphi::ClassInfo = {"TDelphi", &TXsdId::ClassInfo, NOPROPS, nullptr};
const TNodeClassInfo TDelphiClass::ClassInfo = {"TDelphiClass", &TDelphi::ClassInfo, NOPROPS, nullptr};
const TNodeClassInfo TDelphiVariables::ClassInfo = {"TDelphiVariables", &TDelphi::ClassInfo, NOPROPS, nullptr};
const TNodeClassInfo TXsdIdMinMax::ClassInfo = {"TXsdIdMinMax", &TXsdId::ClassInfo, PROPS(kMinMaxProps), nullptr};
const TNodeClassInfo TXsdIdName::ClassInfo = {"TXsdIdName", &TXsdId::ClassInfo, PROPS(kIdNameProps), nullptr};
const TNodeClassInfo TXsdIdNameRef::ClassInfo = {"TXsdIdNameRef", &TDelphiClass::ClassInfo, PROPS(kNameRefProps),
                                                 nullptr};
const TNodeClassInfo TXsdAttributeElement::ClassInfo = {"TXsdAttributeElement", &TXsdIdNameRef::ClassInfo,
                                                        PROPS(kAttrElemProps), nullptr};
const TNodeClassInfo TXsdIdSchemaLoc::ClassInfo = {"TXsdIdSchemaLoc", &TXsdId::ClassInfo, PROPS(kSchemaLocProps),
                                                   nullptr};
const TNodeClassInfo TXsdIdXpath::ClassInfo = {"TXsdIdXpath", &TXsdId::ClassInfo, PROPS(kXpathProps), nullptr};
const TNodeClassInfo TXsdAllSequence::ClassInfo = {"TXsdAllSequence", &TDelphiVariables::ClassInfo,
                                                   PROPS(kAllSeqProps), nullptr};
const TNodeClassInfo TDelphiEnum::ClassInfo = {"TDelphiEnum", &TDelphi::ClassInfo, NOPROPS, nullptr};
const TNodeClassInfo TXsdIdBase::ClassInfo = {"TXsdIdBase", &TDelphiEnum::ClassInfo, PROPS(kIdBaseProps), nullptr};
const TNodeClassInfo TXsdRestrictions::ClassInfo = {"TXsdRestrictions", &TXsdNode::ClassInfo, NOPROPS, nullptr};
const TNodeClassInfo TRestrictionString::ClassInfo = {"TRestrictionString", &TXsdRestrictions::ClassInfo,
                                                      PROPS(kRestrictionStringProps), nullptr};
const TNodeClassInfo TRestrictionDouble::ClassInfo = {"TRestrictionDouble", &TXsdRestrictions::ClassInfo,
                                                      PROPS(kRestrictionDoubleProps), nullptr};
const TNodeClassInfo TRestrictionWord::ClassInfo = {"TRestrictionWord", &TXsdRestrictions::ClassInfo,
                                                    PROPS(kRestrictionWordProps), nullptr};

// Classes made from tags.
#define TAGCLASS(Cls, BaseCls, props) \
    const TNodeClassInfo Cls::ClassInfo = {#Cls, &BaseCls::ClassInfo, props, &CreateOf<Cls>, CloneFunctionOf<Cls>(), \
                                           sizeof(Cls)};

TAGCLASS(TAll, TXsdAllSequence, NOPROPS)
TAGCLASS(TAnnotation, TXsdId, NOPROPS)
TAGCLASS(TAny, TXsdIdMinMax, PROPS(kAnyProps))
TAGCLASS(TAnyAttribute, TXsdId, PROPS(kAnyAttrProps))
TAGCLASS(TAppInfo, TXsdNode, PROPS(kAppInfoProps))
TAGCLASS(TAttribute, TXsdAttributeElement, PROPS(kAttributeProps))
TAGCLASS(TAttributeGroup, TXsdIdNameRef, NOPROPS)
TAGCLASS(TChoice, TDelphiVariables, PROPS(kChoiceProps))
TAGCLASS(TComplexContent, TDelphiVariables, PROPS(kComplexContentProps))
TAGCLASS(TComplexType, TXsdIdNameRef, PROPS(kComplexTypeProps))
TAGCLASS(TDocumentation, TXsdNode, PROPS(kDocumentationProps))
TAGCLASS(TElement, TXsdAttributeElement, PROPS(kElementProps))
TAGCLASS(TExtension, TXsdIdBase, NOPROPS)
TAGCLASS(TField, TXsdIdXpath, NOPROPS)
TAGCLASS(TGroup, TXsdIdNameRef, PROPS(kGroupProps))
TAGCLASS(TImport, TXsdIdSchemaLoc, PROPS(kImportProps))
TAGCLASS(TInclude, TXsdIdSchemaLoc, NOPROPS)
TAGCLASS(TKey, TXsdIdName, NOPROPS)
TAGCLASS(TKeyref, TXsdIdNameRef, NOPROPS)
TAGCLASS(TList, TXsdId, PROPS(kListProps))
TAGCLASS(TNotation, TXsdIdName, PROPS(kNotationProps))
TAGCLASS(TRedefine, TXsdIdSchemaLoc, NOPROPS)
TAGCLASS(TRestriction, TXsdIdBase, NOPROPS)
TAGCLASS(TSchema, TXsdId, PROPS(kSchemaProps))
TAGCLASS(TSelector, TXsdIdXpath, NOPROPS)
TAGCLASS(TSequence, TXsdAllSequence, NOPROPS)
TAGCLASS(TSimpleContent, TXsdId, NOPROPS)
TAGCLASS(TSimpleType, TXsdIdName, NOPROPS)
TAGCLASS(TUnion, TDelphiEnum, NOPROPS)
TAGCLASS(TUnique, TXsdIdName, NOPROPS)
TAGCLASS(TEnumeration, TRestrictionString, NOPROPS)
TAGCLASS(TFractionDigits, TRestrictionWord, NOPROPS)
TAGCLASS(TLength, TRestrictionWord, NOPROPS)
TAGCLASS(TMaxExclusive, TRestrictionDouble, NOPROPS)
TAGCLASS(TMaxInclusive, TRestrictionDouble, NOPROPS)
TAGCLASS(TMaxLength, TRestrictionWord, NOPROPS)
TAGCLASS(TMinExclusive, TRestrictionDouble, NOPROPS)
TAGCLASS(TMinInclusive, TRestrictionDouble, NOPROPS)
TAGCLASS(TMinLength, TRestrictionWord, NOPROPS)
TAGCLASS(TPattern, TRestrictionString, NOPROPS)
TAGCLASS(TTotalDigits, TRestrictionWord, NOPROPS)
TAGCLASS(TWhiteSpace, TXsdRestrictions, PROPS(kWhiteSpaceProps))

#undef TAGCLASS
#undef PROPS
#undef NOPROPS

// ---------------------------------------------------------------------------

const TPropInfo* FindProperty(const TNodeClassInfo& cls, std::string_view name) {
    for (const TNodeClassInfo* c = &cls; c; c = c->Base)
        for (std::size_t i = 0; i < c->PropCount; ++i)
            if (SameText(c->Props[i].Name, name)) return &c->Props[i];
    return nullptr;
}

const std::vector<const TNodeClassInfo*>& NodeClassRegistry() {
    static const std::vector<const TNodeClassInfo*> registry = {
        &TAll::ClassInfo,           &TAnnotation::ClassInfo,    &TAny::ClassInfo,
        &TAnyAttribute::ClassInfo,  &TAppInfo::ClassInfo,       &TAttribute::ClassInfo,
        &TAttributeGroup::ClassInfo, &TChoice::ClassInfo,       &TComplexContent::ClassInfo,
        &TComplexType::ClassInfo,   &TDocumentation::ClassInfo, &TElement::ClassInfo,
        &TExtension::ClassInfo,     &TField::ClassInfo,         &TGroup::ClassInfo,
        &TImport::ClassInfo,        &TInclude::ClassInfo,       &TKey::ClassInfo,
        &TKeyref::ClassInfo,        &TList::ClassInfo,          &TNotation::ClassInfo,
        &TRedefine::ClassInfo,      &TRestriction::ClassInfo,   &TSchema::ClassInfo,
        &TSelector::ClassInfo,      &TSequence::ClassInfo,      &TSimpleContent::ClassInfo,
        &TSimpleType::ClassInfo,    &TUnion::ClassInfo,         &TUnique::ClassInfo,
        &TEnumeration::ClassInfo,   &TFractionDigits::ClassInfo, &TLength::ClassInfo,
        &TMaxExclusive::ClassInfo,  &TMaxInclusive::ClassInfo,  &TMaxLength::ClassInfo,
        &TMinExclusive::ClassInfo,  &TMinInclusive::ClassInfo,  &TMinLength::ClassInfo,
        &TPattern::ClassInfo,       &TTotalDigits::ClassInfo,   &TWhiteSpace::ClassInfo,
    };
    return registry;
}

const TNodeClassInfo* FindNodeClass(std::string_view ClassName) {
    for (const TNodeClassInfo* c : NodeClassRegistry())
        if (SameText(c->Name, ClassName)) return c;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Attribute tokenizer. One pass over the tag text. A tab, CR or LF outside quotes
// counts as a blank wherever a blank or a delimiter is tested: real schemas break long
// start tags over lines, and an attribute that starts a line must still be split off.

namespace {


// One buffer of the tokenizer. Its characters are almost always one run of the tag,
// and the record then points into the tag; only malformed tags (a quote inside a
// name, text after a closing quote) collect a run with gaps, which the node keeps.
struct TokenBuffer {
    static constexpr std::size_t npos = std::string_view::npos;
    std::size_t first = npos, last = 0;
    bool contiguous = true;
    std::string chars;  // filled only once the run has a gap

    // Adds the characters at [b, e) of the tag.
    void Add(std::string_view tag, std::size_t b, std::size_t e) {
        if (first == npos) {
            first = b;
        } else if (!contiguous || b != last + 1) {  // a gap: the run is copied from here on
            if (contiguous) chars.assign(tag.substr(first, last + 1 - first));
            contiguous = false;
            chars.append(tag.substr(b, e - b));
        }
        last = e - 1;
    }
    // The trimmed text, as a view into the tag or into text the node keeps (in the
    // arena, or beside its records on the heap).
    std::string_view Take(std::string_view tag, TXsdNode& node, TNodeArena* Arena) const {
        if (first == npos) return {};
        if (contiguous) return Trim(tag.substr(first, last + 1 - first));
        return node.Properties.KeepText(Trim(chars), Arena);
    }
    void Clear() {
        first = npos;
        contiguous = true;
        chars.clear();
    }
};

}  // namespace

// Character classes of the tokenizer outside quotes: only these bytes can change its state.
enum : uint8_t { kPlain = 0, kQuote, kEquals, kBlank, kDelimiter, kApostrophe };
constexpr auto kCharClass = [] {
    std::array<uint8_t, 256> t{};
    t['"'] = kQuote;
    t['\''] = kApostrophe;  // a quote only where it opens a value
    t['='] = kEquals;
    t[' '] = t['\t'] = t['\r'] = t['\n'] = kBlank;
    t['/'] = t['<'] = t['>'] = kDelimiter;
    return t;
}();

static_assert(alignof(TNodePropertyRec) <= TNodeArena::kAlign, "records are made in the arena");

void TNodePropertyArray::Append(const TNodePropertyRec* Records, std::size_t Count, TNodeArena* Arena) {
    if (Count == 0) return;
    const std::size_t have = size();
    const std::size_t total = have + Count;
    if (total > UINT32_MAX) throw std::length_error("too many attribute records");
    if (!Arena || (FBits & kOwned)) {  // on the heap: the node's own block grows
        THeapPrefix& heap = Heap(total);
        std::uninitialized_copy(Records, Records + Count, this->Records() + have);
        heap.Head.Count = static_cast<uint32_t>(total);
        return;
    }
    char* block = static_cast<char*>(Arena->Allocate(sizeof(THead) + total * sizeof(TNodePropertyRec)));
    THead* head = new (block) THead{static_cast<uint32_t>(total), static_cast<uint32_t>(total)};
    auto* data = reinterpret_cast<TNodePropertyRec*>(head + 1);
    std::uninitialized_copy(begin(), end(), data);
    std::uninitialized_copy(Records, Records + Count, data + have);
    FBits = reinterpret_cast<std::uintptr_t>(data);  // an arena block, or a shared one, is left as it is
}

TNodePropertyArray::THeapPrefix& TNodePropertyArray::Heap(std::size_t Room) {
    // The records start right after the head, in either kind of block.
    static_assert(sizeof(THead) % alignof(TNodePropertyRec) == 0);
    static_assert(sizeof(THeapPrefix) % alignof(TNodePropertyRec) == 0);
    static_assert(offsetof(THeapPrefix, Head) + sizeof(THead) == sizeof(THeapPrefix));
    if ((FBits & kOwned) && Prefix().Head.Capacity >= Room) return Prefix();
    const std::size_t have = size();
    std::size_t capacity = std::max<std::size_t>(Room, 4);
    if (FBits & kOwned) capacity = std::max(capacity, 2 * std::size_t(Prefix().Head.Capacity));
    char* block = static_cast<char*>(::operator new(sizeof(THeapPrefix) + capacity * sizeof(TNodePropertyRec)));
    auto* prefix = new (block) THeapPrefix{};
    prefix->Head = THead{static_cast<uint32_t>(have), static_cast<uint32_t>(capacity)};
    auto* data = reinterpret_cast<TNodePropertyRec*>(block + sizeof(THeapPrefix));
    std::uninitialized_copy(begin(), end(), data);
    if (FBits & kOwned) prefix->Kept = std::move(Prefix().Kept);  // the texts' nodes stay where they are
    Release();
    FBits = reinterpret_cast<std::uintptr_t>(data) | kOwned;
    return *prefix;
}

void TNodePropertyArray::Release() {
    if (FBits & kOwned) {
        THeapPrefix* prefix = &Prefix();
        prefix->~THeapPrefix();
        ::operator delete(prefix);
    }
    FBits = 0;
}

std::string_view TNodePropertyArray::KeepText(std::string_view Text, TNodeArena* Arena) {
    if (Text.empty()) return {};
    if (Arena && !(FBits & kOwned)) return Arena->Keep(Text);
    THeapPrefix& heap = Heap(size());
    heap.Kept.emplace_front(Text);
    return heap.Kept.front();
}

void TNodePropertyArray::SetLastValue(std::string_view Value, TNodeArena* Arena) {
    const std::size_t count = size();
    if (count == 0) return;
    if (FBits & kShared) {  // another node's records: this node's own copy first
        const TNodePropertyRec* old = Records();
        FBits = 0;
        Append(old, count, Arena);
    }
    Records()[count - 1].SetAttrValue(Value);
}

TNodePropertyRec* TNodePropertyArray::Edit() {
    if (FBits & kShared) Heap(size());
    return Records();
}

void ParseAttributes(TXsdNode& node, std::string_view tag, std::string_view XsdPrefix) {
    TAttributeParser parser;
    parser.Parse(node, tag, XsdPrefix);
}

namespace {

// The records of a tag written the common way, as the tokenizer below reads them: "<",
// a name, then attributes each after blanks, a name, "=" and a value in quotes, then
// blanks at most and ">" or "/>". False for any other tag, which the tokenizer reads
// instead (Out then holds the records read before the tag turned out otherwise).
bool ParsePlainTag(std::string_view tag, std::vector<TNodePropertyRec>& Out) {
    const std::size_t n = tag.size();
    if (n < 2 || tag[0] != '<' || tag[n - 1] != '>') return false;
    auto cls = [&](std::size_t i) { return kCharClass[static_cast<unsigned char>(tag[i])]; };
    std::size_t i = 1;
    while (i < n && cls(i) == kPlain) ++i;  // the element's name
    for (;;) {
        while (i < n && cls(i) == kBlank) ++i;
        if (tag[i] == '>') return i == n - 1;
        if (tag[i] == '/') return i == n - 2;
        const std::size_t nameBegin = i;
        while (i < n && cls(i) == kPlain) ++i;
        if (i == nameBegin || tag[i] != '=') return false;
        const char quote = tag[++i];
        if (quote != '"' && quote != '\'') return false;
        const void* end = std::memchr(tag.data() + i + 1, quote, n - i - 1);
        if (!end) return false;
        const auto close = static_cast<std::size_t>(static_cast<const char*>(end) - tag.data());
        const std::string_view value = Trim(tag.substr(i + 1, close - i - 1));
        Out.push_back({tag.substr(nameBegin, i - 1 - nameBegin), close > i + 1 ? value : std::string_view()});
        i = close + 1;
        if (cls(i) != kBlank && cls(i) != kDelimiter) return false;
    }
}

}  // namespace

void TAttributeParser::Parse(TXsdNode& node, std::string_view tag, std::string_view XsdPrefix) {
    // The records are gathered in a buffer reused from tag to tag, then given to the
    // node in one allocation of the right size.
    std::vector<TNodePropertyRec>& out = FGathered;
    out.clear();
    if (ParsePlainTag(tag, out)) {
        node.Properties.Append(out.data(), out.size(), FArena);
        BindAttributes(node, XsdPrefix);
        return;
    }
    Tokenize(node, tag, XsdPrefix);
}

void TAttributeParser::Tokenize(TXsdNode& node, std::string_view tag, std::string_view XsdPrefix) {
    std::vector<TNodePropertyRec>& out = FGathered;
    out.clear();
    bool inQuotes = false, inName = false, inValue = false, quoteClosed = false;
    // The quote that delimits the value being read: the double quote, or a single quote
    // that opens a value right after its "=" (XML allows either; inside one the other
    // is an ordinary character).
    char quote = '"';
    TokenBuffer name, value;
    const std::size_t n = tag.size();
    auto cls = [&](std::size_t i) { return kCharClass[static_cast<unsigned char>(tag[i])]; };
    std::size_t i = 0;
    while (i < n) {
        // Runs that cannot change the state are taken whole: inside quotes everything up
        // to the next quote, outside them every plain character. Such characters are no
        // boundary and are collected by whichever buffer is open.
        std::size_t e = i;
        if (inQuotes) {
            const void* q = std::memchr(tag.data() + i, quote, n - i);
            e = q ? static_cast<std::size_t>(static_cast<const char*>(q) - tag.data()) : n;
        } else {
            while (e < n && cls(e) == kPlain) ++e;
        }
        if (e > i) {
            if (inName)
                name.Add(tag, i, e);
            else if (inValue)
                value.Add(tag, i, e);
            i = e;
            continue;
        }
        // One character that may change the state, in the three steps of the tokenizer.
        const char c = tag[i];
        uint8_t k = cls(i);
        if (k == kApostrophe) {
            if (inQuotes || (inValue && !quoteClosed && value.first == TokenBuffer::npos)) {
                quote = '\'';  // opens or closes a single-quoted value
                k = kQuote;
            } else {  // an ordinary character
                if (inName)
                    name.Add(tag, i, i + 1);
                else if (inValue)
                    value.Add(tag, i, i + 1);
                ++i;
                continue;
            }
        }
        const uint8_t next = i + 1 < n ? cls(i + 1) : uint8_t(kDelimiter);  // past the end reads as ">"
        // 1. Quotes: the double quote, or the single quote that opened the value.
        if (k == kQuote) {
            quoteClosed = quoteClosed || inQuotes;
            inQuotes = !inQuotes;
            if (!inQuotes) quote = '"';
        }
        // 2. Boundaries (here every character is one). A run of blanks acts at its last blank.
        if (k != kQuote && next != kBlank) {
            if (inName) {
                std::string_view attr = name.Take(tag, node, FArena);
                if (!attr.empty()) out.push_back({attr, std::string_view()});
                name.Clear();
                value.Clear();
                inName = false;
            } else if (inValue && quoteClosed) {
                std::string_view v = value.Take(tag, node, FArena);
                if (!out.empty())
                    out.back().SetAttrValue(v);
                else if (!node.Properties.empty())  // a value before any name: the last record of an earlier call
                    node.Properties.SetLastValue(v, FArena);
                name.Clear();
                value.Clear();
                inValue = false;
            }
        }
        // 3. Modes.
        if (c == '=') {
            inValue = true;
            quoteClosed = false;
        } else if (k == kBlank && !inValue && next != kBlank && next != kEquals) {
            inName = true;
        }
        ++i;
    }
    node.Properties.Append(out.data(), out.size(), FArena);
    BindAttributes(node, XsdPrefix);
}

std::string NormalizeAttrName(std::string_view name) {
    std::string r;
    r.reserve(name.size());
    for (char c : name)
        if (c != ':') r += LowerAscii(c);
    if (!r.empty() && r[0] >= 'a' && r[0] <= 'z') r[0] = UpperAscii(r[0]);
    return r;
}

std::string_view StripPrefix(std::string_view value) {
    if (StartsWith(value, "xsd:")) return value.substr(4);
    if (StartsWith(value, "xs:")) return value.substr(3);
    if (StartsWith(value, "xml:")) return value.substr(4);
    return value;
}

namespace {

struct TypeRow {
    std::string_view xsd, delphi;
};
// Searched in this order, letter case ignored: the first equal name wins. The names are
// spelt as schemas write them, so that a name so written compares equal word by word.
constexpr TypeRow kXsdTypeTable[] = {
    {"ENTITIES", "String"},       {"ENTITY", "String"},         {"ID", "String"},
    {"IDREF", "String"},          {"IDREFS", "String"},         {"language", "String"},
    {"Name", "String"},           {"NCName", "String"},         {"NMTOKEN", "String"},
    {"NMTOKENS", "String"},       {"normalizedString", "String"}, {"QName", "String"},
    {"string", "String"},         {"token", "String"},          {"date", "String"},
    {"dateTime", "String"},       {"duration", "String"},       {"gDay", "String"},
    {"gMonth", "String"},         {"gMonthDay", "String"},      {"gYear", "String"},
    {"gYearMonth", "String"},     {"time", "String"},           {"byte", "Shortint"},
    {"decimal", "Double"},        {"int", "Integer"},           {"integer", "Integer"},
    {"long", "Double"},           {"negativeInteger", "Integer"}, {"nonNegativeInteger", "Longword"},
    {"nonPositiveInteger", "Integer"}, {"positiveInteger", "Longword"}, {"short", "Smallint"},
    {"unsignedLong", "Longword"}, {"unsignedInt", "Longword"},  {"unsignedShort", "Word"},
    {"unsignedByte", "Byte"},     {"anyURI", "String"},         {"base64Binary", "Int64"},
    {"boolean", "Boolean"},       {"double", "Double"},         {"float", "Double"},
    {"hexBinary", "String"},      {"NOTATION", "String"},
    // The ur-types hold any value: a Variant holds any simple value.
    {"anyType", "Variant"},       {"anySimpleType", "Variant"},
};

// TypedProperties: the properties whose values are type names.
bool IsTypedProperty(std::string_view declared) {
    return SameText(declared, "type") || SameText(declared, "base") || SameText(declared, "typevalue");
}

// minOccurs / maxOccurs as read from the attribute text.
uint32_t OccursValue(std::string_view attrName, std::string_view value) {
    int32_t v = 0;
    if (SameText(attrName, "minOccurs")) {
        if (!ParseDecimal(value, v)) return 0;
        return v < 0 ? 0 : static_cast<uint32_t>(v);
    }
    if (SameText(attrName, "maxOccurs")) {
        if (value == "unbounded") return limits::kUnboundedOccurs;
        if (!ParseDecimal(value, v)) return 1;
        return v < 0 ? 0 : static_cast<uint32_t>(v);
    }
    return 0;  // the facets' numbers: the generator reads none of them
}

}  // namespace

namespace {

// The row of kXsdTypeTable whose name is Name (ASCII case ignored; the first of equal
// names), or -1: through a table built once.
int XsdTypeRow(std::string_view Name) {
    using TRows = TFlatHash<std::string_view, int, TNoCaseHash, TNoCaseEqual>;
    static const TRows rows = [] {
        TRows t;
        for (std::size_t i = 0; i < std::size(kXsdTypeTable); ++i) {
            bool added = false;
            TRows::TEntry& e = t.Insert(kXsdTypeTable[i].xsd, &added);
            if (added) e.Second = static_cast<int>(i);
        }
        return t;
    }();
    const TRows::TEntry* found = rows.Find(Name);
    return found ? found->Second : -1;
}

}  // namespace

std::string_view XsdToDelphiType(std::string_view value) {
    const std::string_view stripped = StripPrefix(value);
    const int row = XsdTypeRow(stripped);
    return row >= 0 ? kXsdTypeTable[row].delphi : stripped;
}

namespace {

// The properties of a class and its bases in one flat list, names lower-cased, built
// once per class: binding then compares lengths and bytes, nothing else, and only of
// the few names in the bucket of the name it looks for (by its size and first letter).
struct FlatProperty {
    std::string lower;
    const TPropInfo* prop;
    bool typed;  // a type reference (type, base, typevalue): read as a Delphi type
};
struct FlatProperties {
    static constexpr uint16_t kNone = UINT16_MAX;
    static constexpr std::size_t kBuckets = 32;
    static std::size_t BucketOf(std::string_view Lower) {
        return (Lower.size() * 5 + static_cast<unsigned char>(Lower[0])) % kBuckets;
    }
    std::vector<FlatProperty> List;
    // The first of each bucket's properties and the next of each in its bucket, as
    // places in List; kNone ends a bucket.
    std::array<uint16_t, kBuckets> First = [] {
        std::array<uint16_t, kBuckets> none;
        none.fill(kNone);
        return none;
    }();
    std::vector<uint16_t> Next;
};

FlatProperties Flatten(const TNodeClassInfo& cls) {
    FlatProperties flat;
    for (const TNodeClassInfo* c = &cls; c; c = c->Base)
        for (std::size_t i = 0; i < c->PropCount; ++i) {
            std::string lower = LowerCase(c->Props[i].Name);
            bool shadowed = false;  // a name the class itself declares hides its base's
            for (const FlatProperty& f : flat.List) shadowed = shadowed || f.lower == lower;
            if (!shadowed) flat.List.push_back({std::move(lower), &c->Props[i], IsTypedProperty(c->Props[i].Name)});
        }
    assert(flat.List.size() < FlatProperties::kNone);  // a class has a few dozen properties
    flat.Next.assign(flat.List.size(), FlatProperties::kNone);
    for (std::size_t i = flat.List.size(); i-- > 0;) {  // each bucket in list order
        if (flat.List[i].lower.empty()) continue;        // no lookup asks for an empty name
        uint16_t& first = flat.First[FlatProperties::BucketOf(flat.List[i].lower)];
        flat.Next[i] = first;
        first = static_cast<uint16_t>(i);
    }
    return flat;
}

// The slots of the table of flat lists, at least four per class made from tags; and a
// class's first slot, from its address.
constexpr std::size_t kFlatSlots = 256;

std::size_t FlatHome(const TNodeClassInfo* c) { return (reinterpret_cast<std::uintptr_t>(c) >> 4) % kFlatSlots; }

// The flat list of a class made from tags, from a table built once; nullptr for the
// abstract bases (only hand-built trees make nodes of them). The table is open
// addressing on the class's address, at most a quarter full: a lookup for every node
// costs a probe or two, and a class it does not hold ends at an empty slot.
const FlatProperties* FlatPropertiesOf(const TNodeClassInfo& cls) {
    struct TTables {
        std::array<const TNodeClassInfo*, kFlatSlots> Keys{};
        std::array<FlatProperties, kFlatSlots> Values;
    };
    static const TTables tables = [] {
        TTables t;
        assert(NodeClassRegistry().size() * 4 <= kFlatSlots);
        for (const TNodeClassInfo* c : NodeClassRegistry()) {
            std::size_t i = FlatHome(c);
            while (t.Keys[i] && t.Keys[i] != c) i = (i + 1) % kFlatSlots;
            t.Keys[i] = c;
            t.Values[i] = Flatten(*c);
        }
        return t;
    }();
    for (std::size_t i = FlatHome(&cls);; i = (i + 1) % kFlatSlots) {
        if (tables.Keys[i] == &cls) return &tables.Values[i];
        if (!tables.Keys[i]) return nullptr;
    }
}

const FlatProperty* FindFlat(const FlatProperties& flat, std::string_view lower) {
    if (lower.empty()) return nullptr;  // no property has an empty name
    for (uint16_t i = flat.First[FlatProperties::BucketOf(lower)]; i != FlatProperties::kNone; i = flat.Next[i]) {
        const FlatProperty& f = flat.List[i];
        if (f.lower.size() == lower.size() && std::memcmp(f.lower.data(), lower.data(), lower.size()) == 0) return &f;
    }
    return nullptr;
}

}  // namespace

TNodeItem* TXsdNode::CopyAlone() const { return Info().Clone ? Info().Clone(nullptr, *this) : nullptr; }

TNodeItem* TSchema::CopyAlone() const {
    auto* copy = TNodeItem::Make<TSchema>(nullptr);
    copy->Properties.Share(Properties);
    copy->Document = Document;
    return copy;
}

std::string_view TXsdNode::SlotText(TTextSlot Slot) const {
    for (const TNodePropertyRec* r = Properties.end(); r != Properties.begin();) {
        --r;
        if (r->Slot == Slot) return r->Constant ? kXsdTypeTable[r->Constant - 1].delphi : r->AttrValue().substr(r->From);
    }
    return {};
}

namespace {

// Notes in Rec that it gives Slot the value Value, a run of the record's value up to
// its end (binding only cuts a prefix off).
void BindRecord(TNodePropertyRec& Rec, TTextSlot Slot, std::string_view Value) {
    Rec.Slot = Slot;
    Rec.Constant = 0;
    const std::string_view whole = Rec.AttrValue();
    Rec.From = static_cast<uint32_t>(whole.size() - std::min(whole.size(), Value.size()));
}

// Notes in Rec that it gives Slot the Delphi type of the XSD type in Row. The record keeps
// the first row of the same Delphi text.
void BindTypeRow(TNodePropertyRec& Rec, TTextSlot Slot, int Row) {
    static const auto firstOfText = [] {
        std::array<uint8_t, std::size(kXsdTypeTable)> first{};
        for (std::size_t i = 0; i < first.size(); ++i) {
            first[i] = static_cast<uint8_t>(i);
            for (std::size_t k = 0; k < i; ++k)
                if (kXsdTypeTable[k].delphi.data() == kXsdTypeTable[i].delphi.data()) {
                    first[i] = static_cast<uint8_t>(k);
                    break;
                }
        }
        return first;
    }();
    Rec.Slot = Slot;
    Rec.Constant = static_cast<uint8_t>(firstOfText[static_cast<std::size_t>(Row)] + 1);
    Rec.From = 0;
}

}  // namespace

void BindAttributes(TXsdNode& node, std::string_view XsdPrefix) {
    FlatProperties own;
    const FlatProperties* table = FlatPropertiesOf(node.Info());
    if (!table) table = &(own = Flatten(node.Info()));
    const FlatProperties& flat = *table;
    // The key of a name that fits is made in place, with room for "value" after it.
    constexpr std::string_view kValueEnding = "value";
    char shortKey[64];
    std::string longKey;
    TNodePropertyRec* records = node.Properties.Edit();
    for (std::size_t index = 0; index < node.Properties.size(); ++index) {
        TNodePropertyRec& rec = records[index];
        rec.Slot = TTextSlot::None;
        // NormalizeAttrName, lower-cased whole: the lookup ignores case anyway.
        const std::string_view attr = rec.AttrName();
        char* key = shortKey;
        if (attr.size() + kValueEnding.size() > sizeof shortKey) {
            longKey.resize(attr.size() + kValueEnding.size());
            key = longKey.data();
        }
        std::size_t size = 0;
        for (char c : attr)
            if (c != ':') key[size++] = LowerAscii(c);
        const FlatProperty* found = FindFlat(flat, std::string_view(key, size));
        if (!found) {
            std::memcpy(key + size, kValueEnding.data(), kValueEnding.size());
            found = FindFlat(flat, std::string_view(key, size + kValueEnding.size()));
        }
        if (!found) continue;
        const TPropInfo* prop = found->prop;
        switch (prop->Kind) {
            case TPropKind::String:
                if (found->typed) {
                    // A type name: the document's own prefix for the XML Schema namespace
                    // reads like "xs:"; a built-in type reads as its Delphi type.
                    std::string_view type = rec.AttrValue();
                    if (!XsdPrefix.empty() && StartsWith(type, XsdPrefix)) type.remove_prefix(XsdPrefix.size());
                    type = StripPrefix(type);
                    const int row = XsdTypeRow(type);
                    if (row >= 0)
                        BindTypeRow(rec, prop->Slot, row);
                    else
                        BindRecord(rec, prop->Slot, type);
                } else {
                    BindRecord(rec, prop->Slot, StripPrefix(rec.AttrValue()));
                }
                break;
            case TPropKind::Cardinal:
                prop->SetCardinal(node, OccursValue(rec.AttrName(), rec.AttrValue()));
                break;
            default:
                break;  // Double, Boolean and white-space values are never set by binding
        }
    }
}

}  // namespace velmora
