#include "generator/UnitAssembly.h"

#include <vector>

#include "generator/ClassList.h"
#include "generator/ClassTemplates.h"
#include "generator/Names.h"
#include "generator/NodeOperations.h"
#include "generator/GenerationContext.h"
#include "generator/TreeSearch.h"
#include "generator/UnitDate.h"
#include "generator/UnitNames.h"
#include "model/HugePages.h"
#include "model/Text.h"
#include "model/XsTree.h"
#include "reader/FileIO.h"

namespace velmora {

namespace {

constexpr std::size_t kWrapColumn = 78;
constexpr std::string_view kFixedUses = "InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils";
constexpr std::string_view kRule = " ---------------------------------------------------------------------------- ";

// Every node of the unit below the root in document order, a node before its children
// (generator/UnitNames.h): one document's, or the whole family's in a family unit.
template <class Visit>
void WalkUnitNodes(TGenerationContext& Ctx, TNodeItem& root, Visit visit) {
    ForEachUnitNode(root, Ctx.Family, &root == Ctx.UnitRoot ? &Ctx.Merged : nullptr, visit);
}

bool IsBreakChar(char c) { return c == ' ' || c == ',' || c == '-'; }
bool IsQuoteChar(char c) { return c == '\'' || c == '"'; }

}  // namespace

// Positions are 1-based as in the rule this follows; At(p) is the character at p.
std::string WrapLine(std::string_view Text, bool Indent) {
    const std::string_view breakStr = Indent ? std::string_view("\r\n    ") : std::string_view("\r\n  ");
    const std::size_t len = Text.size();
    auto At = [&](std::size_t p) { return Text[p - 1]; };
    auto Piece = [&](std::size_t from, std::size_t to) { return Text.substr(from - 1, to - from + 1); };

    std::string result;
    result.reserve(len + len / 16 + breakStr.size());
    std::size_t col = 1, pos = 1, linePos = 1, breakPos = 0;
    char quote = 0;
    bool existingBreak = false;
    while (pos <= len) {
        const char ch = At(pos);
        if (ch == breakStr[0]) {
            if (quote == 0) {
                existingBreak = Text.substr(pos - 1, breakStr.size()) == breakStr;
                if (existingBreak) {
                    pos += breakStr.size() - 1;
                    breakPos = pos;
                }
            }
        } else if (IsBreakChar(ch)) {
            if (quote == 0) breakPos = pos;
        } else if (IsQuoteChar(ch)) {
            if (ch == quote)
                quote = 0;
            else if (quote == 0)
                quote = ch;
        }
        ++pos;
        ++col;
        if (quote == 0 && (existingBreak || (col > kWrapColumn && breakPos > linePos))) {
            col = pos - breakPos;
            result += Piece(linePos, breakPos);
            if (!IsQuoteChar(ch)) {
                while (pos <= len) {
                    if (IsBreakChar(At(pos)))
                        ++pos;
                    else if (Text.substr(pos - 1, 2) == CRLF)
                        pos += 2;
                    else
                        break;
                }
            }
            if (!existingBreak && pos < len) result += breakStr;
            ++breakPos;
            linePos = breakPos;
            existingBreak = false;
        }
    }
    if (linePos <= len) result += Text.substr(linePos - 1);
    return result;
}

std::string UnitHeader(std::string_view FileName, std::string_view ProgrammerName, std::string_view CompanyName) {
    const std::string unitName = UnitNameFromFile(FileName);
    const TUnitDate date = UnitDate();
    const std::string year = std::to_string(date.Year);

    // The header is one comment: a "}" in a name would end it early.
    std::string note = "  Generated on ";
    note += FormatUnitDate(date);
    note += " from ";
    AppendCommentText(note, FileNamePart(FileName));
    note += '.';
    const std::string company = CommentText(CompanyName);
    const std::string programmer = CommentText(ProgrammerName);

    std::string text;
    text.reserve(640 + 2 * unitName.size() + 2 * CompanyName.size() + ProgrammerName.size() + 2 * note.size());
    text += "{";
    text += kRule;
    text += "\r\n  ";
    text += unitName;
    text += "\r\n\r\n";
    text += "  Copyright (C) ";
    text += year;
    text += ' ';
    text += company;
    text += CRLF;
    text += "  Author(s): ";
    text += programmer;
    text += ", ";
    text += company;
    text += CRLF;
    text += "             [<name 2e programmer>, <Company>]\r\n\r\n";
    text += "  Purpose:\r\n  [<Description Purpose>]\r\n\r\n";
    text += "  References:\r\n  [<Description References to other components>]\r\n\r\n";
    text += "  Notes:\r\n";
    text += WrapLine(note, false);
    text += "\r\n\r\n";
    text += kRule;
    text += "}\r\n\r\n";
    text += "unit ";
    text += unitName;
    text += ";\r\n\r\n";
    text += "interface\r\n\r\n";
    return text;
}

std::string UsesClause(TGenerationContext& Ctx, TSchema& Root) { return UsesClause(Ctx, Root, {}); }

std::string UsesClause(TGenerationContext& Ctx, TSchema& Root, std::string_view OwnUnit) {
    std::string units = " ";
    units += kFixedUses;
    std::vector<std::string> named;
    auto add = [&](std::string unit) {
        // Each unit once, never the unit itself: the compiler takes neither.
        if (SameText(unit, OwnUnit)) return;
        for (const std::string& n : named)
            if (SameText(n, unit)) return;
        units += ", ";
        units += unit;
        named.push_back(std::move(unit));
    };
    // A family unit declares every document's types itself.
    if (!Ctx.Family) {
        for (TNodeItem* child = Root.FirstChild(); child; child = child->Next) {
            auto* location = As<TXsdIdSchemaLoc>(child);
            // An import without a location only declares a namespace: there is no unit to
            // name, and a bare "U" would name one that never exists. A redefined document
            // is not read: its unit is none the conversion makes, and the redefinitions
            // are the document's own declarations.
            if (location && !location->SchemaLocation().empty() && !Is<TRedefine>(child) &&
                !(location->Document && Ctx.Merged.count(location->Document)))
                add(UnitNameFromFile(location->SchemaLocation()));
        }
        // Units of documents further down whose types the unit names.
        for (const std::string& unit : Ctx.UsedUnits) add(unit);
    }
    units += ';';
    const std::string wrapped = WrapLine(units, true);
    std::string text;
    text.reserve(wrapped.size() + 16);
    text += "uses \r\n  ";
    text += wrapped;
    text += "\r\n\r\n";
    return text;
}

namespace {

// A section whose heading stands only when the section has text beyond blank lines.
std::string HeadedSection(std::string_view Heading, std::string Body) {
    Body += CRLF;
    if (Trim(Body).empty()) return Body;
    std::string text;
    text.reserve(Heading.size() + Body.size());
    text += Heading;
    text += Body;
    return text;
}

}  // namespace

std::string EnumerationsSection(TGenerationContext& Ctx, TSchema& Root) {
    std::string body;
    WalkUnitNodes(Ctx, Root, [&](TNodeItem& node) {
        if (auto* enumNode = As<TDelphiEnum>(&node)) {
            const std::string declaration = EnumDeclaration(Ctx, *enumNode);
            if (declaration.empty()) return;
            // Values that are already identifiers of the unit are scoped to their type.
            auto* restriction = As<TRestriction>(&node);
            const bool scoped = restriction && ScopedEnum(Ctx, *restriction);
            if (scoped) body += "{$SCOPEDENUMS ON}\r\n";
            body += WrapLine(declaration, true);
            if (scoped) body += "{$SCOPEDENUMS OFF}\r\n";
        }
    });
    return HeadedSection("{ Enumerations }\r\n\r\n", std::move(body));
}

std::string CustomTypesSection(TGenerationContext& Ctx, TSchema& Root) {
    std::string body;
    // An alias can only name a type declared before it: a custom type whose base is a
    // later custom type of the unit follows that one. Document order otherwise.
    // Per node number: the simple types of the unit, and those written.
    std::vector<bool> ofUnit(Ctx.NodeCount()), written(Ctx.NodeCount());
    WalkUnitNodes(Ctx, Root, [&](TNodeItem& node) {
        if (Is<TSimpleType>(&node)) ofUnit[node.Number] = true;
    });
    std::vector<TSimpleType*> chain;
    WalkUnitNodes(Ctx, Root, [&](TNodeItem& node) {
        auto* simpleType = As<TSimpleType>(&node);
        if (!simpleType || written[node.Number]) return;
        chain.clear();
        for (TSimpleType* t = simpleType; t && ofUnit[t->Number] && !written[t->Number]; t = CustomBase(Ctx, *t)) {
            written[t->Number] = true;  // also ends a circle of bases
            chain.push_back(t);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) body += CustomTypeDeclaration(Ctx, *(*it));
    });
    return HeadedSection("{ Custom Types }\r\n\r\n", std::move(body));
}

namespace {

constexpr std::string_view kForwardHeading = "{ Forward Declarations }\r\n\r\n";
constexpr std::string_view kArraysHeading = "{ Array of classes }\r\n\r\n";
constexpr std::string_view kClassesHeading = "{ Classes }\r\n\r\n";
constexpr std::string_view kForwardTail = " = class;\r\n";
constexpr std::string_view kImplementationHeading = "Implementation\r\n\r\n";
constexpr std::string_view kFunctionsHeading = "{ Class Functions }\r\n\r\n";

// Fills the class collection: every class node of the unit declares its classes.
void DeclareUnitClasses(TGenerationContext& Ctx, TSchema& Root) {
    TCancelPoll<256> poll(Ctx.Control);
    WalkUnitNodes(Ctx, Root, [&](TNodeItem& node) {
        poll();
        if (auto* classNode = As<TDelphiClass>(&node)) {
            DeclareClasses(Ctx, *classNode);
            Ctx.CheckTextRoom();
        }
    });
}

struct TClassesSizes {
    std::size_t Forward = 0, Arrays = 0, Classes = 0;
    // The section as AppendClassesSection writes it: each group that stands is its
    // heading, its lines and a blank line. Exact, so that the unit sized by it never
    // grows (growing would copy it whole and hold it twice).
    std::size_t Total() const {
        auto group = [](std::string_view heading, std::size_t body) {
            return body == 0 ? 0 : heading.size() + body + CRLF.size() * 2;
        };
        return group(kForwardHeading, Forward) + group(kArraysHeading, Arrays) + group(kClassesHeading, Classes);
    }
};

TClassesSizes ClassesSizes(const TClassCollection& classes) {
    TClassesSizes sizes;
    for (std::size_t i = 0; i < classes.Count(); ++i) {
        const TClassItem& item = classes.Items(i);
        if (item.IsArray) {
            sizes.Arrays += item.StringClass.size();
        } else {
            sizes.Forward += 2 + item.StringClassName.size() + kForwardTail.size();
            sizes.Classes += item.StringClass.size();
        }
    }
    return sizes;
}

// The classes section from the filled collection, appended to Out.
void AppendClassesSection(const TClassCollection& classes, const TClassesSizes& sizes, std::string& Out) {
    bool anyForward = false;
    for (std::size_t i = 0; i < classes.Count(); ++i) {
        const TClassItem& item = classes.Items(i);
        if (item.IsArray) continue;
        if (!anyForward) Out += kForwardHeading;
        anyForward = true;
        Out += "  ";
        Out += item.StringClassName;
        Out += kForwardTail;
    }
    if (anyForward) Out += "\r\n\r\n";

    // A group stands when its texts are not empty, blank or not.
    auto appendGroup = [&](std::string_view heading, bool arrays, std::size_t size) {
        if (size == 0) return;
        Out += heading;
        for (std::size_t i = 0; i < classes.Count(); ++i)
            if (classes.Items(i).IsArray == arrays) Out += classes.Items(i).StringClass;
        Out += "\r\n\r\n";
    };
    appendGroup(kArraysHeading, true, sizes.Arrays);
    appendGroup(kClassesHeading, false, sizes.Classes);
}

// The class functions of every class node, in unit order (once the classes are
// declared): the pieces as the nodes return them, kept whole, so that the text is
// copied once, into the unit, rather than once more each time a buffer grows.
struct TClassFunctions {
    std::vector<std::string> Pieces;
    std::size_t Size = 0;
    bool Blank = true;  // every piece is empty or blank
};

TClassFunctions ClassFunctionsText(TGenerationContext& Ctx, TSchema& Root) {
    TClassFunctions functions;
    auto add = [&](std::string piece) {
        if (piece.empty()) return;
        functions.Size += piece.size();
        functions.Blank = functions.Blank && Trim(piece).empty();
        functions.Pieces.push_back(std::move(piece));
        Ctx.FunctionBytes = functions.Size;
        Ctx.CheckTextRoom();
    };
    TRunControl* control = Ctx.Control;
    TCancelPoll<256> poll(control);
    uint64_t written = 0;
    WalkUnitNodes(Ctx, Root, [&](TNodeItem& node) {
        poll();
        if (auto* classNode = As<TDelphiClass>(&node)) {
            add(ClassFunctions(Ctx, *classNode));
            if (control && ++written % 256 == 0) control->Classes.store(written, std::memory_order_relaxed);
        }
    });
    if (control) control->Classes.store(Ctx.Classes.Count(), std::memory_order_relaxed);
    // Every class declares its constructor: one that no node wrote (a class whose node
    // writes none for it) gets the plain one, so that the unit compiles.
    for (std::size_t i = 0; i < Ctx.Classes.Count(); ++i) {
        const TClassItem& item = Ctx.Classes.Items(i);
        if (item.IsArray || Ctx.ImplementedClasses.Contains(item.StringClassName)) continue;
        Ctx.ImplementedClasses.Add(item.StringClassName);
        add(ConstructorText(item.StringClassName, false, {}));
    }
    return functions;
}

// The section as AppendImplementationSection writes it.
std::size_t ImplementationSize(const TClassFunctions& functions) {
    return kImplementationHeading.size() + (functions.Blank ? 0 : kFunctionsHeading.size() + functions.Size);
}

void AppendImplementationSection(const TClassFunctions& functions, std::string& Out) {
    Out += kImplementationHeading;
    if (functions.Blank) return;
    Out += kFunctionsHeading;
    for (const std::string& piece : functions.Pieces) Out += piece;
}

}  // namespace

std::string ClassesSection(TGenerationContext& Ctx, TSchema& Root) {
    DeclareUnitClasses(Ctx, Root);
    const TClassesSizes sizes = ClassesSizes(Ctx.Classes);
    std::string text;
    text.reserve(sizes.Total());
    AppendClassesSection(Ctx.Classes, sizes, text);
    return text;
}

std::string ImplementationSection(TGenerationContext& Ctx, TSchema& Root) {
    const TClassFunctions functions = ClassFunctionsText(Ctx, Root);
    std::string text;
    text.reserve(ImplementationSize(functions));
    AppendImplementationSection(functions, text);
    return text;
}

std::string GenerateUnit(TSchema& Root, std::string_view FileName, std::string_view ProgrammerName,
                         std::string_view CompanyName, const TUnitOptions& Options) {
    TGenerationContext ctx(Root);
    return GenerateUnit(ctx, Root, FileName, ProgrammerName, CompanyName, Options);
}

std::string GenerateUnit(TSchema* Root, std::string_view FileName, std::string_view ProgrammerName,
                         std::string_view CompanyName, const TUnitOptions& Options) {
    return Root ? GenerateUnit(*Root, FileName, ProgrammerName, CompanyName, Options) : std::string();
}

std::string GenerateUnit(TGenerationContext& Ctx, TSchema& Root, std::string_view FileName,
                         std::string_view ProgrammerName, std::string_view CompanyName, const TUnitOptions& Options) {
    // Answers about the tree are kept for this run only. The classes are declared first:
    // which enumerations scope their values depends on the class names, and the uses
    // clause on the units whose types the declarations name.
    Ctx.UnitRoot = &Root;
    Ctx.Family = Options.Family;
    Ctx.Control = Options.Control;
    Ctx.MaxTextBytes = Options.MaxTextBytes;
    if (Options.Control) Options.Control->Stage.store(TRunStage::Generating, std::memory_order_relaxed);
    if (!Ctx.Family) Ctx.Merged = CircleOf(Ctx, Root);
    const std::string header = UnitHeader(FileName, ProgrammerName, CompanyName);
    DeclareUnitClasses(Ctx, Root);
    DecideEnumScoping(Ctx, Root);
    const std::string enumerations = EnumerationsSection(Ctx, Root);
    const std::string customTypes = CustomTypesSection(Ctx, Root);
    const TClassFunctions functions = ClassFunctionsText(Ctx, Root);
    const TClassesSizes classSizes = ClassesSizes(Ctx.Classes);
    const std::string uses = UsesClause(Ctx, Root, UnitNameFromFile(FileName));
    // A type section must declare something.
    const bool anyType = !Trim(enumerations).empty() || !Trim(customTypes).empty() || classSizes.Arrays != 0 ||
                         classSizes.Classes != 0;

    // The class texts and the functions are the bulk of a large unit: they are copied
    // once, straight into the unit, which is sized before the first byte goes in.
    static constexpr std::string_view kType = "type\r\n";
    static constexpr std::string_view kEnd = "end.\r\n";
    const std::size_t size = header.size() + uses.size() + (anyType ? kType.size() : 0) + enumerations.size() +
                             customTypes.size() + classSizes.Total() + ImplementationSize(functions) + kEnd.size();
    if (size > Ctx.MaxTextBytes) Ctx.ThrowTextLimit();
    std::string unit;
    ReserveLarge(unit, size);
    unit += header;
    unit += uses;
    if (anyType) unit += kType;
    unit += enumerations;
    unit += customTypes;
    AppendClassesSection(Ctx.Classes, classSizes, unit);
    AppendImplementationSection(functions, unit);
    unit += kEnd;
    return unit;
}

}  // namespace velmora
