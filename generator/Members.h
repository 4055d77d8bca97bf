// Member lines that the node families of complex types, content models, elements and
// attributes write into each other's classes.
//
// Visibility 0 asks for the field lines of a class's private section, 2 for the
// property lines of its published section; any other value gives nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generator/ClassList.h"
#include "generator/GenerationContext.h"
#include "model/XsTree.h"

namespace velmora {

inline constexpr uint8_t kFieldLines = 0;
inline constexpr uint8_t kPropertyLines = 2;

// One member of a generated class: the field "F" + Name and the property that reads
// it. The type is written as TypePrefix + Type + TypeSuffix ("T" + name + "Array").
struct TMember {
    std::string_view Name;
    std::string_view Type = {};
    std::string_view TypePrefix = {};
    std::string_view TypeSuffix = {};
    bool Writable = true;             // " write F" + Name follows the read access
    bool StoredAsAttribute = false;   // " stored AS_ATTRIBUTE": an XML attribute
    std::string_view Note = {};       // a comment for both lines ("unknown type tns:X")
    const TNodeItem* Node = nullptr;  // the element or attribute it stands for, if any
};

// The member names a class has taken, so that no name stands twice in it: every field
// and property name, letter case ignored, and the constructor's.
class TMemberNames {
public:
    // ClassName: the class whose members these are (their renames are kept by class).
    explicit TMemberNames(std::string_view ClassName = {}) : Class(ClassName) {}
    // Takes Ident for a member, or else Ident + "_2", "_3", ...: the name it got, valid
    // until the next call.
    std::string_view Take(std::string_view Ident);
    // About the bytes the names take (a class that takes in many members holds many).
    std::size_t HeldBytes() const { return FFew.capacity() + FMany.HeldBytes() + FNextNumber.SlotBytes(); }

    const std::string Class;

private:
    // Whether Ident and its field's name are free; leaves the field's name in FField.
    bool Free(std::string_view Ident) const;
    bool Has(std::string_view Name) const;
    void Add(std::string_view Name);

    // A class has a few members as a rule: their names stand in one text, each after a
    // byte of its length, and are compared in turn. Past kFewBytes (or a name too long
    // for its length byte) they all go to the set.
    static constexpr std::size_t kFewBytes = 512;
    std::string FFew;
    TNoCaseSet FMany;
    mutable std::string FField;
    // For each name taken more than once, the number its next rename tries first: names
    // are never given back, so every lower number is taken, and a class that repeats one
    // name many times (a choice of groups that repeat it) numbers each rename at once.
    TFlatHash<std::string, int, TNoCaseHash, TNoCaseEqual> FNextNumber;
};

// Where member lines go: the field lines of a class's private section and the property
// lines of its published section, either of them or both, so that one pass over the
// particles writes both sections.
struct TMemberLines {
    std::string* Fields = nullptr;
    std::string* Properties = nullptr;
    TMemberNames* Names = nullptr;  // the class's member names, where they must stay unique
};
// The lines Visibility asks for, into Out.
TMemberLines LinesOf(std::string& Out, uint8_t Visibility);

// Field line: "    F" + Name + ": " + type + ";". Property line: "    property " + the
// name by the reserved-word rule + ": " + type + " read F" + Name, the write access,
// the storage specifier, ";". Each line ends in CR LF. A name that is no identifier is
// written as one, a name the class has taken already gets a number, and then both
// lines keep the schema's name in a comment, with the member's note.
void AppendMember(TGenerationContext& Ctx, const TMemberLines& Out, const TMember& Member);
std::string MemberLine(TGenerationContext& Ctx, uint8_t Visibility, const TMember& Member);

// ElementMember and AttributeMember, appended.
void AppendElementMember(TGenerationContext& Ctx, const TMemberLines& Out, TElement& Element);
void AppendAttributeMember(TGenerationContext& Ctx, const TMemberLines& Out, TAttribute& Attribute);
// A complex type's attribute members, a group's attributes, a content model's members.
void AppendAttributeMembers(TGenerationContext& Ctx, const TMemberLines& Out, TComplexType& Type);
void AppendGroupAttributeMembers(TGenerationContext& Ctx, const TMemberLines& Out, TAttributeGroup& Group);
void AppendModelMembers(TGenerationContext& Ctx, const TMemberLines& Out, TDelphiVariables& Model);
// Prefix + Name + Suffix in one allocation: "T" + Name for a class, "F" + Name for a field.
std::string Prefixed(std::string_view Prefix, std::string_view Name, std::string_view Suffix = {});

// The members of an extension inside complexContent: its own attributes and elements,
// then those of its base type's content model.
std::string ExtensionMembers(TGenerationContext& Ctx, TExtension& Extension, uint8_t Visibility);

// The holder class ClassName + "2" with one member: the field keeps MemberName as it
// is, the property follows the reserved-word rule like every other property.
void HolderClassFor(TGenerationContext& Ctx, std::string_view ClassName, std::string_view MemberName);

// The restriction that gives a declaration its simple type: depth first through
// simpleContent, simpleType, complexContent and complexType children only.
TRestriction* RestrictionBelow(TNodeItem& Declaration);

// The attribute member lines of every attribute below Top, in document order.
void SubtreeAttributeMembers(TGenerationContext& Ctx, const TMemberLines& Out, TNodeItem& Top);
// The default assignments of every attribute below Top, in document order.
std::string SubtreeAttributeDefaults(TGenerationContext& Ctx, TNodeItem& Top);

// "  " + Target + " := " + Value + ";", the value between single quotes when Quoted
// (a quote in it doubled).
std::string DefaultAssignment(std::string_view Target, std::string_view Value, bool Quoted);

// The default assignment of a member typed Type whose value the quoting rule leaves
// bare: an enumeration value as its type declares it (qualified where the type's values
// are scoped or the type is another unit's), a Boolean as True or False, a number as it
// is. A value its type cannot take stays in view as a comment line. OwnEnum: the
// member's own inline enumeration, if any (found without the unit's names too).
std::string BareDefaultAssignment(TGenerationContext& Ctx, std::string_view Target, std::string_view Value, std::string_view Type,
                                  TXsdNode* TypeNode, TRestriction* OwnEnum);

// The property a declaration's default is assigned to in the constructor of the class
// being written (the generation context's ConstructorClass): its name by the reserved-word
// rule, or the name its member had to take in that class.
std::string DefaultTarget(TGenerationContext& Ctx, const TXsdIdNameRef& Declaration);

// The constructor statements of class ClassName as Writer gives them: where another
// node's declaration made the class and Writer has statements of its own (which assign
// members that class may not have), the statements of that declaration.
std::string OwnConstructorStatements(TGenerationContext& Ctx, std::string_view ClassName, TDelphiClass& Writer);

// The note of a member whose type names no type the load knows ("unknown type tns:X"),
// or empty. Asked after the member's type is resolved.
std::string UnknownTypeNote(TGenerationContext& Ctx, TXsdAttributeElement& Member);

// Is the node's first child a TAttribute or a TAttributeGroup?
bool FirstChildIsAttribute(const TNodeItem& Node);
// Is the node's parent a schema node (the main document's or an included one's)?
bool IsGlobal(const TNodeItem& Node);

}  // namespace velmora
