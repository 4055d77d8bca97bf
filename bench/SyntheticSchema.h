// Synthetic schemas of a chosen size for the benchmarks: named complex types with
// sequences, attributes, enumerations, annotations and comments, as real schema
// families mix them.
#pragma once

#include <cstddef>
#include <string>

namespace velmora::bench {

// Builds one schema text in memory by appending numbered blocks of declarations between a fixed
// header and closing tag until the size asked for is reached. The text depends on targetBytes
// alone, so runs with equal sizes measure equal input.
inline std::string SyntheticSchema(std::size_t targetBytes) {
    std::string s;
    // The slack holds the last block, which may start just below the target, and the closing tag,
    // so the string need not reallocate while it grows.
    s.reserve(targetBytes + 4096);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:bench\">\r\n";
    // Size is tested only between blocks, so no declaration is cut short; a target below the
    // header's length gives a schema without types.
    for (std::size_t i = 0; s.size() < targetBytes; ++i) {
        // The number keeps global names distinct: 7 gives Type7, Code7 and Root7.
        const std::string n = std::to_string(i);
        s += "  <!-- type " + n + ", with \"quotes\" and <markup> in the comment -->\r\n";
        s += "  <xs:complexType name=\"Type" + n + "\">\r\n"
             "    <xs:annotation>\r\n"
             "      <xs:documentation>Documentation of type " + n + " with \"quotes\" & <b>tags</b>.</xs:documentation>\r\n"
             "    </xs:annotation>\r\n"
             "    <xs:sequence>\r\n"
             "      <xs:element name=\"id\" type=\"xs:string\"/>\r\n"
             "      <xs:element name=\"amount\" type=\"xs:decimal\" minOccurs=\"0\" default=\"0\"/>\r\n"
             "      <xs:element name=\"item\" type=\"Type" + n + "Item\" maxOccurs=\"unbounded\"/>\r\n"
             "    </xs:sequence>\r\n"
             "    <xs:attribute name=\"version\" type=\"xs:int\" use=\"required\"/>\r\n"
             "  </xs:complexType>\r\n"
             "  <xs:simpleType name=\"Code" + n + "\">\r\n"
             "    <xs:restriction base=\"xs:string\">\r\n"
             "      <xs:enumeration value=\"red\"/>\r\n"
             "      <xs:enumeration value=\"green\"/>\r\n"
             "    </xs:restriction>\r\n"
             "  </xs:simpleType>\r\n"
             "  <xs:element name=\"Root" + n + "\" type=\"Type" + n + "\"/>\r\n";
    }
    s += "</xs:schema>\r\n";
    return s;
}

}  // namespace velmora::bench
