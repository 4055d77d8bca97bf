// Scaling over synthetic schemas of 1, 10 and 100 MB, in MB/s of schema text: the
// reader's steps (preprocessing, tag cutting, the whole load into the node tree, the
// tree listing), the generator alone on a loaded tree, and the whole conversion as the
// command line does it (line breaks, load, unit, release of the tree).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include <map>
#include <memory>
#include <string>

#include "generator/GenerationContext.h"
#include "generator/UnitAssembly.h"
#include "bench/SyntheticSchema.h"
#include "reader/FileIO.h"
#include "reader/XmlSchema.h"

namespace {

const std::string& SchemaOf(int64_t megabytes) {
    static std::map<int64_t, std::string> cache;
    auto it = cache.find(megabytes);
    if (it == cache.end())
        it = cache.emplace(megabytes, velmora::bench::SyntheticSchema(std::size_t(megabytes) << 20)).first;
    return it->second;
}

void BM_Preprocess(benchmark::State& state) {
    const std::string& text = SchemaOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(velmora::Preprocess(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_CutTags(benchmark::State& state) {
    const std::string text = velmora::Preprocess(SchemaOf(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(velmora::CutTags(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_LoadNodes(benchmark::State& state) {
    const std::string& text = SchemaOf(state.range(0));
    for (auto _ : state) {
        velmora::TXmlSchema schema;
        schema.LoadNodes(text, "bench.xsd");
        benchmark::DoNotOptimize(schema.Root().Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_NodeTree(benchmark::State& state) {
    const std::string& text = SchemaOf(state.range(0));
    velmora::TXmlSchema schema;
    schema.LoadNodes(text, "bench.xsd");
    for (auto _ : state) benchmark::DoNotOptimize(schema.NodeTree());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The memory of the loaded tree per node, as counters (bytes the arena handed out and
// bytes it holds, over the node count): over the synthetic schemas, and over a schema
// of empty elements only, the smallest node a load makes.
void ReportTreeBytes(benchmark::State& state, const std::string& text) {
    velmora::TXmlSchema::TTreeFigures figures;
    for (auto _ : state) {
        velmora::TXmlSchema schema;
        schema.LoadNodes(text, "bench.xsd");
        figures = schema.TreeFigures();
    }
    const double nodes = double(figures.Nodes ? figures.Nodes : 1);
    state.counters["nodes"] = double(figures.Nodes);
    state.counters["used_per_node"] = double(figures.ArenaUsed) / nodes;
    state.counters["held_per_node"] = double(figures.ArenaHeld) / nodes;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_TreeBytesPerNode(benchmark::State& state) { ReportTreeBytes(state, SchemaOf(state.range(0))); }

void BM_EmptyElementBytesPerNode(benchmark::State& state) {
    std::string text = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n";
    for (int64_t i = 0; i < state.range(0); ++i) text += "<xs:element/>\n";
    text += "</xs:schema>\n";
    ReportTreeBytes(state, text);
}

// The generator alone: each iteration loads a fresh tree untimed, as the program
// generates once per load.
void BM_GenerateUnit(benchmark::State& state) {
    const std::string& text = SchemaOf(state.range(0));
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

// The 10 MB schema with its line breaks one of three ways: LF only (every break moves
// the text), CR LF with one LF in a thousand (as a schema edited on both kinds of
// system), CR LF only (counted, not moved).
std::string SchemaWithBreaks(int64_t form) {
    std::string text;
    std::size_t breaks = 0;
    for (char c : SchemaOf(10)) {
        if (c == '\r') continue;
        if (c == '\n' && form != 0 && (form == 2 || ++breaks % 1000 != 0)) text += '\r';
        text += c;
    }
    return text;
}

// Line breaks made CR LF where the text lies, the three ways above.
void BM_LineBreaksInPlace(benchmark::State& state) {
    const std::string text = SchemaWithBreaks(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy;
        copy.reserve(text.size() + text.size() / 16 + 2);  // as ReadFileBytes reads a file
        copy = text;
        state.ResumeTiming();
        velmora::NormalizeLineBreaksInPlace(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// A schema file read as text, the three ways above (first argument): read whole and
// then converted in place (second argument 0), or read in blocks converted on the way
// in, as the command line reads it (1). The file stays in the system's cache.
void BM_ReadText(benchmark::State& state) {
    const std::string text = SchemaWithBreaks(state.range(0));
    char path[] = "/tmp/velmora-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot write the schema to a temporary file");
        if (fd >= 0) ::close(fd);
        return;
    }
    ::close(fd);
    for (auto _ : state) {
        std::string read;
        if (state.range(1) == 0) {
            read = velmora::ReadFileBytes(path);
            velmora::NormalizeLineBreaksInPlace(read);
        } else {
            read = velmora::ReadFileText(path);
        }
        benchmark::DoNotOptimize(read.data());
    }
    ::unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The whole conversion of a text already in memory, as the command line makes it: the
// text written into a buffer of its own with its line breaks converted (as the file's
// blocks are, read), the load taking that buffer, the unit kept as its pieces (which
// the command line writes out one after another).
void BM_EndToEnd(benchmark::State& state) {
    const std::string& text = SchemaOf(state.range(0));
    for (auto _ : state) {
        std::string copy = velmora::NormalizeLineBreaks(text);
        velmora::TXmlSchema schema;
        schema.LoadNodesOwned(std::move(copy), "bench.xsd");
        velmora::TGenerationContext context(*schema.MainSchema());
        const velmora::TUnitText unit = velmora::GenerateUnitText(context, *schema.MainSchema(), "bench.xsd",
                                                                  "Programmer", "Company", velmora::TUnitOptions{});
        benchmark::DoNotOptimize(unit.Size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

BENCHMARK(BM_Preprocess)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutTags)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineBreaksInPlace)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNodes)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeBytesPerNode)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyElementBytesPerNode)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeTree)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateUnit)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndToEnd)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
