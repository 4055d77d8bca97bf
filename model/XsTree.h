// The schema node classes (one per XML Schema element name), their published
// properties, the registry that finds a class by tag name, and the binding of a
// tag's attributes to a node's properties.
//
// Property values are views into the loaded schema text (or into constant tables):
// whoever loads a tree keeps the text alive as long as the tree.
#pragma once

#include <array>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/CustomTree.h"
#include "model/Limits.h"
#include "model/RunControl.h"

namespace velmora {

class TXsdNode;

// ---------------------------------------------------------------------------
// Published-property information: a table per class, chained to its base.

enum class TPropKind : uint8_t { String, Cardinal, Double, Boolean, WhiteSpace };

// The text properties, one value per property name: an attribute record bound to a
// property notes which one it is, and the property's accessor reads the last record
// that notes it. A node holds no field for a text property.
enum class TTextSlot : uint8_t {
    None,
    ID, Name, Ref, TypeValue, DefaultValue, Fixed, Form, SchemaLocation, XPath, NameSpace, Namespace,
    ProcessContents, Source, UseValue, Mixed, AbstractValue, Block, Final, Nullable, XmlLang,
    SubstitutionGroup, Base, ItemType, PublicValue, System, AttributeFromDefault, BlockDefault,
    ElementFormDefault, FinalDefault, TargetNamespace, Version, XmlnsXsd, XmlnsXsi, Xmlns,
    XsiSchemaLocation, Value,
};

struct TPropInfo {
    const char* Name;  // declared name
    TPropKind Kind;
    TTextSlot Slot;                                  // String properties
    void (*SetCardinal)(TXsdNode&, uint32_t);        // Cardinal properties
};

struct TNodeClassInfo;

// Classes stand at most this deep below TXsdNode (TElement is at depth 6): the chain
// of a class's bases fits in a fixed array.
inline constexpr std::size_t kNodeClassChain = 8;

// Base's chain with Self after it: the classes from TXsdNode down to Self, then nulls.
std::array<const TNodeClassInfo*, kNodeClassChain> NodeClassChain(const TNodeClassInfo* Base,
                                                                  const TNodeClassInfo* Self);

struct TNodeClassInfo {
    const char* Name;             // TElement, TComplexType, ...
    const TNodeClassInfo* Base;   // nullptr for TXsdNode
    const TPropInfo* Props;       // the properties this class adds
    std::size_t PropCount;
    // A node of this class in Arena (on the heap when it is null), placed nowhere yet;
    // nullptr for the 18 abstract bases.
    TXsdNode* (*Create)(TNodeArena* Arena);
    // A node of this class with the values of Proto (a node of this class made from the
    // same tag), placed nowhere yet; nullptr where a class cannot be copied.
    TXsdNode* (*Clone)(TNodeArena* Arena, const TXsdNode& Proto) = nullptr;
    // The size of a node of this class (classes made from tags; 0 for the others): a
    // load counting its final size counts this much at least for each node.
    std::size_t Size = 0;
    // Filled from Base, whose table is defined first: the depth below TXsdNode and the
    // chain of classes down to this one, so that testing a class is one comparison.
    uint8_t Depth = Base ? uint8_t(Base->Depth + 1) : 0;
    std::array<const TNodeClassInfo*, kNodeClassChain> Chain = NodeClassChain(Base, this);

    // Is this class Other or derived from it?
    bool Derives(const TNodeClassInfo& Other) const { return Chain[Other.Depth] == &Other; }
};

// The property of that name (ASCII case ignored) declared by the class or a base, or nullptr.
const TPropInfo* FindProperty(const TNodeClassInfo& cls, std::string_view name);

// ---------------------------------------------------------------------------
// Attribute records.

// The name and value are each a pointer and a 32-bit size (no document is larger than
// 4 GiB, see limits::kMaxDocumentBytes), side by side so that a record takes 32 bytes,
// not 40.
struct TNodePropertyRec {
    TNodePropertyRec() = default;
    TNodePropertyRec(std::string_view Name, std::string_view Value)
        : FName(Name.data()), FValue(Value.data()),
          FNameSize(static_cast<uint32_t>(Name.size())), FValueSize(static_cast<uint32_t>(Value.size())) {}

    std::string_view AttrName() const { return {FName, FNameSize}; }
    std::string_view AttrValue() const { return {FValue, FValueSize}; }
    void SetAttrValue(std::string_view Value) {
        FValue = Value.data();
        FValueSize = static_cast<uint32_t>(Value.size());
    }

private:
    const char* FName = nullptr;
    const char* FValue = nullptr;
    uint32_t FNameSize = 0;
    uint32_t FValueSize = 0;

public:
    // Set by binding: the text property the record gives a value (None: no text
    // property), and that value: a constant Delphi type name (Constant - 1 in the type
    // table) or, when Constant is 0, the attribute's value from byte From on.
    uint32_t From = 0;
    TTextSlot Slot = TTextSlot::None;
    uint8_t Constant = 0;
};
static_assert(sizeof(TNodePropertyRec) == 32, "a record is two pointers, three sizes and two bytes");
// A node's attribute records: one block, a small head (the record count) followed by
// the records, held in the tree's arena when the node is made during a load, else on
// the heap. A copy of a node made from the same tag shares the block of the node it
// copies instead of holding the records again; a change unshares them. The node holds
// one word: the block's records, with whether they are its own heap block or another
// node's in the low bits; the count lives in the block, which copies share.
class TNodePropertyArray {
public:
    TNodePropertyArray() = default;
    ~TNodePropertyArray() { Release(); }
    TNodePropertyArray(const TNodePropertyArray&) = delete;
    TNodePropertyArray& operator=(const TNodePropertyArray&) = delete;

    // Reads Other's records from now on; Other's node must outlive this one's (both
    // stand in one tree).
    void Share(const TNodePropertyArray& Other) {
        Release();
        if (Other.Records()) FBits = reinterpret_cast<std::uintptr_t>(Other.Records()) | kShared;
    }
    // Appends Count records; the new block comes from Arena (the heap when it is null).
    void Append(const TNodePropertyRec* Records, std::size_t Count, TNodeArena* Arena);
    // Gives the last record the value Value (unsharing the records first).
    void SetLastValue(std::string_view Value, TNodeArena* Arena);
    // The records to change, this node's own (shared ones are copied to the heap first).
    TNodePropertyRec* Edit();
    // A copy of Text as long-lived as the node: in Arena, or (a node on the heap) in its
    // heap block.
    std::string_view KeepText(std::string_view Text, TNodeArena* Arena);

    const TNodePropertyRec* begin() const { return Records(); }
    const TNodePropertyRec* end() const { return Records() + size(); }
    std::size_t size() const { return Records() ? Head().Count : 0; }
    bool empty() const { return size() == 0; }

private:
    struct THead {
        uint32_t Count = 0;
        uint32_t Capacity = 0;  // heap blocks: the records there is room for
    };
    // Before the head of a heap block: the texts the node keeps.
    struct THeapPrefix {
        std::forward_list<std::string> Kept;
        THead Head;
    };
    static constexpr std::uintptr_t kOwned = 1;   // this node's own heap block
    static constexpr std::uintptr_t kShared = 2;  // another node's block
    static constexpr std::uintptr_t kFlags = kOwned | kShared;

    TNodePropertyRec* Records() const { return reinterpret_cast<TNodePropertyRec*>(FBits & ~kFlags); }
    THead& Head() const { return reinterpret_cast<THead*>(Records())[-1]; }
    THeapPrefix& Prefix() const {
        return *reinterpret_cast<THeapPrefix*>(reinterpret_cast<char*>(Records()) - sizeof(THeapPrefix));
    }
    // This node's own heap block, with room for Room records (made, or grown, on the way).
    THeapPrefix& Heap(std::size_t Room);
    void Release();

    std::uintptr_t FBits = 0;
};

enum class TWhiteSpaceValue : uint8_t { preserve, replace, collopase, unknown };

// ---------------------------------------------------------------------------
// The node classes. Order and bases as declared. They hold the schema's values only:
// what a unit makes of them is the generator's (generator/NodeOperations.h).

class TXsdNode : public TNodeItem {
public:
    TXsdNode() = default;
    static const TNodeClassInfo ClassInfo;
    virtual const TNodeClassInfo& Info() const { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
    const char* ClassName() const override { return Info().Name; }
    // A copy by the class's copy function (heap), or nullptr where it has none.
    TNodeItem* CopyAlone() const override;

    TNodePropertyArray Properties;

    // The value of a text property as bound: the last record bound to it, or empty.
    std::string_view SlotText(TTextSlot Slot) const;

protected:
    // The values and attribute records of another node; texts and records it keeps stay
    // with it (the copy refers to them, so the copy must not outlive it).
    TXsdNode(const TXsdNode& Other) : TNodeItem(Other) { Properties.Share(Other.Properties); }
};

// A published text property: the accessor Prop(), read from the attribute records.
#define VELMORA_TEXT_PROPERTY(Prop) \
    std::string_view Prop() const { return SlotText(TTextSlot::Prop); }

class TXsdId : public TXsdNode {
public:
    using TXsdNode::TXsdNode;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
    VELMORA_TEXT_PROPERTY(ID);
};

class TDelphi : public TXsdId {
public:
    using TXsdId::TXsdId;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
};

// Base of every node that can declare classes of the generated unit.
class TDelphiClass : public TDelphi {
public:
    using TDelphi::TDelphi;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }

};

// Base of the content models (sequence, all, choice, complexContent).
class TDelphiVariables : public TDelphi {
public:
    using TDelphi::TDelphi;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }

    // Visibility 0: field lines of the private section; 2: property lines of the published section.
};

class TXsdIdMinMax : public TXsdId {
public:
    using TXsdId::TXsdId;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
    uint32_t MinOccurs = 0;
    uint32_t MaxOccurs = 0;
};

class TXsdIdName : public TXsdId {
public:
    using TXsdId::TXsdId;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
    VELMORA_TEXT_PROPERTY(Name);
};

class TRestriction;

// Named or referring declarations: Name reads as the name attribute, or Ref when it is empty.
class TXsdIdNameRef : public TDelphiClass {
public:
    using TDelphiClass::TDelphiClass;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }

    std::string_view Name() const {
        const std::string_view name = NameAttr();
        return name.empty() ? Ref() : name;
    }
    std::string_view NameAttr() const { return SlotText(TTextSlot::Name); }
    std::string_view Ref() const { return SlotText(TTextSlot::Ref); }  // ref and refer share one value

    // The schema node above this one (or the topmost node of a tree without one).

};

// Elements and attributes.
class TXsdAttributeElement : public TXsdIdNameRef {
public:
    using TXsdIdNameRef::TXsdIdNameRef;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }

    std::string_view TypeAttr() const { return SlotText(TTextSlot::TypeValue); }        // type attribute as bound
    std::string_view DefaultAttr() const { return SlotText(TTextSlot::DefaultValue); }  // default attribute as written


    VELMORA_TEXT_PROPERTY(Fixed);
    VELMORA_TEXT_PROPERTY(Form);

};

class TXsdIdSchemaLoc : public TXsdId {
public:
    using TXsdId::TXsdId;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
    VELMORA_TEXT_PROPERTY(SchemaLocation);
    // The loaded document the location names (its identity only), also where its walk
    // was cut because the document is already being walked: the edges of the family's
    // graph of documents. Null where nothing was loaded.
    const void* Document = nullptr;
};

class TXsdIdXpath : public TXsdId {
public:
    using TXsdId::TXsdId;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
    VELMORA_TEXT_PROPERTY(XPath);
};

class TXsdAllSequence : public TDelphiVariables {
public:
    using TDelphiVariables::TDelphiVariables;
    static const TNodeClassInfo ClassInfo;
    const TNodeClassInfo& Info() const override { return ClassInfo; }
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }
    uint32_t MinOccurs = 0;
    uint32_t MaxOccurs = 0;
};

#define VELMORA_NODE_CLASS(Cls)                                              \
    static const TNodeClassInfo ClassInfo;                                   \
    const TNodeClassInfo& Info() const override { return ClassInfo; }        \
    const TNodeClassInfo* NodeClass() const override { return &ClassInfo; }

class TAll : public TXsdAllSequence {
public:
    using TXsdAllSequence::TXsdAllSequence;
    VELMORA_NODE_CLASS(TAll)
};

class TAnnotation : public TXsdId {
public:
    using TXsdId::TXsdId;
    VELMORA_NODE_CLASS(TAnnotation)
};

class TAny : public TXsdIdMinMax {
public:
    using TXsdIdMinMax::TXsdIdMinMax;
    VELMORA_NODE_CLASS(TAny)
    VELMORA_TEXT_PROPERTY(NameSpace);
    VELMORA_TEXT_PROPERTY(ProcessContents);
};

class TAnyAttribute : public TXsdId {
public:
    using TXsdId::TXsdId;
    VELMORA_NODE_CLASS(TAnyAttribute)
    VELMORA_TEXT_PROPERTY(Namespace);
    VELMORA_TEXT_PROPERTY(ProcessContents);
};

class TAppInfo : public TXsdNode {
public:
    using TXsdNode::TXsdNode;
    VELMORA_NODE_CLASS(TAppInfo)
    VELMORA_TEXT_PROPERTY(Source);
};

class TAttribute : public TXsdAttributeElement {
public:
    using TXsdAttributeElement::TXsdAttributeElement;
    VELMORA_NODE_CLASS(TAttribute)
    VELMORA_TEXT_PROPERTY(UseValue);
};

class TAttributeGroup : public TXsdIdNameRef {
public:
    using TXsdIdNameRef::TXsdIdNameRef;
    VELMORA_NODE_CLASS(TAttributeGroup)
};

class TChoice : public TDelphiVariables {
public:
    using TDelphiVariables::TDelphiVariables;
    VELMORA_NODE_CLASS(TChoice)
    uint32_t MinOccurs = 0;
    uint32_t MaxOccurs = 0;
};

class TComplexContent : public TDelphiVariables {
public:
    using TDelphiVariables::TDelphiVariables;
    VELMORA_NODE_CLASS(TComplexContent)
    VELMORA_TEXT_PROPERTY(Mixed);
};

class TComplexType : public TXsdIdNameRef {
public:
    using TXsdIdNameRef::TXsdIdNameRef;
    VELMORA_NODE_CLASS(TComplexType)
    VELMORA_TEXT_PROPERTY(AbstractValue);
    VELMORA_TEXT_PROPERTY(Block);
    VELMORA_TEXT_PROPERTY(Final);
    VELMORA_TEXT_PROPERTY(Nullable);
    VELMORA_TEXT_PROPERTY(Mixed);
};

class TDocumentation : public TXsdNode {
public:
    using TXsdNode::TXsdNode;
    VELMORA_NODE_CLASS(TDocumentation)
    VELMORA_TEXT_PROPERTY(Source);
    VELMORA_TEXT_PROPERTY(XmlLang);
};

class TElement : public TXsdAttributeElement {
public:
    using TXsdAttributeElement::TXsdAttributeElement;
    VELMORA_NODE_CLASS(TElement)
    VELMORA_TEXT_PROPERTY(AbstractValue);
    VELMORA_TEXT_PROPERTY(Block);
    VELMORA_TEXT_PROPERTY(Final);
    uint32_t MinOccurs = 0;
    uint32_t MaxOccurs = 0;
    // Binding never sets a Boolean property: it keeps its initial value in every node,
    // and so takes no room in them (an element is 64 bytes, not 72).
    static constexpr bool Nullable = false;
    VELMORA_TEXT_PROPERTY(SubstitutionGroup);
};

// Base of restriction, extension and union: the enumeration protocol.
class TDelphiEnum : public TDelphi {
public:
    using TDelphi::TDelphi;
    VELMORA_NODE_CLASS(TDelphiEnum)
};

class TXsdIdBase : public TDelphiEnum {
public:
    using TDelphiEnum::TDelphiEnum;
    VELMORA_NODE_CLASS(TXsdIdBase)
    VELMORA_TEXT_PROPERTY(Base);
};

class TExtension : public TXsdIdBase {
public:
    using TXsdIdBase::TXsdIdBase;
    VELMORA_NODE_CLASS(TExtension)
};

class TField : public TXsdIdXpath {
public:
    using TXsdIdXpath::TXsdIdXpath;
    VELMORA_NODE_CLASS(TField)
};

class TGroup : public TXsdIdNameRef {
public:
    using TXsdIdNameRef::TXsdIdNameRef;
    VELMORA_NODE_CLASS(TGroup)
    uint32_t MinOccurs = 0;
    uint32_t MaxOccurs = 0;
};

class TImport : public TXsdIdSchemaLoc {
public:
    using TXsdIdSchemaLoc::TXsdIdSchemaLoc;
    VELMORA_NODE_CLASS(TImport)
    VELMORA_TEXT_PROPERTY(Namespace);
};

class TInclude : public TXsdIdSchemaLoc {
public:
    using TXsdIdSchemaLoc::TXsdIdSchemaLoc;
    VELMORA_NODE_CLASS(TInclude)
};

class TKey : public TXsdIdName {
public:
    using TXsdIdName::TXsdIdName;
    VELMORA_NODE_CLASS(TKey)
};

class TKeyref : public TXsdIdNameRef {
public:
    using TXsdIdNameRef::TXsdIdNameRef;
    VELMORA_NODE_CLASS(TKeyref)
};

class TList : public TXsdId {
public:
    using TXsdId::TXsdId;
    VELMORA_NODE_CLASS(TList)
    VELMORA_TEXT_PROPERTY(ItemType);
};

class TNotation : public TXsdIdName {
public:
    using TXsdIdName::TXsdIdName;
    VELMORA_NODE_CLASS(TNotation)
    VELMORA_TEXT_PROPERTY(PublicValue);
    VELMORA_TEXT_PROPERTY(System);
};

class TRedefine : public TXsdIdSchemaLoc {
public:
    using TXsdIdSchemaLoc::TXsdIdSchemaLoc;
    VELMORA_NODE_CLASS(TRedefine)
};

class TRestriction : public TXsdIdBase {
public:
    using TXsdIdBase::TXsdIdBase;
    VELMORA_NODE_CLASS(TRestriction)
};

// How a unit is made from a loaded tree.
struct TUnitOptions {
    // One unit for the whole family: the main document's declarations and those of every
    // document it includes or imports, each document once, and none of them in the uses
    // clause. Otherwise each included or imported document is a unit of its own, named
    // in the uses clause.
    bool Family = false;
    // The run's control: generation polls its cancel request and counts the classes it
    // writes. Null when no one watches.
    TRunControl* Control = nullptr;
    // The most text the run may keep before it joins the unit (see limits::kMaxUnitBytes);
    // a caller that loaded with a memory budget passes what the load left of it.
    std::size_t MaxTextBytes = limits::kMaxUnitBytes;
};

// The walks of an included or imported document that repeat, node for node, an earlier
// walk of it in the same tree: the same classes, attribute records and shape below their
// include, numbered on in pre-order; a repeat is the whole subtree of its include.
// Whoever indexes the tree may read the earlier walk once and map each repeat onto it.
// Made by the reader.
struct TRepeatedWalks {
    struct TWalk {
        const TNodeItem* Include;  // the include or import the repeat stands below
        uint32_t Begin;            // the pre-order number of the repeat's first node
        uint32_t FirstBegin;       // the same for the walk it repeats
        uint32_t Nodes;            // the nodes of either walk; 0: no repeat after all
        uint32_t At;               // where the repeat's nodes start in Nodes, or kFolded
    };
    // The At of a repeat whose include is folded over the walk it repeats (see
    // TNodeItem::Fold): its nodes are made when asked for, and noted nowhere.
    static constexpr uint32_t kFolded = UINT32_MAX;
    std::vector<TWalk> Walks;  // in the pre-order of their includes
    // The nodes of every repeat in pre-order, numbers Begin on at At on (a repeat inside
    // another lies in the other's run).
    std::vector<TNodeItem*> Nodes;
};

// The root of every schema.
class TSchema : public TXsdId {
public:
    TSchema() = default;
    // A schema stands for one loaded document: never copied, always made afresh.
    TSchema(const TSchema&) = delete;
    VELMORA_NODE_CLASS(TSchema)
    // A schema for the same document, made as a walk of it would make it (its attribute
    // records shared): what the reader sets on the main document's schema stays there.
    TNodeItem* CopyAlone() const override;

    // The loaded document this schema element stands in (its identity only; null for a
    // tree built by hand): a document included along several paths stands in the tree
    // once per path, and a unit of the whole family declares it once.
    const void* Document = nullptr;
    // Set by the reader on the main document's schema: a document it includes or imports
    // leads back to it (it stands in a circle of includes).
    bool InCircle = false;
    // Set by the reader on the main document's schema: the nodes the load made (its tree
    // and any beside it), which tables sized by the tree may go by; 0 when not known (a
    // tree built by hand).
    uint32_t LoadedNodes = 0;
    // Set by the reader on the main document's schema, when its tree holds any.
    std::unique_ptr<TRepeatedWalks> Repeats;

    VELMORA_TEXT_PROPERTY(AttributeFromDefault);
    VELMORA_TEXT_PROPERTY(BlockDefault);
    VELMORA_TEXT_PROPERTY(ElementFormDefault);
    VELMORA_TEXT_PROPERTY(FinalDefault);
    VELMORA_TEXT_PROPERTY(TargetNamespace);
    VELMORA_TEXT_PROPERTY(Version);
    VELMORA_TEXT_PROPERTY(XmlnsXsd);
    VELMORA_TEXT_PROPERTY(XmlnsXsi);
    VELMORA_TEXT_PROPERTY(Xmlns);
    VELMORA_TEXT_PROPERTY(XsiSchemaLocation);
};

class TSelector : public TXsdIdXpath {
public:
    using TXsdIdXpath::TXsdIdXpath;
    VELMORA_NODE_CLASS(TSelector)
};

class TSequence : public TXsdAllSequence {
public:
    using TXsdAllSequence::TXsdAllSequence;
    VELMORA_NODE_CLASS(TSequence)
};

class TSimpleContent : public TXsdId {
public:
    using TXsdId::TXsdId;
    VELMORA_NODE_CLASS(TSimpleContent)
};

class TSimpleType : public TXsdIdName {
public:
    using TXsdIdName::TXsdIdName;
    VELMORA_NODE_CLASS(TSimpleType)
};

class TUnion : public TDelphiEnum {
public:
    using TDelphiEnum::TDelphiEnum;
    VELMORA_NODE_CLASS(TUnion)
};

class TUnique : public TXsdIdName {
public:
    using TXsdIdName::TXsdIdName;
    VELMORA_NODE_CLASS(TUnique)
};

class TXsdRestrictions : public TXsdNode {
public:
    using TXsdNode::TXsdNode;
    VELMORA_NODE_CLASS(TXsdRestrictions)
};

class TRestrictionString : public TXsdRestrictions {
public:
    using TXsdRestrictions::TXsdRestrictions;
    VELMORA_NODE_CLASS(TRestrictionString)
    VELMORA_TEXT_PROPERTY(Value);
};

class TRestrictionDouble : public TXsdRestrictions {
public:
    using TXsdRestrictions::TXsdRestrictions;
    VELMORA_NODE_CLASS(TRestrictionDouble)
    double Value = 0.0;
};

class TRestrictionWord : public TXsdRestrictions {
public:
    using TXsdRestrictions::TXsdRestrictions;
    VELMORA_NODE_CLASS(TRestrictionWord)
    uint32_t Value = 0;
};

#define VELMORA_FACET(Cls, BaseCls) \
    class Cls : public BaseCls {    \
    public:                         \
        using BaseCls::BaseCls;     \
        VELMORA_NODE_CLASS(Cls)     \
    };

VELMORA_FACET(TEnumeration, TRestrictionString)
VELMORA_FACET(TFractionDigits, TRestrictionWord)
VELMORA_FACET(TLength, TRestrictionWord)
VELMORA_FACET(TMaxExclusive, TRestrictionDouble)
VELMORA_FACET(TMaxInclusive, TRestrictionDouble)
VELMORA_FACET(TMaxLength, TRestrictionWord)
VELMORA_FACET(TMinExclusive, TRestrictionDouble)
VELMORA_FACET(TMinInclusive, TRestrictionDouble)
VELMORA_FACET(TMinLength, TRestrictionWord)
VELMORA_FACET(TPattern, TRestrictionString)
VELMORA_FACET(TTotalDigits, TRestrictionWord)
#undef VELMORA_FACET

class TWhiteSpace : public TXsdRestrictions {
public:
    using TXsdRestrictions::TXsdRestrictions;
    VELMORA_NODE_CLASS(TWhiteSpace)
    TWhiteSpaceValue Value = TWhiteSpaceValue::preserve;
};

#undef VELMORA_NODE_CLASS
#undef VELMORA_TEXT_PROPERTY

// ---------------------------------------------------------------------------
// Registry and binding.

// The 42 classes that have a tag, in registration order.
const std::vector<const TNodeClassInfo*>& NodeClassRegistry();
// The registered class whose name equals ClassName, ASCII case ignored; nullptr when none.
const TNodeClassInfo* FindNodeClass(std::string_view ClassName);

// Appends one record per attribute of the tag text to node.Properties, then binds them.
// XsdPrefix ("p:") is a further prefix that the tag's document binds to the XML Schema
// namespace: type names with it map like those with "xs:".
void ParseAttributes(TXsdNode& node, std::string_view tag, std::string_view XsdPrefix = {});

// ParseAttributes for the nodes of one load: the records go to the load's arena, and the
// buffer that gathers them is reused from tag to tag.
class TAttributeParser {
public:
    explicit TAttributeParser(TNodeArena* Arena = nullptr) : FArena(Arena) {}
    void Parse(TXsdNode& node, std::string_view tag, std::string_view XsdPrefix = {});
    // The same with the tokenizer alone: Parse reads a tag written the common way
    // (attributes after single runs of blanks, quoted values) more directly, to the same
    // records, and leaves any other tag to the tokenizer.
    void Tokenize(TXsdNode& node, std::string_view tag, std::string_view XsdPrefix = {});
    void SetArena(TNodeArena* Arena) { FArena = Arena; }
    // Gives back the buffer's memory (the load is over).
    void Release() { std::vector<TNodePropertyRec>().swap(FGathered); }

private:
    TNodeArena* FArena;
    std::vector<TNodePropertyRec> FGathered;
};
void BindAttributes(TXsdNode& node, std::string_view XsdPrefix = {});

std::string NormalizeAttrName(std::string_view name);
std::string_view StripPrefix(std::string_view value);
std::string_view XsdToDelphiType(std::string_view value);

// Small checks used all over: is node n of class T (or derived)? Answered from the
// class table chain (one comparison), not by dynamic_cast: the generator asks this for
// nearly every node it meets.
template <class T>
inline bool Is(const TNodeItem* n) {
    const TNodeClassInfo* c = n ? n->NodeClass() : nullptr;
    return c && c->Derives(T::ClassInfo);
}
template <class T>
inline T* As(TNodeItem* n) {
    return Is<T>(n) ? static_cast<T*>(n) : nullptr;
}
template <class T>
inline const T* As(const TNodeItem* n) {
    return Is<T>(n) ? static_cast<const T*>(n) : nullptr;
}

}  // namespace velmora
