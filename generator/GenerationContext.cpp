#include "generator/GenerationContext.h"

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
    ScopedEnums.Resize(FNodeCount, false);
    SchemaRoots.Resize(FNodeCount, nullptr);
    ChainEnds.Resize(FNodeCount, kChainUnknown);
    EnumNameParts.Resize(FNodeCount);
    Types.Resize(FNodeCount);
    FinalNames.Resize(FNodeCount);
    RenamedFrom.Resize(FNodeCount);
}

}  // namespace velmora
