// Class emission speed: whole units from schemas with many global complex types and
// elements that refer to each other by type, by ref, through groups and through
// extension, so that every lookup by name and every subtree question is asked of a
// large tree. The load is not timed; each iteration generates a fresh tree once, as
// the program does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "generator/UnitAssembly.h"
#include "reader/XmlSchema.h"

namespace {

// Count global complex types and as many global elements. Type i has a sequence
// with an element of type i - 1, a reference to element i - 1, a repeated element
// and a choice over a group; an attribute with a default; every tenth type extends
// the type before it instead.
std::string ClassesSchema(int64_t count) {
    std::string s = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                    "<xs:group name=\"Common\"><xs:sequence><xs:element name=\"note\" type=\"xs:string\"/>"
                    "</xs:sequence></xs:group>\r\n";
    s.reserve(std::size_t(count) * 700);
    for (int64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string prev = std::to_string(i == 0 ? 0 : i - 1);
        if (i % 10 == 9) {
            s += "<xs:complexType name=\"Type" + n + "\"><xs:complexContent><xs:extension base=\"Type" + prev +
                 "\"><xs:attribute name=\"extra\" type=\"xs:int\"/></xs:extension></xs:complexContent>"
                 "</xs:complexType>\r\n";
        } else {
            s += "<xs:complexType name=\"Type" + n + "\"><xs:sequence>"
                 "<xs:element name=\"previous\" type=\"Type" + prev + "\" minOccurs=\"0\"/>"
                 "<xs:element ref=\"Item" + prev + "\"/>"
                 "<xs:element name=\"line\" type=\"xs:string\" maxOccurs=\"unbounded\"/>"
                 "<xs:choice><xs:group ref=\"Common\"/><xs:element name=\"code\" type=\"xs:int\" default=\"0\"/>"
                 "</xs:choice></xs:sequence>"
                 "<xs:attribute name=\"version\" type=\"xs:string\" default=\"1.0\"/></xs:complexType>\r\n";
        }
        s += "<xs:element name=\"Item" + n + "\" type=\"Type" + n + "\"/>\r\n";
    }
    s += "</xs:schema>\r\n";
    return s;
}

void BM_GenerateClasses(benchmark::State& state) {
    const std::string text = ClassesSchema(state.range(0));
    std::size_t unitBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto schema = std::make_unique<velmora::TXmlSchema>();
        schema->LoadNodes(text, "bench.xsd");
        state.ResumeTiming();
        const std::string unit = velmora::GenerateUnit(schema->MainSchema(), "bench.xsd", "Programmer", "Company");
        unitBytes = unit.size();
        state.PauseTiming();
        schema.reset();  // the tree is freed untimed
        state.ResumeTiming();
    }
    state.counters["declarations"] = double(2 * state.range(0));
    state.counters["unit_MB"] = double(unitBytes) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_GenerateClasses)->Arg(5000)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
