// Questions and small repairs on loaded scene trees: visibility up the
// parents, animation, removal of empty groups, cached world transforms,
// nodes by name, a character's skinned mesh, the named groups and the walk
// over a tree's meshes.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Matrix4.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace m3g {
class Group;
class Mesh;
class Node;
class SkinnedMesh;
} // namespace m3g

namespace qf::app {

class MeshUtil {
public:
    using GroupLocatorMap = std::unordered_map<Symbol, ::m3g::Group*>;

    // False for null, or when the node or an ancestor has rendering off or
    // its parent's visibility cleared.
    static bool IsVisible(const ::m3g::Node* node);
    // The node has animation tracks, or is a mesh with an animated appearance.
    static bool IsAnimated(const ::m3g::Node* node);
    // Removes, bottom-up, the groups that hold nothing but empty groups;
    // animated nodes and every node that is not a group stay. Whether
    // `node` itself was removed (detached from its parent).
    static bool Clean(::m3g::Node* node);
    // Sets the cached world transforms of the visible subtree (and of a
    // skinned mesh's skeleton) from the parent's world matrix; hidden nodes
    // and what they hold keep theirs.
    static void UpdateWorldTransform(::m3g::Node* node, const Vectormath::Aos::Matrix4& parentWorld);
    // The first node, pre-order, whose name makes the symbol; null when none.
    static ::m3g::Node* FindFirstLocator(::m3g::Node* root, const Symbol& name);
    // Appends every such node, pre-order.
    static void GetLocatorsByName(::m3g::Node* root, std::vector<midp::ReferenceCountedPointer<::m3g::Node>>& out,
                                  const Symbol& name);
    // The tree's first skinned mesh; without one, the last group named
    // "joints" becomes the skeleton of a new skinned mesh that takes its
    // place as the last child of its former parent; null when neither exists.
    static ::m3g::SkinnedMesh* GetOrCreateSkinnedMesh(::m3g::Node* root);
    // Appends the source's vertices and submeshes to the target over the
    // target's skeleton: each of the source's bones is the target's palette
    // bone of the same name. With `shareSkeleton` clear nothing is merged.
    // False, and the target unchanged, when the meshes are not alike (the
    // same vertex arrays in the same formats and scales) or a bone is
    // missing. The target gets a vertex buffer of its own.
    static bool MergeSkinnedMeshes(::m3g::SkinnedMesh* target, ::m3g::SkinnedMesh* source, bool shareSkeleton);
    // Moves the source's animation targets (and its clips, when the target
    // has none) onto the target; the source keeps no animation group.
    static void MoveAnimationGroup(::m3g::Node* target, ::m3g::Node* source);
    // Every named group by its name; of two with one name, the later in
    // pre-order.
    static GroupLocatorMap GetGroupLocators(::m3g::Node* root);
    // Visits every mesh of the tree in pre-order, through groups into their
    // children and from a skinned mesh, after it, into its skeleton; hidden
    // nodes too. Nothing for null.
    static void ForEachMesh(::m3g::Node* root, const std::function<void(::m3g::Mesh&)>& visit);
};

} // namespace qf::app
