// Schema trees for the generator's tests: loaded from schema text through the
// reader, or built node by node for shapes the reader does not make on its own (a
// schema below an include) and for very deep trees.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/XsTree.h"
#include "reader/XmlSchema.h"

namespace velmora::test {

// The tree of "<xs:schema>" + Body + "</xs:schema>".
inline std::unique_ptr<TXmlSchema> LoadSchema(std::string_view Body) {
    auto reader = std::make_unique<TXmlSchema>();
    std::string text = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    text += Body;
    text += "</xs:schema>";
    reader->LoadNodes(text, "test.xsd");
    return reader;
}

inline TSchema& SchemaOf(TXmlSchema& reader) { return dynamic_cast<TSchema&>(*reader.Root().First()); }

// A tree made by hand. Tags must outlive the tree (string literals do): the node's
// properties are views into them.
class TTreeBuilder {
public:
    TTreeBuilder() : Schema(new TSchema()) { Root.Add(Schema); }

    // A node of the tag's class under Parent, its attributes bound from the tag.
    TXsdNode* Add(TNodeItem* Parent, std::string_view Tag) {
        std::string_view name = Tag.substr(1, Tag.find_first_of(" />") - 1);
        name = name.substr(name.find(':') + 1);
        std::string className = "T";
        className += name;
        const TNodeClassInfo* cls = FindNodeClass(className);
        TXsdNode* node = cls->Create(nullptr);
        Root.AddChild(node, Parent);
        ParseAttributes(*node, Tag);
        return node;
    }

    TNodeCollection Root;
    TSchema* Schema;
};

}  // namespace velmora::test
