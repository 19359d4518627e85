// Layout animation clips: per entity, the part of its keyframe tracks and
// timed events that lies in one clip's frame range, in seconds from the
// clip's start. Clips are immutable once built and shared by every node that
// plays them; the playing state belongs to the node.
#pragma once

#include "qf/String.h"
#include "qf/Symbol.h"

#include <memory>
#include <vector>

namespace qf::scene2d_new {
class Node;
}

namespace qf::serialization {
class Array;
class Object;
}

namespace qf::scene2d_new::layouts {

class AnimationTrack {
public:
    // What a track animates; the values are those of the layout files.
    enum Target : int {
        TargetNone = -1, // a target text the layout files do not define: animates nothing
        TargetLeft = 0,
        TargetTop = 1,
        TargetRight = 2,
        TargetBottom = 3,
        TargetAnchorLeft = 4,
        TargetAnchorTop = 5,
        TargetAnchorRight = 6,
        TargetAnchorBottom = 7,
        TargetColorAlpha = 8,
        TargetColorRed = 9,
        TargetColorGreen = 10,
        TargetColorBlue = 11,
        TargetRotation = 12,
        TargetTranslationX = 13,
        TargetTranslationY = 14,
        TargetScaleX = 15,
        TargetScaleY = 16,
        TargetInteractable = 17,
        TargetColor2Alpha = 18,
        TargetColor2Red = 19,
        TargetColor2Green = 20,
        TargetColor2Blue = 21,
    };

    enum Interpolation : int { InterpolationHold = 0, InterpolationLinear = 1, InterpolationSmooth = 2 };

    // A keyframe as a layout stores it: a frame of the layout's timeline.
    struct StoredKeyframe {
        int m_Frame = 0;
        float m_Value = 0.0f;
        int m_Interpolation = InterpolationHold;
    };

    // A keyframe as the track keeps it: seconds from the clip's start, and
    // 1 / (time - the previous keyframe's time), 0 for the first.
    struct Keyframe {
        float m_Time = 0.0f;
        float m_Value = 0.0f;
        int m_Interpolation = InterpolationHold;
        float m_InverseGap = 0.0f;
    };

    // Keeps the keyframes of [startFrame, endFrame]: the last one before the
    // start (carried, so the track has its value there), those inside, and
    // the first at or after the end.
    AnimationTrack(Target target, const std::vector<StoredKeyframe>& keyframes, int startFrame, int endFrame,
                   float secondsPerFrame);
    // The same from a stored track object ("target", "keyframes").
    AnimationTrack(const serialization::Object& track, int startFrame, int endFrame, float secondsPerFrame);

    // The target named by a layout's "target" text; TargetNone for others.
    static Target TargetFromText(const char* text);

    // The value at clip time `time` (seconds); 0 without keyframes.
    float Sample(float time) const;

    Target GetTarget() const { return m_Target; }
    const std::vector<Keyframe>& GetKeyframes() const { return m_Keyframes; }

private:
    void AppendKeyframe(float time, float value, int interpolation);

    Target m_Target;
    std::vector<Keyframe> m_Keyframes;
};

class AnimationClip {
public:
    enum AnimationRepeatMode : int { RepeatOnce = 0, RepeatLoop = 1, RepeatPingPong = 2 };

    struct AnimationEvent {
        CString m_Type;
        CString m_Value;
        float m_Time = 0.0f;
    };

    // An event as a layout stores it: a frame of the layout's timeline.
    struct StoredEvent {
        int m_Frame = 0;
        CString m_Type;
        CString m_Value;
    };

    // A track as a layout stores it: its target text and keyframes.
    struct StoredTrack {
        CString m_Target;
        std::vector<AnimationTrack::StoredKeyframe> m_Keyframes;
    };

    // The clip of frames [startFrame, endFrame] at `fps`, with the part of
    // the entity's tracks and events that lies in it.
    // A rate of 0 or less (or not a number) counts as 0 seconds a frame: the
    // clip then lasts 0 seconds and every keyframe and event lies at 0.
    AnimationClip(Symbol name, int startFrame, int endFrame, float fps, AnimationRepeatMode repeatMode,
                  const std::vector<StoredTrack>& tracks, const std::vector<StoredEvent>& events);
    // The same from an entity's stored "animation_tracks" and "events"
    // arrays; an array that is not there gives no tracks or events.
    AnimationClip(Symbol name, int startFrame, int endFrame, float fps, AnimationRepeatMode repeatMode,
                  const serialization::Array& tracks, const serialization::Array& events);

    // What an entity's stored arrays hold, read once and shared by the clips
    // of all its layout's clips.
    static std::vector<StoredTrack> ReadTracks(const serialization::Array& tracks);
    static std::vector<StoredEvent> ReadEvents(const serialization::Array& events);
    // Seconds per frame at `fps`: 0 for a rate of 0 or less.
    static float SecondsPerFrame(float fps);
    virtual ~AnimationClip();
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    // Posts a ClipEventLayoutEvent through `node` for every event that the
    // step from `from` to `to` passed, both ends included; a step whose end
    // lies before its start (the clip wrapped) covers both ends of the clip.
    virtual void CheckEvents(float from, float to, Node* node, bool reversed) const;

    Symbol GetName() const { return m_Name; }
    AnimationRepeatMode GetRepeatMode() const { return m_RepeatMode; }
    float GetLength() const { return m_Length; }
    const std::vector<std::unique_ptr<AnimationTrack>>& GetTracks() const { return m_Tracks; }
    const std::vector<AnimationEvent>& GetEvents() const { return m_Events; }

private:
    Symbol m_Name;
    AnimationRepeatMode m_RepeatMode;
    float m_Length;
    std::vector<std::unique_ptr<AnimationTrack>> m_Tracks;
    std::vector<AnimationEvent> m_Events;
};

} // namespace qf::scene2d_new::layouts
