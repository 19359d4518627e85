// Reads particle effect definitions from objects of the older chunked
// format into cached effects, and makes effect nodes from them.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"
#include "qf/String.h"

namespace qf::serialization_old {
class Deserializer;
}

namespace qf::m3g {
class ObjectCache;
}

namespace particles {

class CachedParticleEffect;
class EmissionMode;
class ParticleEffect;
class ParticleMode;

class ParticleLoader {
public:
    // The "Effect" element: one cached emitter per "Emitter" child, in
    // order. `scale` multiplies every distance; textures come through
    // `cache` when given. A new object (count 0).
    static CachedParticleEffect* DeserializeCachedEffect(qf::serialization_old::Deserializer& effect, float scale,
                                                         qf::m3g::ObjectCache* cache);
    // An "EmissionDefinition" element. A new object (count 0).
    static EmissionMode* DeserializeEmissionMode(qf::serialization_old::Deserializer& emission, float scale);
    // A "ParticleDefinition" element; `clampWithoutMask` clamps the texture
    // of a mode without mask. A new object (count 0).
    static ParticleMode* DeserializeParticleMode(qf::serialization_old::Deserializer& particle, float scale,
                                                 bool clampWithoutMask, qf::m3g::ObjectCache* cache);
    // A new effect node (count 0) with one emitter per cached emitter.
    static ParticleEffect* CreateParticleEffect(const CachedParticleEffect* effect);

    // The first root of "/published/ParticleBaseTextures/" + `name` when
    // it is an image; null otherwise.
    static midp::ReferenceCountedPointer<m3g::Image2D> LoadTextureImage(const qf::CString& name, qf::m3g::ObjectCache* cache);
};

} // namespace particles
