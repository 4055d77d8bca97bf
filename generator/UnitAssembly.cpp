#include "generator/UnitAssembly.h"

#include <vector>

#include "generator/ClassList.h"
#include "generator/ClassTemplates.h"
#include "generator/Names.h"
#include "generator/NodeOperations.h"
#include "generator/GenerationContext.h"
#include "generator/Resolution.h"
#include "generator/TreeSearch.h"
#include "generator/UnitDate.h"
#include "generator/UnitNames.h"
#include "generator/UnitText.h"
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
        // The includes and imports of the root itself, in document order (from the index:
        // a large schema's top level is not walked for its few).
        ForEachLocation(Ctx, Root, [&](TXsdIdSchemaLoc& location, TNodeItem&) {
            // An import without a location only declares a namespace: there is no unit to
            // name, and a bare "U" would name one that never exists. A redefined document
            // is not read: its unit is none the conversion makes, and the redefinitions
            // are the document's own declarations.
            if (location.Parent == &Root && !location.SchemaLocation().empty() && !Is<TRedefine>(&location) &&
                !(location.Document && Ctx.Merged.Contains(location.Document)))
                add(UnitNameFromFile(location.SchemaLocation()));
        });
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
    std::vector<TSimpleType*> simpleTypes;  // in unit order
    WalkUnitNodes(Ctx, Root, [&](TNodeItem& node) {
        if (auto* simpleType = As<TSimpleType>(&node)) {
            ofUnit[node.Number] = true;
            simpleTypes.push_back(simpleType);
        }
    });
    std::vector<TSimpleType*> chain;
    for (TSimpleType* simpleType : simpleTypes) {
        if (written[simpleType->Number]) continue;
        chain.clear();
        for (TSimpleType* t = simpleType; t && ofUnit[t->Number] && !written[t->Number]; t = CustomBase(Ctx, *t)) {
            written[t->Number] = true;  // also ends a circle of bases
            chain.push_back(t);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) body += CustomTypeDeclaration(Ctx, *(*it));
    }
    return HeadedSection("{ Custom Types }\r\n\r\n", std::move(body));
}

namespace {

constexpr std::string_view kForwardHeading = "{ Forward Declarations }\r\n\r\n";
constexpr std::string_view kArraysHeading = "{ Array of classes }\r\n\r\n";
constexpr std::string_view kClassesHeading = "{ Classes }\r\n\r\n";
constexpr std::string_view kForwardTail = " = class;\r\n";
constexpr std::string_view kImplementationHeading = "Implementation\r\n\r\n";
constexpr std::string_view kFunctionsHeading = "{ Class Functions }\r\n\r\n";
constexpr std::string_view kBlankLine = "\r\n\r\n";  // ends a line and leaves one blank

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

// The classes section from the filled collection: each group that stands is its
// heading, its lines and a blank line. The class texts stay in the collection's stores.
void AddClassesSection(const TClassCollection& classes, TUnitText& Out) {
    std::size_t forwardSize = 0;
    for (std::size_t i = 0; i < classes.Count(); ++i)
        if (!classes.Items(i).IsArray) forwardSize += 2 + classes.Items(i).StringClassName.size() + kForwardTail.size();
    if (forwardSize != 0) {
        std::string forward;
        forward.reserve(forwardSize);
        for (std::size_t i = 0; i < classes.Count(); ++i) {
            const TClassItem& item = classes.Items(i);
            if (item.IsArray) continue;
            forward += "  ";
            forward += item.StringClassName;
            forward += kForwardTail;
        }
        Out.AddView(kForwardHeading);
        Out.Add(std::move(forward));
        Out.AddView(kBlankLine);
    }
    // A group stands when its texts are not empty, blank or not.
    auto addGroup = [&](std::string_view heading, const TTextStore& texts) {
        if (texts.Size() == 0) return;
        Out.AddView(heading);
        Out.AddBlocks(texts);
        Out.AddView(kBlankLine);
    };
    addGroup(kArraysHeading, classes.ArrayTexts());
    addGroup(kClassesHeading, classes.ClassTexts());
}

// The class functions of every class node, in unit order (once the classes are
// declared), each written once into the store whose blocks become the unit's.
struct TClassFunctions {
    TTextStore Texts = UnitTextStore();
    bool Blank = true;  // every text is empty or blank
};

TClassFunctions ClassFunctionsText(TGenerationContext& Ctx, TSchema& Root) {
    TClassFunctions functions;
    auto add = [&](const std::string& piece) {
        if (piece.empty()) return;
        functions.Texts.Keep(piece);
        functions.Blank = functions.Blank && Trim(piece).empty();
        Ctx.FunctionBytes = functions.Texts.Size();
        Ctx.CheckTextRoom();
    };
    // About one constructor a class: the list of them never grows on the way.
    Ctx.ImplementedClasses.Reserve(Ctx.ImplementedClasses.Count() + Ctx.Classes.Count());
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
        if (!item.IsArray && Ctx.ImplementedClasses.Insert(item.StringClassName))
            add(ConstructorText(item.StringClassName, false, {}));
    }
    return functions;
}

void AddImplementationSection(TClassFunctions&& functions, TUnitText& Out) {
    Out.AddView(kImplementationHeading);
    if (functions.Blank) return;
    Out.AddView(kFunctionsHeading);
    Out.AddStore(std::move(functions.Texts));
}

}  // namespace

std::string ClassesSection(TGenerationContext& Ctx, TSchema& Root) {
    DeclareUnitClasses(Ctx, Root);
    TUnitText text;
    AddClassesSection(Ctx.Classes, text);
    return text.Join();
}

std::string ImplementationSection(TGenerationContext& Ctx, TSchema& Root) {
    TUnitText text;
    AddImplementationSection(ClassFunctionsText(Ctx, Root), text);
    return text.Join();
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
    return GenerateUnitText(Ctx, Root, FileName, ProgrammerName, CompanyName, Options).Join();
}

TUnitText GenerateUnitText(TGenerationContext& Ctx, TSchema& Root, std::string_view FileName,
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
    std::string header = UnitHeader(FileName, ProgrammerName, CompanyName);
    DeclareUnitClasses(Ctx, Root);
    DecideEnumScoping(Ctx, Root);
    std::string enumerations = EnumerationsSection(Ctx, Root);
    std::string customTypes = CustomTypesSection(Ctx, Root);
    TClassFunctions functions = ClassFunctionsText(Ctx, Root);
    std::string uses = UsesClause(Ctx, Root, UnitNameFromFile(FileName));
    // A type section must declare something.
    const bool anyType = !Trim(enumerations).empty() || !Trim(customTypes).empty() ||
                         Ctx.Classes.ArrayTexts().Size() != 0 || Ctx.Classes.ClassTexts().Size() != 0;

    TUnitText unit;
    unit.Add(std::move(header));
    unit.Add(std::move(uses));
    if (anyType) unit.AddView("type\r\n");
    unit.Add(std::move(enumerations));
    unit.Add(std::move(customTypes));
    AddClassesSection(Ctx.Classes, unit);
    AddImplementationSection(std::move(functions), unit);
    unit.AddView("end.\r\n");
    if (unit.Size() > Ctx.MaxTextBytes) Ctx.ThrowTextLimit();
    return unit;
}

}  // namespace velmora
