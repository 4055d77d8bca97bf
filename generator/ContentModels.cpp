// Member lines of the content models: sequence, all, choice, and complexContent with
// its extension. Group references and extension bases pull in the content model of
// another declaration, which may pull in more: the expansion runs on an explicit stack,
// never as deep as the schema nests, and a declaration that is reached again while it
// is still being expanded (a group inside itself, a base type extending itself)
// contributes nothing the second time.
//
// A chain of types that each extend the one before without members of their own (an
// extension whose children are only a sequence, say) passes its members on from the
// chain's first type that has some: each class of a long chain would walk it all. So
// the chain from each base type is followed once per run, and where no type on it can
// be met twice, the expansion goes straight to the first type that adds members.
#include <algorithm>
#include <vector>

#include "generator/Names.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"
#include "model/FlatHash.h"

namespace velmora {

namespace {

class TMemberWriter {
public:
    TMemberWriter(TGenerationContext& Ctx, const TMemberLines& Out) : FCtx(Ctx), FOut(Out) {}

    void ModelMembers(TDelphiVariables& Model) {
        FFirstOwner = ExpandedDeclaration(Model);
        Enter(Model, FFirstOwner, Held(Model));
        Expand();
    }

    void ExtensionMembers(TExtension& Extension) {
        FFirstOwner = Extension.Parent ? ExpandedDeclaration(*Extension.Parent) : nullptr;
        EnterExtension(Extension, FFirstOwner, Held(Extension));
        Expand();
    }

private:
    enum class TKind { Particles, Choice, Extension };

    // One content model (or extension) whose children are being taken in order. Its
    // children share its schema root, so their lookups use its index.
    struct TFrame {
        TKind Kind;
        TNodeItem* Node;
        const TNodeItem* Owner;  // the group or complex type being expanded, or nullptr
        TSchemaIndex* Index;
        TNodeItem* Next = nullptr;  // the next child to take
        bool BaseDone = false;
    };

    // The group or complex type whose content Model is.
    static const TNodeItem* ExpandedDeclaration(TNodeItem& Model) {
        TNodeItem* parent = Model.Parent;
        return NodeIs<TComplexType>(parent) || NodeIs<TGroup>(parent) ? parent : nullptr;
    }

    // The declarations Node sees.
    TSchemaIndex& Held(TNodeItem& Node) { return IndexFor(FCtx, Node); }

    // The declarations being expanded, innermost last. The path is short in real
    // schemas; a long one is searched through a table, where a declaration left is
    // marked so (the table removes nothing).
    bool Active(const TNodeItem* Owner) const {
        if (!Owner) return false;
        if (!FActiveSet.empty()) {
            const auto* entry = FActiveSet.Find(Owner);
            return entry && entry->Second;
        }
        return std::find(FActive.begin(), FActive.end(), Owner) != FActive.end();
    }

    void Push(TKind Kind, TNodeItem& Node, const TNodeItem* Owner, TSchemaIndex& Index) {
        FStack.push_back(TFrame{Kind, &Node, Owner, &Index, Node.FirstChild()});
        if (!Owner) return;
        FActive.push_back(Owner);
        if (!FActiveSet.empty())
            FActiveSet.Insert(Owner).Second = true;
        else if (FActive.size() > kLinearPath)
            for (const TNodeItem* active : FActive) FActiveSet.Insert(active).Second = true;
    }

    void Pop() {
        if (const TNodeItem* owner = FStack.back().Owner) {
            FActive.pop_back();
            if (!FActiveSet.empty()) FActiveSet.Insert(owner).Second = false;
        }
        FStack.pop_back();
    }

    void Enter(TNodeItem& Model, const TNodeItem* Owner, TSchemaIndex& Index) {
        if (Active(Owner)) return;
        if (NodeIs<TXsdAllSequence>(&Model)) {
            Push(TKind::Particles, Model, Owner, Index);
        } else if (NodeIs<TChoice>(&Model)) {
            Push(TKind::Choice, Model, Owner, Index);
        } else if (NodeIs<TComplexContent>(&Model)) {
            // A restriction contributes nothing.
            if (auto* extension = NodeAs<TExtension>(Model.FirstChild())) EnterExtension(*extension, Owner, Index);
        }
    }

    void EnterExtension(TExtension& Extension, const TNodeItem* Owner, TSchemaIndex& Index) {
        // An extension without children contributes nothing at all, not even its base.
        if (Active(Owner) || !Extension.HasChildren()) return;
        Push(TKind::Extension, Extension, Owner, Index);
    }

    void Expand() {
        while (!FStack.empty()) {
            TFrame& frame = FStack.back();
            if (frame.Next) {
                TNodeItem* child = frame.Next;
                frame.Next = child->Next;
                TSchemaIndex& index = *frame.Index;
                switch (frame.Kind) {
                    case TKind::Particles: SequenceChild(*child, index); break;
                    case TKind::Choice: ChoiceChild(*child, index); break;
                    case TKind::Extension: ExtensionChild(*child); break;
                }
                continue;
            }
            if (frame.Kind == TKind::Extension && !frame.BaseDone) {
                frame.BaseDone = true;
                BaseTypeMembers(static_cast<TExtension&>(*frame.Node), *frame.Index);
                continue;
            }
            Pop();
        }
    }

    // Sequence and all: elements, and the members of a choice. A nested sequence or
    // all, a group reference and a wildcard contribute nothing.
    void SequenceChild(TNodeItem& Child, TSchemaIndex& Index) {
        if (auto* element = NodeAs<TElement>(&Child))
            AppendElementMember(FCtx, FOut, *element);
        else if (NodeIs<TChoice>(&Child))
            Enter(Child, nullptr, Index);
    }

    // Choice: elements, nested sequences and alls, and group references. Every branch
    // becomes members of the class.
    void ChoiceChild(TNodeItem& Child, TSchemaIndex& Index) {
        if (auto* element = NodeAs<TElement>(&Child))
            AppendElementMember(FCtx, FOut, *element);
        else if (NodeIs<TXsdAllSequence>(&Child))
            Enter(Child, nullptr, Index);
        else if (auto* group = NodeAs<TGroup>(&Child))
            GroupReferenceMembers(*group, Index);
    }

    void ExtensionChild(TNodeItem& Child) {
        if (auto* attribute = NodeAs<TAttribute>(&Child))
            AppendAttributeMember(FCtx, FOut, *attribute);
        else if (auto* element = NodeAs<TElement>(&Child))
            AppendElementMember(FCtx, FOut, *element);
    }

    void GroupReferenceMembers(TGroup& Group, TSchemaIndex& Index) {
        if (Group.Ref().empty()) return;
        if (Group.MaxOccurs > 1) {
            // A repeated group reference is one member typed as an array of the group,
            // named like the group.
            const std::string_view name = DeclName(Group);
            AppendMember(FCtx, FOut, TMember{.Name = name, .Type = name, .TypePrefix = "T", .TypeSuffix = "Array"});
            return;
        }
        auto* decl = NodeAs<TGroup>(Index.Declaration(TGroup::ClassInfo, RefName(Group)));
        if (!decl) return;
        // The group may stand in another schema document, with lookups of its own.
        if (auto* model = NodeAs<TDelphiVariables>(decl->FirstChild()))
            if (!Active(decl)) Enter(*model, decl, Held(*model));
    }

    // The base type's content model follows the extension's own members; the base
    // type's own attributes are not copied.
    void BaseTypeMembers(TExtension& Extension, TSchemaIndex& Index) {
        TComplexType* base = Index.ComplexType(LocalPart(Extension.Base()));
        if (!base) return;
        base = static_cast<TComplexType*>(SkipPassingTypes(*base));
        if (!base) return;
        if (auto* model = NodeAs<TDelphiVariables>(base->FirstChild())) Enter(*model, base, IndexFor(FCtx, *base));
    }

    // Where the expansion of Base goes on: Base, or the first type after it on its chain
    // that adds members or ends the chain (null: the chain ends in types without members).
    // The types passed would each be entered, add nothing, and lead to the next; they
    // matter only as expansions in progress, which stop a type met again. On a chain on
    // which no type is met twice, only the declaration this expansion started from can
    // be met again: where it may stand on the chain (the chain from it ends where this
    // one does, no longer), the chain is walked as it is.
    TNodeItem* SkipPassingTypes(TComplexType& Base) {
        const TGenerationContext::TBaseChain& chain = BaseChain(Base);
        if (!chain.Acyclic || chain.SkipTo == &Base) return &Base;
        if (auto* first = NodeAs<TComplexType>(const_cast<TNodeItem*>(FFirstOwner))) {
            const TGenerationContext::TBaseChain& own = BaseChain(*first);
            if (own.End == chain.End && own.Hops <= chain.Hops) return &Base;
        }
        return chain.SkipTo;
    }

    // The next type of Type's chain, and whether Type passes it on without members of
    // its own: as Enter and EnterExtension take a type's model, and ExtensionChild its
    // extension's children.
    TComplexType* NextOnChain(TComplexType& Type, bool& Passes) {
        Passes = false;
        auto* model = NodeAs<TDelphiVariables>(Type.FirstChild());
        if (!NodeIs<TComplexContent>(model)) return nullptr;
        auto* extension = NodeAs<TExtension>(model->FirstChild());
        if (!extension || !extension->HasChildren()) return nullptr;
        Passes = true;
        for (TNodeItem* child = extension->FirstChild(); child && Passes; child = child->Next)
            Passes = !NodeAs<TAttribute>(child) && !NodeAs<TElement>(child);
        return IndexFor(FCtx, Type).ComplexType(LocalPart(extension->Base()));
    }

    // The chain from Type, followed once per run: every type on the way is noted with it.
    const TGenerationContext::TBaseChain& BaseChain(TComplexType& Type) {
        if (const auto* known = FCtx.BaseChains.Find(Type)) return *known;
        struct TStep {
            TComplexType* Type;
            TComplexType* Next;
            bool Passes;
        };
        std::vector<TStep> path;
        TPointerSet<TNodeItem> onPath;
        TComplexType* type = &Type;
        while (type && !FCtx.BaseChains.Find(*type) && onPath.Insert(type)) {
            bool passes = false;
            TComplexType* next = NextOnChain(*type, passes);
            path.push_back(TStep{type, next, passes});
            type = next;
        }
        // type: null (the chain ended), a type noted before, or one met again on this path.
        const bool circle = type && !FCtx.BaseChains.Find(*type);
        for (auto step = path.rbegin(); step != path.rend(); ++step) {
            TGenerationContext::TBaseChain chain;
            if (circle) {
                chain.SkipTo = step->Type;  // Acyclic stays false
            } else if (const auto* next = step->Next ? FCtx.BaseChains.Find(*step->Next) : nullptr) {
                chain.SkipTo = step->Passes ? next->SkipTo : step->Type;
                chain.End = next->End;
                chain.Hops = next->Hops + 1;
                chain.Acyclic = next->Acyclic;
            } else {
                chain.SkipTo = step->Passes ? nullptr : step->Type;
                chain.End = step->Type;
                chain.Acyclic = true;
            }
            FCtx.BaseChains.Set(*step->Type, chain);
        }
        if (const auto* noted = FCtx.BaseChains.Find(Type)) return *noted;
        static const TGenerationContext::TBaseChain kUnnoted;  // a type outside the tree: not skipped
        return kUnnoted;
    }

    TGenerationContext& FCtx;
    TMemberLines FOut;
    const TNodeItem* FFirstOwner = nullptr;  // the declaration whose members are written
    std::vector<TFrame> FStack;
    static constexpr std::size_t kLinearPath = 32;
    std::vector<const TNodeItem*> FActive;
    TFlatHash<const TNodeItem*, bool> FActiveSet;  // true while being expanded
};

}  // namespace

void AppendModelMembers(TGenerationContext& Ctx, const TMemberLines& Out, TDelphiVariables& Model) {
    TMemberWriter(Ctx, Out).ModelMembers(Model);
}

std::string ExtensionMembers(TGenerationContext& Ctx, TExtension& Extension, uint8_t Visibility) {
    std::string text;
    TMemberWriter(Ctx, LinesOf(text, Visibility)).ExtensionMembers(Extension);
    return text;
}

}  // namespace velmora
