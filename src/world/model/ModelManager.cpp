// Appearance preparation, hemisphere maps, highlight, tint and the particle
// effect cache.
#include "world/model/ModelManager.h"

#include "world/model/MeshUtil.h"
#include "world/model/ResourceManager.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/IFFCodec.h"
#include "qf/m3g/MeshUtil.h"
#include "qf/m3gext/Visit.h"
#include "qf/particles/CachedParticleEffect.h"
#include "qf/particles/ParticleEffect.h"
#include "qf/particles/ParticleLoader.h"
#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/Deserializer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

namespace qf::app {

// Prepares the materials of loaded M3G trees and hands out the textures and particle effects that
// go with them. Appearance work walks a node tree and edits each submesh's appearance, copying it
// first where the change must not reach other users of the same loaded object. Tinting can walk a
// tree each time, or gather targets once and recolour them cheaply afterwards; highlight and tint
// pass over the same appearances through one shared test. Hemisphere images are loaded on first
// use and kept in the instance, while cached particle effects sit in this static map, keyed by
// path and scale. Two geometry helpers at the end need no state.
ModelManager::EffectCacheMap ModelManager::s_EffectCaches;

size_t ModelManager::KeyHash::operator()(const std::string& key) const
{
    // This is 32-bit FNV-1: multiply first, then xor the byte, with unsigned wrap-around as part
    // of the method. An empty key yields the starting value itself. The bytes are read as unsigned
    // char, so characters above 127 hash the same whether or not plain char is signed.
    uint32_t hash = 2166136261u;
    for (unsigned char byte : key)
        hash = (hash * 16777619u) ^ byte;
    return hash;
}

ModelManager* ModelManager::GetInstance()
{
    // Built on the first call and kept until the program exits, so the returned pointer is never
    // null and callers must not delete it.
    static ModelManager s_Instance;
    return &s_Instance;
}

ModelManager::~ModelManager() = default;

namespace {

// The appearances of every mesh of the tree's walk, submesh by submesh, as
// highlight and tint reach them.
template <class Function>
void ForEachAppearance(::m3g::Node* node, const Function& function)
{
    MeshUtil::ForEachMesh(node, [&function](::m3g::Mesh& mesh) {
        for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
            ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
            ::m3g::Appearance* appearance =
                submesh ? ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance()) : nullptr;
            // A submesh with no appearance, or with one that is not a full Appearance, is passed
            // over. The mesh goes along with the appearance because tinting reads its alpha from
            // the mesh's vertex buffer.
            if (appearance)
                function(mesh, *appearance);
        }
    });
}

// Each constant is turned into a Symbol and compared by its integer value, the same form in which
// nodes carry their user IDs.
bool IsOneOf(int value, std::initializer_list<SymbolConstant> constants)
{
    for (SymbolConstant constant : constants) {
        if (value == int(Symbol(constant)))
            return true;
    }
    return false;
}

// Layer -1, depth offset units -5, no depth writes, on a compositing mode of
// its own so that nothing sharing the loaded mode changes with it.
void MakeFloorShadow(::m3g::AppearanceBase& appearance)
{
    // M3G draws layers in ascending order, so -1 puts the shadow ahead of the default layer 0. As
    // it writes no depth, it cannot block what is drawn after it.
    appearance.SetLayer(-1);
    midp::ReferenceCountedPointer<::m3g::CompositingMode> mode;
    if (::m3g::CompositingMode* loaded = appearance.GetCompositingMode())
        mode = ::m3g::m3g_cast<::m3g::CompositingMode>(loaded->Duplicate());
    else
        mode = new (std::nothrow)::m3g::CompositingMode();
    // Without a mode of its own the shadow keeps the loaded one unchanged; only the layer set
    // above stays in effect.
    if (!mode)
        return;
    // A negative offset pulls the surface towards the viewer in depth, so a shadow lying in the
    // plane of the floor does not flicker against it.
    mode->SetDepthOffset(0.0f, -5.0f);
    mode->SetDepthWriteEnable(false);
    appearance.SetCompositingMode(mode.get());
}

int CurrentMinuteOfDay()
{
    // Both the engine and its scene may be absent, so each is tested before use.
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    // Without a scene there is no clock: the day starts at minute 0.
    return scene ? scene->GetGameTime() : 0;
}

} // namespace

// Gives every submesh below the node an appearance of its own, so later edits do not reach other
// meshes that share the loaded one. Groups are followed through their children; the skeleton of a
// skinned mesh is not entered. The copy is shallow: textures and the compositing mode are still
// shared, which is why MakeFloorShadow duplicates the mode as well.
void ModelManager::DuplicateAppearance(::m3g::Node* node)
{
    if (!node)
        return;
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            DuplicateAppearance(group->GetChild(i));
        return;
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(node);
    if (!mesh)
        return;
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
        if (!submesh || !submesh->GetAppearance())
            continue;
        // The pointer holds the new copy until the submesh takes it over. If duplication fails,
        // the submesh simply keeps its shared appearance.
        midp::ReferenceCountedPointer<::m3g::Object3D> copy(submesh->GetAppearance()->Duplicate());
        if (!copy)
            continue;
        // A duplicated M3G object still refers to the animation tracks of its source, so the
        // tracks are dealt with before the copy goes into use.
        qf::m3g::MeshUtil::DuplicateAnimationTracks(*copy);
        submesh->SetAppearance(::m3g::m3g_cast<::m3g::AppearanceBase>(copy.get()));
    }
}

// Makes the loaded tree ready for drawing. Groups marked as door or window faces get private
// appearances on their direct mesh children, the floor shadow group also gets its shadow settings,
// and every mesh reached has depth writes turned off on its MODULATE modes. The second parameter
// is only passed down the recursion.
void ModelManager::ApplyAppearances(::m3g::Node* node, int unused)
{
    if (!node)
        return;
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node)) {
        // The children are finished before this group's own ID is looked at. The copies made below
        // therefore start from appearances whose depth writes have already been settled.
        for (int i = 0; i < group->GetChildCount(); ++i)
            ApplyAppearances(group->GetChild(i), unused);
        const int id = group->GetUserID();
        const bool frame = IsOneOf(id, {USERID_MESH_DOOR_NORTHFACES_FRAME, USERID_MESH_DOOR_NORTHFACES_PANE,
                                        USERID_MESH_DOOR_SOUTHFACES_FRAME, USERID_MESH_DOOR_SOUTHFACES_PANE,
                                        USERID_MESH_WINDOW_NORTHFACES_FRAME, USERID_MESH_WINDOW_SOUTHFACES_FRAME});
        const bool shadow = id == int(Symbol(USERID_MESH_SHADOW_FLOOR));
        if (!frame && !shadow)
            return;
        for (int i = 0; i < group->GetChildCount(); ++i) {
            ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(group->GetChild(i));
            if (!mesh)
                continue;
            // The copy has to come before MakeFloorShadow, which sets the layer directly on the
            // appearance and would otherwise move every mesh sharing it.
            DuplicateAppearance(mesh);
            if (!shadow)
                continue;
            for (int s = 0; s < mesh->GetSubmeshCount(); ++s) {
                ::m3g::Submesh* submesh = mesh->GetSubmesh(s);
                if (submesh && submesh->GetAppearance())
                    MakeFloorShadow(*submesh->GetAppearance());
            }
        }
        return;
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(node);
    if (!mesh)
        return;
    // The skeleton is not a child in the group sense, so meshes attached to bones are reached only
    // through this step.
    if (::m3g::SkinnedMesh* skinned = mesh->AsSkinnedMesh())
        ApplyAppearances(skinned->GetSkeleton(), unused);
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
        ::m3g::CompositingMode* mode =
            submesh && submesh->GetAppearance() ? submesh->GetAppearance()->GetCompositingMode() : nullptr;
        // MODULATE multiplies what is already in the frame, so such a surface lets the background
        // show through. If it wrote depth, things drawn later behind it would be cut out. The mode
        // is changed in place, so everything sharing it sees the change.
        if (mode && mode->GetBlending() == ::m3g::CompositingMode::MODULATE && mode->IsDepthWriteEnabled())
            mode->SetDepthWriteEnable(false);
    }
}

// Sets texture unit 0 on each matching appearance in place, so other submeshes sharing that
// appearance change too. A userID whose integer value is 0 matches every appearance; otherwise the
// appearance's own user ID must be equal.
void ModelManager::ReplaceTexture(::m3g::Node* node, const CString& textureName, const Symbol& userID)
{
    const int wanted = int(userID);
    qf::m3g::Visit<::m3g::Submesh>(node, [&](::m3g::Submesh* submesh) {
        ::m3g::Appearance* appearance = ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance());
        if (!appearance || (wanted != 0 && wanted != appearance->GetUserID()))
            return false;
        // Loaded inside the visit, so nothing is read when no appearance matches. A failed load
        // leaves the old texture in place.
        midp::ReferenceCountedPointer<::m3g::Texture2D> texture = ResourceManager::LoadM3GTexture2D(textureName);
        if (!texture)
            return false;
        texture->SetFiltering(LEVEL_FILTER_NEAREST, IMAGE_FILTER_LINEAR);
        appearance->SetTexture(0, texture.get());
        return false;
    });
}

midp::ReferenceCountedPointer<::m3g::Image2D> ModelManager::GetHemisphereMapImage()
{
    // The choice between day and night is made once: while an image is held, later calls return it
    // without looking at the clock. If the chosen image failed to load, the next call tries again.
    if (m_HemisphereImage)
        return m_HemisphereImage;
    m_DayImage = ResourceManager::LoadM3GImage2D("textures/texture_envmap_garage_day.m3g");
    m_NightImage = ResourceManager::LoadM3GImage2D("textures/texture_envmap_garage_night.m3g");
    const int minute = CurrentMinuteOfDay();
    // Minutes 361 to 1139 (06:01 to 18:59) count as day. Minute 360 and minute 1140 both give the
    // night image, and so does the 0 returned when there is no scene.
    m_HemisphereImage = minute < 361 || minute > 1139 ? m_NightImage : m_DayImage;
    return m_HemisphereImage;
}

midp::ReferenceCountedPointer<::m3g::Image2D> ModelManager::GetBurnHemisphereMapImage()
{
    if (!m_BurntImage)
        m_BurntImage = ResourceManager::LoadM3GImage2D("textures/texture_objectpaintover_burnt.m3g");
    return m_BurntImage;
}

midp::ReferenceCountedPointer<::m3g::Texture2D> ModelManager::AddHemisphereMap(::m3g::Node* node, bool burnt)
{
    midp::ReferenceCountedPointer<::m3g::Image2D> image = burnt ? GetBurnHemisphereMapImage() : GetHemisphereMapImage();
    // If the image could not be loaded, a texture without an image is still made, applied and
    // returned. Null comes back only when the allocation fails.
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(
        image ? new (std::nothrow)::m3g::Texture2D(image.get()) : new (std::nothrow)::m3g::Texture2D());
    if (!texture)
        return nullptr;
    texture->SetFiltering(LEVEL_FILTER_NEAREST, IMAGE_FILTER_LINEAR);
    // The burnt map is laid over the base texture as a decal, while the environment map adds its
    // light to it.
    texture->SetBlending(burnt ? TEXTURE_BLEND_DECAL : TEXTURE_BLEND_ADD);
    ApplyHemisphereMappedTexture(node, texture.get());
    return texture;
}

// Only the first submesh's appearance is asked for the hemisphere marker, but when it is there all
// submeshes of the mesh receive the texture. Skeletons of skinned meshes are not entered.
void ModelManager::ApplyHemisphereMappedTexture(::m3g::Node* node, ::m3g::Texture2D* texture)
{
    if (!node)
        return;
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            ApplyHemisphereMappedTexture(group->GetChild(i), texture);
        return;
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(node);
    if (!mesh || mesh->GetSubmeshCount() == 0)
        return;
    ::m3g::Submesh* first = mesh->GetSubmesh(0);
    ::m3g::AppearanceBase* appearance = first ? first->GetAppearance() : nullptr;
    if (appearance && !appearance->GetUserData(kHemisphereMapUserData).IsEmpty())
        ApplyHemisphereMapCoords(mesh, texture);
}

void ModelManager::ApplyHemisphereMapCoords(::m3g::Mesh* mesh, ::m3g::Texture2D* texture)
{
    ::m3g::VertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
    ::m3g::VertexArray* normals = buffer ? buffer->GetNormals() : nullptr;
    // The normals double as texture coordinates below, and the fixed scale there fits only three
    // signed bytes per normal.
    if (!normals || normals->GetComponentCount() != 3 || normals->GetComponentType() != ::m3g::VertexArray::BYTE)
        return;
    // Coordinates already in set 1 are kept, which also covers a second mesh sharing this vertex
    // buffer. The cast only picks the float overload of GetTexCoords.
    if (!buffer->GetTexCoords(1, static_cast<float*>(nullptr))) {
        const float bias[3] = {0.0f, 0.0f, 0.0f};
        // The scale brings byte normals to about -1 to 1: 127 becomes 0.996 and -128 becomes
        // -1.004. The array is reused, not copied.
        buffer->SetTexCoords(1, normals, 1.0f / 127.5f, bias);
    }
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
        ::m3g::Appearance* appearance =
            submesh ? ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance()) : nullptr;
        if (!appearance)
            continue;
        // The map goes on a copy, so meshes that share the loaded appearance without being marked
        // stay unmapped.
        midp::ReferenceCountedPointer<::m3g::Appearance> copy(
            ::m3g::m3g_cast<::m3g::Appearance>(appearance->Duplicate()));
        if (!copy)
            continue;
        copy->SetTexture(1, texture);
        submesh->SetAppearance(copy.get());
    }
}

// Decides which appearances highlight and tint leave alone: excluded ones and those with certain
// blendings. The argument must not be null. Enabling and disabling the highlight both ask here, so
// a mode changed in between could leave a highlight on.
bool ModelManager::IsColourSkipped(const ::m3g::Appearance* appearance)
{
    if (appearance->IsExcluded())
        return true;
    const ::m3g::CompositingMode* mode = appearance->GetCompositingMode();
    // With no compositing mode M3G falls back to plain replacement, so the appearance may be
    // coloured.
    if (!mode)
        return false;
    const int blending = mode->GetBlending();
    return blending == ::m3g::CompositingMode::ALPHA_ADD || blending == ::m3g::CompositingMode::MODULATE ||
           blending == 80 || blending == 81;
}

void ModelManager::EnableHighlight(::m3g::Node* node, uint32_t colour)
{
    ForEachAppearance(node, [colour](::m3g::Mesh&, ::m3g::Appearance& appearance) {
        if (!IsColourSkipped(&appearance))
            appearance.EnableHighlight(colour);
    });
}

void ModelManager::DisableHighlight(::m3g::Node* node)
{
    ForEachAppearance(node, [](::m3g::Mesh&, ::m3g::Appearance& appearance) {
        if (!IsColourSkipped(&appearance))
            appearance.DisableHighlight();
    });
}

void ModelManager::ApplyTintColor(::m3g::Node* node, uint32_t colour)
{
    ForEachAppearance(node, [colour](::m3g::Mesh& mesh, ::m3g::Appearance& appearance) {
        if (IsColourSkipped(&appearance))
            return;
        const ::m3g::VertexBuffer* buffer = mesh.GetVertexBuffer();
        const uint32_t alpha = buffer ? buffer->GetDefaultColor() & 0xFF000000u : 0u;
        // The alpha comes from the top byte of the mesh's default colour and is or-ed in, so the
        // tint should arrive with its own top byte clear. For example, 0x00336699 on a mesh with
        // default colour 0x80FFFFFF gives 0x80336699.
        appearance.SetColor(colour | alpha);
    });
}

// Does the same as the tree version for meshes already gathered, without walking the tree. Entries
// must not be null.
void ModelManager::ApplyTintColor(const std::vector<::m3g::Mesh*>& meshes, uint32_t colour)
{
    for (::m3g::Mesh* mesh : meshes) {
        // The mesh's alpha is read once for all its submeshes.
        const ::m3g::VertexBuffer* buffer = mesh->GetVertexBuffer();
        const uint32_t tint = colour | (buffer ? buffer->GetDefaultColor() & 0xFF000000u : 0u);
        const int count = mesh->GetSubmeshCount();
        for (int i = 0; i < count; ++i) {
            ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
            ::m3g::Appearance* appearance =
                submesh ? ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance()) : nullptr;
            if (appearance && !IsColourSkipped(appearance))
                appearance->SetColor(tint);
        }
    }
}

// Records each colourable appearance with its mesh's alpha, so that a tint can be repeated without
// walking or testing again. Targets are appended, so a caller refilling a list must clear it
// first. The alpha and the skip test are fixed at this moment: gather again after appearances are
// replaced or default colours change.
void ModelManager::CollectTintTargets(::m3g::Node* node, std::vector<TintTarget>& targets)
{
    ForEachAppearance(node, [&targets](::m3g::Mesh& mesh, ::m3g::Appearance& appearance) {
        if (IsColourSkipped(&appearance))
            return;
        const ::m3g::VertexBuffer* buffer = mesh.GetVertexBuffer();
        targets.push_back({&appearance, buffer ? buffer->GetDefaultColor() & 0xFF000000u : 0u});
    });
}

void ModelManager::CollectTintTargets(const std::vector<::m3g::Mesh*>& meshes, std::vector<TintTarget>& targets)
{
    for (::m3g::Mesh* mesh : meshes) {
        const ::m3g::VertexBuffer* buffer = mesh->GetVertexBuffer();
        const uint32_t alpha = buffer ? buffer->GetDefaultColor() & 0xFF000000u : 0u;
        const int count = mesh->GetSubmeshCount();
        for (int i = 0; i < count; ++i) {
            ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
            ::m3g::Appearance* appearance =
                submesh ? ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance()) : nullptr;
            if (appearance && !IsColourSkipped(appearance))
                targets.push_back({appearance, alpha});
        }
    }
}

void ModelManager::ApplyTintColor(const std::vector<TintTarget>& targets, uint32_t colour)
{
    // No skip test is made here because CollectTintTargets has already left those appearances out.
    for (const TintTarget& target : targets)
        target.m_Appearance->SetColor(colour | target.m_Alpha);
}

::m3g::Appearance* ModelManager::ApplyTintColor(::m3g::Appearance* appearance, uint32_t colour)
{
    // There is no mesh to take an alpha from, so the colour is set exactly as given and must carry
    // its own alpha. The same pointer is returned even when it is null or skipped.
    if (appearance && !IsColourSkipped(appearance))
        appearance->SetColor(colour);
    return appearance;
}

void ModelManager::OrphanNode(::m3g::Node* node)
{
    ::m3g::Node* parent = node ? node->GetParent() : nullptr;
    // A node without a parent, or whose parent is not a Group, stays where it is. The skeleton of
    // a SkinnedMesh is such a case, as its parent is the mesh.
    if (::m3g::Group* group = parent ? ::m3g::m3g_cast<::m3g::Group>(parent) : nullptr)
        group->RemoveChild(node);
}

std::string ModelManager::MakeEffectKey(const CString& path, float scale)
{
    // The first call only measures; the second writes into a string with one extra place for the
    // terminator, which the resize then drops. A path "a" with scale 1.5 gives "a_1.500000", so
    // scales that agree to six decimals share one entry.
    const int size = std::snprintf(nullptr, 0, "%s_%f", path.c_str(), double(scale));
    if (size <= 0)
        return std::string();
    std::string key(size_t(size) + 1, '\0');
    std::snprintf(key.data(), key.size(), "%s_%f", path.c_str(), double(scale));
    key.resize(size_t(size));
    return key;
}

// Returns a new effect on each call, built from a description that is read from file once per path
// and scale. The result is null when the file could not be used.
midp::ReferenceCountedPointer<::m3g::Node> ModelManager::LoadParticleSystem(const CString& path, float scale)
{
    const std::string key = MakeEffectKey(path, scale);
    if (s_EffectCaches.find(key) == s_EffectCaches.end())
        CacheFXSystem(key, path, scale);
    // A failed file keeps its empty entry: it is not read again.
    const midp::ReferenceCountedPointer<particles::CachedParticleEffect>& cached = s_EffectCaches[key];
    if (!cached)
        return nullptr;
    midp::ReferenceCountedPointer<::m3g::Node> effect(particles::ParticleLoader::CreateParticleEffect(cached.get()));
    // Applies the state at time 0, so the effect does not start out unset before its first regular
    // update.
    if (effect)
        effect->Animate(0);
    return effect;
}

// Stores an entry only when every step succeeds; on an early return the caller's own lookup
// creates the empty one. Only the first element of Children is considered, and it must be an
// Effect.
void ModelManager::CacheFXSystem(const std::string& key, const CString& path, float scale)
{
    const std::shared_ptr<IFFChunk> form = IFFCodec::Load(path);
    const std::shared_ptr<serialization_old::DeserializationEngine> engine =
        form ? serialization_old::DeserializationEngine::Create(form) : nullptr;
    if (!engine)
        return;
    vnstl::vector<serialization_old::Deserializer> children = engine->GetRoot().GetStructArray(L"Children");
    if (children.empty() || children.front().GetTypeName() != L"Effect")
        return;
    IGameApplication* application = GetApplication();
    midp::ReferenceCountedPointer<particles::CachedParticleEffect> effect(particles::ParticleLoader::DeserializeCachedEffect(
        children.front(), scale, application ? application->GetObjectCache() : nullptr));
    if (effect)
        s_EffectCaches[key] = effect;
}

// Builds the object-to-world transform that places an object at the eye with its local -Z axis
// pointing at the target and +Y as close to up as possible. From (0, 0, 0) towards (0, 0, -5) the
// result is the identity.
void ModelManager::CreateLookAtTransform(::m3g::Transform* transform, const float* eye, const float* target)
{
    if (!transform)
        return;
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    transform->SetIdentity();
    // At the eye there is no direction to face: the object only moves there.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        transform->PostTranslate(eye[0], eye[1], eye[2]);
        return;
    }
    for (float& each : f)
        each /= length;
    // Straight up or down the horizontal part vanishes; any level axis will
    // do, and (1, 0, 0) keeps the result a rotation.
    float s[3] = {1.0f, 0.0f, 0.0f};
    const float level = std::sqrt(f[0] * f[0] + f[2] * f[2]);
    if (level > std::numeric_limits<float>::min()) {
        // This is the forward direction crossed with (0, 1, 0), scaled to unit length. Looking
        // along +X, f = (1, 0, 0) gives s = (0, 0, 1).
        s[0] = -f[2] / level;
        s[2] = f[0] / level;
    }
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const float rows[16] = {s[0], s[1],  s[2],  0.0f, u[0], u[1], u[2], 0.0f,
                            -f[0], -f[1], -f[2], 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // The rows are side, up and backward axes, which together with the translation turn world
    // coordinates into the object's own. Inverting that gives the placement the caller wants.
    transform->Set(rows);
    transform->PostTranslate(-eye[0], -eye[1], -eye[2]);
    transform->Invert();
}

// Writes the minimum x, y, z to out[0..2] and the maximum to out[3..5], in the mesh's own
// coordinates without any node transform. All six stay 0 when there are no usable positions.
void ModelManager::GetBoundingBox(float* out, const ::m3g::Mesh* mesh)
{
    for (int i = 0; i < 6; ++i)
        out[i] = 0.0f;
    const ::m3g::VertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const ::m3g::VertexArray* positions = buffer ? buffer->GetPositions(scaleBias) : nullptr;
    if (!positions || positions->GetVertexCount() <= 0 || positions->GetComponentCount() < 3)
        return;
    const int components = positions->GetComponentCount();
    // Read in batches through a buffer on the stack: the grid's painting
    // asks for the boxes of a scene's bounds meshes every time it repaints.
    constexpr int kBatchFloats = 256;
    // More components than the buffer holds would make the batch size 0, and the loop below would
    // never advance.
    if (components > kBatchFloats)
        return;
    float values[kBatchFloats];
    // With three components a batch is 85 vertices, so 200 vertices are read as 85, 85 and 30.
    const int batch = kBatchFloats / components;
    const int count = positions->GetVertexCount();
    for (int first = 0; first < count; first += batch) {
        const int n = std::min(batch, count - first);
        positions->Get(first, n, values);
        for (int i = 0; i < n; ++i) {
            const int v = first + i;
            for (int axis = 0; axis < 3; ++axis) {
                // Stored positions may be packed integers; one common scale and a bias per axis
                // turn them into real coordinates.
                const float p = scaleBias[0] * values[i * components + axis] + scaleBias[1 + axis];
                // Vertex 0 sets both ends of the box. Starting from the zeros instead would
                // stretch a box spanning 5 to 9 into 0 to 9.
                if (v == 0 || p < out[axis])
                    out[axis] = p;
                if (v == 0 || p > out[3 + axis])
                    out[3 + axis] = p;
            }
        }
    }
}

void ModelManager::Unload()
{
    m_DayImage = nullptr;
    m_NightImage = nullptr;
}

void ModelManager::SetFogRange(float, float) {}

} // namespace qf::app
