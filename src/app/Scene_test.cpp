// Tests of the scene base's gesture recogniser: pointer sequences and frames
// in, the gestures handed to the scene out, and the host's queue dropped
// behind a tap.
#include "app/Scene.h"

#include "app/AppEngine.h"
#include "app/SceneGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// A scene that writes each gesture it receives as its code, and "|" for
// each frame, so a sequence reads as one line.
class GestureLogScene final : public Scene {
public:
    // Runs without a host, since the scripts feed the recogniser directly.
    GestureLogScene() : Scene(nullptr) {}

    void Start(int32_t /*state*/, int32_t /*mode*/) override {}
    void Pause() override {}
    void Resume() override {}
    void End(bool /*flag*/) override {}
    void Render() override {}
    void ProcessInput(int32_t type, const GameInputEventArg& arg) override
    {
        // The base sends the gestures it recognises through this same virtual method, so a raw
        // release can re-enter here with a tap before the outer call returns. Only the inner call
        // passes the test below and is logged.
        Scene::ProcessInput(type, arg);
        if (type >= kInputTap) {
            Append(std::to_string(type));
            m_Gestures.push_back(arg);
        }
    }
    void Update(int32_t ms) override
    {
        // Runs first, so that the gestures a frame produces stand before its "|".
        Scene::Update(ms);
        Append("|");
    }

    void Append(const std::string& text) { m_Log += (m_Log.empty() ? "" : " ") + text; }

    std::string m_Log;
    std::vector<GameInputEventArg> m_Gestures;
};

// Fills only the first track, with the same position at its three points, so one raw event carries
// no movement of its own. Movement comes from the difference between events.
GameInputEventArg GestureRawArg(int32_t id, int32_t x, int32_t y)
{
    GameInputEventArg arg;
    arg.m_Tracks[0].m_Id = id;
    arg.m_Tracks[0].m_PointCount = 3;
    arg.m_Tracks[0].m_Points.fill(GameInputPoint { x, y });
    return arg;
}

// Runs a script of steps separated by spaces: "p", "m", "r" or "c" with a
// pointer id and an optional "@x,y" (press, move, release, cancel), "f" with
// the frame's milliseconds, and "g" with a type handed straight to
// ProcessPointerEvents for pointer 0. After every step the tracks must agree
// with the state.
void RunGestureScript(GestureLogScene& scene, const std::string& script)
{
    std::istringstream steps(script);
    std::string step;
    while (steps >> step) {
        SCOPED_TRACE(step);
        // atoi stops at the first character that is not a digit, so "p0@100,100" gives 0 and "f16"
        // gives 16.
        const int32_t number = std::atoi(step.c_str() + 1);
        // A step without "@" reports 0,0. For a release this does not count as movement: in the
        // wheel test a finger pressed at 10,10 and lifted by a plain "r0", some 14 pixels away,
        // still taps.
        int32_t x = 0;
        int32_t y = 0;
        if (const size_t at = step.find('@'); at != std::string::npos) {
            x = std::atoi(step.c_str() + at + 1);
            y = std::atoi(step.c_str() + step.find(',', at) + 1);
        }
        switch (step[0]) {
        case 'p': scene.ProcessInput(Scene::kInputPress, GestureRawArg(number, x, y)); break;
        case 'm': scene.ProcessInput(Scene::kInputMove, GestureRawArg(number, x, y)); break;
        case 'r': scene.ProcessInput(Scene::kInputRelease, GestureRawArg(number, x, y)); break;
        case 'c': scene.ProcessInput(Scene::kInputCancel, GestureRawArg(number, 0, 0)); break;
        case 'f': scene.Update(number); break;
        // Goes past ProcessInput, so the type itself is not logged, only the gestures it might
        // cause.
        case 'g': scene.ProcessPointerEvents(number, GestureRawArg(0, x, y)); break;
        // Leaves this function only. The calling test carries on with the steps run so far.
        default: FAIL() << "unknown step";
        }
        EXPECT_TRUE(scene.AreTracksConsistent()) << "state " << scene.GetPointerState();
    }
}

TEST(Scene, PointerSequencesGiveTheirGestures)
{
    // The expected log holds the gesture codes with a "|" per frame, so it fixes both the order of
    // gestures and the frame they fall in.
    struct Case {
        const char* m_Name;
        const char* m_Script;
        const char* m_Gestures;
        int32_t m_FinalState;
    };
    // One finger gives 4 for a tap and 5, 6, 7 for a drag's start, frames and end. Two fingers
    // give 8 and 9, 10, 11, and a three-finger drag gives 13, 14, 15. Both limits are exclusive: a
    // move of 6,8 is exactly 10 pixels and still taps, and 300 + 200 ms is still a hold until one
    // more millisecond starts the drag. Lifting fingers from a drag steps down through the smaller
    // ones, so r2, r1, r0 log 15 9, then 11 5, then 7.
    const Case cases[] = {
        { "a move of 8 pixels and a quick lift is a tap", "p0@100,100 f16 m0@108,100 f16 r0@108,100 f16", "| | 4 |",
          Scene::kPointerIdle },
        { "a hold becomes a drag just after 500 ms", "p0@5,5 f300 f200 f1 f16 r0", "| | 5 6 | 6 | 7",
          Scene::kPointerIdle },
        { "a move of 11 pixels starts a drag at once", "p0@0,0 m0@11,0 f16 f16", "5 6 | 6 |",
          Scene::kPointerOneDrag },
        { "a move of exactly 10 pixels is no drag", "p0@0,0 m0@6,8 f16 r0", "| 4", Scene::kPointerIdle },
        { "two fingers lifted within 500 ms tap once, on the second lift", "p0@0,0 p1@50,50 f100 r0 f100 r1",
          "| | 8", Scene::kPointerIdle },
        { "a second lift 500 ms after the first is a one-finger tap", "p0@0,0 p1@50,50 f100 r0 f500 r1", "| | 4",
          Scene::kPointerIdle },
        { "a two-finger drag losing a finger goes on with one",
          "p0@0,0 p1@50,50 m1@50,70 f16 r1 f16", "9 10 | 11 5 6 |", Scene::kPointerOneDrag },
        { "a fourth finger during a three-finger drag changes nothing",
          "p0@0,0 p1@50,50 p2@90,90 m2@90,120 f16 p3@5,5 f16 m3@40,40 r3 f16", "13 14 | 14 | 14 |",
          Scene::kPointerThreeDrag },
        { "three fingers held become a three-finger drag", "p0 p1 p2 f501 r2 r1 r0", "13 14 | 15 9 11 5 7",
          Scene::kPointerIdle },
        { "raw types above 3 are ignored", "p0@0,0 g4 g7 g15 f16", "|", Scene::kPointerOneDown },
        { "a cancel of the held finger ends without a tap", "p0@0,0 c0 f16", "|", Scene::kPointerIdle },
        { "a second press of the only finger resets", "p0@0,0 m0@30,0 p0@30,0 f16", "5 7 |", Scene::kPointerIdle },
        { "a release of an untracked finger is ignored", "p0@0,0 r5 f16", "|", Scene::kPointerOneDown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A new scene per case, so no held finger or log carries over.
        GestureLogScene scene;
        RunGestureScript(scene, c.m_Script);
        EXPECT_EQ(scene.m_Log, c.m_Gestures);
        EXPECT_EQ(scene.GetPointerState(), c.m_FinalState);
    }
}

TEST(Scene, AWheelIsATwoFingerPinchOfOneFrameUnlessAFingerIsDown)
{
    struct Case {
        const char* m_Name;
        float m_Steps;
        // The fingers' distance at the three points of their tracks.
        int32_t m_Distances[3];
    };
    // In these rows the distance starts at 100 + 40 × the size of the steps and changes by 20 ×
    // the steps per point. Minus two notches start at 180 and lose 40 each time, giving 180, 140,
    // 100.
    const Case cases[] = {
        { "a notch away from the user spreads the fingers", 1.0f, { 140, 160, 180 } },
        { "two notches towards the user close them twice as far", -2.0f, { 180, 140, 100 } },
        { "half a notch", 0.5f, { 120, 130, 140 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        GestureLogScene scene;
        scene.ProcessWheel(500, 300, c.m_Steps);
        // There is no "|", so the whole pinch starts, moves and ends inside the one call. Stops
        // the case on a mismatch, as the loop below reads the gestures logged.
        ASSERT_EQ(scene.m_Log, "9 10 11");
        EXPECT_EQ(scene.GetPointerState(), Scene::kPointerIdle);
        // The start, the update and the end all carry the same three points.
        for (const GameInputEventArg& arg : scene.m_Gestures) {
            const GameInputPointerTrack& first = arg.m_Tracks[0];
            const GameInputPointerTrack& second = arg.m_Tracks[1];
            EXPECT_EQ(first.m_Id, Scene::kWheelPointerFirst);
            EXPECT_EQ(second.m_Id, Scene::kWheelPointerFirst + 1);
            EXPECT_EQ(arg.m_Tracks[2].m_Id, -1);
            for (int point = 0; point < 3; ++point) {
                // Level fingers either side of the wheel's point.
                EXPECT_EQ(first.m_Points[point].m_Y, 300);
                EXPECT_EQ(second.m_Points[point].m_Y, 300);
                // The sum is twice the wheel's x of 500, so the fingers stay centred on it. At a
                // distance of 140 they stand at 430 and 570.
                EXPECT_EQ(first.m_Points[point].m_X + second.m_Points[point].m_X, 1000);
                EXPECT_EQ(second.m_Points[point].m_X - first.m_Points[point].m_X, c.m_Distances[point]) << point;
            }
        }
    }

    // A finger on the screen keeps its gesture; no notch is no pinch.
    GestureLogScene scene;
    RunGestureScript(scene, "p0@10,10 f16");
    scene.ProcessWheel(500, 300, 1.0f);
    scene.ProcessWheel(500, 300, 0.0f);
    RunGestureScript(scene, "r0 f16");
    // The earlier zero step came while a finger was down, which blocks the wheel by itself. This
    // one, with the scene idle, shows that zero steps alone send nothing.
    scene.ProcessWheel(500, 300, 0.0f);
    EXPECT_EQ(scene.m_Log, "| 4 |");
    EXPECT_EQ(scene.GetPointerState(), Scene::kPointerIdle);
}

TEST(Scene, GesturesCarryTheirTracksAndFrameTime)
{
    GestureLogScene scene;
    RunGestureScript(scene, "p4@10,10 p7@60,60 m7@60,80 f40 m4@12,10 f30 r4");
    // 9 on the move, 10 on each frame, then 11 and 5 for the finger left.
    ASSERT_EQ(scene.m_Log, "9 10 | 10 | 11 5");
    // The indexes follow the log: 0 is the 9, 1 and 2 are the two 10s, 3 is the 11 and 4 is the 5.
    const GameInputEventArg& start = scene.m_Gestures[0];
    EXPECT_EQ(start.m_Tracks[0].m_Id, 4);
    EXPECT_EQ(start.m_Tracks[1].m_Id, 7);
    EXPECT_EQ(start.m_Tracks[1].m_Points[0].m_Y, 80) << "anchored at the point that moved";
    EXPECT_EQ(start.m_Tracks[2].m_Id, -1);
    EXPECT_EQ(start.m_Tracks[2].m_PointCount, 0);
    // The start is sent by the move, outside any frame, so no time has passed for it.
    EXPECT_EQ(start.m_ElapsedMs, 0);
    const GameInputEventArg& secondUpdate = scene.m_Gestures[2];
    EXPECT_EQ(secondUpdate.m_ElapsedMs, 30);
    EXPECT_EQ(secondUpdate.m_Tracks[0].m_Points[1].m_X, 10) << "the anchor follows one frame behind";
    // The last point is the newest position. The move to 12 came after the first frame, so the
    // point before it still holds 10.
    EXPECT_EQ(secondUpdate.m_Tracks[0].m_Points[2].m_X, 12);
    const GameInputEventArg& oneFingerStart = scene.m_Gestures[4];
    // Finger 7 was in the second track and moves up to the first once finger 4 is lifted.
    EXPECT_EQ(oneFingerStart.m_Tracks[0].m_Id, 7);
    EXPECT_EQ(oneFingerStart.m_Tracks[1].m_Id, -1);
}

// A finger that goes down again without its lift having arrived: the stale
// track ends as that lift would have ended it, then the press is a new finger.
TEST(Scene, PressOfAHeldPointerEndsItsStaleTrackFirst)
{
    // Adds the ids expected in the three tracks, with -1 for an empty one, as the order of the
    // fingers is part of the result.
    struct Case {
        const char* m_Name;
        const char* m_Script;
        const char* m_Gestures;
        int32_t m_FinalState;
        int32_t m_Ids[3];
    };
    // Without a drag the stale track goes silently. With one, pressing finger 1 again logs 11 5 as
    // if it had lifted, then 7 9 as the new press turns the one-finger drag back into a two-finger
    // one. In "three down" finger 0 leaves the front and is added at the back, so 0, 1, 2 becomes
    // 1, 2, 0.
    const Case cases[] = {
        { "two down", "p0@0,0 p1@50,50 p1@80,80", "", Scene::kPointerTwoDown, { 0, 1, -1 } },
        { "two dragging", "p0@0,0 p1@50,50 m1@50,70 p1@80,80 f16", "9 11 5 7 9 10 |", Scene::kPointerTwoDrag,
          { 0, 1, -1 } },
        { "three down", "p0@0,0 p1@50,50 p2@90,90 p0@9,9", "", Scene::kPointerThreeDown, { 1, 2, 0 } },
        { "three dragging", "p0@0,0 p1@50,50 p2@90,90 m2@90,120 p2@7,7 f16", "13 15 9 11 13 14 |",
          Scene::kPointerThreeDrag, { 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        GestureLogScene scene;
        RunGestureScript(scene, c.m_Script);
        EXPECT_EQ(scene.m_Log, c.m_Gestures);
        EXPECT_EQ(scene.GetPointerState(), c.m_FinalState);
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(scene.GetPointerTrack(index).m_Id, c.m_Ids[index]) << index;
    }
}

TEST(Scene, HoldOfMoreThanAnHourStopsCountingAtTheCap)
{
    GestureLogScene scene;
    // One millisecond past the hold limit, so the rest of the test runs within a drag.
    RunGestureScript(scene, "p0@0,0 f501");
    // The division rounds down by less than one frame, and the 100 extra frames carry the count
    // well past the cap.
    const int frames = Scene::kMaxTimeInStateMs / 135 + 100;
    for (int frame = 0; frame < frames; ++frame)
        scene.Update(135);
    EXPECT_EQ(scene.GetPointerState(), Scene::kPointerOneDrag);
    EXPECT_EQ(scene.GetTimeInPointerState(), Scene::kMaxTimeInStateMs);
    EXPECT_EQ(scene.m_Gestures.back().m_ElapsedMs, 135) << "the drag still reports each frame";
    // Added to a time already above zero, this would overflow a signed 32-bit sum, so the cap has
    // to hold without forming that sum.
    scene.Update(INT32_MAX);
    EXPECT_EQ(scene.GetTimeInPointerState(), Scene::kMaxTimeInStateMs);
}

TEST(Scene, PointerResetReturnsToIdleHoldingNothing)
{
    GestureLogScene scene;
    // The last move is 20 pixels, so a two-finger drag is running, and its 9 is logged, when the
    // reset comes.
    RunGestureScript(scene, "p0@0,0 p1@50,50 m1@50,70");
    scene.PointerReset();
    EXPECT_EQ(scene.GetPointerState(), Scene::kPointerIdle);
    EXPECT_EQ(scene.GetPreviousPointerState(), Scene::kPointerIdle);
    EXPECT_EQ(scene.GetTimeInPointerState(), 0);
    EXPECT_TRUE(scene.AreTracksConsistent());
    // The first r1 lifts a finger that is no longer tracked and gives nothing. The press and lift
    // after it make an ordinary tap.
    RunGestureScript(scene, "f16 r1 p1@0,0 r1");
    EXPECT_EQ(scene.m_Log, "9 | 4") << "no drag end after the reset; the next press starts afresh";
}

// A game scene of a real host that logs the gestures the recogniser sends.
class GestureHostScene final : public SceneGame {
public:
    using SceneGame::SceneGame;
    void ProcessInput(int32_t type, const GameInputEventArg& arg) override
    {
        // Logged before the base runs, so a raw release stands ahead of the tap it causes. Raw
        // types are kept here too, unlike in GestureLogScene.
        m_Types.push_back(type);
        SceneGame::ProcessInput(type, arg);
    }
    std::vector<int32_t> m_Types;
};

// Supplies the logging scene through the engine's own factory method, so events take the host's
// real path from queue to scene.
class GestureHost final : public AppEngine {
public:
    std::shared_ptr<SceneGame> CreateSceneGame() override
    {
        auto scene = std::make_shared<GestureHostScene>(this);
        // A borrowed pointer. The returned shared_ptr is the owner, so this is good only while the
        // host keeps the scene.
        m_Scene = scene.get();
        return scene;
    }
    GestureHostScene* m_Scene = nullptr;
};

TEST(Scene, TapDropsThePointerEventsQueuedBehindIt)
{
    struct Case {
        const char* m_Name;
        bool m_SecondFinger;
        // Raw events and gestures in order of arrival: 0 is a press, 2 a release, 4 and 8 the
        // taps.
        std::vector<int32_t> m_Types;
    };
    const Case cases[] = {
        { "one-finger tap", false, { 0, 2, 4 } },
        { "two-finger tap", true, { 0, 0, 2, 2, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        GestureHost host;
        host.ChangeScene(AppEngine::kSceneGame, 97, Symbol("HOUSE_PLAYER_HOME"), false);
        host.CheckChangeScene();
        // Set only by CreateSceneGame, so this proves that the scene change has happened before
        // the lines below use the pointer.
        ASSERT_NE(host.m_Scene, nullptr);
        host.AddPointerEvent(Scene::kInputPress, 10, 10, 1);
        if (c.m_SecondFinger)
            host.AddPointerEvent(Scene::kInputPress, 60, 60, 2);
        host.AddPointerEvent(Scene::kInputRelease, 10, 10, 1);
        if (c.m_SecondFinger)
            host.AddPointerEvent(Scene::kInputRelease, 60, 60, 2);
        // Behind the tap in the same frame: dropped with the queue.
        host.AddPointerEvent(Scene::kInputPress, 30, 30, 3);
        host.AddPointerEvent(Scene::kInputRelease, 30, 30, 3);
        // One frame delivers the queue. If the tap did not drop the rest, pointer 3's press and
        // release would also show up in the types.
        host.Update(16);
        EXPECT_EQ(host.m_Scene->m_Types, c.m_Types);
        // Both counts must be zero, so neither part of the queue keeps an event for a later frame.
        EXPECT_EQ(host.GetPointerQueue().GetCount(0) + host.GetPointerQueue().GetCount(1), 0u);
        EXPECT_EQ(host.m_Scene->GetPointerState(), Scene::kPointerIdle);
    }
}

} // namespace
} // namespace qf::app
