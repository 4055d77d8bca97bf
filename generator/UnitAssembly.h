// The frame of a generated unit and its sections, in the order GenerateUnit writes
// them: header, uses clause, "type", enumerations, custom types, classes, the
// implementation part, "end.". Each section builder walks the schema tree itself.
#pragma once

#include <string>
#include <string_view>

#include "generator/GenerationContext.h"
#include "generator/UnitText.h"
#include "model/XsTree.h"
#include "reader/FileIO.h"  // UnitNameFromFile

namespace velmora {

class TSchema;


// Breaks a text into lines of at most 78 columns after a blank, comma or hyphen, never
// inside single or double quotes; continuation lines begin with two blanks, or four
// when Indent is set. Line breaks already in the text are kept.
std::string WrapLine(std::string_view Text, bool Indent);

std::string UnitHeader(std::string_view FileName, std::string_view ProgrammerName, std::string_view CompanyName);
std::string UsesClause(TGenerationContext& Ctx, TSchema& Root);
// The same, never naming OwnUnit (the unit's own name).
std::string UsesClause(TGenerationContext& Ctx, TSchema& Root, std::string_view OwnUnit);
std::string EnumerationsSection(TGenerationContext& Ctx, TSchema& Root);
std::string CustomTypesSection(TGenerationContext& Ctx, TSchema& Root);
// Fills the context's class collection, then prints it.
std::string ClassesSection(TGenerationContext& Ctx, TSchema& Root);
// Reads the class collection that ClassesSection filled.
std::string ImplementationSection(TGenerationContext& Ctx, TSchema& Root);

// The whole unit of the tree below Root (a loaded schema's main schema node), in a
// generation context of its own. Nothing (a null Root: nothing loaded) gives an empty text.
std::string GenerateUnit(TSchema& Root, std::string_view FileName, std::string_view ProgrammerName,
                         std::string_view CompanyName, const TUnitOptions& Options = {});
std::string GenerateUnit(TSchema* Root, std::string_view FileName, std::string_view ProgrammerName,
                         std::string_view CompanyName, const TUnitOptions& Options = {});
// The same, made in Ctx (a fresh context of Root's tree,
// which the caller may read afterwards: the classes, the names).
std::string GenerateUnit(TGenerationContext& Ctx, TSchema& Root, std::string_view FileName,
                         std::string_view ProgrammerName, std::string_view CompanyName, const TUnitOptions& Options);
// The same unit as its pieces, to be written out without joining them: the class texts
// among them are Ctx's, so the pieces are valid as long as Ctx lives.
TUnitText GenerateUnitText(TGenerationContext& Ctx, TSchema& Root, std::string_view FileName,
                           std::string_view ProgrammerName, std::string_view CompanyName, const TUnitOptions& Options);

}  // namespace velmora
