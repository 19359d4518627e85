// Building, sampling and firing the events of layout animation clips.
#include "qf/scene2dnew/AnimationClip.h"

#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Node.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <cstring>

namespace qf::scene2d_new::layouts {

namespace {

// Turns keyframes and events stored as frames of a layout's timeline into tracks and events timed
// in seconds from one clip's start. The constructors that take serialized arrays first read them
// into plain stored structs and then delegate to those that take vectors, so both routes trim and
// convert alike. Sampling and event checks only read what construction built; the caller supplies
// the clip times, and no playing position is kept here.
struct AnimationTargetName {
    const char* m_Text;
    AnimationTrack::Target m_Target;
};

// Texts match exactly, case included. The translation and scale targets have no text here, so
// "translation_x" yields TargetNone.
constexpr AnimationTargetName kAnimationTargetNames[] = {
    {"left", AnimationTrack::TargetLeft},
    {"top", AnimationTrack::TargetTop},
    {"right", AnimationTrack::TargetRight},
    {"bottom", AnimationTrack::TargetBottom},
    {"anchor_left", AnimationTrack::TargetAnchorLeft},
    {"anchor_top", AnimationTrack::TargetAnchorTop},
    {"anchor_right", AnimationTrack::TargetAnchorRight},
    {"anchor_bottom", AnimationTrack::TargetAnchorBottom},
    {"color_alpha", AnimationTrack::TargetColorAlpha},
    {"color_red", AnimationTrack::TargetColorRed},
    {"color_green", AnimationTrack::TargetColorGreen},
    {"color_blue", AnimationTrack::TargetColorBlue},
    {"rotation", AnimationTrack::TargetRotation},
    {"interactable", AnimationTrack::TargetInteractable},
    {"color2_alpha", AnimationTrack::TargetColor2Alpha},
    {"color2_red", AnimationTrack::TargetColor2Red},
    {"color2_green", AnimationTrack::TargetColor2Green},
    {"color2_blue", AnimationTrack::TargetColor2Blue},
};

// Keeps the stored order, which the track constructor relies on. A keyframe lacking a field gets
// frame 0, value 0 or interpolation 0, which is hold.
std::vector<AnimationTrack::StoredKeyframe> AnimationTrackReadKeyframes(const serialization::Array& keyframes)
{
    std::vector<AnimationTrack::StoredKeyframe> stored;
    const int count = keyframes.Size();
    stored.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const serialization::Object keyframe = keyframes.GetObject(i);
        stored.push_back(AnimationTrack::StoredKeyframe{keyframe.Get<int>("time", 0), keyframe.Get<float>("value", 0.0f),
                                                        keyframe.Get<int>("interpolation", 0)});
    }
    return stored;
}

// An empty text replaces a null one, so the CString is never built from a null pointer.
CString AnimationClipReadText(const serialization::Object& object, const char* key)
{
    const char* text = object.Get(key, "");
    return CString(text != nullptr ? text : "");
}

} // namespace

AnimationTrack::Target AnimationTrack::TargetFromText(const char* text)
{
    // strcmp must not be given a null pointer, so this test has to come first.
    if (text == nullptr)
        return TargetNone;
    for (const AnimationTargetName& name : kAnimationTargetNames) {
        if (std::strcmp(name.m_Text, text) == 0)
            return name.m_Target;
    }
    return TargetNone;
}

// Needs keyframes in ascending frame order, since one pass finds the last before the start and
// stops at the first at or after the end. If every keyframe lies before the start, nothing is kept
// and the track samples as 0.
AnimationTrack::AnimationTrack(Target target, const std::vector<StoredKeyframe>& keyframes, int startFrame,
                               int endFrame, float secondsPerFrame)
    : m_Target(target)
{
    // A keyframe's time is its frame's distance from the start in seconds,
    // reckoned as the clip's length is: one on the end frame then lies at
    // exactly the length, where a clip played to its end stops. Two rounded
    // products subtracted may land past it, and a held key there would
    // never be reached.
    const auto timeOf = [startFrame, secondsPerFrame](int frame) {
        // Widening before subtracting keeps far-apart frames from overflowing int. Frames before
        // the start give negative times.
        return secondsPerFrame * static_cast<float>(int64_t(frame) - startFrame);
    };
    // Points into the caller's vector, and is used only while this constructor runs.
    const StoredKeyframe* beforeStart = nullptr;
    for (const StoredKeyframe& keyframe : keyframes) {
        if (keyframe.m_Frame < startFrame) {
            beforeStart = &keyframe;
            continue;
        }
        // Carrying happens at most once, just ahead of the first kept keyframe. A keyframe exactly
        // on the start frame already gives the value there, so nothing is carried.
        if (keyframe.m_Frame > startFrame && m_Keyframes.empty() && beforeStart != nullptr) {
            // An interactable switch carried from before the start holds
            // until the next keyframe: it never fades between states.
            int interpolation = target == TargetInteractable ? InterpolationHold : beforeStart->m_Interpolation;
            // The carried keyframe keeps its negative time, so a blend under way at the start
            // resumes at the right point. With linear keyframes 0 (value 0) and 10 (value 1), a
            // clip from frame 5 at 0.1 s a frame holds times -0.5 and 0.5, and samples 0.5 at time
            // 0.
            m_Keyframes.push_back(Keyframe{timeOf(beforeStart->m_Frame), beforeStart->m_Value, interpolation, 0.0f});
        }
        AppendKeyframe(timeOf(keyframe.m_Frame), keyframe.m_Value, keyframe.m_Interpolation);
        // Breaking after the append keeps the first keyframe at or past the end, which a blend
        // running across the end needs as its goal.
        if (keyframe.m_Frame >= endFrame)
            break;
    }
}

// The temporary text outlives the TargetFromText call, which returns an enum and keeps no pointer
// to it.
AnimationTrack::AnimationTrack(const serialization::Object& track, int startFrame, int endFrame,
                               float secondsPerFrame)
    : AnimationTrack(TargetFromText(AnimationClipReadText(track, "target").c_str()),
                     AnimationTrackReadKeyframes(track.GetArray("keyframes")), startFrame, endFrame, secondsPerFrame)
{
}

// The inverse gap is stored on the later keyframe of a pair, so Sample multiplies by it instead of
// dividing.
void AnimationTrack::AppendKeyframe(float time, float value, int interpolation)
{
    // Keyframes on one instant (or a clip of 0 seconds a frame) have no gap
    // to divide by; sampling never blends across them.
    const float gap = m_Keyframes.empty() ? 0.0f : time - m_Keyframes.back().m_Time;
    const float inverseGap = gap > 0.0f ? 1.0f / gap : 0.0f;
    m_Keyframes.push_back(Keyframe{time, value, interpolation, inverseGap});
}

float AnimationTrack::Sample(float time) const
{
    if (m_Keyframes.empty())
        return 0.0f;
    size_t next = 0;
    // Stops at the first keyframe strictly later than the time. One exactly on the time counts as
    // reached, and of several on one instant the last wins.
    while (next < m_Keyframes.size() && !(m_Keyframes[next].m_Time > time))
        ++next;
    if (next == m_Keyframes.size())
        return m_Keyframes.back().m_Value;
    // Before the first keyframe its value holds; nothing is extrapolated.
    if (next == 0)
        return m_Keyframes.front().m_Value;
    const Keyframe& from = m_Keyframes[next - 1];
    const Keyframe& to = m_Keyframes[next];
    // Here from's time is at or before the requested time and to's is after it, so the gap is
    // positive and x runs from 0 up to 1.
    float x = (time - from.m_Time) * to.m_InverseGap;
    switch (from.m_Interpolation) {
    case InterpolationLinear:
        break;
    case InterpolationSmooth:
        // Eases in and out: x = 0.25 becomes 0.0625 * 2.5 = 0.15625, so going from 2 to 4 gives
        // 2.3125 where linear gives 2.5.
        x = x * x * (3.0f - 2.0f * x);
        break;
    default:
        // Hold, and codes the layout files do not define: the value stays
        // until the next keyframe rather than moving in an unknown way.
        return from.m_Value;
    }
    return x * to.m_Value + (1.0f - x) * from.m_Value;
}

AnimationClip::AnimationClip(Symbol name, int startFrame, int endFrame, float fps, AnimationRepeatMode repeatMode,
                             const std::vector<StoredTrack>& tracks, const std::vector<StoredEvent>& events)
    : m_Name(name), m_RepeatMode(repeatMode)
{
    const float secondsPerFrame = SecondsPerFrame(fps);
    // Frame differences in 64 bits: stored frames may lie anywhere in 32.
    m_Length = secondsPerFrame * static_cast<float>(int64_t(endFrame) - startFrame);
    m_Tracks.reserve(tracks.size());
    for (const StoredTrack& track : tracks) {
        // An unknown target text still makes a track, with TargetNone, so tracks keep the count
        // and order of the stored ones.
        m_Tracks.push_back(std::make_unique<AnimationTrack>(AnimationTrack::TargetFromText(track.m_Target.c_str()),
                                                            track.m_Keyframes, startFrame, endFrame, secondsPerFrame));
    }
    for (const StoredEvent& event : events) {
        // The end frame is excluded, unlike for keyframes: a clip of frames 10 to 20 keeps events
        // on 10 and 19 but not on 20.
        if (event.m_Frame >= startFrame && event.m_Frame < endFrame) {
            m_Events.push_back(
                AnimationEvent{event.m_Type, event.m_Value, secondsPerFrame * static_cast<float>(int64_t(event.m_Frame) - startFrame)});
        }
    }
}

AnimationClip::AnimationClip(Symbol name, int startFrame, int endFrame, float fps, AnimationRepeatMode repeatMode,
                             const serialization::Array& tracks, const serialization::Array& events)
    : AnimationClip(name, startFrame, endFrame, fps, repeatMode, ReadTracks(tracks), ReadEvents(events))
{
}

AnimationClip::~AnimationClip() = default;

float AnimationClip::SecondsPerFrame(float fps)
{
    // A NaN rate fails this comparison too and gives 0.
    return fps > 0.0f ? 1.0f / fps : 0.0f;
}

std::vector<AnimationClip::StoredTrack> AnimationClip::ReadTracks(const serialization::Array& tracks)
{
    std::vector<StoredTrack> stored;
    const int count = tracks.Size();
    stored.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const serialization::Object track = tracks.GetObject(i);
        stored.push_back(StoredTrack{AnimationClipReadText(track, "target"),
                                     AnimationTrackReadKeyframes(track.GetArray("keyframes"))});
    }
    return stored;
}

std::vector<AnimationClip::StoredEvent> AnimationClip::ReadEvents(const serialization::Array& events)
{
    std::vector<StoredEvent> stored;
    const int count = events.Size();
    stored.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const serialization::Object event = events.GetObject(i);
        // The stored "time" is a frame number; it becomes seconds only in the clip constructor.
        stored.push_back(StoredEvent{event.Get<int>("time", 0), AnimationClipReadText(event, "type"),
                                     AnimationClipReadText(event, "value")});
    }
    return stored;
}

// Matching events are posted in stored order, not in the order the step passed them.
void AnimationClip::CheckEvents(float from, float to, Node* node, bool reversed) const
{
    // Swapping the ends for reversed play lets one test serve both directions; low above high then
    // means the step wrapped.
    const float low = reversed ? to : from;
    const float high = reversed ? from : to;
    for (const AnimationEvent& event : m_Events) {
        // In a 1 s clip, a forward step from 0.85 to 0.2 has low above high, so events at 0.9, 0
        // and 0.1 pass while one at 0.5 does not.
        bool passed = high >= low ? (event.m_Time >= low && event.m_Time <= high)
                                  : (event.m_Time >= low || event.m_Time <= high);
        if (passed && node != nullptr) {
            ClipEventLayoutEvent fired(event.m_Type.c_str(), event.m_Value.c_str(), this, node);
            node->PostEvent(fired);
        }
    }
}

} // namespace qf::scene2d_new::layouts
