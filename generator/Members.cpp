#include "generator/Members.h"

#include <algorithm>

#include "generator/ClassTemplates.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"
#include "generator/Walk.h"
#include "model/Text.h"

namespace velmora {

std::string Prefixed(std::string_view Prefix, std::string_view Name, std::string_view Suffix) {
    std::string text;
    text.reserve(Prefix.size() + Name.size() + Suffix.size());
    text += Prefix;
    text += Name;
    text += Suffix;
    return text;
}

TMemberLines LinesOf(std::string& Out, uint8_t Visibility) {
    if (Visibility == kFieldLines) return {.Fields = &Out};
    if (Visibility == kPropertyLines) return {.Properties = &Out};
    return {};
}

std::string MemberLine(uint8_t Visibility, const TMember& Member) {
    std::string line;
    AppendMember(LinesOf(line, Visibility), Member);
    return line;
}

namespace {

// Room for one more line at once, growing geometrically: the pieces then copy in place.
void MakeRoom(std::string& Out, const TMember& Member) {
    const std::size_t typeSize = Member.TypePrefix.size() + Member.Type.size() + Member.TypeSuffix.size();
    const std::size_t needed = Out.size() + 64 + 3 * Member.Name.size() + typeSize;
    if (needed > Out.capacity()) Out.reserve(std::max(needed, 2 * Out.capacity()));
}

void AppendType(std::string& Out, const TMember& Member) {
    Out += Member.TypePrefix;
    Out += Member.Type;
    Out += Member.TypeSuffix;
}

}  // namespace

void AppendMember(const TMemberLines& Out, const TMember& Member) {
    if (std::string* fields = Out.Fields) {
        MakeRoom(*fields, Member);
        *fields += "    F";
        *fields += Member.Name;
        *fields += ": ";
        AppendType(*fields, Member);
        *fields += ";\r\n";
    }
    if (std::string* properties = Out.Properties) {
        MakeRoom(*properties, Member);
        *properties += "    property ";
        *properties += Member.Name;
        if (IsReservedWord(Member.Name)) *properties += "__";
        *properties += ": ";
        AppendType(*properties, Member);
        *properties += " read F";
        *properties += Member.Name;
        if (Member.Writable) {
            *properties += " write F";
            *properties += Member.Name;
        }
        if (Member.StoredAsAttribute) *properties += " stored AS_ATTRIBUTE";
        *properties += ";\r\n";
    }
}

void HolderClassFor(std::string_view ClassName, std::string_view MemberName, TClassCollection& Classes) {
    const std::string property = IdentifierName(MemberName);
    if (property == MemberName) {
        HolderClass(ClassName, MemberName, Classes);
        return;
    }
    // The property of a holder class follows the reserved-word rule like every other
    // property; its field keeps the plain name.
    std::string holder = std::string(ClassName) + "2";
    if (Classes.ClassExists(holder)) return;
    const TMember member{.Name = MemberName, .Type = ClassName};
    const std::string field = MemberLine(kFieldLines, member);
    const std::string published = MemberLine(kPropertyLines, member);
    std::string text = ClassFrame(holder, field, kConstructorDeclaration, published);
    Classes.AddClass(std::move(holder), std::move(text), false);
}

TRestriction* RestrictionBelow(TNodeItem& Declaration) {
    TRestriction* found = nullptr;
    WalkBelow(Declaration, [&](TNodeItem* node) {
        if ((found = NodeAs<TRestriction>(node))) return TWalkStep::Stop;
        const bool typeNode =
            NodeIs<TSimpleContent>(node) || NodeIs<TSimpleType>(node) || NodeIs<TComplexContent>(node) || NodeIs<TComplexType>(node);
        return typeNode ? TWalkStep::Descend : TWalkStep::Skip;
    });
    return found;
}

void SubtreeAttributeMembers(const TMemberLines& Out, TNodeItem& Top) {
    WalkBelow(Top, [&](TNodeItem* node) {
        if (auto* attribute = NodeAs<TAttribute>(node)) AppendAttributeMember(Out, *attribute);
        return TWalkStep::Descend;
    });
}

std::string SubtreeAttributeDefaults(TNodeItem& Top) {
    std::string text;
    WalkBelow(Top, [&](TNodeItem* node) {
        if (auto* attribute = NodeAs<TAttribute>(node)) text += attribute->DefaultStatements();
        return TWalkStep::Descend;
    });
    return text;
}

std::string DefaultAssignment(std::string_view Target, std::string_view Value, bool Quoted) {
    std::string line;
    line.reserve(12 + Target.size() + Value.size());
    line += "  ";
    line += Target;
    line += " := ";
    if (Quoted) line += '\'';
    line += Value;  // as written: the schema's text is not escaped
    if (Quoted) line += '\'';
    line += ';';
    line += CRLF;
    return line;
}

bool FirstChildIsAttribute(const TNodeItem& Node) {
    const TNodeItem* first = Node.FirstChild();
    return NodeIs<TAttribute>(first) || NodeIs<TAttributeGroup>(first);
}

bool IsGlobal(const TNodeItem& Node) {
    // Any schema node counts, also the root of an included document.
    return NodeIs<TSchema>(Node.Parent);
}

}  // namespace velmora
