// The scene base's pointer gesture recogniser: raw presses, moves, releases
// and cancels change the pointer state; each change hands its exit and entry
// gestures to the scene at once, and every frame advances the hold timer and
// reports the running drag.
#include "app/Scene.h"

#include "app/AppEngine.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

Scene::Scene(AppEngine* engine) : m_Engine(engine) {}

Scene::~Scene() = default;

void Scene::ProcessInput(int32_t type, const GameInputEventArg& arg)
{
    ProcessPointerEvents(type, arg);
}

void Scene::Update(int32_t ms)
{
    UpdateInputEvents(ms);
}

void Scene::ProcessWheel(int32_t x, int32_t y, float steps)
{
    if (m_PointerState != kPointerIdle || !(steps > 0.0f || steps < 0.0f))
        return;
    // A notch moves the fingers by the same amount between each of the
    // track's three points, so every two of them show the same spread;
    // they start far enough apart never to cross.
    const float change = std::clamp(steps, -100.0f, 100.0f) * kWheelStepPoints;
    const float start = 100.0f + 2.0f * std::fabs(change);
    GameInputEventArg arg;
    for (int finger = 0; finger < 2; ++finger) {
        GameInputPointerTrack& track = arg.m_Tracks[finger];
        track.m_Id = kWheelPointerFirst + finger;
        track.m_PointCount = 3;
        const float side = finger == 0 ? -0.5f : 0.5f;
        for (int point = 0; point < 3; ++point)
            track.m_Points[point] = GameInputPoint { x + int32_t(std::lround(side * (start + change * float(point)))), y };
    }
    ProcessInput(kInputTwoFingerDragStart, arg);
    ProcessInput(kInputTwoFingerDragUpdate, arg);
    ProcessInput(kInputTwoFingerDragEnd, arg);
}

// ---- Tracks ------------------------------------------------------------------

int Scene::FindTrack(int32_t id) const
{
    if (id == -1)
        return -1;
    for (int index = 0; index < int(m_Tracks.size()); ++index) {
        if (m_Tracks[index].m_Id == id)
            return index;
    }
    return -1;
}

int Scene::CountTracks() const
{
    return int(std::count_if(m_Tracks.begin(), m_Tracks.end(),
                             [](const GameInputPointerTrack& track) { return track.m_Id != -1; }));
}

void Scene::TakePointer(int index, int32_t id, int32_t x, int32_t y)
{
    GameInputPointerTrack& track = m_Tracks[index];
    track.m_Id = id;
    track.m_PointCount = 3;
    track.m_Points.fill(GameInputPoint { x, y });
}

void Scene::RemoveTrack(int index)
{
    for (int later = index; later + 1 < int(m_Tracks.size()); ++later)
        m_Tracks[later] = m_Tracks[later + 1];
    m_Tracks.back() = GameInputPointerTrack {};
}

void Scene::EmptyTracks()
{
    m_Tracks.fill(GameInputPointerTrack {});
}

void Scene::AnchorTracks(int count)
{
    for (int index = 0; index < count; ++index) {
        GameInputPointerTrack& track = m_Tracks[index];
        track.m_Points[0] = track.m_Points[2];
        track.m_Points[1] = track.m_Points[2];
    }
}

void Scene::ShiftTracks(int count)
{
    for (int index = 0; index < count; ++index) {
        GameInputPointerTrack& track = m_Tracks[index];
        track.m_Points[0] = track.m_Points[1];
        track.m_Points[1] = track.m_Points[2];
    }
}

bool Scene::MoveTrack(int index, int32_t x, int32_t y)
{
    GameInputPointerTrack& track = m_Tracks[index];
    track.m_Points[2] = GameInputPoint { x, y };
    return track.DragDistanceSq() > kMoveThresholdSq;
}

void Scene::EmitInput(int32_t type, int count, int32_t elapsedMs)
{
    // A copy: the scene may change the tracks while it handles the event.
    GameInputEventArg arg;
    for (int index = 0; index < count; ++index)
        arg.m_Tracks[index] = m_Tracks[index];
    arg.m_ElapsedMs = elapsedMs;
    ProcessInput(type, arg);
}

bool Scene::AreTracksConsistent() const
{
    int expected = -1;
    switch (m_PointerState) {
    case kPointerIdle: expected = 0; break;
    case kPointerOneDown:
    case kPointerOneDrag: expected = 1; break;
    case kPointerTwoDown:
    case kPointerTwoDrag: expected = 2; break;
    case kPointerThreeDown:
    case kPointerThreeDrag: expected = 3; break;
    default: return false;
    }
    for (int index = 0; index < int(m_Tracks.size()); ++index) {
        const int32_t id = m_Tracks[index].m_Id;
        if ((id != -1) != (index < expected))
            return false;
        for (int earlier = 0; earlier < index && id != -1; ++earlier) {
            if (m_Tracks[earlier].m_Id == id)
                return false;
        }
    }
    return true;
}

void Scene::StartDragFromUndecided()
{
    int fingers = 0;
    int32_t drag = kPointerIdle;
    if (m_PointerState == kPointerOneDown) {
        fingers = 1;
        drag = kPointerOneDrag;
    } else if (m_PointerState == kPointerTwoDown) {
        fingers = 2;
        drag = kPointerTwoDrag;
    } else if (m_PointerState == kPointerThreeDown) {
        fingers = 3;
        drag = kPointerThreeDrag;
    }
    if (fingers == 0)
        return;
    AnchorTracks(fingers);
    PointerStateTransition(drag);
}

// ---- Raw events --------------------------------------------------------------

void Scene::LiftFromMultiple(int index)
{
    const bool dragging = m_PointerState == kPointerTwoDrag || m_PointerState == kPointerThreeDrag;
    RemoveTrack(index);
    const int remaining = CountTracks();
    if (remaining == 0)
        PointerStateTransition(kPointerIdle);
    else if (remaining == 1)
        PointerStateTransition(dragging ? kPointerOneDrag : kPointerOneDown);
    else
        PointerStateTransition(dragging ? kPointerTwoDrag : kPointerTwoDown);
}

void Scene::LiftPointer(int32_t type, int index)
{
    switch (m_PointerState) {
    case kPointerOneDown:
        if (type == kInputCancel)
            PointerStateTransition(kPointerIdle);
        else if (m_PreviousPointerState == kPointerTwoDown && m_TimeInPointerState < kHoldMs)
            PointerStateTransition(kPointerTwoTap);
        else
            PointerStateTransition(kPointerOneTap);
        break;
    case kPointerOneDrag:
        PointerStateTransition(kPointerIdle);
        break;
    default:
        LiftFromMultiple(index);
        break;
    }
}

void Scene::ProcessPointerEvents(int32_t type, const GameInputEventArg& arg)
{
    if (type < kInputPress || type > kInputCancel)
        return;
    const GameInputPointerTrack& pointer = arg.m_Tracks[0];
    const int32_t id = pointer.m_Id;
    // -1 marks an empty track, so no pointer can be followed under it.
    if (id == -1)
        return;
    const int32_t x = pointer.m_Points[2].m_X;
    const int32_t y = pointer.m_Points[2].m_Y;
    const int held = FindTrack(id);
    const int count = CountTracks();

    if (m_PointerState == kPointerIdle) {
        if (type == kInputPress) {
            EmptyTracks();
            TakePointer(0, id, x, y);
            PointerStateTransition(kPointerOneDown);
        }
        return;
    }

    if (type == kInputPress) {
        if (held == -1) {
            // Once three fingers are down a further one is not tracked.
            int32_t next = kPointerIdle;
            switch (m_PointerState) {
            case kPointerOneDown: next = kPointerTwoDown; break;
            case kPointerOneDrag: next = kPointerTwoDrag; break;
            case kPointerTwoDown: next = kPointerThreeDown; break;
            case kPointerTwoDrag: next = kPointerThreeDrag; break;
            default: break;
            }
            if (next != kPointerIdle) {
                TakePointer(count, id, x, y);
                PointerStateTransition(next);
            }
        } else if (m_PointerState == kPointerOneDown || m_PointerState == kPointerOneDrag) {
            EmptyTracks();
            PointerStateTransition(kPointerIdle);
        } else {
            // The pointer went down again without a lift: its release never
            // arrived. The stale track ends as that release would have ended
            // it, and the press then counts as a new pointer.
            LiftFromMultiple(held);
            if (FindTrack(id) == -1)
                ProcessPointerEvents(type, arg);
        }
        return;
    }

    if (held == -1)
        return;
    if (type == kInputMove) {
        // In a drag state the move only updates the track; the next frame
        // reports it.
        if (MoveTrack(held, x, y))
            StartDragFromUndecided();
        return;
    }
    LiftPointer(type, held);
}

// ---- Frames and transitions ------------------------------------------------

void Scene::UpdateHeldPointer(int32_t ms)
{
    // A press held long enough becomes a drag without moving.
    if (m_TimeInPointerState > kHoldMs)
        StartDragFromUndecided();

    int fingers = 0;
    int32_t update = 0;
    if (m_PointerState == kPointerOneDrag) {
        fingers = 1;
        update = kInputDragUpdate;
    } else if (m_PointerState == kPointerTwoDrag) {
        fingers = 2;
        update = kInputTwoFingerDragUpdate;
    } else if (m_PointerState == kPointerThreeDrag) {
        fingers = 3;
        update = kInputThreeFingerDragUpdate;
    }
    if (fingers > 0) {
        EmitInput(update, fingers, ms);
        ShiftTracks(fingers);
    }
}

void Scene::PointerStateTransition(int32_t state)
{
    const int32_t left = m_PointerState;
    m_PreviousPointerState = left;
    m_PointerState = state;
    m_TimeInPointerState = 0;

    if (left == kPointerOneDrag)
        EmitInput(kInputDragEnd, 1, 0);
    else if (left == kPointerTwoDrag)
        EmitInput(kInputTwoFingerDragEnd, 2, 0);
    else if (left == kPointerThreeDrag)
        EmitInput(kInputThreeFingerDragEnd, 3, 0);
    // The scene may have reset the recogniser while it took the exit event.
    if (m_PointerState != state)
        return;

    switch (state) {
    case kPointerOneTap:
    case kPointerTwoTap:
        EmitInput(state == kPointerOneTap ? kInputTap : kInputTwoFingerTap, state == kPointerOneTap ? 1 : 2, 0);
        if (m_PointerState == state)
            PointerStateTransition(kPointerIdle);
        // Whatever was queued behind the tap in the same frame belongs to
        // the finished gesture.
        if (m_Engine)
            m_Engine->ClearPointerEvents();
        break;
    case kPointerOneDrag:
        EmitInput(kInputDragStart, 1, 0);
        break;
    case kPointerTwoDrag:
        EmitInput(kInputTwoFingerDragStart, 2, 0);
        break;
    case kPointerThreeDrag:
        EmitInput(kInputThreeFingerDragStart, 3, 0);
        break;
    case kPointerIdle:
        // Idle holds no pointer, whichever way it was reached.
        EmptyTracks();
        break;
    default:
        break;
    }
}

void Scene::PointerReset()
{
    m_PointerState = kPointerIdle;
    m_PreviousPointerState = kPointerIdle;
    m_TimeInPointerState = 0;
    for (GameInputPointerTrack& track : m_Tracks)
        track.m_Id = -1;
    if (m_Engine)
        m_Engine->ClearPointerEvents();
}

} // namespace qf::app
