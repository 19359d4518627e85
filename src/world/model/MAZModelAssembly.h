// The appearance model factory's model side: mesh groups and base models
// built from the appearance databases, a duplicate of the base model for
// every Zeb with exactly the submeshes its parts name, textured from
// "/published/textures_maz", and the deferred release of textures an edit no
// longer uses. Installed into the factory at start-up.
#pragma once

#include "maz/MAZDescription.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace m3g {
class AnimationGroup;
class Group;
class Image2D;
class Node;
class SkinnedMesh;
} // namespace m3g

namespace qf::m3g {
class ObjectCache;
} // namespace qf::m3g

namespace qf::app {

class AnimData3D;
class MAZModelFactory;

// Removes the node from the group's animation targets; for a group also its
// children, for a mesh the appearances of its submeshes.
void PruneAnimationTargets(::m3g::AnimationGroup* group, ::m3g::Node* node);
// Removes the camera-aligned children of the group tree (pruned from the
// animation group first); the groups of the gun, herbicide, ghost-glow and
// probe effects stay whole. Nothing unless the node is a group.
void StripCameraAlignedNodes(::m3g::AnimationGroup* group, ::m3g::Node* node);

class MAZModelAssembly {
public:
    struct MeshGroup {
        std::shared_ptr<AnimData3D> m_AnimData;
        midp::ReferenceCountedPointer<::m3g::Group> m_Node;
        midp::ReferenceCountedPointer<::m3g::SkinnedMesh> m_SkinnedMesh;
    };

    struct DelayedTextureRelease {
        CString m_Path;
        int m_Countdown = 2;
    };

    // The scene-object name of every mesh group's skinned mesh, by which the
    // appearance passes find the body.
    static const char* const kBodyName;
    // Where appearance textures are published.
    static const char* const kTextureFolder;

    // Reads the factory's databases; the factory outlives the assembly.
    explicit MAZModelAssembly(MAZModelFactory& factory);
    MAZModelAssembly(const MAZModelAssembly&) = delete;
    MAZModelAssembly& operator=(const MAZModelAssembly&) = delete;

    // Installs a new assembly as the factory's model functions and hooks;
    // the factory keeps it. Returned for tests.
    static std::shared_ptr<MAZModelAssembly> Install(MAZModelFactory& factory);

    // A new model root (count 0, for the caller to hold), or null when the
    // record's base model has none. The display flag keeps camera-aligned
    // nodes and hides the floor shadow. Safe from any thread.
    ::m3g::Node* CreateModel(const MAZDescription& record, bool display);
    // Re-dresses the node in place; null (node unchanged) when the record's
    // base model has none.
    ::m3g::Node* ModifyModel(::m3g::Node* root, const MAZDescription& record, bool display);
    // The record's base model's animation data; empty when it has none.
    std::shared_ptr<AnimData3D> GetAnimData3D(const MAZDescription& record);

    void UncacheTextures(const Symbol& baseModel, const MAZDescription::PartType& type, const Symbol& part,
                         const Symbol& color);
    void UncacheTextures(const MAZDescription& oldRecord, const MAZDescription& newRecord);
    void UncacheTextures(const MAZDescription& record);
    // Counts every queued release down and performs the due ones.
    void OnUpdate();

    // Holds the models' lock and forgets the mesh groups and base models, so
    // the next request loads them again from the changed databases.
    std::unique_lock<std::mutex> LockAndForget();

    // A copy of the release queue, oldest first.
    std::vector<DelayedTextureRelease> GetReleaseQueue() const;
    // Whether the base model is loaded (after the first request).
    bool HasBaseModel(const Symbol& baseModel) const;

private:
    void LoadMeshGroups();
    void LoadBaseModels();
    void CreateFXMaskStream();
    midp::ReferenceCountedPointer<::m3g::Node> LoadModel(const CString& path);
    const MeshGroup* LazyLoad(const Symbol& baseModel, bool withMaskStream);
    void ApplyModelAppearance(::m3g::Node* root, const MAZDescription& record, const Symbol& baseModel,
                              bool display);
    // Re-dresses only the colours that changed since the model's last
    // dressing by this assembly; false, with the model untouched, when more
    // than colours changed or the model's memory of its dressing is not
    // this assembly's as it stands.
    bool RedressChangedColours(::m3g::Node* root, const MAZDescription& record, bool display);
    struct PartTexts;
    const PartTexts& Texts(const Symbol& baseModel, const MAZDescription::PartType& type, const Symbol& part,
                           const Symbol& colour);
    // The image of an appearance texture's name; null for none.
    ::m3g::Image2D* Image(const CString& name);
    void QueueRelease(const CString& textureName);
    qf::m3g::ObjectCache* Cache() const;

    MAZModelFactory& m_Factory;
    mutable std::mutex m_ModelsMutex;
    std::unordered_map<Symbol, MeshGroup> m_MeshGroups;
    std::unordered_map<Symbol, MeshGroup> m_BaseModels;
    // Counts the database loads and updates: a model dressed before one is
    // dressed whole again.
    uint32_t m_Generation = 0;
    // What a dressing reads of one part and colour of a base model, kept as
    // the databases stand (emptied with the models): a Zeb dressed again, or
    // a colour swatch tapped again, reads no record.
    struct PartTexts {
        bool m_Part = false;
        int m_MeshID = 0;
        CString m_Type;
        int m_Mapping = MAZDescription::Mirrored;
        bool m_Overlay = false;
        CString m_Texture;
        // The skin's head, torso, legs and feet textures.
        CString m_SkinTextures[4];
        CString m_ColourTexture;
    };
    // Base model, part type, part and colour, by their texts' addresses.
    struct PartKey {
        const char* m_Texts[4];
        bool operator==(const PartKey& other) const;
    };
    struct PartKeyHash {
        size_t operator()(const PartKey& key) const;
    };
    std::unordered_map<PartKey, PartTexts, PartKeyHash> m_Texts;
    // The appearance images asked of the object cache, by name, each kept
    // until its release is performed.
    struct TextHash {
        size_t operator()(const CString& text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<CString, midp::ReferenceCountedPointer<::m3g::Image2D>, TextHash> m_Images;
    mutable std::mutex m_ReleaseMutex;
    std::vector<std::shared_ptr<DelayedTextureRelease>> m_ReleaseQueue;
};

} // namespace qf::app
