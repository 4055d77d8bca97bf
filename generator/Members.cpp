#include "generator/Members.h"

#include <algorithm>
#include <array>

#include "generator/ClassTemplates.h"
#include "generator/Names.h"
#include "generator/NodeOperations.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"
#include "generator/TreeSearch.h"
#include "generator/UnitNames.h"
#include "model/Limits.h"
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

std::string MemberLine(TGenerationContext& Ctx, uint8_t Visibility, const TMember& Member) {
    std::string line;
    TMemberNames names;
    TMemberLines lines = LinesOf(line, Visibility);
    lines.Names = &names;
    AppendMember(Ctx, lines, Member);
    return line;
}

namespace {

// The constructor, and the names its body uses: a member of such a name would hide them.
bool IsReservedMemberName(std::string_view Name) {
    static constexpr std::array<std::string_view, 6> kReserved = {
        "create", "include", "fserializationoptions", "xoattributeonlastmember", "xoinlinearrays", "xoholderclass"};
    for (std::string_view reserved : kReserved)
        if (Name.size() == reserved.size() && SameText(Name, reserved)) return true;
    return false;
}

}  // namespace

bool TMemberNames::Has(std::string_view Name) const {
    for (std::size_t i = 0; i < FFew.size();) {
        const std::size_t size = static_cast<unsigned char>(FFew[i]);
        if (size == Name.size() && SameText(std::string_view(FFew).substr(i + 1, size), Name)) return true;
        i += 1 + size;
    }
    return FMany.size() != 0 && FMany.Contains(Name);
}

void TMemberNames::Add(std::string_view Name) {
    if (FMany.size() == 0 && Name.size() <= 255 && FFew.size() + 1 + Name.size() <= kFewBytes) {
        FFew += static_cast<char>(Name.size());
        FFew += Name;
        return;
    }
    // Past the few, every name goes to the set, those taken so far too: a class of many
    // members then finds a name by one probe.
    for (std::size_t i = 0; i < FFew.size();) {
        const std::size_t size = static_cast<unsigned char>(FFew[i]);
        FMany.Insert(std::string_view(FFew).substr(i + 1, size));
        i += 1 + size;
    }
    FFew.clear();
    FMany.Insert(Name);
}

bool TMemberNames::Free(std::string_view Ident) const {
    if (IsReservedMemberName(Ident) || Has(Ident)) return false;
    FField.assign(1, 'F').append(Ident);
    return !IsReservedMemberName(FField) && !Has(FField);
}

std::string_view TMemberNames::Take(std::string_view Ident) {
    if (!Free(Ident)) {
        int& next = FNextNumber.Insert(Ident).Second;
        std::string name;
        for (int n = std::max(next, 2);; ++n) {
            name.assign(Ident).append("_").append(std::to_string(n));
            if (Free(name)) {
                next = n + 1;
                break;
            }
        }
    }
    // "F" + the name, as Free left it: the name is the rest.
    Add(std::string_view(FField).substr(1));
    Add(FField);
    return std::string_view(FField).substr(1);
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
    // A name of the schema after the prefix ("T" + element name) is made an identifier;
    // a resolved type is one already (or a unit-qualified one).
    if (!Member.TypePrefix.empty() && NeedsIdentifierChange(Member.Type))
        AppendIdentifier(Out, Member.Type);
    else
        Out += Member.Type;
    Out += Member.TypeSuffix;
}

// " { schema-name: note }" when the member's name changed or it has a note, then CR LF.
void AppendLineEnd(std::string& Out, const TMember& Member, bool Renamed) {
    if (Renamed || !Member.Note.empty()) {
        Out += " { ";
        if (Renamed) AppendCommentText(Out, Member.Name);
        if (Renamed && !Member.Note.empty()) Out += ": ";
        AppendCommentText(Out, Member.Note);
        Out += " }";
    }
    Out += "\r\n";
}

}  // namespace

void AppendMember(TGenerationContext& Ctx, const TMemberLines& Out, const TMember& Member) {
    // The identifier: the schema's name where it is one (the common case, no copy).
    std::string changed;
    std::string_view name = Member.Name;
    const bool digitFirst = !name.empty() && name[0] >= '0' && name[0] <= '9';
    if (digitFirst || NeedsIdentifierChange(name)) {
        if (digitFirst) changed.push_back('_');
        AppendIdentifier(changed, name);
    }
    if (Out.Names) {
        const std::string_view taken = Out.Names->Take(changed.empty() ? name : std::string_view(changed));
        if (taken != name) changed.assign(taken);
    }
    const bool renamed = !changed.empty();
    if (renamed) {
        name = changed;
        if (Ctx.InUnit() && Member.Node && Out.Names) {
            Ctx.MemberNames.Insert(TGenerationContext::TMemberKey{LowerCase(Out.Names->Class), Member.Node->Number})
                .Second = changed;
            Ctx.MemberNameBytes += Out.Names->Class.size() + changed.size();
        }
    }
    if (std::string* fields = Out.Fields) {
        MakeRoom(*fields, Member);
        *fields += "    F";
        *fields += name;
        *fields += ": ";
        AppendType(*fields, Member);
        *fields += ';';
        AppendLineEnd(*fields, Member, renamed);
    }
    if (std::string* properties = Out.Properties) {
        MakeRoom(*properties, Member);
        *properties += "    property ";
        *properties += name;
        if (IsReservedWord(name)) *properties += "__";
        *properties += ": ";
        AppendType(*properties, Member);
        *properties += " read F";
        *properties += name;
        if (Member.Writable) {
            *properties += " write F";
            *properties += name;
        }
        if (Member.StoredAsAttribute) *properties += " stored AS_ATTRIBUTE";
        *properties += ';';
        AppendLineEnd(*properties, Member, renamed);
    }
    // The lines of a class that takes in other declarations' members grow with them.
    Ctx.CheckTextRoom((Out.Fields ? Out.Fields->size() : 0) + (Out.Properties ? Out.Properties->size() : 0) +
                      (Out.Names ? Out.Names->HeldBytes() : 0));
}

void HolderClassFor(TGenerationContext& Ctx, std::string_view ClassName, std::string_view MemberName) {
    TClassCollection& Classes = Ctx.Classes;
    // The property of a holder class follows the naming rules of every other member;
    // its field keeps the plain name.
    std::string holder = std::string(ClassName) + "2";
    if (Classes.ClassExists(holder)) return;
    const TMember member{.Name = MemberName, .Type = ClassName};
    const std::string field = MemberLine(Ctx, kFieldLines, member);
    const std::string published = MemberLine(Ctx, kPropertyLines, member);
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

void SubtreeAttributeMembers(TGenerationContext& Ctx, const TMemberLines& Out, TNodeItem& Top) {
    WalkBelow(Top, [&](TNodeItem* node) {
        if (auto* attribute = NodeAs<TAttribute>(node)) AppendAttributeMember(Ctx, Out, *attribute);
        return TWalkStep::Descend;
    });
}

std::string SubtreeAttributeDefaults(TGenerationContext& Ctx, TNodeItem& Top) {
    std::string text;
    WalkBelow(Top, [&](TNodeItem* node) {
        if (auto* attribute = NodeAs<TAttribute>(node)) text += DefaultStatements(Ctx, *attribute);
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
    if (Quoted) {
        // The schema's text as written (entities stay), with a quote doubled as a
        // string literal needs it.
        line += '\'';
        for (char c : Value) {
            if (c == '\'') line += '\'';
            line += c;
        }
        line += '\'';
    } else {
        line += Value;
    }
    line += ';';
    line += CRLF;
    return line;
}

namespace {

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A number literal: digits with an optional sign, a fraction and an exponent when Real.
bool IsNumberLiteral(std::string_view Value, bool Real) {
    if (!Value.empty() && (Value[0] == '+' || Value[0] == '-')) Value.remove_prefix(1);
    if (!Real) return IsDigits(Value);
    std::string_view exponent;
    if (const std::size_t e = Value.find_first_of("eE"); e != std::string_view::npos) {
        exponent = Value.substr(e + 1);
        Value = Value.substr(0, e);
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
        if (!IsDigits(exponent)) return false;
    }
    const std::size_t dot = Value.find('.');
    if (dot == std::string_view::npos) return IsDigits(Value);
    return IsDigits(Value.substr(0, dot)) && IsDigits(Value.substr(dot + 1));
}

// A default that the member's type cannot take: the assignment as a comment.
std::string CommentedAssignment(std::string_view Target, std::string_view Value) {
    std::string line = "  { ";
    line += Target;
    line += " := ";
    AppendCommentText(line, Value);
    line += "; }\r\n";
    return line;
}

// The first value of Enum that is Value, letter case ignored; null when none. A type of
// many values is searched through the run's index of them, made when a default first
// asks: a schema may assign defaults from one large type to many members.
TEnumeration* EnumValueFacet(TGenerationContext& Ctx, TRestriction& Enum, std::string_view Value) {
    constexpr std::size_t kFewValues = 16;
    if (Ctx.EnumValuesIndexed.Get(Enum) < 0) {
        std::size_t count = 0;
        for (TNodeItem* facet = Enum.FirstChild(); facet && count <= kFewValues; facet = facet->Next) ++count;
        if (count <= kFewValues) {
            for (TNodeItem* facet = Enum.FirstChild(); facet; facet = facet->Next)
                if (auto* enumeration = NodeAs<TEnumeration>(facet); enumeration && SameText(enumeration->Value(), Value))
                    return enumeration;
            return nullptr;
        }
        Ctx.EnumValuesIndexed.Set(Enum, true);
        for (TNodeItem* facet = Enum.FirstChild(); facet; facet = facet->Next)
            if (auto* enumeration = NodeAs<TEnumeration>(facet)) {
                bool added = false;
                auto& entry = Ctx.EnumValueIndex.Insert(TGenerationContext::TEnumValueKey{Enum.Number, enumeration->Value()}, &added);
                if (added) entry.Second = enumeration;  // the first of equal values
            }
    }
    const auto* found = Ctx.EnumValueIndex.Find(TGenerationContext::TEnumValueKey{Enum.Number, Value});
    return found ? found->Second : nullptr;
}

std::string EnumAssignment(TGenerationContext& Ctx, std::string_view Target, std::string_view Value,
                           TRestriction& Enum) {
    TEnumeration* enumeration = EnumValueFacet(Ctx, Enum, Value);
    if (!enumeration) return CommentedAssignment(Target, Value);
    if (!QualifiedEnumValues(Ctx, Enum)) return DefaultAssignment(Target, Value, false);
    return DefaultAssignment(
        Target, QualifiedTypeName(Ctx, Enum, EnumTypeName(Ctx, Enum)) + "." + std::string(enumeration->Value()), false);
}

}  // namespace

std::string BareDefaultAssignment(TGenerationContext& Ctx, std::string_view Target, std::string_view Value, std::string_view Type,
                                  TXsdNode* TypeNode, TRestriction* OwnEnum) {
    // Follow the member's type through custom types to what they stand for.
    std::string type(Type);
    for (int step = 0; TypeNode && step < limits::kMaxAliasSteps; ++step) {
        if (auto* restriction = NodeAs<TRestriction>(TypeNode)) {
            if (!HasEnumeration(Ctx, *restriction)) break;
            if (IsEnumType(Ctx, *restriction)) return EnumAssignment(Ctx, Target, Value, *restriction);
            return DefaultAssignment(Target, Value, true);  // declared as String
        }
        if (auto* simple = NodeAs<TSimpleType>(TypeNode)) {
            TRestriction* enumeration = nullptr;
            for (TNodeItem* child = simple->FirstChild(); child && !enumeration; child = child->Next)
                if (auto* r = NodeAs<TRestriction>(child); r && HasEnumeration(Ctx, *r)) enumeration = r;
            if (enumeration) {
                TypeNode = enumeration;
                continue;
            }
            type = CustomBaseType(Ctx, *simple, nullptr);
            TypeNode = BaseTypeNode(Ctx, *simple);
            continue;
        }
        if (NodeIs<TComplexType>(TypeNode) && Ctx.InUnit()) return CommentedAssignment(Target, Value);
        break;
    }
    if (OwnEnum && IsEnumType(Ctx, *OwnEnum)) return EnumAssignment(Ctx, Target, Value, *OwnEnum);
    const std::string_view delphi = DelphiTypeName(type);
    if (delphi == "String" || delphi == "Variant") return DefaultAssignment(Target, Value, true);
    if (delphi == "Boolean") {
        if (SameText(Value, "true") || SameText(Value, "false")) return DefaultAssignment(Target, Value, false);
        if (Value == "1" || Value == "0") return DefaultAssignment(Target, Value == "1" ? "True" : "False", false);
        return CommentedAssignment(Target, Value);
    }
    if (delphi == "Double") return IsNumberLiteral(Value, true) ? DefaultAssignment(Target, Value, false)
                                                                : CommentedAssignment(Target, Value);
    if (!delphi.empty()) return IsNumberLiteral(Value, false) ? DefaultAssignment(Target, Value, false)
                                                              : CommentedAssignment(Target, Value);
    // A type the unit does not describe (a class): as written where nothing checks it,
    // else in view as a comment.
    return Ctx.InUnit() ? CommentedAssignment(Target, Value) : DefaultAssignment(Target, Value, false);
}

std::string DefaultTarget(TGenerationContext& Ctx, const TXsdIdNameRef& Declaration) {
    if (Ctx.InUnit()) {
        if (const auto* renamed = Ctx.MemberNames.Find(TGenerationContext::TMemberKey{Ctx.ConstructorClass, Declaration.Number}))
            return IsReservedWord(renamed->Second) ? renamed->Second + "__" : renamed->Second;
    }
    return IdentifierName(Declaration);
}

std::string OwnConstructorStatements(TGenerationContext& Ctx, std::string_view ClassName, TDelphiClass& Writer) {
    std::string statements = ConstructorStatements(Ctx, Writer);
    if (statements.empty() || !Ctx.InUnit()) return statements;
    TNodeItem* owner = Ctx.Classes.OwnerOf(ClassName);
    if (!owner || owner == &Writer) return statements;
    // An anonymous type's class is its element's.
    if (auto* type = NodeAs<TComplexType>(owner); type && !NeedsClass(Ctx, *type) && NodeIs<TElement>(type->Parent))
        owner = type->Parent;
    auto* declaration = NodeAs<TDelphiClass>(owner);
    return declaration && declaration != &Writer ? ConstructorStatements(Ctx, *declaration) : statements;
}

std::string UnknownTypeNote(TGenerationContext& Ctx, TXsdAttributeElement& Member) {
    if (!TypeUnknown(Ctx, Member)) return {};
    std::string note = "unknown type";
    if (!Member.TypeAttr().empty()) {
        note += ' ';
        note += Member.TypeAttr();
    }
    return note;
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
