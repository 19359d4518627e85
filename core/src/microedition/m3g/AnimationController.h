// Maps world time to the time of keyframe sequences (a reference point and a
// speed) and gives the weight of the tracks it drives.
#pragma once

#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

class AnimationController : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x1;
    static constexpr int s_M3GCastMask = 0x1F;

    AnimationController();
    ~AnimationController() override;

    Object3D* NewInstance() const override;
    void UpdateAnimationProperty(int property, const float* values, int count) override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // A new controller with this one's identity and all its timing fields;
    // the context is not consulted for an earlier copy. Null when memory is
    // exhausted.
    AnimationController* Duplicate(DuplicateContext* context = nullptr);

    // Stored only: a controller is active at every world time.
    void SetActiveInterval(int start, int end);
    int GetActiveIntervalStart() const { return m_ActiveIntervalStart; }
    int GetActiveIntervalEnd() const { return m_ActiveIntervalEnd; }

    // The sequence time at a reference world time.
    void SetPosition(float sequenceTime, int worldTime);
    // The sequence time at `worldTime`.
    float GetPosition(int worldTime) const;
    // Moves the reference to `worldTime` first, so the position does not jump.
    void SetSpeed(float speed, int worldTime);
    float GetSpeed() const { return m_Speed; }
    float GetRefSequenceTime() const { return m_RefSequenceTime; }
    int GetRefWorldTime() const { return m_RefWorldTime; }

    // Written directly by the scene loader and the game's animation code.
    float m_Weight;

private:
    int32_t m_ActiveIntervalStart;
    int32_t m_ActiveIntervalEnd;
    float m_Speed;
    float m_RefSequenceTime;
    int32_t m_RefWorldTime;
};

} // namespace m3g
