// The base of what the game layer host runs as its current scene: it turns
// the raw pointer stream of up to three fingers into taps, holds and drags,
// and hands every event, raw and recognised alike, to the scene's own
// ProcessInput.
#pragma once

#include "game/GameInputEventArg.h"

#include <array>
#include <cstdint>

namespace qf::app {

class AppEngine;

class Scene {
public:
    // Input event types: raw pointer events, then the recognised gestures.
    static constexpr int32_t kInputPress = 0;
    static constexpr int32_t kInputMove = 1;
    static constexpr int32_t kInputRelease = 2;
    static constexpr int32_t kInputCancel = 3;
    static constexpr int32_t kInputTap = 4;
    static constexpr int32_t kInputDragStart = 5;
    static constexpr int32_t kInputDragUpdate = 6;
    static constexpr int32_t kInputDragEnd = 7;
    static constexpr int32_t kInputTwoFingerTap = 8;
    static constexpr int32_t kInputTwoFingerDragStart = 9;
    static constexpr int32_t kInputTwoFingerDragUpdate = 10;
    static constexpr int32_t kInputTwoFingerDragEnd = 11;
    static constexpr int32_t kInputThreeFingerDragStart = 13;
    static constexpr int32_t kInputThreeFingerDragUpdate = 14;
    static constexpr int32_t kInputThreeFingerDragEnd = 15;

    // Pointer states of the recogniser. The two tap states last only for
    // the transition that enters them.
    static constexpr int32_t kPointerIdle = 0;
    static constexpr int32_t kPointerOneDown = 1;
    static constexpr int32_t kPointerOneTap = 2;
    static constexpr int32_t kPointerOneDrag = 3;
    static constexpr int32_t kPointerTwoDown = 4;
    static constexpr int32_t kPointerTwoTap = 5;
    static constexpr int32_t kPointerTwoDrag = 6;
    static constexpr int32_t kPointerThreeDown = 7;
    static constexpr int32_t kPointerThreeDrag = 9;

    // An undecided press becomes a drag after this long without a lift.
    static constexpr int32_t kHoldMs = 500;
    // A track has moved once it lies more than 10 pixels from its anchor.
    static constexpr float kMoveThresholdSq = 100.0f;
    // Time in a pointer state stops growing here.
    static constexpr int32_t kMaxTimeInStateMs = 3600000;

    explicit Scene(AppEngine* engine);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene();

    // Enters the scene in `state`; `mode` 1 is a fresh start, 2 a change
    // from this scene to itself.
    virtual void Start(int32_t state, int32_t mode) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The host leaves the scene; `flag` is the pending change's own.
    virtual void End(bool flag) = 0;
    virtual void Render() = 0;
    // Every event reaches the scene here. The base runs the recogniser on
    // raw events (types 0 to 3) and ignores the rest, so a derived scene
    // calls it first with every event and the gestures that come back
    // through it do not loop.
    virtual void ProcessInput(int32_t type, const GameInputEventArg& arg);
    // One frame, at most 135 ms: the recogniser's hold timer and the
    // continuous drag updates.
    virtual void Update(int32_t ms);
    // The mouse wheel over (x, y), `steps` notches away from the user: the
    // scene takes it as a two-finger pinch there, whose fingers spread
    // (positive steps, zooming in) or close by kWheelStepPoints a notch,
    // handed to ProcessInput as the recogniser hands on a pinch of one
    // frame. Ignored while a finger is down, whose gesture it would break.
    void ProcessWheel(int32_t x, int32_t y, float steps);
    static constexpr float kWheelStepPoints = 20.0f;
    // The pointer ids of the wheel's two fingers.
    static constexpr int32_t kWheelPointerFirst = 1000;

    // The raw-event half of the recogniser; the pointer id and position are
    // the first track's id and current point.
    void ProcessPointerEvents(int32_t type, const GameInputEventArg& arg);
    // The per-frame half. Most frames have no pointer down, and nothing but
    // the state's clock acts without one: that part is inline.
    void UpdateInputEvents(int32_t ms)
    {
        const int64_t grown = int64_t(m_TimeInPointerState) + (ms > 0 ? ms : 0);
        m_TimeInPointerState = int32_t(grown < kMaxTimeInStateMs ? grown : kMaxTimeInStateMs);
        if (m_PointerState != kPointerIdle)
            UpdateHeldPointer(ms);
    }
    // Leaves the current pointer state with its exit event and enters `state`
    // with its entry event, both handed to ProcessInput at once.
    void PointerStateTransition(int32_t state);
    // Back to idle with no pointer held, and the host's queued pointer
    // events dropped.
    void PointerReset();

    int32_t GetPointerState() const { return m_PointerState; }
    int32_t GetPreviousPointerState() const { return m_PreviousPointerState; }
    int32_t GetTimeInPointerState() const { return m_TimeInPointerState; }
    const GameInputPointerTrack& GetPointerTrack(int index) const { return m_Tracks[index]; }
    // Whether the held tracks are exactly the ones the pointer state
    // follows: none when idle, one, two or three from the first on, with
    // distinct pointer ids.
    bool AreTracksConsistent() const;

protected:
    AppEngine* GetEngine() const { return m_Engine; }

private:
    // The index of the track following `id`, or -1.
    int FindTrack(int32_t id) const;
    int CountTracks() const;
    // The track takes the pointer with all three points at (x, y).
    void TakePointer(int index, int32_t id, int32_t x, int32_t y);
    // Drops the track; later tracks move down one place.
    void RemoveTrack(int index);
    void EmptyTracks();
    // The first `count` tracks are anchored at their current points.
    void AnchorTracks(int count);
    // The first `count` tracks' anchors follow them by one frame.
    void ShiftTracks(int count);
    // Hands event `type` with the first `count` tracks to ProcessInput.
    void EmitInput(int32_t type, int count, int32_t elapsedMs);
    // Stores the new current point and says whether the track has moved.
    bool MoveTrack(int index, int32_t x, int32_t y);
    // The release or cancel of a held pointer in the states that track
    // more than one finger: the track goes and the state follows the count.
    void LiftFromMultiple(int index);
    void LiftPointer(int32_t type, int index);
    // UpdateInputEvents' work while a pointer is down.
    void UpdateHeldPointer(int32_t ms);
    // An undecided state (one, two or three fingers down) anchors its tracks
    // and becomes the drag of as many fingers; other states stay.
    void StartDragFromUndecided();

    AppEngine* m_Engine;
    int32_t m_PointerState = kPointerIdle;
    int32_t m_PreviousPointerState = kPointerIdle;
    int32_t m_TimeInPointerState = 0;
    std::array<GameInputPointerTrack, 3> m_Tracks {};
};

} // namespace qf::app
