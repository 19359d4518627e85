// Zeb models from the appearance databases: the mesh groups and base models
// they describe, a duplicate per Zeb dressed by its record, and texture
// releases deferred by two updates so that a re-dressed model never draws a
// texture the cache has already dropped.
#include "world/model/MAZModelAssembly.h"

#include "world/model/AnimData3D.h"
#include "world/model/MeshUtil.h"
#include "world/model/ResourceManager.h"

#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/Log.h"
#include "qf/MemoryBuffer.h"
#include "qf/Path.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/m3gext/Visit.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstant.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>

namespace qf::app {

// LoadMeshGroups gives this name to the skinned mesh of a group's first model, duplicates carry it
// along, and IsSkinnedBody recognises the body by it. A body under another name would be passed
// over by the dressing.
const char* const MAZModelAssembly::kBodyName = "zeb";
// Image and QueueRelease put this folder in front of a texture's name, and OnUpdate cuts it off
// again to find the key in m_Images. The three have to agree on it.
const char* const MAZModelAssembly::kTextureFolder = "/published/textures_maz";

namespace {

using midp::ReferenceCountedPointer;

constexpr const char* kModelFolder = "/published/models/";
// Given relative to the texture folder, because it is loaded through Image like any part's
// texture; the path climbs out of that folder into a neighbouring one.
constexpr const char* kShadowTexture = "../textures/texture_shadows_multi.m3g";

constexpr int kMappingMirrored = MAZDescription::Mirrored;
constexpr int kMappingLeft = MAZDescription::Left;
constexpr int kMappingRight = MAZDescription::Right;

// Three textures, one per unit (each may be absent), and how an effect on
// unit 1 is mapped.
struct TextureEntry {
    // Unit 0 takes the skin, or a texture that stands alone; unit 1 the effect; unit 2 clothing
    // laid over the skin. RedressChangedColours relies on this layout when it swaps a single unit.
    ReferenceCountedPointer<::m3g::Texture2D> m_Units[::m3g::Appearance::s_TextureUnitCount];
    int m_Mapping = kMappingMirrored;
};

// A table holds at most one entry a slot of the record (eight), looked up
// by id for every submesh a pass dresses.
struct TextureTable {
    static constexpr int kRoom = 8;
    int m_IDs[kRoom] = {};
    TextureEntry m_Entries[kRoom];
    int m_Count = 0;
};

// Entries are never keyed by 0: an id a record leaves out must not dress
// every unnamed submesh. An id added again takes the later entry.
void AddEntry(TextureTable& table, int id, const TextureEntry& entry)
{
    if (id == 0)
        return;
    for (int index = 0; index < table.m_Count; ++index) {
        if (table.m_IDs[index] == id) {
            table.m_Entries[index] = entry;
            return;
        }
    }
    // A new id that finds the table full is dropped without notice. The body table gets eight
    // additions and the attachment table four, so another slot in the body table needs a larger
    // kRoom.
    if (table.m_Count < TextureTable::kRoom) {
        table.m_IDs[table.m_Count] = id;
        table.m_Entries[table.m_Count++] = entry;
    }
}

// Gives a pointer into the table itself, so it is good for as long as the table lives. Null means
// that no slot dresses this id, which BodyStep and AttachmentStep take as the cue to try the next
// id.
const TextureEntry* Lookup(const TextureTable& table, int id)
{
    if (id == 0)
        return nullptr;
    for (int index = 0; index < table.m_Count; ++index) {
        if (table.m_IDs[index] == id)
            return &table.m_Entries[index];
    }
    return nullptr;
}

// A node without a parent gives 0, an id that Lookup refuses, so such a mesh cannot match through
// its parent by accident.
int ParentID(const ::m3g::Node& node)
{
    return node.GetParent() ? node.GetParent()->GetUserID() : 0;
}

bool IsSkinnedBody(::m3g::Mesh& mesh)
{
    return mesh.AsSkinnedMesh() && std::strcmp(mesh.GetName().c_str(), MAZModelAssembly::kBodyName) == 0;
}

// Every mesh of the tree in the order the scene visits meet them (a node, a
// group's children depth first, a skinned mesh's skeleton after it) until
// `visit` returns true; without a run-time type check of every object and
// submesh, since every Zeb's tree is walked three times a dressing.
template <class Function>
bool VisitMeshes(::m3g::Node* node, Function&& visit)
{
    if (!node)
        return false;
    if (::m3g::Group* group = node->AsGroup()) {
        for (int index = 0; index < group->GetChildCount(); ++index) {
            // A true from the visitor is handed up through every level of the recursion, so the
            // whole walk ends and not just the current group.
            if (VisitMeshes(group->GetChild(index), visit))
                return true;
        }
        return false;
    }
    ::m3g::Mesh* mesh = node->AsMesh();
    if (!mesh)
        return false;
    if (visit(*mesh))
        return true;
    ::m3g::SkinnedMesh* skinned = mesh->AsSkinnedMesh();
    return skinned && VisitMeshes(skinned->GetSkeleton(), visit);
}

// The effect part's stored mapping, translated by constant name through its
// database's binding; Mirrored when it names none of the three.
int ReadTexCoordMapping(const serialization::Object& part)
{
    serialization::Database* database = part.GetDatabase();
    if (!database)
        return kMappingMirrored;
    const int32_t mapping = MAZDescription::GetTexCoordBinding(*database).Deserialize(
        part.Get<int32_t>("tex_coord_mapping", kMappingMirrored));
    return mapping == kMappingLeft || mapping == kMappingRight ? mapping : kMappingMirrored;
}

// The part and colour records through the factory's items (one per part
// colour, in data order, so the first of a name holds the part's first
// record): a Zeb is dressed from some twenty of them, on every re-dress.
serialization::Object FindPart(const MAZModelFactory& factory, const Symbol& baseModel,
                               const MAZDescription::PartType& type, const Symbol& part)
{
    // A slot the record leaves empty gives an invalid object. Text turns that into an empty string
    // and Image turns the empty string into no image, so an unset part passes through the dressing
    // without special cases.
    if (int(part) == 0)
        return serialization::Object();
    if (const vnstl::vector<MAZItem>* items = factory.GetItems(baseModel, type)) {
        for (const MAZItem& item : *items) {
            if (item.m_Name == part)
                return item.m_PartRecord;
        }
    }
    return serialization::Object();
}

serialization::Object FindPartColor(const MAZModelFactory& factory, const Symbol& baseModel,
                                    const MAZDescription::PartType& type, const Symbol& part, const Symbol& color)
{
    const MAZItem* item = int(part) == 0 ? nullptr : factory.FindItem(baseModel, type, part, color);
    return item ? item->m_ColorRecord : serialization::Object();
}

CString Text(const serialization::Object& record, const char* key)
{
    return record.IsValid() ? record.Get<CString>(key, CString()) : CString();
}

// Gives the submesh an appearance of its own with the entry's textures: a
// copy of the one it has, unless that one is its own already (the model's
// duplicate of its base, or an earlier dressing's copy), held by nothing
// else, which is changed in place.
void TextureSubmesh(::m3g::Submesh& submesh, const TextureEntry& entry)
{
    ::m3g::Appearance* current = ::m3g::m3g_cast<::m3g::Appearance>(submesh.GetAppearance());
    ReferenceCountedPointer<::m3g::Appearance> copy(current && current->GetReferenceCount() == 1 ? current
                                                    : current ? ::m3g::m3g_cast<::m3g::Appearance>(current->Duplicate())
                                                              : new ::m3g::Appearance());
    if (!copy)
        return;
    // All units are written, the absent ones with null, so that a texture from an earlier dressing
    // does not stay behind on a unit the new entry leaves out.
    for (int unit = 0; unit < ::m3g::Appearance::s_TextureUnitCount; ++unit)
        copy->SetTexture(unit, entry.m_Units[unit].get());
    copy->SetTexCoordMapping(entry.m_Mapping);
    // A mirrored effect uses the same texture coordinates as the skin, set 0. A one-sided one
    // reads set 1, where CreateFXMaskStream stores the side of the body each vertex lies on.
    copy->SetTexCoordIndex(1, entry.m_Mapping == kMappingMirrored ? 0 : 1);
    submesh.SetAppearance(copy.get());
    // An earlier dressing may have hidden this submesh in BodyStep, when no slot matched it.
    submesh.SetVisible(true);
}

// The user ids whose entries a pass laid on anything but the body's own
// submeshes (attachments, meshes under the skeleton); past the room here,
// every id counts as laid outside.
struct OutsideIDs {
    static constexpr int kRoom = 8;
    int32_t m_IDs[kRoom] = {};
    int32_t m_Count = 0;

    void Add(int id)
    {
        if (Has(id))
            return;
        if (m_Count < kRoom)
            m_IDs[m_Count] = id;
        // Counted even when there is no room to store the id. The ninth different id raises the
        // count to 9, above kRoom, and from then on Has answers true for any id; the fast path is
        // then refused rather than taken on incomplete knowledge.
        ++m_Count;
    }
    bool Has(int id) const
    {
        if (m_Count > kRoom)
            return true;
        for (int index = 0; index < m_Count; ++index) {
            if (m_IDs[index] == id)
                return true;
        }
        return false;
    }
};

// What one appearance pass needs besides the mesh.
struct Dressing {
    TextureTable m_Body;
    TextureTable m_Attachments;
    ReferenceCountedPointer<::m3g::Texture2D> m_Shadow;
    bool m_Display = false;
    // Set when the walk in ApplyModelAppearance meets the body and before BodyStep runs, which
    // compares against it to tell the body's own submeshes from those of meshes under the
    // skeleton. It stays null when the tree has no body.
    const ::m3g::Mesh* m_BodyMesh = nullptr;
    OutsideIDs m_Outside;
};

// Dresses each submesh from the body table by the first id that matches: its own, then that of the
// mesh's parent, then the mesh's. RedressChangedColours repeats this order to find the submeshes
// of a slot, so both must change together.
void BodyStep(::m3g::Mesh& mesh, Dressing& dressing)
{
    const int parentID = ParentID(mesh);
    const int shadow = USERID_MESH_SHADOW_FLOOR;
    // The floor shadow and the two hand-held props have no slot in the record. Without this
    // exception the pass would hide them as undressed parts.
    const bool kept = parentID == shadow || parentID == USERID_MILK_BOTTLE ||
                      parentID == USERID_RATTLE || mesh.GetUserID() == shadow;
    for (int index = 0; index < mesh.GetSubmeshCount(); ++index) {
        ::m3g::Submesh* submesh = mesh.GetSubmesh(index);
        if (!submesh)
            continue;
        int id = submesh->GetUserID();
        const TextureEntry* entry = Lookup(dressing.m_Body, id);
        // The assignment inside the call leaves in `id` the key that matched, and that key, not
        // the submesh's own id, is what goes into m_Outside below.
        if (!entry)
            entry = Lookup(dressing.m_Body, id = parentID);
        if (!entry)
            entry = Lookup(dressing.m_Body, id = mesh.GetUserID());
        if (entry) {
            if (&mesh != dressing.m_BodyMesh)
                dressing.m_Outside.Add(id);
            TextureSubmesh(*submesh, *entry);
        } else if (!kept) {
            submesh->SetVisible(false);
            if (::m3g::Appearance* appearance = ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance())) {
                // Undressed submeshes also let go of their textures, so that a hidden part does
                // not hold on to those of an earlier dressing.
                for (int unit = 0; unit < ::m3g::Appearance::s_TextureUnitCount; ++unit)
                    appearance->SetTexture(unit, nullptr);
            }
        }
    }
}

// The floor shadow: drawn multiplied over the ground, behind everything,
// and only on Zebs in the world.
void DressShadow(::m3g::Mesh& mesh, const Dressing& dressing)
{
    ::m3g::Submesh* first = mesh.GetSubmesh(0);
    if (first) {
        ::m3g::Appearance* appearance = ::m3g::m3g_cast<::m3g::Appearance>(first->GetAppearance());
        if (appearance) {
            ReferenceCountedPointer<::m3g::CompositingMode> mode(new ::m3g::CompositingMode());
            mode->SetBlending(::m3g::CompositingMode::MODULATE);
            // The shadow is drawn first and writes no depth, so it cannot hide what comes later.
            // The negative depth offset pulls it towards the viewer, which keeps a quad lying on
            // the ground from flickering against it, and layer -1 sorts it before the default
            // layer 0.
            mode->SetDepthWriteEnable(false);
            mode->SetDepthOffset(0.0f, -5.0f);
            appearance->SetCompositingMode(mode.get());
            appearance->SetLayer(-1);
            appearance->SetTexture(0, dressing.m_Shadow.get());
        }
        first->SetVisible(!dressing.m_Display);
    }
    mesh.SetRenderingEnable(!dressing.m_Display);
}

// True ends the walk (the second pass reached the body).
bool AttachmentStep(::m3g::Mesh& mesh, Dressing& dressing, bool firstPass)
{
    // The second pass starts at the root and stops at the body, since the body and the meshes
    // under its skeleton have been dressed by then. On this pass a matching entry is not used:
    // what remains to be done is the floor shadow, when it stands before the body in the tree.
    if (!firstPass && IsSkinnedBody(mesh))
        return true;
    const int parentID = ParentID(mesh);
    int id = mesh.GetUserID();
    const TextureEntry* entry = Lookup(dressing.m_Attachments, id);
    if (!entry)
        entry = Lookup(dressing.m_Attachments, id = parentID);
    if (firstPass && entry) {
        dressing.m_Outside.Add(id);
        mesh.SetRenderingEnable(true);
        // In the scene graph a disabled parent hides its whole subtree, so enabling the mesh alone
        // might not show it.
        if (mesh.GetParent())
            mesh.GetParent()->SetRenderingEnable(true);
        for (int index = 0; index < mesh.GetSubmeshCount(); ++index) {
            if (::m3g::Submesh* submesh = mesh.GetSubmesh(index))
                TextureSubmesh(*submesh, *entry);
        }
        return false;
    }
    const int shadow = USERID_MESH_SHADOW_FLOOR;
    if (parentID == shadow || mesh.GetUserID() == shadow) {
        DressShadow(mesh, dressing);
        return false;
    }
    // An attachment under the skeleton without an entry belongs to a part this record does not
    // wear, so it is switched off. The bottle and the rattle keep whatever state they have.
    if (firstPass && parentID != USERID_MILK_BOTTLE && parentID != USERID_RATTLE)
        mesh.SetRenderingEnable(false);
    return false;
}

// Every valid element of the root array `list` of each database, in the
// order the databases were added.
void ForEachRecord(const MAZModelFactory& factory, const char* list,
                   const std::function<void(const serialization::Object&)>& visit)
{
    for (const std::shared_ptr<serialization::Database>& database : factory.GetDatabases()) {
        const serialization::Array records = database->GetRoot().GetArray(list);
        for (int index = 0; index < records.Size(); ++index) {
            const serialization::Object record = records.GetObject(index);
            if (record.IsValid())
                visit(record);
        }
    }
}

// The x coordinate of a vertex of a position array, before scale and bias.
float PositionX(const ::m3g::VertexArray& positions, int vertex)
{
    // The stride is in bytes and x is the first component, so the vertex's address is also the
    // address of its x. The wider types are read with memcpy, which does not depend on the
    // alignment of the data.
    const auto* bytes = static_cast<const uint8_t*>(positions.GetData()) + size_t(vertex) * positions.GetVertexStride();
    switch (positions.GetComponentType()) {
    case ::m3g::VertexArray::BYTE:
        return float(*reinterpret_cast<const int8_t*>(bytes));
    case ::m3g::VertexArray::SHORT: {
        int16_t value;
        std::memcpy(&value, bytes, sizeof(value));
        return float(value);
    }
    case ::m3g::VertexArray::FLOAT: {
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    default:
        return 0.0f;
    }
}

// The body table's slots, in the order the pass fills it (a later slot of
// the same id wins).
enum BodySlot { kHairSlot, kLeftEyeSlot, kRightEyeSlot, kHeadSlot, kTorsoSlot, kLegsSlot, kFeetSlot,
                kAccessorySlot, kBodySlotCount };

// The record's fields a dressing reads.
constexpr Symbol MAZDescription::* kDressedFields[] = {
    &MAZDescription::m_LeftEye, &MAZDescription::m_RightEye, &MAZDescription::m_Skin,
    &MAZDescription::m_Hair, &MAZDescription::m_HairColor, &MAZDescription::m_Head,
    &MAZDescription::m_HeadColor, &MAZDescription::m_Torso, &MAZDescription::m_TorsoColor,
    &MAZDescription::m_Legs, &MAZDescription::m_LegsColor, &MAZDescription::m_Feet,
    &MAZDescription::m_FeetColor, &MAZDescription::m_Fx, &MAZDescription::m_FxColor,
    &MAZDescription::m_Accessory, &MAZDescription::m_AccessoryColor};
// The list sizes the remembered fields, and its order is their index. A field that a dressing
// reads but that is missing here could change without RedressChangedColours noticing, and the
// model would keep its old look.
constexpr int kDressedFieldCount = int(std::size(kDressedFields));

// Evaluated at compile time for the tables below: m_HairColor is the fifth field and gives 4, m_Fx
// gives 13. A field outside the list gives -1, which must not be used as an index, so a field
// named in kColourSlots has to be in kDressedFields too.
constexpr int FieldIndex(Symbol MAZDescription::* field)
{
    for (int index = 0; index < kDressedFieldCount; ++index) {
        if (kDressedFields[index] == field)
            return index;
    }
    return -1;
}

// Where a slot's colour texture goes: alone on unit 0, over the skin on
// unit 2, or as the part's "overlay" says.
enum class ColourUnit { Alone, OverSkin, AsThePartSays };

// The slots whose colour alone can change on a dressed model.
struct ColourSlot {
    Symbol MAZDescription::* m_Part;
    Symbol MAZDescription::* m_Color;
    const MAZDescription::PartType* m_Type;
    BodySlot m_Slot;
    ColourUnit m_Unit;
    // The colour's place among the dressed fields.
    int m_Field;
};
// The unit of each slot repeats the choice made by `single` and `clothed` in ApplyModelAppearance;
// if one changes, so must the other. The effect's colour is left out on purpose: as it is no
// colour slot, a change of it counts as a change that needs the whole pass.
const ColourSlot kColourSlots[] = {
    {&MAZDescription::m_Hair, &MAZDescription::m_HairColor, &MAZDescription::HairType, kHairSlot, ColourUnit::Alone,
     FieldIndex(&MAZDescription::m_HairColor)},
    {&MAZDescription::m_Head, &MAZDescription::m_HeadColor, &MAZDescription::HeadType, kHeadSlot,
     ColourUnit::OverSkin, FieldIndex(&MAZDescription::m_HeadColor)},
    {&MAZDescription::m_Torso, &MAZDescription::m_TorsoColor, &MAZDescription::TorsoType, kTorsoSlot,
     ColourUnit::OverSkin, FieldIndex(&MAZDescription::m_TorsoColor)},
    {&MAZDescription::m_Legs, &MAZDescription::m_LegsColor, &MAZDescription::LegsType, kLegsSlot,
     ColourUnit::AsThePartSays, FieldIndex(&MAZDescription::m_LegsColor)},
    {&MAZDescription::m_Feet, &MAZDescription::m_FeetColor, &MAZDescription::FeetType, kFeetSlot,
     ColourUnit::AsThePartSays, FieldIndex(&MAZDescription::m_FeetColor)},
    {&MAZDescription::m_Accessory, &MAZDescription::m_AccessoryColor, &MAZDescription::AccessoryType,
     kAccessorySlot, ColourUnit::Alone, FieldIndex(&MAZDescription::m_AccessoryColor)},
};
constexpr int kFxField = FieldIndex(&MAZDescription::m_Fx);

bool IsColourField(Symbol MAZDescription::* field)
{
    for (const ColourSlot& slot : kColourSlots) {
        if (slot.m_Color == field)
            return true;
    }
    return false;
}

// What a model was last dressed with, kept in its root's user data so that
// it lives and dies with the model. The bytes are shared with any
// duplicate of the root, so the memory names the root and the assembly it
// was written for, and the database generation it was read under.
struct DressingMemory {
    static constexpr int kUserDataKey = 0x4D415A44;

    // This address and the root's serve for comparison alone and are not followed, so it does no
    // harm if what they named is gone by the time they are read.
    const void* m_Assembly = nullptr;
    const void* m_Root = nullptr;
    // LockAndForget raises the assembly's count, so a memory written before the databases changed
    // no longer matches, and the model is dressed in full the next time.
    uint32_t m_Generation = 0;
    bool m_Display = false;
    Symbol m_Age;
    Symbol m_Sex;
    Symbol m_BaseModel;
    Symbol m_Fields[kDressedFieldCount];
    // The body table's id of each slot (0 for none).
    int32_t m_BodyIDs[kBodySlotCount] = {};
    OutsideIDs m_Outside;
    // The body's place among the root's children; -1 when it lies deeper.
    int32_t m_BodyIndex = -1;

    // The bytes are copied over this object before the root is compared, so after a false the
    // contents may be another model's and must not be used. A duplicate of a dressed root fails
    // here, because the bytes still name the original.
    bool Read(const ::m3g::Node& root)
    {
        const qf::MemoryBuffer block = root.GetUserData(kUserDataKey);
        if (block.GetSize() != sizeof(DressingMemory))
            return false;
        std::memcpy(static_cast<void*>(this), block.GetData(), sizeof(DressingMemory));
        return m_Root == &root;
    }
    // Nothing when the key holds a block of another size (never the memory).
    void Write(::m3g::Node& root) const
    {
        qf::MemoryBuffer block = root.GetUserData(kUserDataKey);
        if (block.IsEmpty()) {
            root.SetUserData(kUserDataKey, qf::MemoryBuffer(this, sizeof(DressingMemory)));
        } else if (block.GetSize() == sizeof(DressingMemory)) {
            // Written into the existing block, which a duplicate may share. The original then
            // finds another root's address in its memory, Read refuses it, and its next dressing
            // takes the whole pass and writes its own again.
            std::memcpy(block.GetData(), static_cast<const void*>(this), sizeof(DressingMemory));
        }
    }
};
static_assert(std::is_trivially_copyable_v<Symbol>, "the memory is kept as bytes");

// The body a dressing found, by the remembered place or else by its name.
::m3g::SkinnedMesh* FindBody(::m3g::Node* root, int index)
{
    ::m3g::Group* group = root->AsGroup();
    // The remembered place is no more than a hint: children may have been added or removed since,
    // so the range and the body's name are checked again before it is believed.
    if (group && index >= 0 && index < group->GetChildCount()) {
        ::m3g::Mesh* mesh = group->GetChild(index)->AsMesh();
        if (mesh && IsSkinnedBody(*mesh))
            return mesh->AsSkinnedMesh();
    }
    ::m3g::SkinnedMesh* found = nullptr;
    VisitMeshes(root, [&](::m3g::Mesh& mesh) {
        if (IsSkinnedBody(mesh))
            found = mesh.AsSkinnedMesh();
        return found != nullptr;
    });
    return found;
}

} // namespace

void PruneAnimationTargets(::m3g::AnimationGroup* group, ::m3g::Node* node)
{
    if (!group || !node)
        return;
    // Takes the node, everything below it in groups, and the appearances of its submeshes out of
    // the animation group. StripCameraAlignedNodes calls this before it removes a child, while the
    // subtree is still whole; afterwards the group would go on animating objects that are no
    // longer in the tree.
    group->RemoveTarget(node);
    if (::m3g::Group* children = node->AsGroup()) {
        for (int index = 0; index < children->GetChildCount(); ++index)
            PruneAnimationTargets(group, children->GetChild(index));
    } else if (::m3g::Mesh* mesh = node->AsMesh()) {
        for (int index = 0; index < mesh->GetSubmeshCount(); ++index) {
            if (::m3g::Submesh* submesh = mesh->GetSubmesh(index)) {
                if (submesh->GetAppearance())
                    group->RemoveTarget(submesh->GetAppearance());
            }
        }
    }
}

void StripCameraAlignedNodes(::m3g::AnimationGroup* group, ::m3g::Node* node)
{
    ::m3g::Group* parent = node ? node->AsGroup() : nullptr;
    if (!parent)
        return;
    const int id = parent->GetUserID();
    // These effect subtrees keep their camera-aligned nodes; the walk turns back before looking at
    // their children.
    if (id == USERID_GHOST_GUN_EFFECT || id == USERID_HERBICIDE_EFFECT ||
        id == USERID_GHOSTGLOW_EFFECT || id == USERID_PROBE_EFFECT)
        return;
    // The index moves on only past a child that stays. Removing child 2 moves the former child 3
    // into its place, and stepping on would skip it.
    for (int index = 0; index < parent->GetChildCount();) {
        ::m3g::Node* child = parent->GetChild(index);
        if (child && child->GetUserID() == USERID_CAMERA_ALIGNED) {
            PruneAnimationTargets(group, child);
            parent->RemoveChild(child);
            continue;
        }
        StripCameraAlignedNodes(group, child);
        ++index;
    }
}

const MAZModelAssembly::PartTexts& MAZModelAssembly::Texts(const Symbol& baseModel,
                                                          const MAZDescription::PartType& type, const Symbol& part,
                                                          const Symbol& colour)
{
    // The first request for a combination creates the entry and fills it; later ones find it
    // without reading the records. ApplyModelAppearance holds ten of these references while
    // further entries may be added, so the container has to keep its elements in place. Both
    // callers run under m_ModelsMutex, which guards the map.
    auto [found, added] = m_Texts.try_emplace(PartKey{{baseModel.c_str(), type.m_Name, part.c_str(), colour.c_str()}});
    PartTexts& texts = found->second;
    if (!added)
        return texts;
    const serialization::Object record = FindPart(m_Factory, baseModel, type, part);
    // Tells a part that exists from one the data lacks: the other texts are empty in both an
    // absent part and a bare one, and an effect counts only when its part exists.
    texts.m_Part = record.IsValid();
    if (texts.m_Part) {
        texts.m_MeshID = int(record.Get<Symbol>("mesh_user_id", Symbol()));
        texts.m_Type = Text(record, "type");
        texts.m_Mapping = ReadTexCoordMapping(record);
        texts.m_Overlay = record.Get<bool>("overlay", false);
        texts.m_Texture = Text(record, "texture");
        const char* const skinKeys[4] = {"head_texture", "torso_texture", "legs_texture", "feet_texture"};
        for (int index = 0; index < 4; ++index)
            texts.m_SkinTextures[index] = Text(record, skinKeys[index]);
    }
    // Looked up by part and colour together, apart from the part's own record. Parts requested
    // with an empty colour, such as eyes and skin, get their textures from the fields above
    // instead.
    texts.m_ColourTexture = Text(FindPartColor(m_Factory, baseModel, type, part, colour), "texture");
    return texts;
}

::m3g::Image2D* MAZModelAssembly::Image(const CString& name)
{
    qf::m3g::ObjectCache* cache = Cache();
    if (name.empty() || !cache)
        return nullptr;
    // A failed load is remembered as well: the null entry spares the cache another search on each
    // dressing, until OnUpdate erases the name. Without a cache the function has returned before
    // this point, so nothing is remembered and a later call can still succeed.
    auto [found, added] = m_Images.try_emplace(name);
    if (added) {
        const qf::m3g::Object3DVector objects = cache->GetObjects(Path::Join(kTextureFolder, name));
        if (!objects.empty())
            found->second = ::m3g::m3g_cast<::m3g::Image2D>(objects.front().get());
    }
    return found->second.get();
}

bool MAZModelAssembly::PartKey::operator==(const PartKey& other) const
{
    // Compares the four addresses and not the characters, in step with the hash. Equal text at two
    // addresses would give two entries, which costs a second lookup but not a wrong answer.
    return std::equal(std::begin(m_Texts), std::end(m_Texts), std::begin(other.m_Texts));
}

size_t MAZModelAssembly::PartKeyHash::operator()(const PartKey& key) const
{
    // Symbols' texts are interned: their addresses tell them apart.
    size_t hash = 0;
    for (const char* text : key.m_Texts)
        hash = hash * 31 + std::hash<const char*>()(text);
    return hash;
}

MAZModelAssembly::MAZModelAssembly(MAZModelFactory& factory)
    : m_Factory(factory)
{
}

std::shared_ptr<MAZModelAssembly> MAZModelAssembly::Install(MAZModelFactory& factory)
{
    // The functions and hooks below each hold a share of the assembly, so it lives for as long as
    // the factory keeps them. The assembly itself holds a plain reference to the factory, which
    // therefore has to outlive it.
    auto assembly = std::make_shared<MAZModelAssembly>(factory);
    factory.SetModelFunctions(
        [assembly](const MAZDescription& record, bool display) { return assembly->CreateModel(record, display); },
        [assembly](::m3g::Node* node, const MAZDescription& record, bool display) {
            assembly->ModifyModel(node, record, display);
        },
        [assembly](const MAZDescription& record) { return assembly->GetAnimData3D(record); });
    MAZModelFactory::ModelHooks hooks;
    hooks.m_OnUpdate = [assembly] { assembly->OnUpdate(); };
    hooks.m_UncachePart = [assembly](const Symbol& baseModel, const MAZDescription::PartType& type,
                                     const Symbol& part, const Symbol& color) {
        assembly->UncacheTextures(baseModel, type, part, color);
    };
    hooks.m_UncacheChange = [assembly](const MAZDescription& oldRecord, const MAZDescription& newRecord) {
        assembly->UncacheTextures(oldRecord, newRecord);
    };
    hooks.m_UncacheRecord = [assembly](const MAZDescription& record) { assembly->UncacheTextures(record); };
    // Hands the lock itself to the factory: until that is released no model can be created or
    // dressed, which gives time to change the databases.
    hooks.m_LockModels = [assembly] { return assembly->LockAndForget(); };
    factory.SetModelHooks(std::move(hooks));
    return assembly;
}

// The factory's own cache comes first, then the application's. Null is a normal answer when
// neither exists; Image, LoadModel and OnUpdate each allow for it.
qf::m3g::ObjectCache* MAZModelAssembly::Cache() const
{
    if (qf::m3g::ObjectCache* cache = m_Factory.GetObjectCache())
        return cache;
    IGameApplication* application = GetApplication();
    return application ? application->GetObjectCache() : nullptr;
}

// Forgets everything read from the databases and returns with the mutex still held. The next
// LazyLoad finds no base models and reads them again. The mutex is not recursive, so a thread that
// holds this lock must release it before it creates or dresses a model. The images stay, as they
// leave through the release queue.
std::unique_lock<std::mutex> MAZModelAssembly::LockAndForget()
{
    std::unique_lock<std::mutex> lock(m_ModelsMutex);
    ++m_Generation;
    m_Texts.clear();
    m_MeshGroups.clear();
    m_BaseModels.clear();
    return lock;
}

bool MAZModelAssembly::HasBaseModel(const Symbol& baseModel) const
{
    // Asks without loading, so the answer is false for every name until a first model has been
    // created or dressed, and again after LockAndForget.
    const std::lock_guard<std::mutex> lock(m_ModelsMutex);
    return m_BaseModels.count(baseModel) != 0;
}

ReferenceCountedPointer<::m3g::Node> MAZModelAssembly::LoadModel(const CString& path)
{
    qf::m3g::ObjectCache* cache = Cache();
    if (!cache)
        return nullptr;
    const qf::m3g::Object3DVector objects = cache->GetObjects(path);
    ::m3g::Node* shared = objects.empty() ? nullptr : ::m3g::m3g_cast<::m3g::Node>(objects.front().get());
    if (!shared)
        return nullptr;
    // The mesh groups change what they load (names, merged meshes, props):
    // the cache's instance stays as the file made it.
    ReferenceCountedPointer<::m3g::Node> node(::m3g::m3g_cast<::m3g::Node>(shared->Duplicate()));
    if (node)
        ResourceManager::ApplyUserIDs(node.get());
    return node;
}

void MAZModelAssembly::LoadMeshGroups()
{
    m_MeshGroups.clear();
    m_BaseModels.clear();
    ForEachRecord(m_Factory, "mesh_groups", [&](const serialization::Object& record) {
        // A name that occurs again, in the same database or a later one, goes on filling the same
        // group instead of starting a new one.
        MeshGroup& group = m_MeshGroups[record.Get<Symbol>("name", Symbol())];
        const Symbol base = record.Get<Symbol>("base", Symbol());
        if (int(base) != 0) {
            const auto found = m_MeshGroups.find(base);
            // The base must already have been read, so it has to come earlier in the databases. As
            // the line above has just created this group's own entry, the comparison of addresses
            // rejects a group that names itself as its base.
            if (found != m_MeshGroups.end() && found->second.m_Node && &found->second != &group) {
                // A copy, because the meshes merged and hung on below would otherwise change the
                // base group too. The skinned mesh is then looked up anew in the copy, since the
                // base's pointer leads into the other tree. The animation data is not changed here
                // and is shared.
                group.m_Node = ::m3g::m3g_cast<::m3g::Group>(found->second.m_Node->Duplicate());
                group.m_SkinnedMesh = MeshUtil::GetOrCreateSkinnedMesh(group.m_Node.get());
                group.m_AnimData = found->second.m_AnimData;
            } else {
                log::warn.GetStream() << "Mesh group " << record.Get<Symbol>("name", Symbol()).c_str()
                                      << " extends " << base.c_str() << ", which has no model\n";
            }
        }
        const serialization::Array meshes = record.GetArray("meshes");
        for (int meshIndex = 0; meshIndex < meshes.Size(); ++meshIndex) {
            const CString file = meshes.GetObject(meshIndex).Get<CString>("path", CString());
            const CString path = CString(kModelFolder) + file;
            const ReferenceCountedPointer<::m3g::Node> model = LoadModel(path);
            if (model) {
                ::m3g::SkinnedMesh* skinned = MeshUtil::GetOrCreateSkinnedMesh(model.get());
                // The first model that loads becomes the group's tree and its skinned mesh the
                // body; a group that extends a base already has both. After that a file whose name
                // starts with "prop_" is hung on as a child, and any other gives its skinned mesh
                // to the body.
                if (!group.m_Node) {
                    group.m_Node = model->AsGroup();
                    group.m_SkinnedMesh = skinned;
                    if (skinned)
                        skinned->SetName(kBodyName);
                } else if (std::strncmp(file.c_str(), "prop_", 5) == 0) {
                    group.m_Node->AddChild(model.get());
                    // The prop's animations go over to the group's root, so that one animation
                    // group drives the body and its props.
                    MeshUtil::MoveAnimationGroup(group.m_Node.get(), model.get());
                } else if (skinned && group.m_SkinnedMesh) {
                    if (!MeshUtil::MergeSkinnedMeshes(group.m_SkinnedMesh.get(), skinned, true))
                        log::warn.GetStream() << "The body of " << path.c_str()
                                                 << " does not merge into its mesh group\n";
                }
            }
            // Tried with each mesh file in turn until one yields data, even when the model itself
            // did not load; data inherited from a base is kept. The path is the model's with
            // another ending: "/published/models/a.m3g" gives "/published/models/a.bin". A dot
            // before the last slash belongs to a folder and is left alone.
            if (!group.m_AnimData) {
                std::string bin(path.c_str());
                const size_t dot = bin.find_last_of('.');
                const size_t slash = bin.find_last_of('/');
                if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                    bin.erase(dot);
                group.m_AnimData = AnimData3D::GetAnimData3D(bin + ".bin");
            }
        }
    });
}

void MAZModelAssembly::LoadBaseModels()
{
    m_BaseModels.clear();
    ForEachRecord(m_Factory, "basemodels", [&](const serialization::Object& record) {
        const auto group = m_MeshGroups.find(record.Get<Symbol>("mesh_group", Symbol()));
        // Copies the group's pointers and not its tree, so a base model and its mesh group share
        // the same nodes. That is why CreateFXMaskStream can work on the groups after this and
        // still reach the base models. A later record of the same name replaces the earlier one.
        if (group != m_MeshGroups.end())
            m_BaseModels[record.Get<Symbol>("name", Symbol())] = group->second;
    });
}

// Gives each body a second set of texture coordinates that holds one byte a vertex: 127 where x is
// above 0 and 0 elsewhere, including the middle line. TextureSubmesh points unit 1 at this set for
// an effect mapped to the left or right side. Groups without a body or without position data are
// passed over.
void MAZModelAssembly::CreateFXMaskStream()
{
    for (auto& [name, group] : m_MeshGroups) {
        ::m3g::VertexBuffer* buffer = group.m_SkinnedMesh ? group.m_SkinnedMesh->GetVertexBuffer() : nullptr;
        float scaleBias[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
        ::m3g::VertexArray* positions = buffer ? buffer->GetPositions(scaleBias) : nullptr;
        if (!positions || !positions->GetData())
            continue;
        const int count = positions->GetVertexCount();
        ReferenceCountedPointer<::m3g::VertexArray> mask(new ::m3g::VertexArray(count, 1, ::m3g::VertexArray::BYTE));
        if (!mask->GetData())
            continue;
        auto* sides = static_cast<int8_t*>(mask->GetData());
        for (int vertex = 0; vertex < count; ++vertex) {
            // The side is judged on the real coordinate, after scale and bias: a stored 10 with
            // scale 0.5 and bias -6 is -1 and counts as not left, though the stored number is
            // positive.
            const bool left = PositionX(*positions, vertex) * scaleBias[0] + scaleBias[1] > 0.0f;
            sides[size_t(vertex) * mask->GetVertexStride()] = left ? 127 : 0;
        }
        buffer->SetTexCoords(1, mask.get(), 1.0f, nullptr);
    }
}

const MAZModelAssembly::MeshGroup* MAZModelAssembly::LazyLoad(const Symbol& baseModel, bool withMaskStream)
{
    // An empty map is the sign that nothing is loaded, both at the start and after LockAndForget.
    // The order matters: the base models are built from the mesh groups. The caller holds
    // m_ModelsMutex, and the pointer returned is good for as long as it does.
    if (m_BaseModels.empty()) {
        LoadMeshGroups();
        LoadBaseModels();
        if (withMaskStream)
            CreateFXMaskStream();
        // Every submesh a copy is dressed on has an appearance: given once
        // to the loaded base models, which nothing changes after, rather
        // than looked for at every copy.
        for (auto& [name, base] : m_BaseModels) {
            MeshUtil::ForEachMesh(base.m_Node.get(), [](::m3g::Mesh& mesh) {
                for (int index = 0; index < mesh.GetSubmeshCount(); ++index) {
                    ::m3g::Submesh* submesh = mesh.GetSubmesh(index);
                    if (submesh && !submesh->GetAppearance())
                        submesh->SetAppearance(new ::m3g::Appearance());
                }
            });
        }
    }
    const auto found = m_BaseModels.find(baseModel);
    return found == m_BaseModels.end() || !found->second.m_Node ? nullptr : &found->second;
}

::m3g::Node* MAZModelAssembly::CreateModel(const MAZDescription& record, bool display)
{
    // Held until the copy is dressed, since the base models, the texts and the images are all
    // shared between calls. The assembly keeps no reference to the finished copy, so the caller
    // has to take one.
    const std::lock_guard<std::mutex> lock(m_ModelsMutex);
    const Symbol baseModel = record.GetBaseModel();
    const MeshGroup* base = LazyLoad(baseModel, true);
    if (!base)
        return nullptr;
    ::m3g::Node* copy = ::m3g::m3g_cast<::m3g::Node>(base->m_Node->Duplicate());
    if (!copy)
        return nullptr;
    // Done before Optimize, so that it works on the animation targets that are left. Models for
    // display keep their camera-aligned nodes.
    if (!display)
        StripCameraAlignedNodes(copy->GetAnimationGroup(), copy);
    if (::m3g::AnimationGroup* animation = copy->GetAnimationGroup())
        animation->Optimize();
    ApplyModelAppearance(copy, record, baseModel, display);
    return copy;
}

::m3g::Node* MAZModelAssembly::ModifyModel(::m3g::Node* root, const MAZDescription& record, bool display)
{
    const std::lock_guard<std::mutex> lock(m_ModelsMutex);
    // The short way comes first, because it needs neither the base model nor a load: the memory in
    // the root and the cached texts are enough. When it declines it has changed nothing, and the
    // whole pass can start from the model as it was.
    if (root && RedressChangedColours(root, record, display))
        return root;
    const Symbol baseModel = record.GetBaseModel();
    // Here the base model is merely required to exist. The tree is dressed in place and not
    // rebuilt, so a null result leaves the root as it was.
    if (!root || !LazyLoad(baseModel, false))
        return nullptr;
    ApplyModelAppearance(root, record, baseModel, display);
    return root;
}

std::shared_ptr<AnimData3D> MAZModelAssembly::GetAnimData3D(const MAZDescription& record)
{
    const std::lock_guard<std::mutex> lock(m_ModelsMutex);
    // Does not load anything: the data is null until a model has been created or dressed since the
    // start or the last LockAndForget.
    const auto found = m_BaseModels.find(record.GetBaseModel());
    return found == m_BaseModels.end() ? nullptr : found->second.m_AnimData;
}

void MAZModelAssembly::ApplyModelAppearance(::m3g::Node* root, const MAZDescription& record,
                                            const Symbol& baseModel, bool display)
{
    using Type = MAZDescription;
    const PartTexts& leftEye = Texts(baseModel, Type::LeftEyeType, record.m_LeftEye, Symbol());
    const PartTexts& rightEye = Texts(baseModel, Type::RightEyeType, record.m_RightEye, Symbol());
    const PartTexts& skin = Texts(baseModel, Type::SkinType, record.m_Skin, Symbol());
    const PartTexts& hair = Texts(baseModel, Type::HairType, record.m_Hair, record.m_HairColor);
    const PartTexts* head = &Texts(baseModel, Type::HeadType, record.m_Head, record.m_HeadColor);
    const PartTexts& torso = Texts(baseModel, Type::TorsoType, record.m_Torso, record.m_TorsoColor);
    const PartTexts& legs = Texts(baseModel, Type::LegsType, record.m_Legs, record.m_LegsColor);
    const PartTexts& feet = Texts(baseModel, Type::FeetType, record.m_Feet, record.m_FeetColor);
    const PartTexts& fx = Texts(baseModel, Type::FxType, record.m_Fx, record.m_FxColor);
    const PartTexts& accessory = Texts(baseModel, Type::AccessoryType, record.m_Accessory, record.m_AccessoryColor);

    // An effect on the head replaces the head.
    const CString& effectType = fx.m_Type;
    // The effect brings its own head texture, so the mesh id now comes from the default head and
    // the record's head with its colour is not used. The id remembered for the head slot below is
    // the default head's as well.
    if (effectType == "Head")
        head = &Texts(baseModel, Type::HeadType, Symbol("defaulthead"), Symbol());

    int leftEyeID = leftEye.m_MeshID;
    int rightEyeID = rightEye.m_MeshID;
    // AddEntry drops an id of 0, so an eye whose record names no mesh would otherwise go undressed
    // and be hidden.
    if (leftEyeID == 0)
        leftEyeID = USERID_SM_EYE_LEFT;
    if (rightEyeID == 0)
        rightEyeID = USERID_SM_EYE_RIGHT;

    CString effectTexture;
    int mapping = kMappingMirrored;
    // An effect without a part record or a type leaves the texture empty and the mapping mirrored.
    if (fx.m_Part && !effectType.empty()) {
        effectTexture = fx.m_ColourTexture;
        mapping = fx.m_Mapping;
    }

    // Each use gets a texture of its own over the image the cache shares.
    const auto load = [&](const CString& name) -> ReferenceCountedPointer<::m3g::Texture2D> {
        ::m3g::Image2D* image = Image(name);
        if (!image)
            return nullptr;
        ReferenceCountedPointer<::m3g::Texture2D> texture(new ::m3g::Texture2D(image));
        texture->SetFiltering(::m3g::Texture2D::FILTER_NEAREST, ::m3g::Texture2D::FILTER_LINEAR);
        return texture;
    };
    const auto single = [&](const CString& name) {
        TextureEntry entry;
        entry.m_Units[0] = load(name);
        return entry;
    };
    const auto textureSet = [&](const CString& a, const CString& b, const CString& c) {
        TextureEntry entry;
        entry.m_Units[0] = load(a);
        entry.m_Units[1] = load(b);
        entry.m_Units[2] = load(c);
        entry.m_Mapping = mapping;
        // The decal blend lets the texture below show through where the effect is transparent, so
        // it makes sense only over a base. Clamping keeps the effect from repeating beyond its
        // edges.
        if (entry.m_Units[0] && entry.m_Units[1]) {
            entry.m_Units[1]->SetBlending(::m3g::Texture2D::FUNC_DECAL);
            entry.m_Units[1]->SetWrapping(::m3g::Texture2D::WRAP_CLAMP, ::m3g::Texture2D::WRAP_CLAMP);
        }
        if (entry.m_Units[2])
            entry.m_Units[2]->SetBlending(::m3g::Texture2D::FUNC_DECAL);
        return entry;
    };
    // The body rule of a clothed slot: the effect over the skin under the
    // clothing, the clothing over the skin, or the clothing alone.
    const auto clothed = [&](const CString& base, const CString& clothing, bool overlay, bool effectHere) {
        // The effect takes precedence over the overlay flag. With a "Legs" effect the legs get
        // skin, effect and clothing on units 0, 1 and 2; without one, overlay gives skin and
        // clothing on 0 and 2, and no overlay gives the clothing alone on 0.
        if (effectHere)
            return textureSet(base, effectTexture, clothing);
        if (overlay)
            return textureSet(base, CString(), clothing);
        return single(clothing);
    };

    Dressing dressing;
    dressing.m_Display = display;
    AddEntry(dressing.m_Attachments, leftEyeID, single(leftEye.m_Texture));
    AddEntry(dressing.m_Attachments, rightEyeID, single(rightEye.m_Texture));
    AddEntry(dressing.m_Attachments, fx.m_MeshID, single(fx.m_ColourTexture));
    // Hair is entered in both tables because it may be a submesh of the body or a mesh of its own
    // under the skeleton. When it is the latter its id ends up in m_Outside, and a change of hair
    // colour takes the whole pass.
    AddEntry(dressing.m_Attachments, hair.m_MeshID, single(hair.m_ColourTexture));

    // The order decides when two slots share an id, as the later entry replaces the earlier: a
    // head with the hair's id wins over the hair.
    AddEntry(dressing.m_Body, hair.m_MeshID, single(hair.m_ColourTexture));
    AddEntry(dressing.m_Body, leftEyeID, single(leftEye.m_Texture));
    AddEntry(dressing.m_Body, rightEyeID, single(rightEye.m_Texture));
    AddEntry(dressing.m_Body, head->m_MeshID,
             clothed(skin.m_SkinTextures[0], head->m_ColourTexture, true, effectType == "Head"));
    AddEntry(dressing.m_Body, torso.m_MeshID,
             clothed(skin.m_SkinTextures[1], torso.m_ColourTexture, true, effectType == "Torso"));
    AddEntry(dressing.m_Body, legs.m_MeshID,
             clothed(skin.m_SkinTextures[2], legs.m_ColourTexture, legs.m_Overlay, effectType == "Legs"));
    AddEntry(dressing.m_Body, feet.m_MeshID,
             clothed(skin.m_SkinTextures[3], feet.m_ColourTexture, feet.m_Overlay, effectType == "Feet"));
    AddEntry(dressing.m_Body, accessory.m_MeshID, single(accessory.m_ColourTexture));
    // The shadow's texels alone are what multiplies the ground: the quad's
    // own colour, dark and translucent for an alpha blend, would blacken it.
    dressing.m_Shadow = load(CString(kShadowTexture));
    if (dressing.m_Shadow)
        dressing.m_Shadow->SetBlending(::m3g::Texture2D::FUNC_REPLACE);

    VisitMeshes(root, [&](::m3g::Mesh& found) {
        if (!IsSkinnedBody(found))
            return false;
        ::m3g::SkinnedMesh* body = found.AsSkinnedMesh();
        dressing.m_BodyMesh = body;
        // This walk covers the body and the meshes under its skeleton, and the attachment pass
        // then goes over the skeleton's meshes again. The order matters: for those meshes the
        // attachment table has the last word, and one it does not know is switched off whatever
        // the body pass laid on it.
        VisitMeshes(body, [&](::m3g::Mesh& mesh) {
            BodyStep(mesh, dressing);
            return false;
        });
        VisitMeshes(body->GetSkeleton(), [&](::m3g::Mesh& mesh) { return AttachmentStep(mesh, dressing, true); });
        // Ends the search, so just the first body in the tree is dressed.
        return true;
    });
    VisitMeshes(root, [&](::m3g::Mesh& mesh) { return AttachmentStep(mesh, dressing, false); });

    // Written at the very end, from the ids and results of this pass, so that a later
    // RedressChangedColours can tell what lies where without repeating it.
    DressingMemory memory;
    memory.m_Assembly = this;
    memory.m_Root = root;
    memory.m_Generation = m_Generation;
    memory.m_Display = display;
    memory.m_Age = record.m_Age;
    memory.m_Sex = record.m_Sex;
    memory.m_BaseModel = baseModel;
    for (int field = 0; field < kDressedFieldCount; ++field)
        memory.m_Fields[field] = record.*kDressedFields[field];
    // The order must be that of BodySlot, because RedressChangedColours picks an id out of this
    // array by slot.
    const int bodyIDs[kBodySlotCount] = {hair.m_MeshID,  leftEyeID,      rightEyeID,    head->m_MeshID,
                                         torso.m_MeshID, legs.m_MeshID, feet.m_MeshID, accessory.m_MeshID};
    std::copy(std::begin(bodyIDs), std::end(bodyIDs), memory.m_BodyIDs);
    memory.m_Outside = dressing.m_Outside;
    if (const ::m3g::Group* group = root->AsGroup()) {
        for (int index = 0; index < group->GetChildCount(); ++index) {
            if (group->GetChild(index) == dressing.m_BodyMesh)
                memory.m_BodyIndex = index;
        }
    }
    memory.Write(*root);
}

bool MAZModelAssembly::RedressChangedColours(::m3g::Node* root, const MAZDescription& record, bool display)
{
    DressingMemory memory;
    // Read fails for a root that was not dressed yet or is a duplicate. With age and sex
    // unchanged, the remembered base model stands in for the record's further down. All the
    // refusals in this function come before the first change to the model, so a false leaves it
    // untouched.
    if (!memory.Read(*root) || memory.m_Assembly != this || memory.m_Generation != m_Generation ||
        memory.m_Display != display || memory.m_Age != record.m_Age || memory.m_Sex != record.m_Sex)
        return false;
    // An effect may replace the head and lies under the clothing: the whole
    // pass lays it.
    if (record.m_Fx != Symbol() || memory.m_Fields[kFxField] != Symbol())
        return false;
    for (int field = 0; field < kDressedFieldCount; ++field) {
        // A different part can mean another mesh, and skin or eyes have no colour slot, so any
        // change besides a slot's colour goes to the whole pass.
        if (record.*kDressedFields[field] != memory.m_Fields[field] && !IsColourField(kDressedFields[field]))
            return false;
    }
    ::m3g::SkinnedMesh* body = FindBody(root, memory.m_BodyIndex);
    if (!body)
        return false;
    const auto inBody = [&](int id) {
        // Zero marks an empty slot in the remembered ids, so it is excluded first; otherwise a
        // submesh without an id would match such a slot.
        return id != 0 && std::find(std::begin(memory.m_BodyIDs), std::end(memory.m_BodyIDs), id) !=
                              std::end(memory.m_BodyIDs);
    };
    // Every changed colour must lie on the body's own submeshes alone, under
    // an id no other slot shares; else the whole pass dresses the model.
    const ColourSlot* changed[std::size(kColourSlots)];
    int changedCount = 0;
    for (const ColourSlot& slot : kColourSlots) {
        if (record.*slot.m_Color == memory.m_Fields[slot.m_Field])
            continue;
        const int id = memory.m_BodyIDs[slot.m_Slot];
        // If torso and legs share an id, the count is 2 and the later slot's texture is what the
        // submesh shows; changing the torso's colour alone would then put the wrong texture on it.
        if (id == 0 || memory.m_Outside.Has(id) ||
            std::count(std::begin(memory.m_BodyIDs), std::end(memory.m_BodyIDs), id) != 1)
            return false;
        // An unchanged record leaves this list empty: the function then touches no texture and
        // still returns true.
        changed[changedCount++] = &slot;
    }

    const int parentID = ParentID(*body);
    const Symbol baseModel = memory.m_BaseModel;
    for (int index = 0; index < changedCount; ++index) {
        const ColourSlot& slot = *changed[index];
        const int id = memory.m_BodyIDs[slot.m_Slot];
        const Symbol part = record.*slot.m_Part;
        const Symbol colour = record.*slot.m_Color;
        const PartTexts& texts = Texts(baseModel, *slot.m_Type, part, colour);
        // Follows the rule of `clothed` without an effect: over the skin the clothing is on unit
        // 2, alone on unit 0. Legs whose part says overlay change unit 2 and keep the skin on unit
        // 0.
        const bool overSkin = slot.m_Unit == ColourUnit::OverSkin ||
                              (slot.m_Unit == ColourUnit::AsThePartSays && texts.m_Overlay);
        const int unit = overSkin ? 2 : 0;
        ReferenceCountedPointer<::m3g::Texture2D> texture;
        // Without an image the texture stays null, and setting it below clears the unit, just as
        // the whole pass would leave it.
        if (::m3g::Image2D* image = Image(texts.m_ColourTexture)) {
            {
                texture = new ::m3g::Texture2D(image);
                texture->SetFiltering(::m3g::Texture2D::FILTER_NEAREST, ::m3g::Texture2D::FILTER_LINEAR);
                if (overSkin)
                    texture->SetBlending(::m3g::Texture2D::FUNC_DECAL);
            }
        }
        for (int each = 0; each < body->GetSubmeshCount(); ++each) {
            ::m3g::Submesh* submesh = body->GetSubmesh(each);
            if (!submesh)
                continue;
            // The entry the whole pass gave this submesh: by its own id, its
            // mesh's parent's, or its mesh's.
            int resolved = submesh->GetUserID();
            // Mirrors the order in BodyStep: the submesh's own id, then the parent's, then the
            // mesh's.
            if (!inBody(resolved))
                resolved = inBody(parentID) ? parentID : body->GetUserID();
            if (resolved != id)
                continue;
            ::m3g::Appearance* appearance = ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance());
            // The whole pass gave each dressed submesh a copy of its own; one
            // held elsewhere too is copied again rather than changed for all.
            if (!appearance || appearance->GetReferenceCount() != 1) {
                ReferenceCountedPointer<::m3g::Appearance> copy(
                    appearance ? ::m3g::m3g_cast<::m3g::Appearance>(appearance->Duplicate()) : new ::m3g::Appearance());
                if (!copy)
                    continue;
                submesh->SetAppearance(copy.get());
                appearance = copy.get();
            }
            appearance->SetTexture(unit, texture.get());
            submesh->SetVisible(true);
        }
        // Brings the memory up to date slot by slot; it is written back once after the loop, so
        // that the next comparison starts from the colours now worn.
        memory.m_Fields[slot.m_Field] = record.*slot.m_Color;
    }
    memory.Write(*root);
    return true;
}

void MAZModelAssembly::QueueRelease(const CString& textureName)
{
    if (textureName.empty())
        return;
    auto release = std::make_shared<DelayedTextureRelease>();
    release->m_Path = Path::Join(kTextureFolder, textureName);
    // Takes this mutex and not the models', so a release can be queued while a model is being
    // dressed.
    const std::lock_guard<std::mutex> lock(m_ReleaseMutex);
    m_ReleaseQueue.push_back(std::move(release));
}

void MAZModelAssembly::UncacheTextures(const Symbol& baseModel, const MAZDescription::PartType& type,
                                       const Symbol& part, const Symbol& color)
{
    const serialization::Object record = FindPart(m_Factory, baseModel, type, part);
    // The type is recognised by its address, so callers have to pass the constants of
    // MAZDescription and not copies of them. Skin carries four textures in its part record, a
    // coloured type one in its colour record, and a type that is neither queues nothing.
    if (&type == &MAZDescription::SkinType) {
        for (const char* key : { "head_texture", "torso_texture", "legs_texture", "feet_texture" })
            QueueRelease(Text(record, key));
    } else if (type.m_HasColor) {
        QueueRelease(Text(FindPartColor(m_Factory, baseModel, type, part, color), "texture"));
    }
}

void MAZModelAssembly::UncacheTextures(const MAZDescription& oldRecord, const MAZDescription& newRecord)
{
    const Symbol base = oldRecord.GetBaseModel();
    // Parts are looked up by base model, so with another base the same names can stand for other
    // textures, and all of the old ones are queued. With the same base, a change of hair colour
    // alone queues just the old hair texture.
    const bool same = newRecord.GetBaseModel() == base;
    if (!same || oldRecord.m_Skin != newRecord.m_Skin)
        UncacheTextures(base, MAZDescription::SkinType, oldRecord.m_Skin, Symbol());
    for (const MAZDescription::PartType* type :
         { &MAZDescription::HairType, &MAZDescription::HeadType, &MAZDescription::TorsoType, &MAZDescription::LegsType,
           &MAZDescription::FeetType, &MAZDescription::FxType, &MAZDescription::AccessoryType }) {
        if (!same || oldRecord.GetPart(*type) != newRecord.GetPart(*type) ||
            oldRecord.GetPartColor(*type) != newRecord.GetPartColor(*type))
            UncacheTextures(base, *type, oldRecord.GetPart(*type), oldRecord.GetPartColor(*type));
    }
}

void MAZModelAssembly::UncacheTextures(const MAZDescription& record)
{
    const Symbol base = record.GetBaseModel();
    // At most eleven textures: four of the skin and one for each of the seven coloured types.
    UncacheTextures(base, MAZDescription::SkinType, record.m_Skin, Symbol());
    for (const MAZDescription::PartType* type :
         { &MAZDescription::HairType, &MAZDescription::HeadType, &MAZDescription::TorsoType, &MAZDescription::LegsType,
           &MAZDescription::FeetType, &MAZDescription::FxType, &MAZDescription::AccessoryType })
        UncacheTextures(base, *type, record.GetPart(*type), record.GetPartColor(*type));
}

void MAZModelAssembly::OnUpdate()
{
    // The due paths are collected under the queue's mutex and dealt with after it is released, so
    // this function does not hold both mutexes at once and cannot set up a deadlock between them.
    std::vector<CString> due;
    {
        const std::lock_guard<std::mutex> lock(m_ReleaseMutex);
        for (auto it = m_ReleaseQueue.begin(); it != m_ReleaseQueue.end();) {
            // Counted down before the test: an entry that stands at 2 drops to 1 on the first
            // update and stays, then reaches 0 on the second and is taken out.
            if (--(*it)->m_Countdown <= 0) {
                due.push_back((*it)->m_Path);
                it = m_ReleaseQueue.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (due.empty())
        return;
    {
        // The assembly lets go of the images first, so the cache's release
        // frees them.
        const std::lock_guard<std::mutex> lock(m_ModelsMutex);
        // The length of the folder and the slash after it, so that "/published/textures_maz/a.m3g"
        // gives back "a.m3g", the name under which Image filed it. Erasing the entry also lets the
        // next dressing ask the cache for that texture again.
        const size_t folder = std::strlen(kTextureFolder) + 1;
        for (const CString& path : due) {
            if (path.size() > folder)
                m_Images.erase(CString(path.substr(folder)));
        }
    }
    // Called with neither mutex held. The paths have already left the queue, so without a cache
    // they are simply forgotten.
    if (qf::m3g::ObjectCache* cache = Cache()) {
        for (const CString& path : due)
            cache->ReleaseObjects(path);
    }
}

std::vector<MAZModelAssembly::DelayedTextureRelease> MAZModelAssembly::GetReleaseQueue() const
{
    std::vector<DelayedTextureRelease> copy;
    const std::lock_guard<std::mutex> lock(m_ReleaseMutex);
    // Copies the entries and not the pointers, so the countdowns in the result stand still while
    // OnUpdate goes on with the real ones.
    for (const std::shared_ptr<DelayedTextureRelease>& release : m_ReleaseQueue)
        copy.push_back(*release);
    return copy;
}

} // namespace qf::app
