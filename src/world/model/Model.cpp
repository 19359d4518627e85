// Assembly of objects, people and town-map buildings; locators, boxes,
// support models, particle time and animation triggers.
#include "world/model/Model.h"

#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MeshUtil.h"
#include "world/model/ModelManager.h"
#include "world/model/ResourceManager.h"
#include "world/model/VisualDumpTreeInterface.h"

#include "game/IGameApplication.h"
#include "house/IMeshCompactor.h"
#include "maz/MAZDescription.h"
#include "maz/MAZEditor.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/BindingEdits.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/m3g/MeshUtil.h"
#include "qf/m3gext/Visit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace qf::app {

using Vectormath::Aos::Matrix4;

// The order is part of the contract: entry i names the node kept in m_CachedLocators[i].
// CacheZebLocator writes slot 0 (USERID_MOOD_GEM_ANCHOR) and CacheZebLocators slot 29
// (USERID_CENSOR_NODE) by number, so an entry inserted before either of them shifts what those
// writes mean.
const SymbolConstant Model::CACHED_USERIDS[kCachedLocatorCount] = {
    USERID_MOOD_GEM_ANCHOR,
    USERID_MOOD_GEM_LOCATOR,
    USERID_MOOD_GEM_ADDITIVE,
    USERID_MOOD_GEM_MESH,
    USERID_SKILL_BAR_LOCATOR,
    USERID_NODE_MODEL_ON,
    USERID_NODE_MODEL_OFF,
    USERID_NODE_MODEL_FLOOR,
    USERID_NODE_MODEL_WALL,
    USERID_MESH_SHADOW_SOUTHWALL,
    USERID_MESH_SHADOW_NORTHWALL,
    USERID_MESH_SHADOW_WESTWALL,
    USERID_MESH_SHADOW_EASTWALL,
    USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS,
    USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED01,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED02,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED03,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED04,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED05,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED06,
    USERID_MAIL_FLAG_DOWN,
    USERID_MAIL_FLAG_UP,
    USERID_INFANT_POS_LOCATOR,
    USERID_NODE_WALK_TO,
    USERID_LOCATOR_PLAYER_HOUSE,
    USERID_ADDITIVE_FX,
    USERID_NODE_SPEAKER_FX,
    USERID_CAMERA_FOLLOW_TARGET,
    USERID_CENSOR_NODE,
    USERID_NODE_SOUTHWALL,
    USERID_NODE_NORTHWALL,
    USERID_NODE_WESTWALL,
    USERID_NODE_EASTWALL,
    USERID_MESH_SHADOW_UP_SOUTHWALL,
    USERID_MESH_SHADOW_UP_NORTHWALL,
    USERID_MESH_SHADOW_UP_WESTWALL,
    USERID_MESH_SHADOW_UP_EASTWALL,
    USERID_MESH_SHADOW_UP_EASTNORTHWALL,
    USERID_MESH_SHADOW_UP_WESTNORTHWALL,
    USERID_MESH_SHADOW_UP_EASTSOUTHWALL,
    USERID_MESH_SHADOW_UP_WESTSOUTHWALL,
    USERID_LOCATOR_UPSTAIRS,
};

// Alternatives of one another: SwitchRoot shows the one asked for and turns off the others it
// finds. Asked for an id that is not listed here, it turns off all the listed ones it finds.
const SymbolConstant Model::ROOT_USERIDS[23] = {
    USERID_NODE_MODEL_ON,
    USERID_NODE_MODEL_OFF,
    USERID_NODE_MODEL_FLOOR,
    USERID_NODE_MODEL_WALL,
    USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS,
    USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS,
    USERID_LOCATOR_PAINTING_01,
    USERID_LOCATOR_PAINTING_02,
    USERID_LOCATOR_PAINTING_03,
    USERID_LOCATOR_PAINTING_04,
    USERID_LOCATOR_PAINTING_05,
    USERID_LOCATOR_PAINTING_06,
    USERID_LOCATOR_PAINTING_07,
    USERID_LOCATOR_PAINTING_08,
    USERID_LOCATOR_PAINTING_09,
    USERID_LOCATOR_PAINTING_10,
    USERID_LOCATOR_PAINTING_11,
    USERID_LOCATOR_PAINTING_12,
    USERID_MAIL_FLAG_DOWN,
    USERID_MAIL_FLAG_UP,
    USERID_NODE_BUSH,
    USERID_NODE_VINE,
    USERID_NODE_GROUND_PLANT,
};

// CalcBoundingBox turns back at a node with one of these ids before it looks at the children, so
// whatever hangs below such a node is left out of the box as well.
const SymbolConstant Model::IGNORED_FOR_BOUNDS[6] = {
    USERID_MESH_HALO_SHADOW,     USERID_MESH_SHADOW_FLOOR,    USERID_MESH_SHADOW_SOUTHWALL,
    USERID_MESH_SHADOW_NORTHWALL, USERID_MESH_SHADOW_WESTWALL, USERID_MESH_SHADOW_EASTWALL,
};

namespace {

// Turned off at the end of AssembleObject, so a fresh object starts without them until
// SetNodeRenderingEnable or SwitchRoot shows one again.
const SymbolConstant kHideUserIDs[] = {
    USERID_NODE_MODEL_ON,
    USERID_MESH_SCREEN_ON_ACTION,
    USERID_MESH_SCREEN_ON_COMEDY,
    USERID_NODE_MESH_FLOOR,
    USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS,
    USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED01,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED02,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED03,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED04,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED05,
    USERID_LOCATOR_DP_EASEL_ARTIST_PAINTED06,
    USERID_MESH_SHADOW_SOUTHWALL,
    USERID_MESH_SHADOW_NORTHWALL,
    USERID_MESH_SHADOW_WESTWALL,
    USERID_MESH_SHADOW_EASTWALL,
};

// Meshes with one of these ids, or below a group with one, get appearances of their own in
// CacheAppearances. USERID_LOCATOR_UPSTAIRS is special there: it lets its tinted children keep
// their own ids.
const SymbolConstant kTintedUserIDs[] = {
    USERID_MESH_DOOR_NORTHFACES_FRAME,
    USERID_MESH_DOOR_NORTHFACES_PANE,
    USERID_MESH_DOOR_SOUTHFACES_FRAME,
    USERID_MESH_DOOR_SOUTHFACES_PANE,
    USERID_MESH_WALL_REPLACE_NORTHFACES,
    USERID_MESH_WALL_REPLACE_SOUTHFACES,
    USERID_MESH_WALL_REPLACE_SHORT_NORTHFACES,
    USERID_MESH_WALL_REPLACE_SHORT_SOUTHFACES,
    USERID_MESH_WALL_REPLACE,
    USERID_MESH_WALL_REPLACE_UP,
    USERID_MESH_FLOOR_REPLACE_DOWN,
    USERID_MESH_FLOOR_REPLACE_UP,
    USERID_LOCATOR_UPSTAIRS,
    USERID_MESH_WINDOW_NORTHFACES_FRAME,
    USERID_MESH_WINDOW_SOUTHFACES_FRAME,
};

// The user ids of the tables as numbers, and the numbered lists, made once.
struct UserIDLists {
    // Parallel to Model::CACHED_USERIDS and so to m_CachedLocators: GetLocator and CacheLocator
    // use one index for both.
    std::vector<int32_t> m_Cached;
    std::vector<int32_t> m_Root;
    std::vector<int32_t> m_Ignored;
    std::vector<int32_t> m_Hide;
    std::vector<int32_t> m_Tinted;
    std::vector<int32_t> m_SpawnTrees;
    std::vector<int32_t> m_Fish;
    std::vector<int32_t> m_Hotspots;
    std::vector<int32_t> m_Benchtops;
    // In the order top left, bottom right, height. FindNodeList leaves out what the model lacks,
    // so the height is at index 2 of its result only when all three were found.
    std::vector<int32_t> m_Bounds;
    int32_t m_Upstairs = 0;
    int32_t m_CustomBounds = 0;
    int32_t m_SpawnedMapObject = 0;
    int32_t m_AdditiveFX = 0;
    int32_t m_Censor = 0;
};

// The table's length is deduced from the argument, so a table can grow without a count to adjust
// here. The order of the entries is kept.
template <size_t N>
std::vector<int32_t> Numbers(const SymbolConstant (&table)[N])
{
    std::vector<int32_t> numbers;
    for (SymbolConstant constant : table)
        numbers.push_back(int32_t(Symbol(constant)));
    return numbers;
}

// Makes the ids 1 to 10 of a family. The pattern has to take exactly one int: "%02d" gives 01 to
// 10, "%d" gives 1 to 10. A model may have fewer of them, since lookups pass over ids they do not
// find.
std::vector<int32_t> Formatted(const char* pattern)
{
    std::vector<int32_t> numbers;
    for (int i = 1; i <= 10; ++i) {
        char text[64];
        std::snprintf(text, sizeof(text), pattern, i);
        numbers.push_back(int32_t(Symbol(text)));
    }
    return numbers;
}

const UserIDLists& Lists()
{
    // Made under the language's guard for local statics: the model-loading
    // worker may be first.
    static const UserIDLists s_Lists = [] {
        UserIDLists lists;
        lists.m_Cached = Numbers(Model::CACHED_USERIDS);
        lists.m_Root = Numbers(Model::ROOT_USERIDS);
        lists.m_Ignored = Numbers(Model::IGNORED_FOR_BOUNDS);
        lists.m_Hide = Numbers(kHideUserIDs);
        lists.m_Tinted = Numbers(kTintedUserIDs);
        lists.m_SpawnTrees = Formatted("USERID_NODE_SPAWN_TREE_%02d");
        lists.m_Fish = Formatted("USERID_J_FISH_%d");
        lists.m_Hotspots = Formatted("USERID_NODE_HOTSPOT_%02d");
        lists.m_Benchtops = Formatted("USERID_NODE_BENCHTOP_%02d");
        lists.m_Bounds = {int32_t(Symbol(USERID_NODE_HOTSPOT_BOUNDING_TL)), int32_t(Symbol(USERID_NODE_HOTSPOT_BOUNDING_BR)),
                          int32_t(Symbol(USERID_NODE_HOTSPOT_BOUNDING_HEIGHT))};
        lists.m_Upstairs = int32_t(Symbol(USERID_LOCATOR_UPSTAIRS));
        lists.m_CustomBounds = int32_t(Symbol(USERID_NODE_CUSTOM_BOUNDS));
        lists.m_SpawnedMapObject = int32_t(Symbol(USERID_SPAWNED_MAP_OBJECT));
        lists.m_AdditiveFX = int32_t(Symbol(USERID_ADDITIVE_FX));
        lists.m_Censor = int32_t(Symbol(USERID_CENSOR_NODE));
        return lists;
    }();
    return s_Lists;
}

bool Contains(const std::vector<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Every node in the resource walk's order: the node, a group's children, a
// skinned mesh's skeleton.
void ForEachNode(::m3g::Node* root, const std::function<void(::m3g::Node*)>& function)
{
    // The visitor returns false so that the walk goes on to the end of the tree.
    qf::m3g::Visit<::m3g::Node>(root, [&function](::m3g::Node* node) {
        function(node);
        return false;
    });
}

Model::Point3 TranslationOf(const ::m3g::Transform& transform)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    transform.GetTranslate(&x, &y, &z);
    return Model::Point3(x, y, z);
}

// Start value for growing a box: min begins at +max and max at -max, so the first vertex replaces
// both.
const float kFloatMax = std::numeric_limits<float>::max();

} // namespace

Model::Model() : m_Root(new ::m3g::Group()), m_AnimPlayer(new AnimPlayer3D())
{
    // The callback holds a bare `this`, so it must not outlive the model; the destructor takes it
    // back.
    m_AnimPlayer->SetTimeCallback([this](int32_t previousTime) { OnAnimTimeAdvanced(previousTime); });
}

Model::~Model()
{
    // Detaches the support model and the children first, while the members they refer to still
    // exist.
    Unload();
    m_AnimPlayer->SetTimeCallback(nullptr);
}

void Model::InitUserIDLists()
{
    // Calling this ahead of time does the symbol lookups early. Later calls find the lists already
    // made.
    Lists();
}

void Model::BindNode(::m3g::Node* node)
{
    // The root can be missing here, because AssembleMacromap sets it to null for a node that is
    // absent or not a group. A null `node` adds no child but still clears the node the player
    // animates.
    if (!m_Root)
        m_Root = new (std::nothrow)::m3g::Group();
    if (m_Root && node)
        m_Root->AddChild(node);
    m_AnimPlayer->SetNode(node);
}

// ---- assembly ----

void Model::AssembleObject(const CString& name, const CString& textureName, const Symbol& textureUserID, bool burnt,
                           bool hemisphere)
{
    const CString path = Path::Join("/published/models/", name);
    const qf::m3g::Object3DVector roots = ResourceManager::LoadM3GFile(Path::Join("models", name));
    // Only the first root of the file is used, and it has to be a node. On this return the model
    // keeps what it showed before, since nothing has been unloaded yet.
    if (roots.empty() || !::m3g::m3g_cast<::m3g::Node>(roots.front().get()))
        return;
    // The steps below write user ids, textures and appearances into the tree. They work on a
    // duplicate, so the loaded tree stays as it came from the file.
    midp::ReferenceCountedPointer<::m3g::Node> copy(::m3g::m3g_cast<::m3g::Node>(roots.front()->Duplicate()));
    if (!copy)
        return;
    auto data = std::make_shared<AnimData3D>();
    data->Load(std::string(Path::Basename(path).c_str()) + ".bin");
    m_AnimData = std::move(data);
    qf::m3g::MeshUtil::DuplicateAnimationTracks(*copy);
    ResourceManager::ApplyUserIDs(copy.get());
    ModelManager* manager = ModelManager::GetInstance();
    if (!textureName.empty())
        manager->ReplaceTexture(copy.get(), textureName, textureUserID);
    manager->ApplyAppearances(copy.get(), -1);
    // This overload unloads the old content and binds the copy. The box below has to come after
    // it, because the choice between bounds locators and meshes depends on the locators cached in
    // here.
    AssembleObject(copy.get(), burnt, hemisphere);
    CalculateBoundingBox(Matrix4::identity());
    CacheLocators();
    CacheMeshes();
    RebuildAppearanceCache();
}

bool Model::AssembleObject(::m3g::Node* node, bool burnt, bool hemisphere)
{
    // The node may be a child of the current root, and Unload detaches those. Without this
    // reference it could be freed before BindNode adds it again.
    midp::ReferenceCountedPointer<::m3g::Node> held(node);
    Unload();
    BindNode(node);
    if (hemisphere) {
        m_HemisphereMap = ModelManager::GetInstance()->AddHemisphereMap(node, burnt);
        if (m_HemisphereMap)
            m_HemisphereNotBurnt = !burnt;
    }
    CacheLocators();
    CacheMeshes();
    RebuildAppearanceCache();
    // Must follow CacheLocators: GetLocator answers ids of the cached table from the slots, and
    // the slots Unload emptied are filled there. Ids the model does not have are passed over.
    for (int32_t id : Lists().m_Hide) {
        if (::m3g::Node* hidden = GetLocator(id))
            hidden->SetRenderingEnable(false);
    }
    SetAssemblyKind(KIND_OBJECT);
    return true;
}

namespace {

// A temporary editor over the factory takes the description (overlay flags
// 1) and gives back its normalised copy.
MAZDescription EditedCopy(MAZModelFactory& factory, const MAZDescription& description)
{
    MAZEditor editor(factory);
    editor.SetMAZDescription(description, 1);
    return editor.GetMAZDescription();
}

MAZModelFactory* Factory()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetMAZModelFactory() : nullptr;
}

} // namespace

void Model::AssembleZeb(const MAZDescription& description, uint32_t flags)
{
    // The old content goes before the factory is looked up, so without a factory the model ends up
    // empty. SetZebAppearance and ModifyZeb check first and leave the model as it was in that
    // case.
    Unload();
    MAZModelFactory* factory = Factory();
    if (!factory)
        return;
    const MAZDescription copy = EditedCopy(*factory, description);
    midp::ReferenceCountedPointer<::m3g::Node> node =
        factory->CreateModel(copy, (flags & MODEL_FLAG_KEEP_CAMERA_ALIGNED) != 0);
    m_AnimData = factory->GetAnimData3D(copy);
    BindNode(node.get());
    SetAssemblyKind(KIND_ZEB);
    // Needs the node bound above, since it walks the tree from the root, and it also works out the
    // box at its end.
    CacheZebLocators();
    CacheMeshes();
    m_AppearanceState = 0;
}

void Model::SetZebAppearance(const MAZDescription& description, AppearanceState state, uint32_t flags)
{
    MAZModelFactory* factory = Factory();
    if (!factory)
        return;
    const MAZDescription copy = EditedCopy(*factory, description);
    copy.Print(qf::log::info);
    // A person already assembled is changed in place, so the root and the node the player animates
    // stay bound. Any other kind is unloaded and built anew.
    if (m_Kind == KIND_ZEB) {
        description.Print(qf::log::info);
        if (m_Root && m_Root->GetChildCount() > 0)
            factory->ModifyModel(m_Root->GetChild(0), copy, (flags & MODEL_FLAG_KEEP_CAMERA_ALIGNED) != 0);
    } else {
        Unload();
        midp::ReferenceCountedPointer<::m3g::Node> node =
            factory->CreateModel(copy, (flags & MODEL_FLAG_KEEP_CAMERA_ALIGNED) != 0);
        // When the factory makes no node, the model stays unloaded. The refreshing below still
        // runs, over a root without children.
        if (node) {
            BindNode(node.get());
            SetAssemblyKind(KIND_ZEB);
        }
    }
    // Done for both branches: a change in place can exchange meshes and bones just as a new figure
    // does, and the lists hold bare pointers into the tree.
    CacheMeshes();
    m_AnimData = factory->GetAnimData3D(copy);
    CacheZebLocators();
    m_AppearanceState = state;
}

void Model::ModifyZeb(const MAZDescription& description, uint32_t flags)
{
    MAZModelFactory* factory = Factory();
    if (!factory)
        return;
    const MAZDescription copy = EditedCopy(*factory, description);
    copy.Print(qf::log::info);
    // Unlike SetZebAppearance this does not build a figure. With an empty root only the animation
    // data, the locators and the box are renewed.
    if (m_Root && m_Root->GetChildCount() > 0)
        factory->ModifyModel(m_Root->GetChild(0), copy, (flags & MODEL_FLAG_KEEP_CAMERA_ALIGNED) != 0);
    m_AnimData = factory->GetAnimData3D(copy);
    CacheZebLocators();
    m_AppearanceState = 0;
}

void Model::AssembleMacromap(::m3g::Node* building, ::m3g::Node* empty, ::m3g::Node* construction)
{
    // Unload has to see the old value of m_IsMacromap. An object's children are detached, while on
    // a second call the flag is still set and the town scene's node keeps its children.
    Unload();
    m_IsMacromap = true;
    SetAssemblyKind(KIND_OBJECT);
    if (building) {
        IMeshCompactor* compactor = GetMeshCompactor();
        ::m3g::Node* const nodes[3] = {building, empty, construction};
        // Counts down so that the building comes last: m_Root, the locators and the mesh list are
        // overwritten in each round and must end up being the building's. The index is also the
        // one the GetMacromap getters use: 0 building, 1 empty, 2 construction.
        for (int k = 2; k >= 0; --k) {
            ::m3g::Node* node = nodes[k];
            m_MacromapSubmeshes[k].clear();
            m_MacromapAdditives[k].clear();
            m_MacromapChildren[k].clear();
            m_Root = node ? ::m3g::m3g_cast<::m3g::Group>(node) : nullptr;
            if (m_Root) {
                CacheLocators();
                CacheMeshes();
                if (compactor) {
                    // The lookup goes through the slots CacheLocators filled just above, so it
                    // finds this round's node and not the previous one's.
                    if (::m3g::Node* additive = GetLocator(Lists().m_AdditiveFX))
                        compactor->CollectSubMeshes(additive, nullptr, m_MacromapAdditives[k]);
                }
            }
            if (compactor && node)
                compactor->CollectSubMeshes(node, nullptr, m_MacromapSubmeshes[k]);
            // Objects spawned on the map, with everything below them.
            std::vector<::m3g::Node*> collected;
            // The walk reaches a parent before its children, so looking at the direct parent
            // covers any depth. With A spawned, B below A and C below B, A goes in by its id, B
            // because A is in the list, and C because B is.
            qf::m3g::Visit<::m3g::Node>(node, [&](::m3g::Node* each) {
                const bool parentCollected =
                    each->GetParent() && std::find(collected.begin(), collected.end(), each->GetParent()) != collected.end();
                if (each->GetUserID() == Lists().m_SpawnedMapObject || parentCollected)
                    collected.push_back(each);
                return false;
            });
            // Counted references that keep the nodes alive as long as the bare pointers in
            // m_MacromapChildren are handed out. It has to come before the move on the next line,
            // which takes the contents of `collected`.
            m_MacromapChildHolds[k].assign(collected.begin(), collected.end());
            m_MacromapChildren[k] = std::move(collected);
        }
        m_MacromapAssembled = true;
    }
    // Outside the condition, so a call without a building still sets the box, from whatever root
    // the model has at that point.
    CalculateBoundingBox(Matrix4::identity());
}

void Model::Unload()
{
    // Goes first: an attached support model hangs under m_Root and has to leave it in its own way,
    // with its animation put into its end state, before the children are removed.
    ReleaseSupportModel();
    m_AnimPlayer->SetNode(nullptr);
    // A town-map root is a node of the town scene: its children stay.
    if (m_Root && !m_IsMacromap) {
        // Removes the last child until none is left. The count is read again on each pass, so no
        // index goes stale while the list shrinks.
        while (m_Root->GetChildCount() > 0)
            m_Root->RemoveChild(m_Root->GetChild(m_Root->GetChildCount() - 1));
    }
    // What follows are bare pointers into the tree just taken apart. The nodes may be gone by now,
    // so none of them may survive the unload.
    m_LocatorRoot = nullptr;
    m_CachedLocators.clear();
    m_Hotspots.clear();
    m_Benchtops.clear();
    m_MacromapBounds.clear();
    SetAssemblyKind(KIND_UNLOADED);
    m_ParticleSystem = nullptr;
    // The mesh list itself is not emptied but marked stale, which makes SetTint walk the tree
    // until CacheMeshes runs again.
    m_MeshCacheCurrent = false;
    m_TintTargetsCurrent = false;
}

// ---- locators ----

::m3g::Node* Model::SearchRoot() const
{
    // A subtree chosen by SwitchRoot takes the place of the whole model for lookups outside the
    // cached table, until the next switch or Unload.
    return m_LocatorRoot ? m_LocatorRoot : m_Root.get();
}

::m3g::Node* Model::GetLocator(int32_t userID) const
{
    // For an id in the table the slot is the final answer, even when it is null: the tree is not
    // searched, so a node added later stays unknown until the locators are cached again. Other ids
    // are searched for below the current search root. After Unload there are no slots, and every
    // lookup goes to the tree.
    const std::vector<int32_t>& cached = Lists().m_Cached;
    for (size_t i = 0; i < m_CachedLocators.size() && i < cached.size(); ++i) {
        if (cached[i] == userID)
            return m_CachedLocators[i];
    }
    ::m3g::Node* root = SearchRoot();
    return root ? root->FindNode(userID) : nullptr;
}

namespace {

// A part shown again takes its place under its parent at once: while it was
// hidden, placing the model passed it by, and drawn before the next placing
// it would stand at the world's origin.
void ModelPlaceShownPart(::m3g::Node* node)
{
    if (::m3g::Node* parent = node->GetParent())
        MeshUtil::UpdateWorldTransform(node, parent->GetWorldTransform()->GetMatrix());
}

} // namespace

void Model::SetNodeRenderingEnable(int32_t userID, bool enable)
{
    // An id the model does not have is ignored, so callers can switch parts without asking whether
    // they exist.
    if (::m3g::Node* node = GetLocator(userID)) {
        node->SetRenderingEnable(enable);
        if (enable)
            ModelPlaceShownPart(node);
    }
}

void Model::AttachUnderLocator(::m3g::Node* node, const Symbol& locator)
{
    // A symbol whose number is 0 stands for no locator. It must not reach the lookup, which could
    // match a node on the id 0.
    if (!node || int(locator) == 0)
        return;
    ::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(GetLocator(int(locator)));
    // Only a group can take children, so a locator that is missing or is a plain mesh leaves the
    // node where it was.
    if (!group)
        return;
    // Taking the node from its old parent can drop the last reference to it; this one carries it
    // over to the new parent.
    midp::ReferenceCountedPointer<::m3g::Node> held(node);
    ModelManager::OrphanNode(node);
    group->AddChild(node);
    // The node may bring meshes with it, and SetTint works from the mesh list.
    CacheMeshes();
}

Model::Point3 Model::GetLocatorPos(::m3g::Node* node, bool world)
{
    if (!node)
        return Point3(0.0f, 0.0f, 0.0f);
    // The world position is worked out afresh from the parents, so it does not depend on the
    // cached transforms that placing the model sets. The local one is the translation within the
    // direct parent.
    if (world)
        return TranslationOf(*node->CalculateWorldTransform());
    ::m3g::Transform local;
    node->GetCompositeTransform(&local);
    return TranslationOf(local);
}

Model::Point3 Model::GetLocatorPos(int32_t userID, bool world) const
{
    return GetLocatorPos(GetLocator(userID), world);
}

void Model::SwitchRoot(const Symbol& root)
{
    const int32_t value = int(root);
    ::m3g::Node* search = SearchRoot();
    // The search starts at the root chosen before, not at the whole model. When the id is not
    // found there, the choice is cleared and lookups go back to m_Root.
    m_LocatorRoot = search ? search->FindNode(value) : nullptr;
    ::m3g::Node* where = m_LocatorRoot && m_LocatorRoot->GetParent() ? m_LocatorRoot->GetParent() : m_Root.get();
    // The alternatives are looked for from the chosen node's parent, so that its siblings can be
    // turned off. Without a chosen node the whole model is searched.
    if (where) {
        for (int32_t id : Lists().m_Root) {
            if (::m3g::Node* found = where->FindNode(id)) {
                found->SetRenderingEnable(id == value);
                if (id == value)
                    ModelPlaceShownPart(found);
            }
        }
    }
    // Hotspot ids are not in the cached table, so they are found below the new search root, and
    // the old list would point into the part just hidden.
    m_Hotspots = FindHotspotNodeList();
}

::m3g::Node* Model::GetHotspotNode(int index) const
{
    ::m3g::Node* node = nullptr;
    // An index outside the list falls back to the third bounds node when all three exist, and to
    // the root otherwise. CacheZebLocators can leave null slots in the list, so a valid index may
    // also end at the root in the last line.
    if (index >= 0 && index < GetHotspotCount())
        node = m_Hotspots[size_t(index)];
    else if (m_MacromapBounds.size() == 3)
        node = m_MacromapBounds[2];
    else
        node = m_Root.get();
    return node ? node : m_Root.get();
}

Model::Point3 Model::GetHotspot(int index, bool world) const
{
    return GetLocatorPos(GetHotspotNode(index), world);
}

Model::Point3 Model::GetBenchtop(int index) const
{
    // Unlike a hotspot, a benchtop out of range gives the origin and not the root's position, so
    // callers should check GetBenchtopCount first.
    if (index < 0 || index >= GetBenchtopCount())
        return Point3(0.0f, 0.0f, 0.0f);
    return GetLocatorPos(m_Benchtops[size_t(index)], true);
}

Model::Point3 Model::GetMacroMapBounds(int index) const
{
    // Out of range gives the root's world position.
    if (index >= 0 && index < GetMacroMapBoundsCount())
        return GetLocatorPos(m_MacromapBounds[size_t(index)], true);
    return GetLocatorPos(m_Root.get(), true);
}

std::vector<::m3g::Node*> Model::FindNodeList(const std::vector<int32_t>& userIDs) const
{
    std::vector<::m3g::Node*> nodes;
    // Missing ids leave no gap, so an index into the result is not the number in the id. A model
    // with hotspots 01 and 03 only has 03 at index 1.
    for (int32_t id : userIDs) {
        if (::m3g::Node* node = GetLocator(id))
            nodes.push_back(node);
    }
    return nodes;
}

std::vector<::m3g::Node*> Model::FindHotspotNodeList() const
{
    return FindNodeList(Lists().m_Hotspots);
}

std::vector<::m3g::Node*> Model::FindBenchtopNodeList() const
{
    return FindNodeList(Lists().m_Benchtops);
}

std::vector<::m3g::Node*> Model::FindSpawnFishNodeList() const
{
    return FindNodeList(Lists().m_Fish);
}

std::vector<::m3g::Node*> Model::FindSpawnTreeNodeList() const
{
    return FindNodeList(Lists().m_SpawnTrees);
}

const std::vector<SubmeshInstance>& Model::GetMacromapSubmeshes(BuildingNode node) const
{
    // A value outside the enumeration takes the nearest list, so -1 reads the building and 5 the
    // construction. The two getters below do the same.
    return m_MacromapSubmeshes[std::clamp(int(node), 0, 2)];
}

const std::vector<SubmeshInstance>& Model::GetMacromapAdditives(BuildingNode node) const
{
    return m_MacromapAdditives[std::clamp(int(node), 0, 2)];
}

const std::vector<::m3g::Node*>& Model::GetMacromapChildren(BuildingNode node) const
{
    return m_MacromapChildren[std::clamp(int(node), 0, 2)];
}

::m3g::Node* Model::GetNode() const
{
    return m_Root.get();
}

// ---- boxes ----

bool Model::CalcBoundingBox(::m3g::Node* node, Point3& min, Point3& max, const Matrix4& matrix) const
{
    // `min` and `max` grow in place, so one pair can gather several subtrees; the caller sets the
    // start values. The result says whether at least one vertex was added, and without one the
    // pair is not touched.
    if (!node || Contains(Lists().m_Ignored, node->GetUserID()))
        return false;
    Matrix4 local;
    node->GetCompositeTransform(local);
    // The parent's matrix goes on the left, so a vertex is moved by the node's own transform first
    // and by the ancestors' after it.
    const Matrix4 m = matrix * local;
    bool contributed = false;
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node)) {
        // The recursive call stands before the ||. The other way round, the first child that
        // contributed would stop the later ones from being measured.
        for (int i = 0; i < group->GetChildCount(); ++i)
            contributed = CalcBoundingBox(group->GetChild(i), min, max, m) || contributed;
        return contributed;
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(node);
    ::m3g::VertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
    // Filled by GetPositions: the scale comes first, then the bias for x, y and z. A stored x of 4
    // with scale 0.5 and bias 10 stands for 0.5 * 4 + 10 = 12.
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    ::m3g::VertexArray* positions = buffer ? buffer->GetPositions(scaleBias) : nullptr;
    if (!positions || positions->GetComponentCount() < 3 || positions->GetVertexCount() <= 0)
        return false;
    const int components = positions->GetComponentCount();
    std::vector<float> values(size_t(positions->GetVertexCount()) * size_t(components));
    positions->Get(0, positions->GetVertexCount(), values.data());
    // Vertices are taken as stored and moved by the node matrices alone. For a skinned mesh no
    // bone is applied, so the box does not follow its pose.
    for (int v = 0; v < positions->GetVertexCount(); ++v) {
        const float* p = &values[size_t(v) * size_t(components)];
        const Point3 local(scaleBias[0] * p[0] + scaleBias[1], scaleBias[0] * p[1] + scaleBias[2],
                           scaleBias[0] * p[2] + scaleBias[3]);
        const Vectormath::Aos::Vector4 moved = m * local;
        for (int axis = 0; axis < 3; ++axis) {
            min.setElem(axis, std::min(min.getElem(axis), moved.getElem(axis)));
            max.setElem(axis, std::max(max.getElem(axis), moved.getElem(axis)));
        }
        contributed = true;
    }
    return contributed;
}

void Model::CalculateBoundingBox(const Matrix4& matrix)
{
    // Has to be empty before NotePlainObjectBox runs, since that flag depends on whether there are
    // custom boxes.
    m_CustomBoxes.clear();
    if (m_MacromapBounds.empty()) {
        if (m_Root) {
            std::vector<midp::ReferenceCountedPointer<::m3g::Node>> custom;
            // By name, not by user id, and all of them: each custom bounds node gets a box of its
            // own beside the overall one.
            MeshUtil::GetLocatorsByName(m_Root.get(), custom, Symbol(USERID_NODE_CUSTOM_BOUNDS));
            for (const auto& node : custom) {
                Point3 min(kFloatMax, kFloatMax, kFloatMax);
                Point3 max(-kFloatMax, -kFloatMax, -kFloatMax);
                CalcBoundingBox(node.get(), min, max, matrix);
                m_CustomBoxes.emplace_back(min, max);
            }
        }
        NotePlainObjectBox();
        Point3 min(kFloatMax, kFloatMax, kFloatMax);
        Point3 max(-kFloatMax, -kFloatMax, -kFloatMax);
        bool contributed = false;
        // Begins at the children, so the root's own transform is not in the box.
        // CalculateZebBoundingBox adds the root's position for that reason.
        for (int i = 0; m_Root && i < m_Root->GetChildCount(); ++i)
            contributed = CalcBoundingBox(m_Root->GetChild(i), min, max, matrix) || contributed;
        // Without a single vertex the start values would still stand in min and max, so the box
        // becomes a zero one at the origin and is marked as not valid.
        m_MeshBoxValid = contributed;
        m_BoxMin = contributed ? min : Point3(0.0f, 0.0f, 0.0f);
        m_BoxMax = contributed ? max : Point3(0.0f, 0.0f, 0.0f);
        return;
    }
    NotePlainObjectBox();
    // One bounds node alone marks a point: its position is both corners.
    const Point3 p0 = GetLocatorPos(m_MacromapBounds[0], true);
    const Point3 p1 = m_MacromapBounds.size() > 1 ? GetLocatorPos(m_MacromapBounds[1], true) : p0;
    const Point3 p2 = m_MacromapBounds.size() > 2 ? GetLocatorPos(m_MacromapBounds[2], true) : p0;
    // The locators may lie in any order, so the corners are taken axis by axis. Points (0,0,6),
    // (4,0,0) and (0,3,0) give the box (0,0,0) to (4,3,6). These are world positions, and `matrix`
    // is not applied to them.
    m_BoxMin = Vectormath::Aos::minPerElem(Vectormath::Aos::minPerElem(p0, p1), p2);
    m_BoxMax = Vectormath::Aos::maxPerElem(Vectormath::Aos::maxPerElem(p0, p1), p2);
    m_MeshBoxValid = false;
}

void Model::SetAssemblyKind(AssemblyKind kind)
{
    // The kind is set through here so that the flag derived from it never lags behind.
    m_Kind = kind;
    NotePlainObjectBox();
}

void Model::NotePlainObjectBox()
{
    // True for an object without custom bounds nodes. It depends on two members, so it is noted
    // again whenever the kind or the custom boxes change.
    m_PlainObjectBox = m_Kind == KIND_OBJECT && m_CustomBoxes.empty();
}

void Model::CalculateZebBoundingBox()
{
    const int count = GetHotspotCount();
    // Three or four hotspots span the box themselves: the three found by bone name, or those the
    // model brings. A null slot counts as the root's position.
    if (count == 3 || count == 4) {
        m_BoxMin = GetHotspot(0, true);
        m_BoxMax = m_BoxMin;
        for (int i = 1; i < count; ++i) {
            const Point3 point = GetHotspot(i, true);
            m_BoxMin = Vectormath::Aos::minPerElem(m_BoxMin, point);
            m_BoxMax = Vectormath::Aos::maxPerElem(m_BoxMax, point);
        }
        m_MeshBoxValid = true;
    } else {
        CalculateBoundingBox(Matrix4::identity());
        // The box just made leaves out the root's transform. Only its translation is added here,
        // so a turn or scale of the root does not show in the box.
        const Point3 at = GetLocatorPos(m_Root.get(), true);
        const Vectormath::Aos::Vector3 shift(at);
        m_BoxMin += shift;
        m_BoxMax += shift;
    }
    // Widens the figure's box by 8 units on both sides in x and z and leaves the height alone: x
    // from -2 to 2 becomes -10 to 10.
    const Vectormath::Aos::Vector3 widen(8.0f, 0.0f, 8.0f);
    m_BoxMin -= widen;
    m_BoxMax += widen;
}

// ---- caches ----

void Model::CacheLocators()
{
    InitUserIDLists();
    // Sets all slots to null before the walk, so an id the new tree lacks is not answered with a
    // node of the old one.
    m_CachedLocators.assign(kCachedLocatorCount, nullptr);
    ForEachNode(m_Root.get(), [this](::m3g::Node* node) { CacheLocator(node); });
    m_Hotspots = FindHotspotNodeList();
    m_Benchtops = FindBenchtopNodeList();
    m_MacromapBounds = FindNodeList(Lists().m_Bounds);
}

void Model::CacheLocator(::m3g::Node* node)
{
    const std::vector<int32_t>& cached = Lists().m_Cached;
    for (size_t i = 0; i < m_CachedLocators.size() && i < cached.size(); ++i) {
        // There is no early exit, and a later node with the same id overwrites an earlier one, so
        // the last in walk order is kept.
        if (cached[i] == node->GetUserID())
            m_CachedLocators[i] = node;
    }
}

void Model::CacheZebLocators()
{
    InitUserIDLists();
    m_CachedLocators.assign(kCachedLocatorCount, nullptr);
    m_Hotspots = FindHotspotNodeList();
    // Hotspots of the model's own are used as they are, and the walk matches user ids only.
    // Without any, three slots are set up and filled by bone name: head or back, knee or foot,
    // pelvis.
    if (!m_Hotspots.empty()) {
        ForEachNode(m_Root.get(), [this](::m3g::Node* node) { CacheLocator(node); });
    } else {
        m_Hotspots.assign(3, nullptr);
        ForEachNode(m_Root.get(), [this](::m3g::Node* node) { CacheZebLocator(node); });
        // The index of USERID_CENSOR_NODE in CACHED_USERIDS. A figure without such a node uses the
        // pelvis or body bone in its place, and the slot stays null when that is missing too.
        const size_t censor = 29;
        if (!m_CachedLocators[censor])
            m_CachedLocators[censor] = m_Hotspots[2];
    }
    // Comes last because the box is measured from the hotspots just found.
    CalculateZebBoundingBox();
}

void Model::CacheZebLocator(::m3g::Node* node)
{
    // User ids come first, then names. A node called J_head therefore takes slot 0 even when it
    // was matched there by id before.
    CacheLocator(node);
    if (m_Hotspots.size() < 3 || m_CachedLocators.empty())
        return;
    const char* name = node->GetName().c_str();
    // Compares the whole name, with upper and lower case told apart, so "j_head" or "J_head_2"
    // does not match.
    auto is = [name](std::initializer_list<const char*> names) {
        for (const char* each : names) {
            if (std::strcmp(name, each) == 0)
                return true;
        }
        return false;
    };
    // J_head also becomes the mood gem anchor, while Midback only fills the hotspot. When several
    // names compete for one hotspot, the node reached last in the walk has it.
    if (is({"J_head"})) {
        m_Hotspots[0] = node;
        m_CachedLocators[0] = node;
    } else if (is({"Midback"})) {
        m_Hotspots[0] = node;
    } else if (is({"Lknee", "J_right_knee", "J_right_foot", "J_right_toe_female", "J_right_knee_female"})) {
        m_Hotspots[1] = node;
    } else if (is({"Pelvis", "J_pelvis", "J_body"})) {
        m_Hotspots[2] = node;
    }
}

void Model::CacheMeshes()
{
    m_Meshes.clear();
    // The tint targets were gathered from the old list and have to be gathered again.
    m_TintTargetsCurrent = false;
    m_HasSkinnedMesh = false;
    // The list holds bare pointers, hidden meshes included, so whoever adds meshes to the tree or
    // removes them has to call this again, as AttachUnderLocator and ReleaseSupportModel do.
    MeshUtil::ForEachMesh(m_Root.get(), [this](::m3g::Mesh& mesh) {
        m_Meshes.push_back(&mesh);
        m_HasSkinnedMesh = m_HasSkinnedMesh || mesh.AsSkinnedMesh() != nullptr;
    });
    m_MeshCacheCurrent = m_Root != nullptr;
}

void Model::RebuildAppearanceCache()
{
    // Dropping the list lets go of the cache's references only; a submesh still in use keeps its
    // appearance. The -1 means that no tinted ancestor has been met yet.
    m_CachedAppearances.clear();
    CacheAppearances(m_Root.get(), -1);
}

void Model::CacheAppearances(::m3g::Object3D* object, int32_t inherited)
{
    if (!object)
        return;
    const UserIDLists& lists = Lists();
    // The outermost tinted id wins and is handed down: a pane mesh below a frame group is recorded
    // under the frame's id. The upstairs locator in the loop below is the exception.
    if (inherited == -1 && Contains(lists.m_Tinted, object->GetUserID()))
        inherited = object->GetUserID();
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(object)) {
        for (int i = 0; i < group->GetChildCount(); ++i) {
            ::m3g::Node* child = group->GetChild(i);
            int32_t passed = inherited;
            // Below the upstairs locator each tinted part keeps its own id.
            if (child && inherited == lists.m_Upstairs && Contains(lists.m_Tinted, child->GetUserID()))
                passed = child->GetUserID();
            CacheAppearances(child, passed);
        }
        return;
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(object);
    // A mesh outside the tinted parts keeps the appearance it has, shared or not, and is not
    // recorded.
    if (!mesh || inherited == -1)
        return;
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
        ::m3g::Appearance* appearance =
            submesh ? ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance()) : nullptr;
        if (!appearance)
            continue;
        // The submesh gets a duplicate, so a change made through this cache does not colour other
        // meshes that share the original.
        midp::ReferenceCountedPointer<::m3g::Appearance> copy(
            ::m3g::m3g_cast<::m3g::Appearance>(appearance->Duplicate()));
        if (!copy)
            continue;
        submesh->SetAppearance(copy.get());
        // The cache and the submesh now refer to the same copy, which is what lets a change
        // through the cache show on the mesh. The id tells which part it belongs to.
        m_CachedAppearances.push_back(CachedAppearance{inherited, copy});
    }
}

// ---- appearance ----

void Model::EnableHighlight(uint32_t colour)
{
    ModelManager::EnableHighlight(m_Root.get(), colour);
}

void Model::DisableHighlight()
{
    ModelManager::DisableHighlight(m_Root.get());
}

void Model::SetTint(uint32_t colour)
{
    // The mesh list holds what the walk from the root would reach, without
    // the walk's passes through every group: a lot tints all its models at
    // once. A town-map root is a node of the town scene that the world may
    // add to, and an unloaded model's list is stale: both walk.
    if (!m_MeshCacheCurrent || m_IsMacromap) {
        ModelManager::ApplyTintColor(m_Root.get(), colour);
        return;
    }
    // The appearances the list and the root's other children reach are
    // gathered once and kept while no edit of the scene graph could have
    // changed them or whether the tint skips them: a lot tints all its
    // models at once, and their trees stand still between tints.
    const uint64_t edits = ::m3g::GetBindingEditCount();
    // Both counts are read before the gathering and stored with it. An edit made meanwhile leaves
    // the stored counts behind, and the next tint gathers again.
    const uint64_t compositingEdits = ::m3g::GetCompositingEditCount();
    if (!m_TintTargetsCurrent || m_TintTargetsEdits != edits || m_TintTargetsCompositingEdits != compositingEdits ||
        m_TintTargetsRoot != m_Root.get())
        GatherTintTargets(edits, compositingEdits);
    ModelManager::ApplyTintColor(m_TintTargets, colour);
}

void Model::GatherTintTargets(uint64_t edits, uint64_t compositingEdits)
{
    m_TintTargets.clear();
    ModelManager::CollectTintTargets(m_Meshes, m_TintTargets);
    // Particle effects are hung under the root after the list was made.
    for (int i = 0; m_Root && i < m_Root->GetChildCount(); ++i) {
        ::m3g::Node* child = m_Root->GetChild(i);
        // Meshes below groups are already in the mesh list, so groups are passed over here to save
        // walking them.
        if (!::m3g::m3g_cast<::m3g::Group>(child))
            ModelManager::CollectTintTargets(child, m_TintTargets);
    }
    m_TintTargetsCurrent = true;
    m_TintTargetsEdits = edits;
    m_TintTargetsCompositingEdits = compositingEdits;
    m_TintTargetsRoot = m_Root.get();
}

// ---- support model and effects ----

midp::ReferenceCountedPointer<Model> Model::CreateSupportModel(const CString& name, SupportAnimEndState endState,
                                                              int32_t onEnd)
{
    // Lets the previous support model go while m_SupportEndState is still the one it was given;
    // the new state is stored further down.
    ReleaseSupportModel();
    m_SupportModel = new (std::nothrow) Model();
    if (!m_SupportModel)
        return nullptr;
    m_SupportModel->AssembleObject(name, CString(), Symbol(), false, false);
    m_SupportEndState = endState;
    // Apart, the caller gets the model and places it, while this one still holds it and advances
    // its animation. Otherwise it is hung under this root and the result is null, so null does not
    // mean failure: it also comes back when the model was attached.
    if (onEnd == SUPPORT_ON_END_APART) {
        m_SupportAttached = false;
        return m_SupportModel;
    }
    if (m_Root && m_SupportModel->m_Root)
        m_Root->AddChild(m_SupportModel->m_Root.get());
    // The support's meshes are below this root now and have to be tinted with it.
    CacheMeshes();
    m_SupportAttached = true;
    return nullptr;
}

void Model::SetSupportModel(Model* model, SupportAnimEndState endState, int32_t onEnd)
{
    // Setting the model already held only updates the states. Releasing it first would put its
    // animation into the end state in the middle of its run.
    if (model != m_SupportModel.get()) {
        ReleaseSupportModel();
        m_SupportModel = model;
    }
    m_SupportAttached = onEnd != SUPPORT_ON_END_APART;
    if (m_SupportModel)
        m_SupportModel->m_DrivenByHost = true;
    // Stored after the release above, which has to work with the state of the model it replaces.
    m_SupportEndState = endState;
}

void Model::ReleaseSupportModel()
{
    if (!m_SupportModel)
        return;
    // The reference moves to a local one and the member is cleared, so the model lives to the end
    // of this method while this one already counts as having no support.
    midp::ReferenceCountedPointer<Model> support = std::move(m_SupportModel);
    m_SupportModel = nullptr;
    support->ReleaseSupportModel();
    support->m_DrivenByHost = false;
    AnimPlayer3D* player = support->m_AnimPlayer.get();
    // With SUPPORT_END_CONTINUE the animation runs on untouched. Otherwise an object with an idle
    // clip loops it, and a person or an object without one is frozen.
    if (player && m_SupportEndState != SUPPORT_END_CONTINUE) {
        const Symbol idle(ANIM_IDLE);
        if (support->m_Kind != KIND_ZEB && player->HasAnim(idle)) {
            player->StartAnim(idle, AnimPlayer3D::OPTION_LOOP);
        } else {
            player->SetAnimating(false);
            // The time is counted from the start of the clip, so its length is the end: a clip
            // from 200 to 500 stops at 300. Any other end state goes back to 0.
            player->SetAnimTime(m_SupportEndState == SUPPORT_END_END ? player->m_ClipEnd - player->m_ClipStart : 0);
        }
    }
    // A support hung under this root leaves it with the reference.
    if (support->m_Root && support->m_Root->GetParent() == m_Root.get())
        ModelManager::OrphanNode(support->m_Root.get());
    CacheMeshes();
}

void Model::CreateParticleSystem(const CString& name, const Point3& position, float scale)
{
    m_ParticleSystem =
        ModelManager::GetInstance()->LoadParticleSystem(Path::Join("/published/particles/", name), scale);
    if (!m_ParticleSystem || !m_Root)
        return;
    // The position is given to the model's root, so everything under it moves there and the
    // particle system follows as a child.
    m_Root->SetTranslation(position.getX(), position.getY(), position.getZ());
    m_Root->AddChild(m_ParticleSystem.get());
    m_ParticleTime = 0;
}

// ---- animation ----

void Model::UpdateAnim(int32_t elapsed, bool culled)
{
    // A model driven by a host ignores outside updates; its host reaches it through UpdateAnimImpl
    // instead.
    if (!m_DrivenByHost)
        UpdateAnimImpl(elapsed, culled);
}

void Model::UpdateAnimImpl(int32_t elapsed, bool culled)
{
    m_AnimPlayer->UpdateAnim(elapsed, culled);
    if (m_SupportModel)
        m_SupportModel->UpdateAnimImpl(elapsed, culled);
    if (m_ParticleSystem) {
        // One step adds between 0 and 200 to the particle time, so a long pause does not make the
        // effect jump: 500 counts as 200 and a negative step as nothing. The players above get the
        // full step.
        m_ParticleTime += std::clamp(elapsed, 0, 200);
        m_ParticleSystem->Animate(m_ParticleTime);
    }
}

void Model::OnAnimTimeAdvanced(int32_t previousTime)
{
    if (!m_TriggerCallback)
        return;
    const AnimPlayer3D& player = *m_AnimPlayer;
    const int32_t frame = player.m_FrameLength;
    // A frame length of zero or less would break the divisions below, so no trigger is sent at
    // all, the end trigger included.
    if (frame <= 0)
        return;
    const int32_t previous = previousTime / frame;
    const int32_t current = player.m_Time / frame;
    // The callback may change the model: what it needs is read first.
    const Symbol animation = player.m_CurrentAnim;
    // Keeps the data alive through the loop below, whose channel is a reference into it, even when
    // a callback assembles another model.
    const std::shared_ptr<AnimData3D> data = m_AnimData;
    // A copy, so that a callback which replaces the model's callback does not destroy the function
    // it is running in.
    TriggerCallback callback = m_TriggerCallback;
    // Sent ahead of the frame triggers of the same step, and also for a model without animation
    // data. The difference is taken in 64 bits so that it cannot overflow.
    if (int64_t(player.m_Time) - player.m_ClipStart == player.m_ClipEnd)
        callback(Symbol(TRIGGER_ANIM_END));
    if (!data)
        return;
    const AnimData3D::AnimChannel& channel = data->GetChannel(animation);
    for (const std::shared_ptr<AnimData3D::AnimTrigger>& trigger : channel.m_Triggers) {
        // The range takes in the previous frame and leaves out the current one. With a frame
        // length of 40, going from 100 to 210 means frames 2 to 5: triggers at 2, 3 and 4 are
        // sent, and one at 5 waits for the next step. A step that jumps back in time sends none.
        if (trigger && previous <= trigger->m_AtFrame && trigger->m_AtFrame < current)
            callback(Symbol(trigger->m_Id.c_str()));
    }
}

// ---- debug ----

namespace {

const char* ClassName(const ::m3g::Object3D* object)
{
    // The most derived class has to be asked first: a skinned mesh is a mesh too and would
    // otherwise be reported as one.
    if (::m3g::m3g_cast<::m3g::SkinnedMesh>(object))
        return "SkinnedMesh";
    if (::m3g::m3g_cast<::m3g::Mesh>(object))
        return "Mesh";
    if (::m3g::m3g_cast<::m3g::Group>(object))
        return "Group";
    if (::m3g::m3g_cast<::m3g::Submesh>(object))
        return "Submesh";
    return "Node";
}

// Declared apart to carry the attribute, which makes the compiler check the arguments from the
// third on against the format in the second.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void AppendFormat(std::string& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off, and with it the line break at its end.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

void AppendRows(std::string& out, const char* prefix, const std::string& indent, const ::m3g::Transform& transform)
{
    float m[16];
    transform.Get(m);
    // The 16 values come row by row, so row 1 is m[4] to m[7], and the translation is the last
    // number of the first three rows.
    for (int row = 0; row < 4; ++row)
        AppendFormat(out, "%s%s  %f %f %f %f\n", prefix, indent.c_str(), double(m[row * 4]), double(m[row * 4 + 1]),
                     double(m[row * 4 + 2]), double(m[row * 4 + 3]));
}

void DumpObject(std::string& out, const char* prefix, const std::string& indent, ::m3g::Object3D* object)
{
    if (!object)
        return;
    ::m3g::Node* node = ::m3g::m3g_cast<::m3g::Node>(object);
    ::m3g::Submesh* submesh = ::m3g::m3g_cast<::m3g::Submesh>(object);
    // The sign shows the object's own switches only: a node marked (+) can still be hidden by an
    // ancestor.
    const bool visible =
        node ? node->GetRenderingEnable() && node->GetParentVisibility() : submesh && submesh->IsVisible();
    AppendFormat(out, "%s%s%s%s: %s (%p)\n", prefix, indent.c_str(), visible ? "(+)" : "(-)", ClassName(object),
                 object->GetName().c_str(), static_cast<const void*>(object));
    // Submeshes have no transform and nothing below them that is listed here.
    if (!node)
        return;
    ::m3g::Transform local;
    node->GetCompositeTransform(&local);
    AppendFormat(out, "%s%s Local:\n", prefix, indent.c_str());
    AppendRows(out, prefix, indent, local);
    AppendFormat(out, "%s%s World:\n", prefix, indent.c_str());
    // Worked out from the parents for this dump, so it can differ from the cached world transform
    // that drawing uses.
    AppendRows(out, prefix, indent, *node->CalculateWorldTransform());
    const std::string deeper = indent + "  ";
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            DumpObject(out, prefix, deeper, group->GetChild(i));
    } else if (::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(node)) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i)
            DumpObject(out, prefix, deeper, mesh->GetSubmesh(i));
        // The skeleton is not a child in the group sense, so it has to be followed separately for
        // the bones to appear.
        if (::m3g::SkinnedMesh* skinned = mesh->AsSkinnedMesh())
            DumpObject(out, prefix, deeper, skinned->GetSkeleton());
    }
}

} // namespace

std::string Model::DumpTreeText(const char* prefix) const
{
    std::string out;
    // A null prefix counts as an empty one. The tree starts one tab in, and each level adds two
    // spaces.
    DumpObject(out, prefix ? prefix : "", "\t", m_Root.get());
    return out;
}

void Model::DumpTree(const char* prefix) const
{
    // Written as plain text and not as a format, so a percent sign in a node's name does no harm.
    std::fputs(DumpTreeText(prefix).c_str(), stdout);
}

void Model::VisualDumpTree(::m3g::Node* node, ::m3g::Node* reference, VisualDumpTreeInterface& out)
{
    if (!node)
        return;
    ::m3g::Transform transform;
    // Without a reference the transform stays the identity, and all nodes are drawn at the origin.
    if (reference)
        node->GetTransformTo(reference, &transform);
    const Point3 at = TranslationOf(transform);
    const float position[3] = {at.getX(), at.getY(), at.getZ()};
    // Draws the link from the parent to the node. The reference itself gets none, as its parent
    // lies outside the part being shown.
    if (node != reference) {
        ::m3g::Transform parentTransform;
        if (node->GetParent() && reference)
            node->GetParent()->GetTransformTo(reference, &parentTransform);
        const Point3 from = TranslationOf(parentTransform);
        const float start[3] = {from.getX(), from.getY(), from.getZ()};
        const bool shown = node->GetRenderingEnable() && node->GetParentVisibility();
        out.DrawLine(start, position, shown ? VisualDumpTreeInterface::Colour{255, 0, 255, 255}
                                            : VisualDumpTreeInterface::Colour{127, 0, 127, 255});
    }
    if (node->GetName() == CString("locator_offset"))
        out.DrawMarker(position, VisualDumpTreeInterface::Colour{0, 255, 0, 255});
    // Comes after the marker for locator_offset, so a node that is both gets the highlight drawn
    // second.
    if (out.IsHighlight(node))
        out.DrawMarker(position, VisualDumpTreeInterface::Colour{255, 255, 0, 255});
    out.DrawTransform(transform);
    if (!node->GetName().empty())
        out.DrawText(node->GetName().c_str(), position);
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            VisualDumpTree(group->GetChild(i), reference, out);
    } else if (::m3g::SkinnedMesh* skinned = node->AsSkinnedMesh()) {
        // Continues into the bones with the same reference, so they are drawn in the same space as
        // the mesh.
        VisualDumpTree(skinned->GetSkeleton(), reference, out);
    }
}

} // namespace qf::app
