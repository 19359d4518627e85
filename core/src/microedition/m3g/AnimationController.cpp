// The world-to-sequence time mapping of animation controllers.
#include "microedition/m3g/AnimationController.h"

#include <new>

namespace m3g {

// With speed 1 and both reference times 0, `GetPosition` returns the world time unchanged until a
// position or speed is set.
AnimationController::AnimationController()
    : m_Weight(1.0f),
      m_ActiveIntervalStart(0),
      m_ActiveIntervalEnd(0),
      m_Speed(1.0f),
      m_RefSequenceTime(0.0f),
      m_RefWorldTime(0)
{
}

AnimationController::~AnimationController() = default;

Object3D* AnimationController::NewInstance() const
{
    return new (std::nothrow) AnimationController();
}

// Values aimed at a controller are ignored: it has no property that a track can change.
void AnimationController::UpdateAnimationProperty(int, const float*, int)
{
}

int AnimationController::GetM3GUniqueClassID() const
{
    return 1;
}

int AnimationController::GetM3GCastID() const
{
    return s_M3GCastID;
}

int AnimationController::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

// The cast is unchecked, so `copy` must be an `AnimationController`. A timing field added to the
// class must be added here too, or copies keep its default.
void AnimationController::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    AnimationController* target = static_cast<AnimationController*>(copy);
    target->m_ActiveIntervalStart = m_ActiveIntervalStart;
    target->m_ActiveIntervalEnd = m_ActiveIntervalEnd;
    target->m_Weight = m_Weight;
    target->m_Speed = m_Speed;
    target->m_RefSequenceTime = m_RefSequenceTime;
    target->m_RefWorldTime = m_RefWorldTime;
}

AnimationController* AnimationController::Duplicate(DuplicateContext* context)
{
    AnimationController* copy = new (std::nothrow) AnimationController();
    if (!copy)
        return nullptr;
    // Serves when the caller passes no context; it ends with this call, so later duplications
    // cannot link to this copy through it.
    DuplicateContext local;
    DuplicateTo(copy, context ? *context : local);
    return copy;
}

void AnimationController::SetActiveInterval(int start, int end)
{
    m_ActiveIntervalStart = start;
    m_ActiveIntervalEnd = end;
}

void AnimationController::SetPosition(float sequenceTime, int worldTime)
{
    // The two values form one reference point and must change together; the speed is kept.
    m_RefSequenceTime = sequenceTime;
    m_RefWorldTime = worldTime;
}

float AnimationController::GetPosition(int worldTime) const
{
    // The difference of two 32-bit times may not fit in 32 bits.
    const int64_t elapsed = int64_t{worldTime} - m_RefWorldTime;
    // With position 100 at world time 1000 and speed 2, world time 1010 gives 100 + 2 * 10 = 120.
    // Times before the reference give a negative elapsed value and run backwards. Above 2^24 a
    // float no longer holds every whole elapsed time.
    return m_RefSequenceTime + m_Speed * static_cast<float>(elapsed);
}

void AnimationController::SetSpeed(float speed, int worldTime)
{
    // Must come first, as it reads the old reference and the old speed. From 100 at world time
    // 1000 with speed 2, a change to 0.5 at 1010 stores 120 at 1010, so 1020 gives 125.
    m_RefSequenceTime = GetPosition(worldTime);
    m_RefWorldTime = worldTime;
    m_Speed = speed;
}

} // namespace m3g
