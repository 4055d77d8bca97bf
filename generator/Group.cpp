// Group and keyref declarations declare no class of their own: a group's content is
// written where a choice references it, and a keyref gives nothing at all.
#include "model/XsTree.h"

namespace velmora {

bool TGroup::HasAttributes() { return false; }
bool TGroup::HasContent() { return false; }

bool TKeyref::HasAttributes() { return false; }
bool TKeyref::HasContent() { return false; }

}  // namespace velmora
