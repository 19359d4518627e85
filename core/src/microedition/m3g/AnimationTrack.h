// Binds a keyframe sequence to an animatable property and to the controller
// that gives its time and weight.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

class AnimationTrack : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x2;
    static constexpr int s_M3GCastMask = 0x1F;

    AnimationTrack();
    ~AnimationTrack() override;

    Object3D* NewInstance() const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    void FindReferences(Object3DFinder& finder) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Counted; the sample array is replaced by a zeroed one of the
    // sequence's component count (empty for no sequence).
    void SetKeyframeSequence(KeyframeSequence* sequence);
    KeyframeSequence* GetKeyframeSequence() const { return m_Sequence; }
    // Counted; null allowed.
    void SetController(AnimationController* controller);
    AnimationController* GetController() const { return m_Controller; }
    void SetProperty(int property) { m_Property = property; }
    int GetTargetProperty() const { return m_Property; }

    // The sequence sampled at the controller's position for `worldTime`,
    // scaled by the controller's weight, in an array reused by every sample;
    // an empty array when the track has no controller or no sequence.
    const midp::array<float>& GetSampleValue(int worldTime) const;

private:
    midp::ReferenceCountedPointer<KeyframeSequence> m_Sequence;
    midp::ReferenceCountedPointer<AnimationController> m_Controller;
    int32_t m_Property;
    mutable midp::array<float> m_SampleValues;
    midp::array<float> m_Empty;
};

} // namespace m3g
