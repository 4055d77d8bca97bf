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

std::string MemberLine(uint8_t Visibility, const TMember& Member) {
    std::string line;
    AppendMember(line, Visibility, Member);
    return line;
}

void AppendMember(std::string& Out, uint8_t Visibility, const TMember& Member) {
    // Room for the whole line at once, growing geometrically: the pieces then copy in place.
    const std::size_t typeSize = Member.TypePrefix.size() + Member.Type.size() + Member.TypeSuffix.size();
    const std::size_t needed = Out.size() + 64 + 3 * Member.Name.size() + typeSize;
    if (needed > Out.capacity()) Out.reserve(std::max(needed, 2 * Out.capacity()));
    auto appendType = [&] {
        Out += Member.TypePrefix;
        Out += Member.Type;
        Out += Member.TypeSuffix;
    };
    if (Visibility == kFieldLines) {
        Out += "    F";
        Out += Member.Name;
        Out += ": ";
        appendType();
        Out += ";\r\n";
    } else if (Visibility == kPropertyLines) {
        Out += "    property ";
        Out += Member.Name;
        if (IsReservedWord(Member.Name)) Out += "__";
        Out += ": ";
        appendType();
        Out += " read F";
        Out += Member.Name;
        if (Member.Writable) {
            Out += " write F";
            Out += Member.Name;
        }
        if (Member.StoredAsAttribute) Out += " stored AS_ATTRIBUTE";
        Out += ";\r\n";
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

void SubtreeAttributeMembers(std::string& Out, TNodeItem& Top, uint8_t Visibility) {
    WalkBelow(Top, [&](TNodeItem* node) {
        if (auto* attribute = NodeAs<TAttribute>(node)) AppendAttributeMember(Out, *attribute, Visibility);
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
