// The frame of a generated unit and its sections, in the order GenerateUnit writes
// them: header, uses clause, "type", enumerations, custom types, classes, the
// implementation part, "end.". Each section builder walks the schema tree itself.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class TSchema;

// "U" + the file-name part (after the last "/" or "\") before its last ".", with every
// "-" and "_" removed: C:\Schemas\order-codes_v2.xsd gives Uordercodesv2. A name
// without a dot gives "U".
std::string UnitNameFromFile(std::string_view FileName);

// Breaks a text into lines of at most 78 columns after a blank, comma or hyphen, never
// inside single or double quotes; continuation lines begin with two blanks, or four
// when Indent is set. Line breaks already in the text are kept.
std::string WrapLine(std::string_view Text, bool Indent);

std::string UnitHeader(std::string_view FileName, std::string_view ProgrammerName, std::string_view CompanyName);
std::string UsesClause(TSchema& Root);
std::string EnumerationsSection(TSchema& Root);
std::string CustomTypesSection(TSchema& Root);
// Fills Root's class collection, then prints it.
std::string ClassesSection(TSchema& Root);
// Reads the class collection that ClassesSection filled.
std::string ImplementationSection(TSchema& Root);

}  // namespace velmora
