// Prepares the appearances of loaded models and changes them afterwards: own
// copies where objects must differ, shadow and blending fixes, textures by
// user id, hemisphere maps, highlight and tint, and the particle effects,
// each file read once per path and scale.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace m3g {
class Appearance;
class Image2D;
class Mesh;
class Node;
class Texture2D;
class Transform;
} // namespace m3g

namespace particles {
class CachedParticleEffect;
}

namespace qf::app {

class ModelManager {
public:
    // Texture filters and blending functions as the scene graph numbers them.
    enum : int {
        LEVEL_FILTER_NEAREST = 210,
        IMAGE_FILTER_LINEAR = 209,
        TEXTURE_BLEND_ADD = 224,
        TEXTURE_BLEND_DECAL = 226,
    };
    // The user data key that marks a mesh's first appearance for a
    // hemisphere map.
    static constexpr int kHemisphereMapUserData = 943718;

    // 32-bit FNV-1 over the key's bytes.
    struct KeyHash {
        size_t operator()(const std::string& key) const;
    };
    using EffectCacheMap =
        std::unordered_map<std::string, midp::ReferenceCountedPointer<particles::CachedParticleEffect>, KeyHash>;

    static ModelManager* GetInstance();
    // The game uses the one instance; tests make their own to start from
    // no images.
    ModelManager() = default;
    virtual ~ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    // Every mesh below the node gets its own copies of its appearances,
    // with their own animation tracks.
    static void DuplicateAppearance(::m3g::Node* node);
    // The fixes a loaded tree needs: door and window frames and panes get
    // own appearances, floor shadows draw under everything without writing
    // depth, modulating surfaces write no depth. `unused` is passed along.
    void ApplyAppearances(::m3g::Node* node, int unused);
    // Texture 0 of every appearance below the node whose user id is the
    // symbol's (every one for the empty symbol) becomes a new texture of
    // "/published/textures/" + name; a texture that does not load changes
    // nothing.
    void ReplaceTexture(::m3g::Node* node, const CString& textureName, const Symbol& userID);

    // A new texture over the hemisphere (or burnt) image, applied to the
    // meshes marked for it below the node.
    midp::ReferenceCountedPointer<::m3g::Texture2D> AddHemisphereMap(::m3g::Node* node, bool burnt);
    // The day or night image by the minute of the day when first asked;
    // kept, unrevised, from then on.
    midp::ReferenceCountedPointer<::m3g::Image2D> GetHemisphereMapImage();
    midp::ReferenceCountedPointer<::m3g::Image2D> GetBurnHemisphereMapImage();
    static void ApplyHemisphereMappedTexture(::m3g::Node* node, ::m3g::Texture2D* texture);
    static void ApplyHemisphereMapCoords(::m3g::Mesh* mesh, ::m3g::Texture2D* texture);

    // Highlight and tint skip appearances that blend additively or by
    // modulation (65, 66, 80, 81) and those flagged as excluded.
    static void EnableHighlight(::m3g::Node* node, uint32_t colour);
    static void DisableHighlight(::m3g::Node* node);
    // Each appearance's colour becomes the tint with the alpha bits of its
    // mesh's default vertex colour added.
    static void ApplyTintColor(::m3g::Node* node, uint32_t colour);
    // The same for the meshes of a list, each on its own (a skinned mesh's
    // skeleton is not walked: a model's mesh list holds its meshes too).
    static void ApplyTintColor(const std::vector<::m3g::Mesh*>& meshes, uint32_t colour);
    // The appearance's colour becomes the tint as given; null gives null.
    static ::m3g::Appearance* ApplyTintColor(::m3g::Appearance* appearance, uint32_t colour);
    // One appearance that a tint reaches and the alpha bits of its mesh's
    // default vertex colour, read when the list was made.
    struct TintTarget {
        ::m3g::Appearance* m_Appearance;
        uint32_t m_Alpha;
    };
    // Appends what ApplyTintColor of the node, or of the mesh list, would
    // colour now, in the order it would. The list stays true while neither
    // the scene graph's binding edits nor its compositing edits are counted.
    static void CollectTintTargets(::m3g::Node* node, std::vector<TintTarget>& targets);
    static void CollectTintTargets(const std::vector<::m3g::Mesh*>& meshes, std::vector<TintTarget>& targets);
    // The tint on each target of such a list, with no check of its own.
    static void ApplyTintColor(const std::vector<TintTarget>& targets, uint32_t colour);
    static bool IsColourSkipped(const ::m3g::Appearance* appearance);

    // Takes the node out of its parent when that is a group.
    static void OrphanNode(::m3g::Node* node);

    // A new effect node from the particle file at `path` scaled by `scale`,
    // animated to time 0; null when the file holds no effect. Each path and
    // scale is read once, a failure too.
    midp::ReferenceCountedPointer<::m3g::Node> LoadParticleSystem(const CString& path, float scale);
    void CacheFXSystem(const std::string& key, const CString& path, float scale);

    // Places an object at the eye with its -Z axis towards the target, its
    // X axis level and its Y axis up in the plane of the view. Straight
    // above or below the eye the X axis is (1, 0, 0); at the eye the
    // transform only moves there.
    static void CreateLookAtTransform(::m3g::Transform* transform, const float* eye, const float* target);
    // Minimum x, y, z then maximum x, y, z of the mesh's scaled and biased
    // vertex positions; six zeros without vertices.
    static void GetBoundingBox(float* out, const ::m3g::Mesh* mesh);

    // Lets the day and night images go; the chosen and the burnt ones stay.
    void Unload();
    // The manager keeps no fog: the range is not used.
    void SetFogRange(float nearDistance, float farDistance);
    // Only recorded: nothing reads it.
    void SetNightTextures(bool night) { m_NightTextures = night; }
    bool GetNightTextures() const { return m_NightTextures; }

    // Path and scale as the cache keys them: "%s_%f".
    static std::string MakeEffectKey(const CString& path, float scale);

    static EffectCacheMap s_EffectCaches;

private:
    bool m_NightTextures = false;
    midp::ReferenceCountedPointer<::m3g::Image2D> m_HemisphereImage;
    midp::ReferenceCountedPointer<::m3g::Image2D> m_BurntImage;
    midp::ReferenceCountedPointer<::m3g::Image2D> m_DayImage;
    midp::ReferenceCountedPointer<::m3g::Image2D> m_NightImage;
};

} // namespace qf::app
