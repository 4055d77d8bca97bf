// Schemas for the class emission tests: loaded from text through the reader, with
// lookups of the nodes a test asks about and of the texts the generator wrote.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "generator/ClassList.h"
#include "generator/GenerationContext.h"
#include "generator/UnitAssembly.h"
#include "generator/Walk.h"
#include "model/XsTree.h"
#include "reader/XmlSchema.h"

namespace velmora::test {

// "<xs:schema>" + Body + "</xs:schema>", loaded.
class TLoaded {
public:
    explicit TLoaded(std::string_view Body) : FReader(std::make_unique<TXmlSchema>()) {
        std::string text = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
        text += Body;
        text += "</xs:schema>";
        FReader->LoadNodes(text, "test.xsd");
    }

    TSchema& Schema() { return dynamic_cast<TSchema&>(*FReader->Root().First()); }

    // The Nth node (0-based, pre-order) of class T named Name (Name() of a named or
    // referring declaration; any name for other classes when Name is empty).
    template <class T>
    T& Node(std::string_view Name = {}, int Nth = 0) {
        T* found = nullptr;
        WalkBelow(Schema(), [&](TNodeItem* n) {
            if (auto* t = dynamic_cast<T*>(n); t && (Name.empty() || NameOf(*t) == Name) && Nth-- == 0) {
                found = t;
                return TWalkStep::Stop;
            }
            return TWalkStep::Descend;
        });
        if (!found) throw std::runtime_error("no such node: " + std::string(Name));
        return *found;
    }

    // The whole unit, generated once.
    const std::string& Unit() {
        if (!FUnitContext) {
            FUnitContext = std::make_unique<TGenerationContext>(Schema());
            FUnit = GenerateUnit(*FUnitContext, Schema(), "test.xsd", "", "", {});
        }
        return FUnit;
    }

    // A context for the questions a test asks of single nodes, outside any unit.
    TGenerationContext& Ctx() {
        if (!FContext) FContext = std::make_unique<TGenerationContext>(Schema());
        return *FContext;
    }

    // The declaration text registered under ClassName, or "(none)"; "(twice)" when two
    // items carry the name.
    std::string ClassText(std::string_view ClassName) {
        Unit();
        std::string text = "(none)";
        const TClassCollection& classes = FUnitContext->Classes;
        for (std::size_t i = 0; i < classes.Count(); ++i)
            if (classes.Items(i).StringClassName == ClassName) text = text == "(none)" ? classes.Items(i).StringClass : "(twice)";
        return text;
    }

    // The names registered, in order, separated by blanks.
    std::string ClassNames() {
        Unit();
        std::string names;
        const TClassCollection& classes = FUnitContext->Classes;
        for (std::size_t i = 0; i < classes.Count(); ++i) {
            if (!names.empty()) names += ' ';
            names += classes.Items(i).StringClassName;
        }
        return names;
    }

    // The private section's lines of ClassName's declaration, or "(none)".
    std::string Fields(std::string_view ClassName) { return Section(ClassName, "  private\r\n", "  public\r\n"); }
    // The published section's lines of ClassName's declaration, or "(none)".
    std::string Properties(std::string_view ClassName) { return Section(ClassName, "  published\r\n", "  end;\r\n"); }

    // The constructor written for ClassName, from its heading comment to its "end;", or
    // "(none)".
    std::string Constructor(std::string_view ClassName) {
        const std::string& unit = Unit();
        const std::string head = "{ " + std::string(ClassName) + " }\r\n\r\nconstructor ";
        const std::size_t at = unit.find(head);
        if (at == std::string::npos) return "(none)";
        const std::size_t end = unit.find("end;\r\n", at);
        return unit.substr(at, end + 6 - at);
    }

    // The statements of ClassName's constructor: the lines after the serialisation options.
    std::string ConstructorBody(std::string_view ClassName) {
        std::string text = Constructor(ClassName);
        if (text == "(none)") return text;
        const std::string_view lastOption = "xoInlineArrays);\r\n";
        const std::string_view holderOption = "  Include(FSerializationOptions, xoHolderClass);\r\n";
        std::size_t from = text.find(lastOption) + lastOption.size();
        if (text.compare(from, holderOption.size(), holderOption) == 0) from += holderOption.size();
        return text.substr(from, text.size() - 6 - from);
    }

private:
    std::string Section(std::string_view ClassName, std::string_view From, std::string_view To) {
        const std::string text = ClassText(ClassName);
        const std::size_t at = text.find(From);
        if (at == std::string::npos) return "(none)";
        const std::size_t begin = at + From.size();
        return text.substr(begin, text.find(To, begin) - begin);
    }

    static std::string_view NameOf(TXsdIdNameRef& n) { return n.Name(); }
    static std::string_view NameOf(TXsdIdName& n) { return n.Name(); }
    static std::string_view NameOf(TNodeItem&) { return {}; }

    std::unique_ptr<TXmlSchema> FReader;
    std::unique_ptr<TGenerationContext> FUnitContext;  // the unit's run, kept for its classes
    std::unique_ptr<TGenerationContext> FContext;
    std::string FUnit;
};

// CR LF for every LF: expected texts are written with "\n".
inline std::string Crlf(std::string_view Text) {
    std::string out;
    for (char c : Text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace velmora::test
