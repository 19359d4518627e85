// A particle effect as read from its file, once per path and scale: the
// emitters' types, slot counts and modes, from which effect nodes are made.
#pragma once

#include "microedition/ReferenceCounted.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/particles/EmissionMode.h"
#include "qf/particles/ParticleMode.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace particles {

class CachedParticleEffect : public midp::ReferenceCounted {
public:
    struct CachedEmitter {
        uint32_t m_ParticleCount = 0;
        uint32_t m_ParticleType = 0;
        // Null when the definition lacked it: such an emitter has no particles.
        midp::ReferenceCountedPointer<ParticleMode> m_ParticleMode;
        midp::ReferenceCountedPointer<EmissionMode> m_EmissionMode;
    };

    CachedParticleEffect() = default;
    ~CachedParticleEffect() override = default;

    // In definition order.
    vnstl::vector<CachedEmitter> m_Emitters;
};

} // namespace particles
