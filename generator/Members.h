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
};

// Where member lines go: the field lines of a class's private section and the property
// lines of its published section, either of them or both, so that one pass over the
// particles writes both sections.
struct TMemberLines {
    std::string* Fields = nullptr;
    std::string* Properties = nullptr;
};
// The lines Visibility asks for, into Out.
TMemberLines LinesOf(std::string& Out, uint8_t Visibility);

// Field line: "    F" + Name + ": " + type + ";". Property line: "    property " + the
// name by the reserved-word rule + ": " + type + " read F" + Name, the write access,
// the storage specifier, ";". Each line ends in CR LF.
void AppendMember(const TMemberLines& Out, const TMember& Member);
std::string MemberLine(uint8_t Visibility, const TMember& Member);

// ElementMember and AttributeMember, appended.
void AppendElementMember(const TMemberLines& Out, TElement& Element);
void AppendAttributeMember(const TMemberLines& Out, TAttribute& Attribute);
// A complex type's attribute members, a group's attributes, a content model's members.
void AppendAttributeMembers(const TMemberLines& Out, TComplexType& Type);
void AppendGroupAttributeMembers(const TMemberLines& Out, TAttributeGroup& Group);
void AppendModelMembers(const TMemberLines& Out, TDelphiVariables& Model);
// Prefix + Name + Suffix in one allocation: "T" + Name for a class, "F" + Name for a field.
std::string Prefixed(std::string_view Prefix, std::string_view Name, std::string_view Suffix = {});

// The members of an extension inside complexContent: its own attributes and elements,
// then those of its base type's content model.
std::string ExtensionMembers(TExtension& Extension, uint8_t Visibility);

// The holder class ClassName + "2" with one member: the field keeps MemberName as it
// is, the property follows the reserved-word rule like every other property.
void HolderClassFor(std::string_view ClassName, std::string_view MemberName, TClassCollection& Classes);

// The restriction that gives a declaration its simple type: depth first through
// simpleContent, simpleType, complexContent and complexType children only.
TRestriction* RestrictionBelow(TNodeItem& Declaration);

// The attribute member lines of every attribute below Top, in document order.
void SubtreeAttributeMembers(const TMemberLines& Out, TNodeItem& Top);
// The default assignments of every attribute below Top, in document order.
std::string SubtreeAttributeDefaults(TNodeItem& Top);

// "  " + Target + " := " + Value + ";", the value between single quotes when Quoted.
std::string DefaultAssignment(std::string_view Target, std::string_view Value, bool Quoted);

// Is the node's first child a TAttribute or a TAttributeGroup?
bool FirstChildIsAttribute(const TNodeItem& Node);
// Is the node's parent a schema node (the main document's or an included one's)?
bool IsGlobal(const TNodeItem& Node);

}  // namespace velmora
