// Two conversions in one process at once: each run keeps its state in its own
// generation context, so runs on two trees, or two runs on one tree (which no run
// changes), give the units they give alone.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "EnvGuard.h"
#include "TreeBuilder.h"
#include "generator/UnitAssembly.h"

namespace velmora {
namespace {

// Schemas large enough that the two runs overlap: every kind of declaration the
// generator names, resolves and numbers (types, enumerations, references, groups,
// attributes with defaults, anonymous types), Count times over.
std::string TypesSchema(int Count) {
    std::string body;
    for (int i = 0; i < Count; ++i) {
        const std::string n = std::to_string(i), next = std::to_string((i + 1) % Count);
        body += "<xs:simpleType name=\"Color" + n + "\"><xs:restriction base=\"xs:string\">"
                "<xs:enumeration value=\"red\"/><xs:enumeration value=\"c" + n + "\"/></xs:restriction></xs:simpleType>"
                "<xs:simpleType name=\"Code" + n + "\"><xs:restriction base=\"xs:int\"/></xs:simpleType>"
                "<xs:complexType name=\"Item" + n + "\"><xs:sequence>"
                "<xs:element name=\"next\" type=\"Item" + next + "\" minOccurs=\"0\"/>"
                "<xs:element name=\"color\" type=\"Color" + n + "\" default=\"red\"/>"
                "<xs:element name=\"code\" type=\"Code" + n + "\" maxOccurs=\"unbounded\"/>"
                "</xs:sequence><xs:attribute name=\"id\" type=\"xs:int\" default=\"" + n + "\"/></xs:complexType>";
    }
    return body;
}

std::string ElementsSchema(int Count) {
    std::string body;
    for (int i = 0; i < Count; ++i) {
        const std::string n = std::to_string(i);
        body += "<xs:group name=\"G" + n + "\"><xs:sequence><xs:element name=\"g" + n + "\" type=\"xs:date\"/>"
                "</xs:sequence></xs:group>"
                "<xs:element name=\"order" + n + "\"><xs:complexType><xs:choice>"
                "<xs:element ref=\"note" + n + "\"/><xs:group ref=\"G" + n + "\" maxOccurs=\"2\"/>"
                "<xs:element name=\"line\" maxOccurs=\"9\"><xs:simpleType><xs:restriction base=\"xs:string\">"
                "<xs:enumeration value=\"a\"/><xs:enumeration value=\"b\"/></xs:restriction></xs:simpleType></xs:element>"
                "</xs:choice><xs:attribute name=\"when\" type=\"xs:dateTime\"/></xs:complexType></xs:element>"
                "<xs:element name=\"note" + n + "\" type=\"xs:string\"/>";
    }
    return body;
}

std::string Unit(TSchema& Root, const char* FileName) { return GenerateUnit(Root, FileName, "Ann", "Acme"); }

// Runs Work(0) and Work(1) on two threads that start together. The start is a mutex and
// a condition variable: MinGW's std::latch (an atomic wait) can miss its wake-up under
// Wine and leave a thread waiting for ever.
template <class Work>
void AtOnce(Work&& work) {
    std::mutex lock;
    std::condition_variable arrived;
    int waiting = 2;
    auto run = [&](int which) {
        {
            std::unique_lock<std::mutex> hold(lock);
            if (--waiting == 0)
                arrived.notify_all();
            else
                arrived.wait(hold, [&] { return waiting == 0; });
        }
        work(which);
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
}

TEST(ConcurrentRuns, EachRunGivesTheUnitItGivesAlone) {
    test::TEnvGuard epoch("SOURCE_DATE_EPOCH", test::kFixedEpoch);
    auto types = test::LoadSchema(TypesSchema(400));
    auto elements = test::LoadSchema(ElementsSchema(400));
    const std::array<TSchema*, 2> roots = {&test::SchemaOf(*types), &test::SchemaOf(*elements)};
    const std::array<const char*, 2> files = {"types.xsd", "elements.xsd"};
    const std::array<std::string, 2> alone = {Unit(*roots[0], files[0]), Unit(*roots[1], files[1])};
    ASSERT_NE(alone[0], alone[1]);
    ASSERT_NE(alone[0].find("TItem399 = class(TRemotable)"), std::string::npos);
    ASSERT_NE(alone[1].find("Torder399 = class(TRemotable)"), std::string::npos);

    const struct {
        const char* What;
        std::array<int, 2> Tree;  // the tree each thread converts
    } cases[] = {
        {"two trees", {0, 1}},
        {"one tree twice", {0, 0}},
        {"the other tree twice", {1, 1}},
    };
    for (const auto& c : cases) {
        std::array<std::string, 2> units;
        AtOnce([&](int which) { units[which] = Unit(*roots[c.Tree[which]], files[c.Tree[which]]); });
        for (int which = 0; which < 2; ++which)
            EXPECT_TRUE(units[which] == alone[c.Tree[which]]) << c.What << ", thread " << which;
    }
}

}  // namespace
}  // namespace velmora
