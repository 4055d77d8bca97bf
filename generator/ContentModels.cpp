// Member lines of the content models: sequence, all, choice, and complexContent with
// its extension. Group references and extension bases pull in the content model of
// another declaration, which may pull in more: the expansion runs on an explicit stack,
// never as deep as the schema nests, and a declaration that is reached again while it
// is still being expanded (a group inside itself, a base type extending itself)
// contributes nothing the second time.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "generator/Names.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"

namespace velmora {

namespace {

class TMemberWriter {
public:
    TMemberWriter(TGenerationContext& Ctx, const TMemberLines& Out) : FCtx(Ctx), FOut(Out) {}

    void ModelMembers(TDelphiVariables& Model) {
        Enter(Model, ExpandedDeclaration(Model), Held(Model));
        Expand();
    }

    void ExtensionMembers(TExtension& Extension) {
        const TNodeItem* owner = Extension.Parent ? ExpandedDeclaration(*Extension.Parent) : nullptr;
        EnterExtension(Extension, owner, Held(Extension));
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
    // schemas; a long one is searched through a set.
    bool Active(const TNodeItem* Owner) const {
        if (!Owner) return false;
        if (!FActiveSet.empty()) return FActiveSet.count(Owner) != 0;
        return std::find(FActive.begin(), FActive.end(), Owner) != FActive.end();
    }

    void Push(TKind Kind, TNodeItem& Node, const TNodeItem* Owner, TSchemaIndex& Index) {
        FStack.push_back(TFrame{Kind, &Node, Owner, &Index, Node.FirstChild()});
        if (!Owner) return;
        FActive.push_back(Owner);
        if (!FActiveSet.empty())
            FActiveSet.insert(Owner);
        else if (FActive.size() > kLinearPath)
            FActiveSet.insert(FActive.begin(), FActive.end());
    }

    void Pop() {
        if (const TNodeItem* owner = FStack.back().Owner) {
            FActive.pop_back();
            if (!FActiveSet.empty()) FActiveSet.erase(owner);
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
        if (auto* model = NodeAs<TDelphiVariables>(base->FirstChild())) Enter(*model, base, IndexFor(FCtx, *base));
    }

    TGenerationContext& FCtx;
    TMemberLines FOut;
    std::vector<TFrame> FStack;
    static constexpr std::size_t kLinearPath = 32;
    std::vector<const TNodeItem*> FActive;
    std::unordered_set<const TNodeItem*> FActiveSet;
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
