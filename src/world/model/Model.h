// The 3D model of one placed object, person, town-map building or effect:
// the assembled scene graph under a root group, its animation player and
// data, the named locators the game reaches by user id, its boxes, private
// copies of the appearances that tinting changes, an optional support model
// and particle effect, and the animation triggers it reports to its owner.
#pragma once

#include "house/SubmeshInstance.h"
#include "microedition/ReferenceCounted.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "symbols/SymbolConstant.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "world/model/ModelManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace m3g {
class Appearance;
class Group;
class Mesh;
class Node;
class Object3D;
class Texture2D;
} // namespace m3g

namespace qf::app {

class AnimData3D;
class AnimPlayer3D;
class MAZDescription;
class VisualDumpTreeInterface;

class Model : public midp::ReferenceCounted {
public:
    using Point3 = Vectormath::Aos::Point3;

    enum AssemblyKind : int32_t {
        KIND_UNLOADED = 0,
        KIND_OBJECT = 1,
        KIND_ZEB = 2,
    };
    enum BuildingNode : int32_t {
        BUILDING_FINISHED = 0,
        BUILDING_EMPTY = 1,
        BUILDING_CONSTRUCTION = 2,
    };
    enum SupportAnimEndState : int32_t {
        SUPPORT_END_START = 0,
        SUPPORT_END_END = 1,
        SUPPORT_END_CONTINUE = 2,
    };
    // 1 keeps the support model apart from this model's root; any other
    // value hangs it under the root.
    enum SupportAnimOnEnd : int32_t {
        SUPPORT_ON_END_APART = 1,
    };
    enum ModelFlags : uint32_t {
        MODEL_FLAG_KEEP_CAMERA_ALIGNED = 2,
    };
    using AppearanceState = int32_t;

    struct CachedAppearance {
        int32_t m_UserID = 0;
        midp::ReferenceCountedPointer<::m3g::Appearance> m_Appearance;
    };
    using Box = std::pair<Point3, Point3>;
    using TriggerCallback = std::function<void(const Symbol&)>;

    static constexpr int kCachedLocatorCount = 43;
    static const SymbolConstant CACHED_USERIDS[kCachedLocatorCount];
    static const SymbolConstant ROOT_USERIDS[23];
    static const SymbolConstant IGNORED_FOR_BOUNDS[6];

    Model();
    ~Model() override;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // ---- assembly ----
    // An object from "/published/models/" + name and the ".bin" beside it;
    // a file that does not load leaves the model as it was.
    void AssembleObject(const CString& name, const CString& textureName, const Symbol& textureUserID, bool burnt,
                        bool hemisphere);
    // An object over a node the caller owns; always true.
    bool AssembleObject(::m3g::Node* node, bool burnt, bool hemisphere);
    // A person from the appearance model factory of the application.
    void AssembleZeb(const MAZDescription& description, uint32_t flags);
    void SetZebAppearance(const MAZDescription& description, AppearanceState state, uint32_t flags);
    void ModifyZeb(const MAZDescription& description, uint32_t flags);
    // A town-map building over nodes of the town scene: the finished
    // building, the empty plot and the construction site.
    void AssembleMacromap(::m3g::Node* building, ::m3g::Node* empty, ::m3g::Node* construction);
    void Unload();

    // ---- locators ----
    ::m3g::Node* GetLocator(int32_t userID) const;
    void SetNodeRenderingEnable(int32_t userID, bool enable);
    void AttachUnderLocator(::m3g::Node* node, const Symbol& locator);
    Point3 GetLocatorPos(int32_t userID, bool world) const;
    static Point3 GetLocatorPos(::m3g::Node* node, bool world);
    void SwitchRoot(const Symbol& root);
    int GetHotspotCount() const { return int(m_Hotspots.size()); }
    ::m3g::Node* GetHotspotNode(int index) const;
    Point3 GetHotspot(int index, bool world) const;
    int GetBenchtopCount() const { return int(m_Benchtops.size()); }
    Point3 GetBenchtop(int index) const;
    int GetMacroMapBoundsCount() const { return int(m_MacromapBounds.size()); }
    Point3 GetMacroMapBounds(int index) const;
    std::vector<::m3g::Node*> FindHotspotNodeList() const;
    std::vector<::m3g::Node*> FindBenchtopNodeList() const;
    std::vector<::m3g::Node*> FindSpawnFishNodeList() const;
    std::vector<::m3g::Node*> FindSpawnTreeNodeList() const;
    const std::vector<SubmeshInstance>& GetMacromapSubmeshes(BuildingNode node) const;
    const std::vector<SubmeshInstance>& GetMacromapAdditives(BuildingNode node) const;
    const std::vector<::m3g::Node*>& GetMacromapChildren(BuildingNode node) const;
    ::m3g::Node* GetNode() const;

    // ---- boxes ----
    void CalculateBoundingBox(const Vectormath::Aos::Matrix4& matrix);
    // A person's box from its hotspots (head, leg, pelvis), widened by 8 in
    // x and z.
    void CalculateZebBoundingBox();
    bool HasValidAABB() const { return m_Kind == KIND_OBJECT || m_Kind == KIND_ZEB; }
    const Point3& GetBoundingBoxMin() const { return m_BoxMin; }
    const Point3& GetBoundingBoxMax() const { return m_BoxMax; }
    bool IsMeshBoxValid() const { return m_MeshBoxValid; }
    const std::vector<Box>& GetCustomBoxes() const { return m_CustomBoxes; }
    // An object model without custom boxes, whose own box is all that a ray
    // can meet: one read for the picking test that asks it of every object.
    bool IsPlainObjectBox() const { return m_PlainObjectBox; }

    // ---- caches ----
    void CacheLocators();
    void CacheLocator(::m3g::Node* node);
    void CacheZebLocators();
    void CacheZebLocator(::m3g::Node* node);
    void CacheMeshes();
    static void InitUserIDLists();

    // ---- appearance ----
    void EnableHighlight(uint32_t colour);
    void DisableHighlight();
    // Through the mesh list (kept current by assembly, AttachUnderLocator
    // and the support model) and the effects hung under the root.
    void SetTint(uint32_t colour);
    void UpdateHemisphereMap() {}
    const std::vector<CachedAppearance>& GetCachedAppearances() const { return m_CachedAppearances; }

    // ---- support model and effects ----
    midp::ReferenceCountedPointer<Model> CreateSupportModel(const CString& name, SupportAnimEndState endState,
                                                           int32_t onEnd);
    void SetSupportModel(Model* model, SupportAnimEndState endState, int32_t onEnd);
    void ReleaseSupportModel();
    void CreateParticleSystem(const CString& name, const Point3& position, float scale);
    Model* GetSupportModel() const { return m_SupportModel.get(); }
    bool IsSupportAttached() const { return m_SupportAttached; }
    bool IsDrivenByHost() const { return m_DrivenByHost; }
    ::m3g::Node* GetParticleSystem() const { return m_ParticleSystem.get(); }
    int32_t GetParticleTime() const { return m_ParticleTime; }

    // ---- animation ----
    void UpdateAnim(int32_t elapsed, bool culled);
    void UpdateAnimImpl(int32_t elapsed, bool culled);
    // The player's time callback: TRIGGER_ANIM_END at the clip's end, and
    // each trigger of the current clip whose frame lies in [previous,
    // current) frames.
    void OnAnimTimeAdvanced(int32_t previousTime);
    void SetTriggerCallback(TriggerCallback callback) { m_TriggerCallback = std::move(callback); }
    AnimPlayer3D* GetAnimPlayer() const { return m_AnimPlayer.get(); }
    const std::shared_ptr<AnimData3D>& GetAnimData() const { return m_AnimData; }
    void SetAnimData(std::shared_ptr<AnimData3D> data) { m_AnimData = std::move(data); }

    // ---- state ----
    AssemblyKind GetAssemblyKind() const { return m_Kind; }
    bool IsMacromap() const { return m_IsMacromap; }
    // Marks a model whose root is shared with the town scene (a decoration's
    // model drawn through instances on the town map): unloading it then
    // leaves its root's children where they are.
    void SetIsMacromap(bool macromap) { m_IsMacromap = macromap; }
    bool IsMacromapAssembled() const { return m_MacromapAssembled; }
    const std::vector<::m3g::Mesh*>& GetMeshes() const { return m_Meshes; }
    bool HasSkinnedMesh() const { return m_HasSkinnedMesh; }
    ::m3g::Texture2D* GetHemisphereMap() const { return m_HemisphereMap.get(); }
    bool IsHemisphereMapNotBurnt() const { return m_HemisphereNotBurnt; }
    AppearanceState GetAppearanceState() const { return m_AppearanceState; }
    SupportAnimEndState GetSupportEndState() const { return m_SupportEndState; }
    int GetCachedLocatorSlotCount() const { return int(m_CachedLocators.size()); }

    // ---- debug ----
    // The root's tree on standard output.
    void DumpTree(const char* prefix) const;
    // The same tree as text, for the dump and its tests.
    std::string DumpTreeText(const char* prefix) const;
    static void VisualDumpTree(::m3g::Node* node, ::m3g::Node* reference, VisualDumpTreeInterface& out);

private:
    std::vector<::m3g::Node*> FindNodeList(const std::vector<int32_t>& userIDs) const;
    void RebuildAppearanceCache();
    void CacheAppearances(::m3g::Object3D* object, int32_t inherited);
    void BindNode(::m3g::Node* node);
    bool CalcBoundingBox(::m3g::Node* node, Point3& min, Point3& max, const Vectormath::Aos::Matrix4& matrix) const;
    ::m3g::Node* SearchRoot() const;
    // The only writers of m_Kind and of what m_PlainObjectBox follows.
    void SetAssemblyKind(AssemblyKind kind);
    void NotePlainObjectBox();

    AssemblyKind m_Kind = KIND_UNLOADED;
    bool m_PlainObjectBox = false;
    midp::ReferenceCountedPointer<::m3g::Group> m_Root;
    std::vector<::m3g::Mesh*> m_Meshes;
    bool m_HasSkinnedMesh = false;
    // The mesh list was made from the root's tree as it stands: set by
    // CacheMeshes, cleared by Unload (whose list may name freed meshes).
    bool m_MeshCacheCurrent = false;
    // What SetTint colours, made from the mesh list and the root's children
    // at the scene graph's binding and compositing edit counts; cleared
    // with the mesh list.
    std::vector<ModelManager::TintTarget> m_TintTargets;
    // Gathers them again; apart from SetTint, whose every call tints and
    // only a few gather.
    [[gnu::noinline]] void GatherTintTargets(uint64_t edits, uint64_t compositingEdits);
    bool m_TintTargetsCurrent = false;
    uint64_t m_TintTargetsEdits = 0;
    uint64_t m_TintTargetsCompositingEdits = 0;
    const ::m3g::Group* m_TintTargetsRoot = nullptr;
    midp::ReferenceCountedPointer<AnimPlayer3D> m_AnimPlayer;
    midp::ReferenceCountedPointer<Model> m_SupportModel;
    bool m_SupportAttached = false;
    bool m_DrivenByHost = false;
    SupportAnimEndState m_SupportEndState = SUPPORT_END_START;
    bool m_MeshBoxValid = false;
    midp::ReferenceCountedPointer<::m3g::Texture2D> m_HemisphereMap;
    Point3 m_BoxMin{0.0f, 0.0f, 0.0f};
    Point3 m_BoxMax{0.0f, 0.0f, 0.0f};
    std::vector<Box> m_CustomBoxes;
    AppearanceState m_AppearanceState = 0;
    std::vector<::m3g::Node*> m_MacromapBounds;
    std::vector<SubmeshInstance> m_MacromapSubmeshes[3];
    std::vector<SubmeshInstance> m_MacromapAdditives[3];
    std::vector<::m3g::Node*> m_MacromapChildren[3];
    // The children held: the town's mesh compactor orphans the original
    // meshes once the town is batched, and the building still switches their
    // drawing when its state changes.
    std::vector<midp::ReferenceCountedPointer<::m3g::Node>> m_MacromapChildHolds[3];
    bool m_IsMacromap = false;
    bool m_MacromapAssembled = false;
    bool m_HemisphereNotBurnt = false;
    std::vector<::m3g::Node*> m_CachedLocators;
    std::vector<::m3g::Node*> m_Hotspots;
    std::vector<::m3g::Node*> m_Benchtops;
    ::m3g::Node* m_LocatorRoot = nullptr;
    std::shared_ptr<AnimData3D> m_AnimData;
    TriggerCallback m_TriggerCallback;
    std::vector<CachedAppearance> m_CachedAppearances;
    midp::ReferenceCountedPointer<::m3g::Node> m_ParticleSystem;
    int32_t m_ParticleTime = 0;
};

} // namespace qf::app
