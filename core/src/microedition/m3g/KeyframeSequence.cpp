// Keyframe storage and the sampler of keyframe sequences.
#include "microedition/m3g/KeyframeSequence.h"

#include "qf/Memory.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

namespace m3g {

namespace {

// Below this magnitude an interpolation fraction counts as zero.
constexpr float kZeroFraction = 1.0f / 9223372036854775808.0f; // 2^-63

// Stores timed keyframes and samples them at a float time. Times and values are either zeroed
// blocks owned by the sequence or pointers into a counted memory map, and two ownership flags
// decide what is freed and what may be written. The 16-bit flag has to be set before the storage
// is sized, and the storage sized before keyframes or scales are set. Each Sample overload ends in
// SampleComponents, which clamps or wraps the time, picks a keyframe pair with CalcCurrentIndex
// and blends the values decoded by Value. The pair and the search hint are kept between samples,
// so sampling changes the object.
void* AllocBlock(int64_t bytes, const char* what)
{
    if (bytes <= 0)
        return nullptr;
    void* block = qf::Alloc(static_cast<size_t>(bytes), what, "KeyframeSequence", __FILE__, __LINE__);
    if (block)
        std::memset(block, 0, static_cast<size_t>(bytes));
    return block;
}

// `time` truncated toward zero, saturating at the ends of the 32-bit range
// so that no float converts out of range.
int32_t TruncateTime(float time)
{
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an int32_t.
    if (time >= 2147483520.0f)
        return INT32_MAX;
    if (time <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(time);
}

} // namespace

// The null pointers and cleared flags let the Free methods run before anything was allocated.
// Interpolation 0 matches no code, so until it is set only clamped keyframes are written.
KeyframeSequence::KeyframeSequence()
    : m_KeyframeCount(0),
      m_ComponentCount(0),
      m_Interpolation(0),
      m_RepeatMode(0),
      m_Duration(0),
      m_ValidFirst(0),
      m_ValidLast(0),
      m_Times(nullptr),
      m_CurrentIndex(0),
      m_NextIndex(0),
      m_ValidFirstTime(0),
      m_ValidLastTime(0),
      m_SearchHint(nullptr),
      m_ScaleBiased(false),
      m_OwnsTimes(false),
      m_OwnsValues(false),
      m_ScaleBias(nullptr),
      m_Values(nullptr)
{
}

// Delegating first gives the members their empty state, which SetKeyframeSize needs because it
// frees the old storage. With no keyframes the last valid index becomes -1, and the sampler then
// writes nothing.
KeyframeSequence::KeyframeSequence(int keyframeCount, int componentCount, int interpolation) : KeyframeSequence()
{
    SetKeyframeSize(keyframeCount, componentCount);
    m_Interpolation = interpolation;
    m_RepeatMode = CONSTANT;
    m_ValidFirst = 0;
    m_ValidLast = m_KeyframeCount - 1;
}

// The map's count is dropped afterwards, when the m_MemoryMap member is destroyed.
KeyframeSequence::~KeyframeSequence()
{
    FreeTimes();
    FreeValues();
    FreeScaleBias();
}

// Gives a blank sequence, not a copy, or null when the allocation fails.
Object3D* KeyframeSequence::NewInstance() const
{
    return new (std::nothrow) KeyframeSequence();
}

void KeyframeSequence::UpdateAnimationProperty(int, const float*, int)
{
}

int KeyframeSequence::GetM3GUniqueClassID() const
{
    return 19;
}

int KeyframeSequence::GetM3GCastID() const
{
    return s_M3GCastID;
}

int KeyframeSequence::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

// Mapped times are only forgotten, not freed. Clearing the flag along with the pointer makes a
// second call harmless to the heap.
void KeyframeSequence::FreeTimes()
{
    if (m_OwnsTimes)
        qf::Dealloc(const_cast<int32_t*>(m_Times));
    m_Times = nullptr;
    m_OwnsTimes = false;
}

void KeyframeSequence::FreeValues()
{
    if (m_OwnsValues)
        qf::Dealloc(const_cast<void*>(m_Values));
    m_Values = nullptr;
    m_OwnsValues = false;
}

// This block comes only from AllocateValues and is never mapped, so it needs no ownership flag.
void KeyframeSequence::FreeScaleBias()
{
    qf::Dealloc(m_ScaleBias);
    m_ScaleBias = nullptr;
}

// Negative sizes count as zero. The valid range is not adjusted, so a caller that changes the size
// must set it again with SetValidRange.
void KeyframeSequence::SetKeyframeSize(int keyframeCount, int componentCount)
{
    m_KeyframeCount = std::max(keyframeCount, 0);
    m_ComponentCount = std::max(componentCount, 0);
    FreeTimes();
    m_Times = static_cast<int32_t*>(AllocBlock(int64_t{m_KeyframeCount} * 4, "times"));
    m_OwnsTimes = m_Times != nullptr;
    AllocateValues(m_KeyframeCount, m_ComponentCount);
    // Nothing points into the mapped file any more.
    m_MemoryMap = nullptr;
}

void KeyframeSequence::AllocateValues(int keyframeCount, int componentCount)
{
    FreeValues();
    FreeScaleBias();
    // The product is taken in 64 bits because two large ints could overflow. Two keyframes of two
    // components take 8 bytes as 16-bit values, plus 16 bytes of scales and biases, or 16 bytes as
    // floats.
    const int64_t count = int64_t{std::max(keyframeCount, 0)} * std::max(componentCount, 0);
    if (m_ScaleBiased) {
        m_Values = AllocBlock(count * 2, "values");
        m_ScaleBias = static_cast<float*>(AllocBlock(int64_t{std::max(componentCount, 0)} * 2 * 4, "scale and bias"));
    } else {
        m_Values = AllocBlock(count * 4, "values");
    }
    m_OwnsValues = m_Values != nullptr;
}

// Keyframes are stored as given, without sorting, and the search relies on times that do not
// decrease. The cached valid times are not updated here; SampleComponents refreshes them.
void KeyframeSequence::SetKeyframe(int index, int time, const float* values)
{
    assert(index >= 0 && index < m_KeyframeCount);
    assert(!m_ScaleBiased);
    if (!m_OwnsTimes || !m_OwnsValues || m_ScaleBiased)
        return;
    const_cast<int32_t*>(m_Times)[index] = time;
    float* target = static_cast<float*>(const_cast<void*>(m_Values)) + int64_t{index} * m_ComponentCount;
    std::memcpy(target, values, sizeof(float) * static_cast<size_t>(m_ComponentCount));
}

void KeyframeSequence::SetKeyframe(int index, int time, const midp::array<float>& values)
{
    assert(values.Length() >= m_ComponentCount);
    if (values.Length() >= m_ComponentCount) {
        SetKeyframe(index, time, values.Data());
        return;
    }
    // A short array leaves the remaining components zero.
    float padded[4] = {};
    // The padding holds four components, so a short array for a wider sequence changes nothing.
    if (m_ComponentCount > 4)
        return;
    std::copy_n(values.Data(), values.Length(), padded);
    SetKeyframe(index, time, padded);
}

void KeyframeSequence::SetScaleBiasedKeyframe(int index, int time, const midp::array<unsigned short>& values)
{
    assert(index >= 0 && index < m_KeyframeCount);
    assert(m_ScaleBiased);
    if (!m_OwnsTimes || !m_OwnsValues || !m_ScaleBiased)
        return;
    const_cast<int32_t*>(m_Times)[index] = time;
    uint16_t* target = static_cast<uint16_t*>(const_cast<void*>(m_Values)) + int64_t{index} * m_ComponentCount;
    // A short array leaves the remaining components as they were, which is zero in new storage.
    const int count = std::min(values.Length(), m_ComponentCount);
    std::copy_n(values.Data(), count, target);
}

// The block exists only after AllocateValues ran with the 16-bit flag set; before that the call is
// ignored. All scales come first, then all biases, and Value reads them in that layout.
void KeyframeSequence::SetScaleAndBias(const float* scales, const float* biases)
{
    if (!m_ScaleBias)
        return;
    std::copy_n(scales, m_ComponentCount, m_ScaleBias);
    std::copy_n(biases, m_ComponentCount, m_ScaleBias + m_ComponentCount);
}

// Only the pointers and their ownership change: the keyframe and component counts must already
// match the data, and the scales and biases stay as they are.
void KeyframeSequence::SetMemoryMappedData(qf::MemoryMap* map, const int* times, const void* values)
{
    // The map is counted before the previous one (which may be the same) goes.
    qf::Ref<qf::MemoryMap> hold(map);
    FreeTimes();
    FreeValues();
    m_MemoryMap = map;
    m_Times = times;
    m_Values = values;
    // Mapped arrays belong to the map, so they are neither freed nor written through the setters.
    m_OwnsTimes = !map && times;
    m_OwnsValues = !map && values;
}

void KeyframeSequence::SetValidRange(int first, int last)
{
    assert(first >= 0 && first < m_KeyframeCount && last >= 0 && last < m_KeyframeCount);
    m_ValidFirst = first;
    m_ValidLast = last;
    RefreshValidTimes();
}

void KeyframeSequence::RefreshValidTimes()
{
    if (!m_Times || m_ValidFirst < 0 || m_ValidLast < 0 || m_ValidFirst >= m_KeyframeCount ||
        m_ValidLast >= m_KeyframeCount)
        return;
    m_ValidFirstTime = m_Times[m_ValidFirst];
    m_ValidLastTime = m_Times[m_ValidLast];
}

// A 16-bit value decodes as bias + scale * value: with scale 2 and bias 10 a stored 100 gives 210.
float KeyframeSequence::Value(int index, int component) const
{
    const int64_t at = int64_t{index} * m_ComponentCount + component;
    if (m_ScaleBiased) {
        const float u = static_cast<const uint16_t*>(m_Values)[at];
        return m_ScaleBias[m_ComponentCount + component] + m_ScaleBias[component] * u;
    }
    return static_cast<const float*>(m_Values)[at];
}

void KeyframeSequence::WriteKeyframe(int index, float* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = Value(index, i);
}

void KeyframeSequence::Sample(float time, int, float* out)
{
    SampleComponents(time, out, m_ComponentCount);
}

void KeyframeSequence::Sample(float time, int, midp::array<float>& out)
{
    SampleComponents(time, out.Data(), std::min(out.Length(), m_ComponentCount));
}

float KeyframeSequence::Sample(float time, int)
{
    // Stays the result when the sampler has nothing to write.
    float first = 0.0f;
    SampleComponents(time, &first, 1);
    return first;
}

// The returns that have nothing to write leave `out` untouched, so a caller's earlier values
// survive.
void KeyframeSequence::SampleComponents(float time, float* out, int count)
{
    count = std::min(count, m_ComponentCount);
    // Nothing to sample from: no keyframes, no storage, a valid range outside
    // the keyframes or a time that is not a number.
    if (count <= 0 || !out || m_KeyframeCount <= 0 || !m_Times || !m_Values || (m_ScaleBiased && !m_ScaleBias) ||
        m_ValidFirst < 0 || m_ValidLast < 0 || m_ValidFirst >= m_KeyframeCount || m_ValidLast >= m_KeyframeCount ||
        std::isnan(time))
        return;

    const bool loop = m_RepeatMode == LOOP;
    // Whole-number `t` chooses the keyframes, while `time` keeps its fraction for the blend.
    int32_t t = TruncateTime(time);
    // Keyframes set after the valid range must count at once, so the cached
    // times are current before the clamping test reads them.
    RefreshValidTimes();

    // This comes before the interpolation is looked at, so spline and squad sequences also write
    // their end keyframes. A loop without a positive duration has no period to wrap by and is
    // clamped too.
    if (!loop || m_Duration <= 0) {
        if (t < m_ValidFirstTime) {
            WriteKeyframe(m_ValidFirst, out, count);
            return;
        }
        if (t >= m_ValidLastTime) {
            WriteKeyframe(m_ValidLast, out, count);
            return;
        }
    }

    // With duration 100, time 1025 drops ten periods and becomes 25, and 130.5 becomes 30.5. The
    // work is done in double so that removing many periods adds no rounding of its own.
    if (loop && m_Duration > 0 && t >= m_Duration) {
        // The whole periods go; the fraction stays.
        const int64_t periods = t / m_Duration;
        time = static_cast<float>(static_cast<double>(time) - static_cast<double>(periods) * m_Duration);
        t = TruncateTime(time);
    }

    if (m_ValidFirst <= m_ValidLast) {
        // Only a loop gets here outside the valid times, since the clamping above has returned
        // otherwise. The segment then runs from the last valid keyframe round to the first.
        if (t < m_ValidFirstTime || t >= m_ValidLastTime) {
            m_CurrentIndex = m_ValidLast;
            m_NextIndex = m_ValidFirst;
        } else {
            m_CurrentIndex = CalcCurrentIndex(t, m_ValidFirst, m_ValidLast, m_Times);
            if (m_CurrentIndex == m_ValidLast)
                m_NextIndex = loop ? m_ValidFirst : m_ValidLast;
            else
                m_NextIndex = m_CurrentIndex + 1;
        }
    }
    const int current = m_CurrentIndex;
    const int next = m_NextIndex;
    if (current < 0 || current >= m_KeyframeCount || next < 0 || next >= m_KeyframeCount)
        return;

    if (m_Interpolation == STEP) {
        WriteKeyframe(current, out, count);
        return;
    }
    if (m_Interpolation != LINEAR && m_Interpolation != SLERP)
        return; // spline and squad are not evaluated

    const float d = time - static_cast<float>(m_Times[current]);
    float s = std::max(d, 0.0f);
    // The segment began in the previous period. With keys at 10 and 50 and duration 100, time 5
    // gives d = -45 and s = 55.
    if (loop && d < 0.0f)
        s = d + static_cast<float>(m_Duration);
    float length;
    // After the final keyframe the segment crosses the end of the period: for the same keys its
    // length is 100 + 10 - 50 = 60. A single valid keyframe spans the whole period.
    if (current == m_KeyframeCount - 1) {
        if (!loop)
            length = 0.0f;
        else if (m_ValidFirst == m_ValidLast)
            length = static_cast<float>(m_Duration);
        else
            length = static_cast<float>(int64_t{m_Duration} + m_ValidFirstTime - m_Times[current]);
    } else {
        // Two 32-bit times can lie further apart than an int32_t holds.
        length = static_cast<float>(int64_t{m_Times[current + 1]} - m_Times[current]);
    }
    // Keyframes at the same time have length 0; the comparison then gives 1 and avoids the
    // division.
    float f = s >= length ? 1.0f : s / length;

    if (m_Interpolation == LINEAR) {
        // Copying the keyframe keeps its exact value and leaves the next one out of the sum, where
        // zero times infinity would give NaN.
        if (std::fabs(f) < kZeroFraction) {
            WriteKeyframe(current, out, count);
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = f * Value(next, i) + (1.0f - f) * Value(current, i);
        return;
    }

    // A normalised blend along the shorter arc; the whole quaternion is
    // needed for its length, whatever the caller asked for.
    const int n = m_ComponentCount;
    // Taken before the sign of `f` may flip, so the first weight stays 1 - f.
    const float g = 1.0f - f;
    float dot = 0.0f;
    for (int i = 0; i < n; ++i)
        dot += Value(current, i) * Value(next, i);
    // A quaternion and its negative are the same rotation, so negating the second weight takes the
    // shorter way. For (0, 0, 0, 1) and (0, 0, 0, -1) at 0.25 the sum becomes 0.75 + 0.25 = 1.
    if (dot < 0.0f)
        f = -f;
    float lengthSquared = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float r = g * Value(current, i) + f * Value(next, i);
        lengthSquared += r * r;
    }
    // A blend of zero length has no direction: it is written as it is.
    const float scale = lengthSquared > 0.0f ? 1.0f / std::sqrt(lengthSquared) : 1.0f;
    for (int i = 0; i < count; ++i)
        out[i] = (g * Value(current, i) + f * Value(next, i)) * scale;
}

// Tries the keyframes beside the hint first and searches the range when they do not settle it. The
// times must not decrease. A time before all of them gives `first`.
int KeyframeSequence::CalcCurrentIndex(int time, int first, int last, const int* times)
{
    int answer = -1;
    if (m_SearchHint) {
        const int h = m_SearchHint[1];
        if (m_SearchHint[0] == 1 && h >= first && h <= last) {
            // Going forward, only the segment that starts at the hint is tested. With times 70 and
            // 80 at 7 and 8, hint 7 and time 72, the 80 is the first above and the answer is 7. If
            // the hinted keyframe itself is later than `time`, time has gone back and the search
            // decides.
            const int end = std::min(h + 2, last);
            for (int i = h; i < end; ++i) {
                if (times[i] > time) {
                    if (i > h)
                        answer = i - 1;
                    break;
                }
            }
        } else if (m_SearchHint[0] == -1 && h >= first - 1 && h + 1 <= last) {
            // Going backward, the hinted segment and the one before it are tested. If the keyframe
            // after the hint is already at or before `time`, the hint is too old to use.
            const int end = std::max(h - 1, first);
            for (int i = h + 1; i >= end; --i) {
                if (times[i] <= time) {
                    if (i < h + 1)
                        answer = i;
                    break;
                }
            }
        }
    }
    if (answer < 0) {
        int lo = first;
        int hi = last;
        // Halving keeps the answer between `lo` and `hi` until they are fewer than six apart. For
        // time 137 and keys every 10 from 0 to 190, the bounds go 0..19, 9..19, 9..14.
        while (hi - lo >= 6) {
            const int mid = (lo + hi) / 2;
            if (times[mid] <= time)
                lo = mid;
            else
                hi = mid;
        }
        // Stepping down from the top finds the last of several keyframes at one time; in that
        // example 14 steps to 13.
        while (hi > lo && times[hi] > time)
            --hi;
        answer = hi;
    }
    if (m_SearchHint) {
        // A record that starts without a direction is treated as moving forward from the next call
        // on.
        if (m_SearchHint[0] == 0)
            m_SearchHint[0] = 1;
        m_SearchHint[1] = answer;
    }
    return answer;
}

} // namespace m3g
