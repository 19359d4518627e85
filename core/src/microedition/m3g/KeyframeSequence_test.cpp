// Tests of the keyframe sampler: clamping, looping, the valid range, step,
// linear and normalised-blend interpolation, unevaluated splines, 16-bit
// keyframes, the search hint and keyframes kept in a mapped file.
#include "microedition/m3g/KeyframeSequence.h"

#include "qf/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using m3g::KeyframeSequence;

// Checks the keyframe sampler against values worked out by hand. Most tests build a float sequence
// from a list of Key entries with MakeSequence, sample it and compare; those for 16-bit and mapped
// keyframes call the setters themselves, because there the order of the calls is part of what is
// tested. The search is also called directly on a plain array of times and compared with a simple
// scan. Outputs are often filled with a marker value first, to tell a result that was not written
// from one that was.
struct Key {
    int time;
    float value[4];
};

// A float sequence with the given keyframes, built the way game code does:
// sized by the constructor, keyframes set afterwards.
midp::ReferenceCountedPointer<KeyframeSequence> MakeSequence(int components, int interpolation, int repeat,
                                                             int duration, const std::vector<Key>& keys)
{
    // The constructor makes the whole sequence valid, so no SetValidRange call is needed, and the
    // sampler picks up the times set below by itself.
    midp::ReferenceCountedPointer<KeyframeSequence> sequence(
        new KeyframeSequence(static_cast<int>(keys.size()), components, interpolation));
    for (size_t i = 0; i < keys.size(); ++i)
        sequence->SetKeyframe(static_cast<int>(i), keys[i].time, keys[i].value);
    sequence->SetRepeatMode(repeat);
    sequence->SetDuration(duration);
    return sequence;
}

TEST(KeyframeSequence, SamplesOneComponentAtTheEdges)
{
    using S = KeyframeSequence;
    const std::vector<Key> twoKeys = {{0, {0}}, {100, {10}}};
    const std::vector<Key> loopKeys = {{0, {0}}, {50, {10}}};
    const std::vector<Key> lateKeys = {{10, {0}}, {50, {10}}};
    // Twenty keys with value = time / 10 are enough to make the search halve its range before it
    // steps.
    std::vector<Key> ramp;
    for (int i = 0; i < 20; ++i)
        ramp.push_back({i * 10, {static_cast<float>(i)}});

    struct Case {
        const char* what;
        int interpolation;
        int repeat;
        int duration;
        const std::vector<Key>* keys;
        float time;
        float expected;
    };
    // Looping from the last key at 50 to the first at 0 with duration 100 makes a segment of 50,
    // so time 75 is halfway from 10 to 0, which is 5. Time 130.5 wraps to 30.5, and 30.5 / 50 of
    // 10 is 6.1.
    const Case cases[] = {
        {"constant, before the first key", S::LINEAR, S::CONSTANT, 0, &twoKeys, -10.0f, 0.0f},
        {"constant, at the last key", S::LINEAR, S::CONSTANT, 0, &twoKeys, 100.0f, 10.0f},
        {"constant, after the last key", S::LINEAR, S::CONSTANT, 0, &twoKeys, 150.0f, 10.0f},
        {"constant, midpoint", S::LINEAR, S::CONSTANT, 0, &twoKeys, 50.0f, 5.0f},
        {"constant, fraction kept", S::LINEAR, S::CONSTANT, 0, &twoKeys, 50.5f, 5.05f},
        {"loop, from the last key back to the first", S::LINEAR, S::LOOP, 100, &loopKeys, 75.0f, 5.0f},
        {"loop, wrapped with its fraction", S::LINEAR, S::LOOP, 100, &loopKeys, 130.5f, 6.1f},
        {"loop, several periods", S::LINEAR, S::LOOP, 100, &loopKeys, 1025.0f, 5.0f},
        // Before the first key the segment from the last key wraps: s = -45 + 100, L = 100 + 10 - 50.
        {"loop, before the first key", S::LINEAR, S::LOOP, 100, &lateKeys, 5.0f, 10.0f * (1.0f - 55.0f / 60.0f)},
        {"loop with duration 0 clamps low", S::LINEAR, S::LOOP, 0, &twoKeys, -10.0f, 0.0f},
        {"loop with duration 0 clamps high", S::LINEAR, S::LOOP, 0, &twoKeys, 150.0f, 10.0f},
        {"step holds the earlier key", S::STEP, S::CONSTANT, 0, &twoKeys, 99.0f, 0.0f},
        {"binary search over many keys", S::LINEAR, S::CONSTANT, 0, &ramp, 137.0f, 13.7f},
        {"binary search, exact key", S::LINEAR, S::CONSTANT, 0, &ramp, 60.0f, 6.0f},
        {"binary search, last segment", S::LINEAR, S::CONSTANT, 0, &ramp, 185.0f, 18.5f},
    };
    for (const Case& c : cases) {
        auto sequence = MakeSequence(1, c.interpolation, c.repeat, c.duration, *c.keys);
        // No case expects -1, so an output that was never written fails.
        float out = -1.0f;
        sequence->Sample(c.time, 0, &out);
        EXPECT_NEAR(out, c.expected, 1e-4f) << c.what;
        // The overload that returns a value must agree, even though the sample before it has
        // changed the stored keyframe pair.
        EXPECT_NEAR(sequence->Sample(c.time, 0), c.expected, 1e-4f) << c.what;
    }
}

TEST(KeyframeSequence, ValidRangeLimitsTheKeys)
{
    // The keys outside the valid range hold 100 and 300, so any use of them stands out in the
    // result.
    auto sequence = MakeSequence(1, KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0,
                                 {{0, {100}}, {10, {1}}, {20, {2}}, {30, {300}}});
    sequence->SetValidRange(1, 2);
    // Time 0 is held at the key at 10 and time 25 at the key at 20; only 15 lies between them and
    // blends to 1.5.
    const struct {
        float time;
        float expected;
    } cases[] = {{0.0f, 1.0f}, {15.0f, 1.5f}, {25.0f, 2.0f}, {40.0f, 2.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(sequence->Sample(c.time, 0), c.expected) << c.time;
}

TEST(KeyframeSequence, SphericalBlendTakesTheShorterArcAndNormalises)
{
    // Halfway between (0, 0, 0, 1) and (0, 0, 1, 0) the plain blend is (0, 0, 0.5, 0.5) with
    // length sqrt(0.5); dividing by that gives sqrt(0.5) in both components.
    const float half = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Key first;
        Key second;
        float time;
        float expected[4];
    };
    const Case cases[] = {
        {"opposite quaternions: the second is negated", {0, {0, 0, 0, 1}}, {100, {0, 0, 0, -1}}, 25.0f, {0, 0, 0, 1}},
        {"quarter turn halfway", {0, {0, 0, 0, 1}}, {100, {0, 0, 1, 0}}, 50.0f, {0, 0, half, half}},
        {"at the first key", {0, {0, 1, 0, 0}}, {100, {0, 0, 1, 0}}, 0.0f, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        auto sequence = MakeSequence(4, KeyframeSequence::SLERP, KeyframeSequence::CONSTANT, 0, {c.first, c.second});
        float out[4] = {};
        sequence->Sample(c.time, 0, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << c.what << " component " << i;
    }
}

TEST(KeyframeSequence, SplinesAreNotEvaluated)
{
    // The 0 stands beside the two spline codes because it is no interpolation code at all, and the
    // sampler treats it the same way.
    for (int interpolation : {int{KeyframeSequence::SPLINE}, int{KeyframeSequence::SQUAD}, 0}) {
        auto sequence =
            MakeSequence(2, interpolation, KeyframeSequence::CONSTANT, 0, {{0, {1, 2}}, {100, {3, 4}}});
        midp::array<float> fresh(2);
        sequence->Sample(50.0f, 0, fresh);
        EXPECT_EQ(fresh[0], 0.0f) << interpolation;
        EXPECT_EQ(fresh[1], 0.0f) << interpolation;
        // These values survive the sample, which shows that the output is left alone and not
        // zeroed.
        float kept[2] = {7.0f, 8.0f};
        sequence->Sample(50.0f, 0, kept);
        EXPECT_EQ(kept[0], 7.0f);
        EXPECT_EQ(kept[1], 8.0f);
        // Outside the keys the clamped key is written whatever the interpolation.
        sequence->Sample(200.0f, 0, kept);
        EXPECT_EQ(kept[0], 3.0f);
    }
}

TEST(KeyframeSequence, SixteenBitKeysDecodeWithScaleAndBias)
{
    midp::ReferenceCountedPointer<KeyframeSequence> sequence(new KeyframeSequence());
    // The flag must come before SetKeyframeSize, which decides there between 16-bit and float
    // storage and makes the block that SetScaleAndBias fills.
    sequence->SetScaleBiased(true);
    sequence->SetKeyframeSize(2, 2);
    sequence->SetInterpolation(KeyframeSequence::LINEAR);
    sequence->SetRepeatMode(KeyframeSequence::CONSTANT);
    // The first key decodes to 65535 / 65535 - 1 = 0 and 2 * 0 + 10 = 10, the second to -1 and 2 *
    // 100 + 10 = 210. Halfway between them lie -0.5 and 110.
    const float scales[2] = {1.0f / 65535.0f, 2.0f};
    const float biases[2] = {-1.0f, 10.0f};
    sequence->SetScaleAndBias(scales, biases);
    midp::array<unsigned short> first(2);
    first[0] = 65535;
    first[1] = 0;
    midp::array<unsigned short> second(2);
    second[0] = 0;
    second[1] = 100;
    sequence->SetScaleBiasedKeyframe(0, 0, first);
    sequence->SetScaleBiasedKeyframe(1, 10, second);
    // A default-constructed sequence has the valid range 0 to 0, which would hold each sample at
    // the first key.
    sequence->SetValidRange(0, 1);

    const struct {
        float time;
        float expected[2];
    } cases[] = {{0.0f, {0.0f, 10.0f}}, {10.0f, {-1.0f, 210.0f}}, {5.0f, {-0.5f, 110.0f}}};
    for (const auto& c : cases) {
        float out[2] = {};
        sequence->Sample(c.time, 0, out);
        EXPECT_NEAR(out[0], c.expected[0], 1e-5f) << c.time;
        EXPECT_NEAR(out[1], c.expected[1], 1e-4f) << c.time;
    }
}

TEST(KeyframeSequence, SearchHintFindsTheKeyAndIsUpdated)
{
    // Keys every 10 units; duplicates at 40 make "the last key at or before" matter.
    const int times[] = {0, 10, 20, 30, 40, 40, 60, 70, 80, 90, 100, 110};
    // The last index is inclusive, as CalcCurrentIndex takes it.
    const int last = 11;
    struct Case {
        const char* what;
        int direction;
        int index;
        int time;
        int expected;
        int expectedDirection;
    };
    // From index 7 going forward, time 72 is settled by the hint, since 80 is the first time above
    // it. From index 6 neither 60 nor 70 is above 72, so the full search finds 7. Going backward
    // from 7, time 65 passes over 80 and 70 and stops at 60, index 6. Indices outside the range
    // are ignored and replaced by the answer.
    const Case cases[] = {
        {"no hint record used twice: direction 0 becomes 1", 0, 0, 75, 7, 1},
        {"forward, next segment", 1, 6, 72, 7, 1},
        {"forward, same segment falls back to the search", 1, 7, 72, 7, 1},
        {"forward, stale index far behind", 1, 0, 105, 10, 1},
        {"forward, time went back", 1, 8, 15, 1, 1},
        {"forward past duplicates", 1, 3, 45, 5, 1},
        {"backward, previous segment", -1, 7, 65, 6, -1},
        {"backward, stale", -1, 9, 5, 0, -1},
        {"out of range index", 1, 99, 35, 3, 1},
        {"negative index backward", -1, -5, 35, 3, -1},
    };
    // The search works on the array it is given, so the sequence needs no keyframes of its own.
    KeyframeSequence sequence;
    for (const Case& c : cases) {
        int hint[2] = {c.direction, c.index};
        sequence.SetSearchHint(hint);
        EXPECT_EQ(sequence.CalcCurrentIndex(c.time, 0, last, times), c.expected) << c.what;
        EXPECT_EQ(hint[0], c.expectedDirection) << c.what;
        EXPECT_EQ(hint[1], c.expected) << c.what;
    }
    // The last hint array went out of scope with the loop, so the pointer to it must not be used
    // again.
    sequence.SetSearchHint(nullptr);
    for (int t = -5; t < 125; ++t) {
        // The scan starts at 0 because times before the first key give the first index. It runs on
        // to the end, so time 40 expects index 5, the later of the two duplicates.
        int expected = 0;
        for (int i = 0; i <= last; ++i) {
            if (times[i] <= t)
                expected = i;
        }
        EXPECT_EQ(sequence.CalcCurrentIndex(t, 0, last, times), expected) << t;
    }
}

TEST(KeyframeSequence, SequentialSamplesWithAHintMatchSamplesWithout)
{
    // Squares make each segment rise at a different rate, so a wrong segment gives a wrong value.
    std::vector<Key> keys;
    for (int i = 0; i < 40; ++i)
        keys.push_back({i * 7, {static_cast<float>(i * i)}});
    // The last key lies at 39 * 7 = 273, which leaves 27 units of each period for the segment back
    // to the first key.
    auto hinted = MakeSequence(1, KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 300, keys);
    auto plain = MakeSequence(1, KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 300, keys);
    int hint[2] = {0, 0};
    hinted->SetSearchHint(hint);
    // The times pass the ends of the periods at 300 and 600, where the wrapped time jumps back and
    // the hint no longer fits. Both sequences must still agree.
    for (float t = 0.0f; t < 700.0f; t += 3.25f)
        ASSERT_FLOAT_EQ(hinted->Sample(t, 0), plain->Sample(t, 0)) << t;
}

TEST(KeyframeSequence, BadStateWritesNothing)
{
    // With no keyframes there is nothing to read, so the marker value stays.
    KeyframeSequence empty;
    float out[4] = {5, 5, 5, 5};
    empty.Sample(10.0f, 0, out);
    EXPECT_EQ(out[0], 5.0f);

    auto sequence = MakeSequence(1, KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0, {{0, {1}}, {10, {2}}});
    // NaN cannot be placed among the keys, so the sampler returns before converting it.
    sequence->Sample(std::numeric_limits<float>::quiet_NaN(), 0, out);
    EXPECT_EQ(out[0], 5.0f);
    // Huge times saturate instead of overflowing the conversion.
    sequence->Sample(1e30f, 0, out);
    // The saturated time is past the last key and is clamped to it; the negative one is clamped to
    // the first.
    EXPECT_EQ(out[0], 2.0f);
    sequence->Sample(-1e30f, 0, out);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(KeyframeSequence, MappedKeysStayInTheMapWhichIsCountedWhileUsed)
{
    struct Layout {
        int32_t times[2];
        float values[2];
    };
    // Static storage keeps the bytes alive for as long as the map and the sequence point at them.
    static const Layout data = {{0, 10}, {4.0f, 8.0f}};
    qf::Ref<qf::MemoryMap> map(new qf::MemoryMap(reinterpret_cast<const uint8_t*>(&data), sizeof(data)));
    {
        KeyframeSequence sequence;
        // The size has to be set first, because SetMemoryMappedData does not change the counts.
        // The blocks made here are freed when the mapped arrays replace them.
        sequence.SetKeyframeSize(2, 1);
        sequence.SetInterpolation(KeyframeSequence::LINEAR);
        sequence.SetRepeatMode(KeyframeSequence::CONSTANT);
        sequence.SetMemoryMappedData(map.get(), data.times, data.values);
        // Without this the range would still end at the first key, and time 5 would give 4 in
        // place of the blended 6.
        sequence.SetValidRange(0, 1);
        // One count is held by `map` and one by the sequence.
        EXPECT_EQ(map->GetRefCount(), 2);
        EXPECT_FLOAT_EQ(sequence.Sample(5.0f, 0), 6.0f);
        // Mapped keys are read-only.
        const float changed = 100.0f;
        // The sequence does not own mapped times or values, so the setter returns before it
        // writes.
        sequence.SetKeyframe(0, 0, &changed);
        EXPECT_EQ(data.values[0], 4.0f);
        // Mapping the same map again keeps one count.
        sequence.SetMemoryMappedData(map.get(), data.times, data.values);
        EXPECT_EQ(map->GetRefCount(), 2);
        // New storage lets the map go.
        sequence.SetKeyframeSize(2, 1);
        EXPECT_EQ(map->GetRefCount(), 1);
        // The map is taken once more so that the end of the scope shows the destructor letting it
        // go.
        sequence.SetMemoryMappedData(map.get(), data.times, data.values);
    }
    EXPECT_EQ(map->GetRefCount(), 1);

    // Without a map the given arrays become the sequence's own.
    KeyframeSequence owner;
    owner.SetKeyframeSize(2, 1);
    // The sequence frees these arrays with qf::Dealloc, so they have to come from qf::Alloc, and
    // the test must not free them itself.
    int32_t* times = static_cast<int32_t*>(qf::Alloc(sizeof(int32_t) * 2, "test", "test", __FILE__, __LINE__));
    float* values = static_cast<float*>(qf::Alloc(sizeof(float) * 2, "test", "test", __FILE__, __LINE__));
    times[0] = 0;
    times[1] = 10;
    values[0] = 1.0f;
    values[1] = 3.0f;
    owner.SetMemoryMappedData(nullptr, times, values);
    owner.SetInterpolation(KeyframeSequence::LINEAR);
    owner.SetValidRange(0, 1);
    // Halfway between 1 and 3, read from the arrays handed over and not from the zeroed ones
    // SetKeyframeSize made.
    EXPECT_FLOAT_EQ(owner.Sample(5.0f, 0), 2.0f);
}

TEST(KeyframeSequence, ClassIdentityAndNewInstance)
{
    KeyframeSequence sequence;
    EXPECT_EQ(sequence.GetM3GUniqueClassID(), 19);
    // The cast starts from a base pointer, so the class has to be recognised at run time.
    EXPECT_EQ(m3g::m3g_cast<KeyframeSequence>(static_cast<m3g::Object3D*>(&sequence)), &sequence);
    // NewInstance returns a plain pointer, and the counted pointer takes charge of releasing it.
    midp::ReferenceCountedPointer<m3g::Object3D> made(sequence.NewInstance());
    EXPECT_NE(m3g::m3g_cast<KeyframeSequence>(made.get()), nullptr);
}

} // namespace
