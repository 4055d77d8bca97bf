// Generation speed: the whole unit from a loaded tree, for schema families that
// stress different parts: many named enumerations and custom types, and simple types
// nested very deep. (The mixed synthetic schemas of 1, 10 and 100 MB are in
// bench_reader, beside the reader and the whole conversion.) The load is
// not timed; each iteration generates a fresh tree once, as the program does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "generator/UnitAssembly.h"
#include "reader/XmlSchema.h"

namespace {

constexpr const char* kSchemaOpen = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n";

// Count named simple types: an enumerated type, a String alias of numbers, a pattern type.
std::string SimpleTypesSchema(int64_t count) {
    std::string s = kSchemaOpen;
    for (int64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 3) {
            case 0:
                s += "<xs:simpleType name=\"Color" + n + "\"><xs:restriction base=\"xs:string\">"
                     "<xs:enumeration value=\"red\"/><xs:enumeration value=\"green\"/>"
                     "<xs:enumeration value=\"blue\"/></xs:restriction></xs:simpleType>\r\n";
                break;
            case 1:
                s += "<xs:simpleType name=\"Size" + n + "\"><xs:restriction base=\"xs:string\">"
                     "<xs:enumeration value=\"10\"/><xs:enumeration value=\"20\"/></xs:restriction>"
                     "</xs:simpleType>\r\n";
                break;
            default:
                s += "<xs:simpleType name=\"Zip" + n + "\"><xs:restriction base=\"xs:string\">"
                     "<xs:pattern value=\"[0-9]{5}\"/></xs:restriction></xs:simpleType>\r\n";
        }
    }
    s += "</xs:schema>\r\n";
    return s;
}

// Anonymous simple types nested Levels deep inside one named type, each level a
// union that also holds an enumerated restriction.
std::string DeepSimpleTypesSchema(int64_t levels) {
    std::string s = kSchemaOpen;
    s += "<xs:simpleType name=\"Deep\">";
    for (int64_t i = 0; i < levels; ++i)
        s += "<xs:union><xs:simpleType><xs:restriction base=\"xs:string\"><xs:enumeration value=\"a\"/>"
             "</xs:restriction></xs:simpleType><xs:simpleType>";
    for (int64_t i = 0; i < levels; ++i) s += "</xs:simpleType></xs:union>";
    s += "</xs:simpleType></xs:schema>\r\n";
    return s;
}

void GenerateFrom(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        state.PauseTiming();
        auto schema = std::make_unique<velmora::TXmlSchema>();
        schema->LoadNodes(text, "bench.xsd");
        state.ResumeTiming();
        benchmark::DoNotOptimize(velmora::GenerateUnit(schema->MainSchema(), "bench.xsd", "Programmer", "Company"));
        state.PauseTiming();
        schema.reset();  // the tree is freed untimed
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_GenerateSimpleTypes(benchmark::State& state) { GenerateFrom(state, SimpleTypesSchema(state.range(0))); }

void BM_GenerateDeepSimpleTypes(benchmark::State& state) {
    GenerateFrom(state, DeepSimpleTypesSchema(state.range(0)));
}

}  // namespace

BENCHMARK(BM_GenerateSimpleTypes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateDeepSimpleTypes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
