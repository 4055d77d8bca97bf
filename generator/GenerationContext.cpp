#include "generator/GenerationContext.h"

#include "model/Text.h"

namespace velmora {

namespace {

// A stand-in that no node is: the chain from a node has not been followed yet.
TXsdIdBase* UnknownChainEnd() {
    static char marker;
    return reinterpret_cast<TXsdIdBase*>(&marker);
}

}  // namespace

TXsdIdBase* const TGenerationContext::kChainUnknown = UnknownChainEnd();

TGenerationContext::TGenerationContext(TNodeItem& Node) : FTop(&Node) {
    while (FTop->Parent) FTop = FTop->Parent;
    IndexTree();
    Content.Resize(FNodeCount);
    ClassAttributes.Resize(FNodeCount);
    NeedsClass.Resize(FNodeCount);
    SimpleContent.Resize(FNodeCount);
    Named.Resize(FNodeCount);
    Enumerated.Resize(FNodeCount);
    EnumTypes.Resize(FNodeCount);
    EnumValuesIndexed.Resize(FNodeCount);
    ScopedEnums.Resize(FNodeCount, false);
    SchemaRoots.Resize(FNodeCount, nullptr);
    ChainEnds.Resize(FNodeCount, kChainUnknown);
    EnumNameParts.Resize(FNodeCount);
    Types.Resize(FNodeCount);
    BaseChains.Resize(FNodeCount);
    FinalNames.Resize(FNodeCount);
    RenamedFrom.Resize(FNodeCount);
}

void TGenerationContext::ThrowTextLimit() const {
    // A limit below the program's own is what the load left of its memory budget.
    const std::string why =
        MaxTextBytes < limits::kMaxUnitBytes ? " (what the memory budget leaves after the load)" : " (the unit size limit)";
    throw ELimitError("The unit grows past " + ByteCountText(MaxTextBytes) + why);
}

}  // namespace velmora
