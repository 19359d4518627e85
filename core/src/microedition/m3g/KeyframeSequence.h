// Timed keyframes of one animated value and their sampler: whole-number
// times, linear, normalised-blend and step interpolation, a valid range,
// constant or looping repeat, and keyframes kept as floats, as 16-bit values
// with a per-component scale and bias, or inside a memory-mapped file.
#pragma once

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"
#include "qf/MemoryMap.h"
#include "qf/RefCounted.h"

#include <cstdint>

namespace m3g {

class KeyframeSequence : public Object3D {
public:
    // Interpolation codes.
    enum : int {
        LINEAR = 176,
        SLERP = 177,
        SPLINE = 178,
        SQUAD = 179,
        STEP = 180,
    };
    // Repeat modes.
    enum : int {
        CONSTANT = 192,
        LOOP = 193,
    };

    static constexpr int s_M3GCastID = 0xA;
    static constexpr int s_M3GCastMask = 0x1F;

    // Everything zero, no storage; the scene loader fills it.
    KeyframeSequence();
    // Float storage for the keyframes, constant repeat, the whole sequence valid.
    KeyframeSequence(int keyframeCount, int componentCount, int interpolation);
    ~KeyframeSequence() override;

    Object3D* NewInstance() const override;
    void UpdateAnimationProperty(int property, const float* values, int count) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Replaces the time array and the values with new storage of this size
    // (the previous data, mapped or owned, is let go).
    void SetKeyframeSize(int keyframeCount, int componentCount);
    // New value storage: 16-bit values with a scale and bias when the
    // 16-bit flag is set, else floats.
    void AllocateValues(int keyframeCount, int componentCount);

    // Keyframe `index` gets `time` and component-count values. The index must
    // lie below the keyframe count (asserted in debug builds); data inside a
    // mapped file is read-only and left unchanged.
    void SetKeyframe(int index, int time, const float* values);
    void SetKeyframe(int index, int time, const midp::array<float>& values);
    void SetScaleBiasedKeyframe(int index, int time, const midp::array<unsigned short>& values);
    // Copies component-count scales and biases.
    void SetScaleAndBias(const float* scales, const float* biases);
    // Points the times and values at memory inside `map`, which is counted
    // while in use. With a null map the arrays become owned storage, and
    // must have been allocated with qf::Alloc.
    void SetMemoryMappedData(qf::MemoryMap* map, const int* times, const void* values);

    void SetInterpolation(int interpolation) { m_Interpolation = interpolation; }
    void SetRepeatMode(int repeatMode) { m_RepeatMode = repeatMode; }
    void SetDuration(int duration) { m_Duration = duration; }
    // Keyframe indices, within the keyframe count (asserted in debug builds;
    // a range outside it makes the sampler write nothing).
    void SetValidRange(int first, int last);
    // Whether SetKeyframeSize and AllocateValues make 16-bit storage.
    void SetScaleBiased(bool scaleBiased) { m_ScaleBiased = scaleBiased; }

    int GetKeyframeCount() const { return m_KeyframeCount; }
    int GetComponentCount() const { return m_ComponentCount; }
    int GetInterpolationType() const { return m_Interpolation; }
    int GetRepeatMode() const { return m_RepeatMode; }
    int GetDuration() const { return m_Duration; }
    int GetValidRangeFirst() const { return m_ValidFirst; }
    int GetValidRangeLast() const { return m_ValidLast; }
    bool IsScaleBiased() const { return m_ScaleBiased; }
    // The keyframe pair of the last sample.
    int GetCurrentIndex() const { return m_CurrentIndex; }
    int GetNextIndex() const { return m_NextIndex; }

    // The caller's (direction, index) record that speeds up the keyframe
    // search of the samples that follow; null for none.
    void SetSearchHint(int* hint) { m_SearchHint = hint; }

    // Writes component-count values sampled at `time`. Spline and squad
    // sequences write nothing. The int is not consulted.
    void Sample(float time, int unused, float* out);
    // Writes into the array's storage (at most its length).
    void Sample(float time, int unused, midp::array<float>& out);
    // The first component, for one-component sequences.
    float Sample(float time, int unused);

    // The index of the last keyframe in [first, last] at or before `time`.
    int CalcCurrentIndex(int time, int first, int last, const int* times);

private:
    void FreeTimes();
    void FreeValues();
    void FreeScaleBias();
    void RefreshValidTimes();
    // Component `component` of keyframe `index`, decoded from its storage.
    float Value(int index, int component) const;
    void WriteKeyframe(int index, float* out, int count) const;
    // Samples the first `count` components (at most the component count).
    void SampleComponents(float time, float* out, int count);

    int32_t m_KeyframeCount;
    int32_t m_ComponentCount;
    int32_t m_Interpolation;
    int32_t m_RepeatMode;
    int32_t m_Duration;
    int32_t m_ValidFirst;
    int32_t m_ValidLast;
    const int32_t* m_Times;
    int32_t m_CurrentIndex;
    int32_t m_NextIndex;
    int32_t m_ValidFirstTime;
    int32_t m_ValidLastTime;
    int* m_SearchHint;
    bool m_ScaleBiased;
    // Whether the times and values were allocated here (not mapped).
    bool m_OwnsTimes;
    bool m_OwnsValues;
    float* m_ScaleBias;
    const void* m_Values;
    qf::Ref<qf::MemoryMap> m_MemoryMap;
};

} // namespace m3g
