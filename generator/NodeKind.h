// Class tests on tree nodes through the node class tables. A dynamic_cast climbs the
// C++ class hierarchy comparing type names at every level; the generator asks such
// questions millions of times on a large schema, so it looks in the chain of the node's
// class at the depth of the class asked for instead (one comparison).
#pragma once

#include "model/XsTree.h"

namespace velmora {

// The class table of a schema node, or nullptr for no node or a bare tree node.
inline const TNodeClassInfo* ClassInfoOf(const TNodeItem* Node) { return Node ? Node->NodeClass() : nullptr; }

// Is the node of class T or of a class derived from it?
template <class T>
inline bool NodeIs(const TNodeItem* Node) {
    const TNodeClassInfo* cls = ClassInfoOf(Node);
    return cls && cls->Derives(T::ClassInfo);
}

template <class T>
inline T* NodeAs(TNodeItem* Node) {
    return NodeIs<T>(Node) ? static_cast<T*>(Node) : nullptr;
}

}  // namespace velmora
