// Particle effect definitions: emitters, emission and particle modes with
// their keyframe curves and appearance, read from objects of the older
// chunked format; and effect nodes made from the result.
#include "qf/particles/ParticleLoader.h"

#include "microedition/array.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/particles/CachedParticleEffect.h"
#include "qf/particles/EmissionMode.h"
#include "qf/particles/Emitter.h"
#include "qf/particles/ParticleEffect.h"
#include "qf/particles/ParticleMode.h"
#include "qf/serialization/Deserializer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace particles {

using qf::serialization_old::Deserializer;

namespace {

// Field kinds and value types of the chunked format that the definitions use.
constexpr uint32_t kArrayOfValues = 3;
constexpr uint32_t kFloatValue = 11;

// A whole number of seconds from a float, as an unsigned value; negative
// values and values that are not numbers give 0, values too large the maximum.
uint32_t WholeSeconds(float seconds)
{
    // Written as a negated comparison so that a value that is not a number, for which every
    // comparison is false, also ends here.
    if (!(seconds > 0.0f))
        return 0;
    // The bound is 2 to the power 32. It is tested before the cast because converting a float
    // outside the target's range is undefined.
    if (seconds >= 4294967296.0f)
        return UINT32_MAX;
    // The fraction is cut off: 2.9 gives 2, and anything below one second gives 0.
    return static_cast<uint32_t>(seconds);
}

// The float array `name` when it holds at least `count` values: the first
// `count` of them go to `out`.
bool ReadFloats(const Deserializer& object, const wchar_t* name, float* out, uint32_t count)
{
    const qf::serialization_old::DeserializedArrayData array =
        object.GetArrayData(true, name, kArrayOfValues, kFloatValue);
    // All checks come before the first write, so a failed read leaves `out` untouched. A longer
    // array passes and its extra values are ignored.
    if (array.m_Count < count || array.m_ElementSize != sizeof(float) || !array.GetElements())
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        float value;
        // Copied bytewise, so the stored data does not have to be aligned for floats.
        std::memcpy(&value, array.GetElements() + i * sizeof(float), sizeof(float));
        out[i] = value;
    }
    return true;
}

// The kinds of keyframe curve of a particle definition.
enum class CurveKind { Colour, UV, Rotation, UniformScale, Scale, None };

// The names must match exactly. A child of another type gives None, which the caller skips, so
// unfamiliar children do no harm to the rest of the definition.
CurveKind KindOf(const qf::String& typeName)
{
    if (typeName == L"ColourKeyframeSequence")
        return CurveKind::Colour;
    if (typeName == L"UVKeyframeSequence")
        return CurveKind::UV;
    if (typeName == L"RotationKeyframeSequence")
        return CurveKind::Rotation;
    if (typeName == L"UniformScaleKeyframeSequence")
        return CurveKind::UniformScale;
    if (typeName == L"ScaleKeyframeSequence")
        return CurveKind::Scale;
    return CurveKind::None;
}

// This must agree with the number of values ReadKeyframe writes for the same kind, and may not
// exceed the four that ReadCurve has room for.
int ComponentCount(CurveKind kind)
{
    switch (kind) {
    case CurveKind::Colour:
    case CurveKind::UV:
        return 4;
    case CurveKind::Scale:
        return 2;
    default:
        return 1;
    }
}

// One keyframe's values as stored; false when the keyframe lacks them.
bool ReadKeyframe(const Deserializer& keyframe, CurveKind kind, float scale, float* values)
{
    // Only the texture rectangle can fail among the real kinds, because its four numbers come from
    // one array that may be absent or short. Sizes are lengths and take the scale; colours,
    // rectangles and speeds of rotation do not.
    switch (kind) {
    case CurveKind::Colour:
        values[0] = keyframe.GetFloat(L"R");
        values[1] = keyframe.GetFloat(L"G");
        values[2] = keyframe.GetFloat(L"B");
        values[3] = keyframe.GetFloat(L"A");
        return true;
    case CurveKind::UV:
        return ReadFloats(keyframe, L"UVs", values, 4);
    case CurveKind::Rotation:
        // The sign is turned round: a stored speed of 90 goes into the curve as -90.
        values[0] = -keyframe.GetFloat(L"Speed");
        return true;
    case CurveKind::UniformScale:
        values[0] = keyframe.GetFloat(L"Amount") * scale;
        return true;
    case CurveKind::Scale:
        values[0] = keyframe.GetFloat(L"X") * scale;
        values[1] = keyframe.GetFloat(L"Y") * scale;
        return true;
    case CurveKind::None:
        break;
    }
    return false;
}

// The curve of a keyframe sequence child; null when a keyframe lacks its
// values (a texture rectangle of fewer than four numbers).
midp::ReferenceCountedPointer<m3g::KeyframeSequence> ReadCurve(const Deserializer& child, CurveKind kind, float scale)
{
    // Turns the child's own children into keyframes in file order. One unreadable keyframe
    // discards the whole curve, so a caller never gets a partly filled one.
    const vnstl::vector<Deserializer> keyframes = child.GetStructArray(L"Children");
    const int components = ComponentCount(kind);
    const int interpolation =
        child.GetBoolean(L"LinearInterpolate") ? m3g::KeyframeSequence::LINEAR : m3g::KeyframeSequence::STEP;
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> sequence(
        new (std::nothrow) m3g::KeyframeSequence(int(keyframes.size()), components, interpolation));
    // The count is compared as well, so that the loop below writes only to a sequence that really
    // has a place for each keyframe.
    if (!sequence || sequence->GetKeyframeCount() != int(keyframes.size()))
        return nullptr;
    // Outside the range of its keyframes the curve holds its first or last value and does not
    // start again.
    sequence->SetRepeatMode(m3g::KeyframeSequence::CONSTANT);
    for (size_t i = 0; i < keyframes.size(); ++i) {
        // Sized for the widest kind; narrower kinds fill the front and the rest stays zero.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!ReadKeyframe(keyframes[i], kind, scale, values))
            return nullptr;
        const uint32_t time = keyframes[i].GetUnsignedInt(L"Time");
        sequence->SetKeyframe(int(i), static_cast<int>(time), values);
    }
    return sequence;
}

// A texture of the image named `name`, or null when it does not load.
midp::ReferenceCountedPointer<m3g::Texture2D> MakeTexture(const qf::String& name, qf::m3g::ObjectCache* cache,
                                                          int wrapping)
{
    // The image is loaded first, so a missing file ends here without a texture being made.
    const midp::ReferenceCountedPointer<m3g::Image2D> image =
        ParticleLoader::LoadTextureImage(qf::StringToCString(name), cache);
    if (!image)
        return nullptr;
    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new (std::nothrow) m3g::Texture2D(image));
    if (!texture)
        return nullptr;
    texture->SetFiltering(m3g::Texture2D::FILTER_LINEAR, m3g::Texture2D::FILTER_LINEAR);
    texture->SetWrapping(wrapping, wrapping);
    return texture;
}

} // namespace

// Gives the first root object of the file as an image. The name is appended to the folder as it
// stands, so "spark.m3g" becomes "/published/ParticleBaseTextures/spark.m3g".
midp::ReferenceCountedPointer<m3g::Image2D> ParticleLoader::LoadTextureImage(const qf::CString& name,
                                                                              qf::m3g::ObjectCache* cache)
{
    const qf::CString path = qf::CString("/published/ParticleBaseTextures/") + name;
    // With a cache the objects are requested from it; without one the file is loaded on each call.
    const qf::m3g::Object3DVector roots = cache ? cache->GetObjects(path) : m3g::Loader::Load(path);
    if (roots.empty())
        return nullptr;
    // The counted pointer is made while `roots` still holds the object, so the image outlives the
    // vector.
    return midp::ReferenceCountedPointer<m3g::Image2D>(m3g::m3g_cast<m3g::Image2D>(roots.front().get()));
}

// Lengths and speeds are multiplied by the scale, while the rate and the angles are taken as
// stored. The result is a bare pointer for the caller to put into a counted one.
EmissionMode* ParticleLoader::DeserializeEmissionMode(Deserializer& emission, float scale)
{
    EmissionMode* mode = new (std::nothrow) EmissionMode();
    if (!mode)
        return nullptr;
    mode->m_EmissionRate = emission.GetFloat(L"EmissionRate");
    mode->m_EmissionRadius = emission.GetFloat(L"EmissionRadius") * scale;
    mode->m_InitialSpeed = emission.GetFloat(L"InitialSpeed") * scale;
    mode->m_InitialSpeedDeviation = emission.GetFloat(L"InitialSpeedDeviation") * scale;
    mode->m_EmissionAngle = emission.GetFloat(L"EmissionAngle");
    mode->m_EmissionAngleDeviation = emission.GetFloat(L"EmissionAngleDeviation");
    // A missing or short acceleration array means no acceleration.
    float acceleration[3];
    // The values are looked at only after a successful read, as the array is otherwise unset.
    // Three zeros count as no acceleration, and the mode is left as constructed.
    if (ReadFloats(emission, L"Acceleration", acceleration, 3) &&
        (acceleration[0] != 0.0f || acceleration[1] != 0.0f || acceleration[2] != 0.0f)) {
        // At scale 2 a stored -9.8 becomes -19.6.
        for (float& component : acceleration)
            component *= scale;
        mode->SetAcceleration(acceleration);
    }
    mode->m_Burst = emission.GetBoolean(L"Burst");
    // Only whole seconds survive: a delay of 1.7 is kept as 1.
    mode->m_BurstDelay = WholeSeconds(emission.GetFloat(L"BurstDelay"));
    return mode;
}

ParticleMode* ParticleLoader::DeserializeParticleMode(Deserializer& particle, float scale, bool clampWithoutMask,
                                                      qf::m3g::ObjectCache* cache)
{
    // The counted pointer frees the mode on the early returns below; a bare pointer would leak it.
    midp::ReferenceCountedPointer<ParticleMode> mode(new (std::nothrow) ParticleMode());
    if (!mode)
        return nullptr;
    // The definition gives seconds, while effect time runs in milliseconds, so 0.8 becomes 800.
    mode->m_MeanLifetime = particle.GetFloat(L"MeanLifetime") * 1000.0f;
    mode->m_LifetimeDeviation = particle.GetFloat(L"LifetimeDeviation") * 1000.0f;
    mode->m_UseNormalizedLife = particle.GetBoolean(L"UseNormalizedParticleLife");
    mode->m_InitialRotation = particle.GetFloat(L"InitialRotation");
    mode->m_InitialRotationDeviation = particle.GetFloat(L"InitialRotationDeviation");
    mode->m_Sorted = particle.GetBoolean(L"Sorted");
    mode->m_VelocityScalingFactor = particle.GetUnsignedInt(L"VelocityScalingFactor");
    // The cutoff is scaled like the speeds in the emission mode; the factor above has no scale
    // applied.
    mode->m_VelocityScalingCutoff = particle.GetFloat(L"VelocityScalingCutoff") * scale;

    // Tells the first colour curve from later ones. It changes only once a colour curve has been
    // read, so if the first cannot be read the next takes its place.
    bool firstColour = true;
    for (const Deserializer& child : particle.GetStructArray(L"Children")) {
        const CurveKind kind = KindOf(child.GetTypeName());
        if (kind == CurveKind::None)
            continue;
        midp::ReferenceCountedPointer<m3g::KeyframeSequence> curve = ReadCurve(child, kind, scale);
        // An unreadable curve is dropped by itself, and the mode keeps what its constructor gave
        // for that property.
        if (!curve)
            continue;
        switch (kind) {
        // The first curve goes to m_Color and the next to m_SecondColor; a third would replace the
        // second.
        case CurveKind::Colour:
            (firstColour ? mode->m_Color : mode->m_SecondColor) = curve;
            firstColour = false;
            break;
        case CurveKind::UV:
            mode->m_TextureRectangle = curve;
            break;
        case CurveKind::Rotation:
            mode->m_RotationSpeed = curve;
            // Read only along with a rotation curve, so a deviation stored without one is not
            // taken over.
            mode->m_RotationSpeedDeviation = particle.GetFloat(L"RotationSpeedDeviation");
            break;
        case CurveKind::UniformScale:
        // Both kinds fill the same field, and the later child wins. The curve's component count,
        // one or two, still tells them apart.
        case CurveKind::Scale:
            mode->m_Size = curve;
            break;
        case CurveKind::None:
            break;
        }
    }

    midp::ReferenceCountedPointer<m3g::Appearance> appearance(new (std::nothrow) m3g::Appearance());
    midp::ReferenceCountedPointer<m3g::CompositingMode> compositing(new (std::nothrow) m3g::CompositingMode());
    midp::ReferenceCountedPointer<m3g::Fog> fog(new (std::nothrow) m3g::Fog());
    // Any one of them failing gives up the whole mode, and the counted pointers release those that
    // were made.
    if (!appearance || !compositing || !fog)
        return nullptr;
    // The stored number goes through unchanged, so the file has to use the values that
    // CompositingMode expects.
    compositing->SetBlending(int(particle.GetUnsignedInt(L"BlendMode")));
    compositing->SetDepthWriteEnable(particle.GetBoolean(L"DepthWrite"));
    // Depth testing is on when the field is absent.
    compositing->SetDepthTestEnable(particle.GetBoolean(L"DepthTest", true));
    // Only the second argument, the constant part of the offset, comes from the file, and it
    // follows the scale of the effect.
    compositing->SetDepthOffset(0.0f, scale * particle.GetFloat(L"DepthOffset"));
    appearance->SetCompositingMode(compositing);
    appearance->SetLayer(particle.GetInt(L"Layer", 0));
    fog->SetMode(-1);
    appearance->SetFog(fog);

    const qf::String textureFile = particle.GetString(L"TextureFile");
    const qf::String maskFile = particle.GetString(L"MaskFile");
    // A texture that does not load leaves its unit empty.
    if (!textureFile.empty()) {
        // Clamping needs both the caller's wish and the absence of a mask; with a mask file named
        // the base texture repeats, even if the mask then fails to load.
        const int wrapping =
            clampWithoutMask && maskFile.empty() ? m3g::Texture2D::WRAP_CLAMP : m3g::Texture2D::WRAP_REPEAT;
        if (midp::ReferenceCountedPointer<m3g::Texture2D> texture = MakeTexture(textureFile, cache, wrapping))
            appearance->SetTexture(0, texture);
    }
    if (!maskFile.empty()) {
        // The mask is clamped in every case. Its presence in unit 1 is what later makes
        // ParticleEffect add a second set of texture coordinates.
        if (midp::ReferenceCountedPointer<m3g::Texture2D> mask =
                MakeTexture(maskFile, cache, m3g::Texture2D::WRAP_CLAMP)) {
            mask->SetBlending(m3g::Texture2D::FUNC_MODULATE);
            appearance->SetTexture(1, mask);
        }
    }
    mode->m_Appearance = appearance;

    ParticleMode* result = mode.get();
    // Handed over with count 0, as the caller takes the reference.
    result->_incRef();
    // The extra reference must be held while the pointer lets go, or the mode would be destroyed
    // here. The _decRef that follows takes that reference back.
    mode = nullptr;
    result->_decRef();
    return result;
}

CachedParticleEffect* ParticleLoader::DeserializeCachedEffect(Deserializer& effect, float scale,
                                                              qf::m3g::ObjectCache* cache)
{
    CachedParticleEffect* cached = new (std::nothrow) CachedParticleEffect();
    if (!cached)
        return nullptr;
    // Children of other types are left out. The emitters keep their order in the file, which
    // becomes the order of the submeshes.
    for (const Deserializer& definition : effect.GetStructArrayWithType(L"Children", L"Emitter")) {
        CachedParticleEffect::CachedEmitter emitter;
        emitter.m_ParticleType = definition.GetUnsignedInt(L"ParticleType");
        emitter.m_ParticleCount = definition.GetUnsignedInt(L"ParticleCount");
        // Without either definition the emitter keeps no modes and so gets
        // no particles.
        vnstl::vector<Deserializer> emissions = definition.GetStructArrayWithType(L"Children", L"EmissionDefinition");
        vnstl::vector<Deserializer> particles = definition.GetStructArrayWithType(L"Children", L"ParticleDefinition");
        // Both are required, so an emitter with only one of them gets neither. If there are
        // several of a kind, the first is used.
        if (!emissions.empty() && !particles.empty()) {
            emitter.m_EmissionMode = DeserializeEmissionMode(emissions.front(), scale);
            // With false for clamping, base textures loaded through this path repeat.
            emitter.m_ParticleMode = DeserializeParticleMode(particles.front(), scale, false, cache);
        }
        // Added even without modes, so that the emitter still has its entry and its submesh.
        cached->m_Emitters.push_back(emitter);
    }
    return cached;
}

// The definition is only read, so one cached effect can be placed many times. Each call makes new
// emitters, and these copy the particle mode but are handed the cached emission mode itself.
ParticleEffect* ParticleLoader::CreateParticleEffect(const CachedParticleEffect* effect)
{
    if (!effect)
        return nullptr;
    const int count = int(effect->m_Emitters.size());
    midp::array<Emitter*> emitters(count);
    // Catches an array that could not be allocated, before the loop writes into it.
    if (emitters.Length() != count)
        return nullptr;
    // Held here until the effect counts them, so that none leaks when it
    // cannot be made.
    vnstl::vector<midp::ReferenceCountedPointer<Emitter>> held;
    held.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const CachedParticleEffect::CachedEmitter& cached = effect->m_Emitters[size_t(i)];
        // Counts above the signed range come out negative and give no particles.
        emitters[i] = Emitter::CreateEmitter(int(cached.m_ParticleType), int(cached.m_ParticleCount),
                                             cached.m_ParticleMode, cached.m_EmissionMode);
        // A new emitter has count 0, and this takes its first reference.
        held.emplace_back(emitters[i]);
    }
    // The effect counts the emitters in its constructor, before `held` is destroyed on return, so
    // they live on. If no effect could be allocated, `held` had the only references and frees
    // them.
    return new (std::nothrow) ParticleEffect(emitters);
}

} // namespace particles
