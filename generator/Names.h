// Names of the schema as the unit writes them. A schema's names are XML names: they
// may carry a namespace prefix, hold "-" and "." or letters beyond ASCII, none of which
// a Pascal identifier may hold. Every identifier the unit makes from a schema name goes
// through here; where the name had to change, the line keeps the schema's name in a
// comment.
#pragma once

#include <string>
#include <string_view>

#include "model/XsTree.h"

namespace velmora {

// The local part of a qualified name: what follows the last ":" ("tns:Address" gives
// "Address"); a name without ":" unchanged.
std::string_view LocalPart(std::string_view QName);

// The name a declaration or reference goes by: its name attribute, or the local part
// of its ref attribute.
inline std::string_view DeclName(const TXsdIdNameRef& Node) {
    return Node.NameAttr().empty() ? LocalPart(Node.Ref()) : Node.NameAttr();
}
// The declaration a reference names, by its local part.
inline std::string_view RefName(const TXsdIdNameRef& Node) { return LocalPart(Node.Ref()); }

// A Pascal identifier: an ASCII letter or "_" first, then ASCII letters, digits and "_".
bool IsPascalIdentifier(std::string_view Name);

// Name with every byte that cannot stand in an identifier made "_" (one "_" for each
// character of several bytes). Letters, digits and "_" stay; the caller puts a letter
// in front where the name may begin with a digit.
void AppendIdentifier(std::string& Out, std::string_view Name);
std::string Identifier(std::string_view Name);
// Does AppendIdentifier change the name?
bool NeedsIdentifierChange(std::string_view Name);

// Text that may stand inside a { } comment: a "}" would end it early and becomes ")".
void AppendCommentText(std::string& Out, std::string_view Text);
std::string CommentText(std::string_view Text);

}  // namespace velmora
