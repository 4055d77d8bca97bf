// Text templates that several node families share when they emit classes: the
// class frame, the holder class, the array type and the constructor. Also the
// one list of words that can never serve as a Delphi identifier.
#pragma once

#include <string>
#include <string_view>

#include "generator/ClassList.h"

namespace velmora {

// The public section of every generated class.
inline constexpr std::string_view kConstructorDeclaration = "    constructor Create; override;\r\n";

// A whole class declaration deriving from TRemotable:
//   "  N = class(TRemotable)", "  private" + PrivateLines, "  public" + PublicLines,
//   "  published" + PublishedLines, "  end;", an empty line.
// Every section's lines are whole lines, each ending in CR LF. PublicLines is where
// the constructor line goes: pass a content model's PublicDeclarations, or
// kConstructorDeclaration for a class without one.
std::string ClassFrame(std::string_view ClassName, std::string_view PrivateLines,
                       std::string_view PublicLines, std::string_view PublishedLines);

// Registers ClassName + "2", a class with the one member MemberName of type
// ClassName, unless a class of that name exists already.
void HolderClass(std::string_view ClassName, std::string_view MemberName, TClassCollection& Classes);

// Registers "  ClassName + Array = array of ElementType;" as an array type, unless
// ClassName + "Array" exists already. The caller picks the element type
// (ClassName or its holder ClassName + "2").
void ArrayTypeDeclaration(std::string_view ClassName, std::string_view ElementType, TClassCollection& Classes);

// The constructor of class N: heading comment, inherited Create, the two standard
// serialisation options, xoHolderClass when HolderOption, then Statements (whole
// lines, each ending in CR LF), "end;" and an empty line.
std::string ConstructorText(std::string_view N, bool HolderOption, std::string_view Statements);

// True when Name, compared without regard to case, is a Delphi reserved word or one
// of type, property, unit, class, true, false: such a name cannot stand as an
// identifier (a property gets "__" appended; an enumeration value forces the String form).
bool IsReservedWord(std::string_view Name);

}  // namespace velmora
