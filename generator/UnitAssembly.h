// The frame of a generated unit and its sections, in the order GenerateUnit writes
// them: header, uses clause, "type", enumerations, custom types, classes, the
// implementation part, "end.". Each section builder walks the schema tree itself.
#pragma once

#include <string>
#include <string_view>

#include "model/XsTree.h"
#include "reader/FileIO.h"  // UnitNameFromFile

namespace velmora {

class TSchema;


// Breaks a text into lines of at most 78 columns after a blank, comma or hyphen, never
// inside single or double quotes; continuation lines begin with two blanks, or four
// when Indent is set. Line breaks already in the text are kept.
std::string WrapLine(std::string_view Text, bool Indent);

std::string UnitHeader(std::string_view FileName, std::string_view ProgrammerName, std::string_view CompanyName);
std::string UsesClause(TSchema& Root);
// The same, never naming OwnUnit (the unit's own name).
std::string UsesClause(TSchema& Root, std::string_view OwnUnit);
std::string EnumerationsSection(TSchema& Root);
std::string CustomTypesSection(TSchema& Root);
// Fills Root's class collection, then prints it.
std::string ClassesSection(TSchema& Root);
// Reads the class collection that ClassesSection filled.
std::string ImplementationSection(TSchema& Root);

}  // namespace velmora
