#include "generator/GenerationContext.h"

#include "model/Walk.h"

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
    // The first walk: is the tree numbered in pre-order from its top? A loaded tree is;
    // one built by hand, or changed since, is numbered now.
    uint32_t expected = 0;
    bool numbered = FTop->Number == expected++;
    if (numbered)
        WalkTree(*FTop, [&](TNodeItem& node, uint32_t) {
            if (node.Number != expected++) {
                numbered = false;
                return TWalkStep::Stop;
            }
            return TWalkStep::Descend;
        });
    FNodeCount = numbered ? expected : NumberTree(*FTop);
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
