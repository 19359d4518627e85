// The transition controller's rules as a table of rows, requests and clip
// ends; the widget controller's clips on a layout built here, turned round
// where they stand and ended by the widget's end-of-clip handler.
#include "toolkit/TransitionController.h"

#include "LayoutFactoryTestSupport.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/WidgetTransitionController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Row = TransitionController::Transition;

// Records what the core asks of a player; a clip "ends" when the test says.
class RecordingTransitionController final : public TransitionController {
public:
    explicit RecordingTransitionController(const Symbol& initial) : TransitionController(initial) {}

    // The first word tells a clip started from rest ("play") from a running one turned round
    // ("reverse"); a trailing "<" marks a row of the reverse type. "play IN<" is thus the way back
    // begun from a settled state, and "reverse IN" the forward clip turned midway. The entry is
    // written even when m_Plays is false, so a refused clip shows up in the log before the snap
    // that replaces it.
    bool DoTransition(const Row& row, bool reverse) override
    {
        m_Log.push_back(std::string(reverse ? "reverse " : "play ") + row.m_Animation.GetSymbol().c_str() +
                        ((row.m_Type & kTransitionReverse) != 0 ? "<" : ""));
        return m_Plays;
    }
    // The row comes from FindTransitionTo, so the clip logged may belong to a change from another
    // source than the one left.
    bool DoSnap(const Row& row) override
    {
        m_Log.push_back(std::string("snap ") + row.m_Animation.GetSymbol().c_str());
        return true;
    }
    // A fixed answer in place of a clip's progress, so that a case can put a change before or past
    // half way without any time passing.
    float GetCurrentTransitionRatio(const Row&) const override { return m_Ratio; }

    std::vector<std::string> m_Log;
    // False makes DoTransition refuse, which sends the controller to its snap.
    bool m_Plays = true;
    float m_Ratio = 1.0f;
};

// One request or clip end, with what must hold right after it.
struct TransitionStep {
    // A state to ask for, or empty for the end of the running clip.
    const char* m_Request;
    // The expected result of TransitionToState; not checked when the step is a clip end.
    bool m_Started;
    const char* m_Target;
    const char* m_Source;
    const char* m_Queued;
    // What this step alone logs, in order: player calls and "finished" from the callback. An empty
    // list means that the step touched neither.
    std::vector<std::string> m_Log;
};

// A row table and a run of steps on one controller, so each step starts from the states and the
// queue that the step before left behind.
struct TransitionCase {
    const char* m_Name;
    // Rows: from, to, clip, type; "pair" rows add the reversible pair.
    struct Table {
        const char* m_From;
        const char* m_To;
        const char* m_Clip;
        // Signed, so that kPair fits beside the type flags.
        int m_Type;
    };
    std::vector<Table> m_Rows;
    // Matters only where a request has routes from both ends of the running change, the one place
    // where the controller asks for the ratio.
    float m_Ratio;
    bool m_Plays;
    std::vector<TransitionStep> m_Steps;
};

// Negative, so it can't be mistaken for a combination of type flags; it is caught before the cast
// to the unsigned type.
constexpr int kPair = -1;

// Drives the base rules without widgets or time. The recorder stands in for the player, and a clip
// ends when a step calls OnTransitionAnimFinished directly.
TEST(TransitionController, RequestsPlayTurnRoundQueueOrSnapByTheirRows)
{
    const int snapType = static_cast<int>(TransitionController::kTransitionSnap);
    const int oneWayFixed = static_cast<int>(TransitionController::kTransitionNotReversible);
    // Take the case that turns round before half way. SHOWN starts IN from HIDDEN, then GONE is
    // asked for at ratio 0.25. Rows lead to GONE from both ends and 0.25 is below 0.5, so the
    // states swap, IN is reversed and GONE is queued. The end settles in HIDDEN, the callback logs
    // "finished", and the queued request plays FADE. At 0.5 the same request leaves IN running,
    // and its end in SHOWN plays DROP instead.
    const TransitionCase cases[] = {
        { "a request for the settled state fires the callback",
          { { "HIDDEN", "SHOWN", "IN", kPair } }, 1.0f, true,
          { { "HIDDEN", false, "HIDDEN", "HIDDEN", "", { "finished" } } } },
        { "a pair plays forwards, ends and settles",
          { { "HIDDEN", "SHOWN", "IN", kPair } }, 1.0f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "SHOWN", false, "SHOWN", "HIDDEN", "", {} },
            { nullptr, false, "SHOWN", "SHOWN", "", { "finished" } },
            { "HIDDEN", true, "HIDDEN", "SHOWN", "", { "play IN<" } } } },
        { "back to the source turns the clip round, and round again",
          { { "HIDDEN", "SHOWN", "IN", kPair } }, 1.0f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "HIDDEN", true, "HIDDEN", "SHOWN", "", { "reverse IN" } },
            { "SHOWN", true, "SHOWN", "HIDDEN", "", { "reverse IN<" } },
            { nullptr, false, "SHOWN", "SHOWN", "", { "finished" } } } },
        { "no row snaps",
          { { "HIDDEN", "SHOWN", "IN", kPair } }, 1.0f, true,
          { { "OPEN", false, "OPEN", "OPEN", "", { "finished" } } } },
        { "a snap row snaps with its clip",
          { { "HIDDEN", "SHOWN", "IN", snapType } }, 1.0f, true,
          { { "SHOWN", false, "SHOWN", "SHOWN", "", { "snap IN", "finished" } } } },
        { "a clip that cannot play snaps",
          { { "HIDDEN", "SHOWN", "IN", kPair } }, 1.0f, false,
          { { "SHOWN", false, "SHOWN", "SHOWN", "", { "play IN", "snap IN", "finished" } } } },
        { "a route only from the target waits for the end",
          { { "HIDDEN", "SHOWN", "IN", 0 }, { "SHOWN", "BIG", "GROW", 0 } }, 1.0f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "BIG", false, "SHOWN", "HIDDEN", "BIG", {} },
            { nullptr, false, "BIG", "SHOWN", "", { "finished", "play GROW" } } } },
        { "a third request replaces the queued one",
          { { "HIDDEN", "SHOWN", "IN", 0 }, { "SHOWN", "BIG", "GROW", 0 }, { "SHOWN", "SMALL", "SHRINK", 0 } },
          1.0f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "BIG", false, "SHOWN", "HIDDEN", "BIG", {} },
            { "SMALL", false, "SHOWN", "HIDDEN", "SMALL", {} },
            { nullptr, false, "SMALL", "SHOWN", "", { "finished", "play SHRINK" } } } },
        { "a route only from the source turns round and goes on from there",
          { { "HIDDEN", "SHOWN", "IN", kPair }, { "HIDDEN", "GONE", "FADE", 0 } }, 1.0f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "GONE", true, "HIDDEN", "SHOWN", "GONE", { "reverse IN" } },
            { "SHOWN", true, "SHOWN", "HIDDEN", "GONE", { "reverse IN<" } },
            // Back in SHOWN, whence no row leads to GONE: a snap.
            { nullptr, false, "GONE", "GONE", "", { "finished", "snap FADE" } } } },
        { "routes from both ends finish first past half way",
          { { "HIDDEN", "SHOWN", "IN", kPair }, { "HIDDEN", "GONE", "FADE", 0 }, { "SHOWN", "GONE", "DROP", 0 } },
          0.5f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "GONE", false, "SHOWN", "HIDDEN", "GONE", {} },
            { nullptr, false, "GONE", "SHOWN", "", { "finished", "play DROP" } } } },
        { "routes from both ends turn round before half way",
          { { "HIDDEN", "SHOWN", "IN", kPair }, { "HIDDEN", "GONE", "FADE", 0 }, { "SHOWN", "GONE", "DROP", 0 } },
          0.25f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "GONE", true, "HIDDEN", "SHOWN", "GONE", { "reverse IN" } },
            { nullptr, false, "GONE", "HIDDEN", "", { "finished", "play FADE" } } } },
        { "a change that is never turned round snaps back",
          { { "HIDDEN", "SHOWN", "IN", oneWayFixed }, { "SHOWN", "HIDDEN", "OUT", 0 } }, 0.0f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "HIDDEN", false, "HIDDEN", "HIDDEN", "", { "snap OUT", "finished" } } } },
        { "a one-way change played backwards snaps for a request that needs its row",
          { { "HIDDEN", "SHOWN", "IN", 0 } }, 1.0f, true,
          { { "SHOWN", true, "SHOWN", "HIDDEN", "", { "play IN" } },
            { "HIDDEN", true, "HIDDEN", "SHOWN", "", { "reverse IN" } },
            { "SHOWN", false, "SHOWN", "SHOWN", "", { "snap IN", "finished" } } } },
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A fresh controller for each case, settled in HIDDEN, which is why the first row of each
        // table starts there.
        RecordingTransitionController controller { Symbol("HIDDEN") };
        for (const auto& row : c.m_Rows) {
            // A pair adds two rows, forwards first, so later rows of the table come after both in
            // the search order.
            if (row.m_Type == kPair)
                controller.AddReversibleTransition(Symbol(row.m_From), Symbol(row.m_To), Symbol(row.m_Clip));
            else
                controller.AddTransition(Symbol(row.m_From), Symbol(row.m_To), Symbol(row.m_Clip),
                                         static_cast<TransitionController::TransitionType>(row.m_Type));
        }
        controller.m_Ratio = c.m_Ratio;
        controller.m_Plays = c.m_Plays;
        int step = 0;
        for (const TransitionStep& s : c.m_Steps) {
            SCOPED_TRACE(testing::Message() << "step " << step++ << " " << (s.m_Request ? s.m_Request : "end"));
            // Cleared so that the step's expected log holds nothing from earlier steps.
            controller.m_Log.clear();
            // Every step arms the callback, which logs when it runs.
            controller.m_OnFinished = [&controller] { controller.m_Log.push_back("finished"); };
            // The end of a clip has no result to compare, so only its effects are checked below.
            if (s.m_Request)
                EXPECT_EQ(controller.TransitionToState(Symbol(s.m_Request)), s.m_Started);
            else
                controller.OnTransitionAnimFinished();
            // States are compared after the whole call, so a clip end that goes on to a queued
            // state shows the new change: SHOWN with BIG queued ends with target BIG, source SHOWN
            // and an empty queue.
            EXPECT_EQ(controller.GetTargetState(), Symbol(s.m_Target));
            EXPECT_EQ(controller.GetSourceState(), Symbol(s.m_Source));
            EXPECT_EQ(controller.GetQueuedState(), Symbol(s.m_Queued));
            EXPECT_EQ(controller.m_Log, s.m_Log);
        }
    }
}

TEST(TransitionController, TheCallbackRunsOnceAfterTheSourceMovesAndBeforeTheQueuedState)
{
    RecordingTransitionController controller { Symbol("HIDDEN") };
    controller.AddTransition(Symbol("HIDDEN"), Symbol("SHOWN"), Symbol("IN"), TransitionController::kTransitionNormal);
    controller.AddTransition(Symbol("SHOWN"), Symbol("BIG"), Symbol("GROW"), TransitionController::kTransitionNormal);
    ASSERT_TRUE(controller.TransitionToState(Symbol("SHOWN")));
    // False although the request is kept: BIG has a row from SHOWN but none from HIDDEN, so it
    // waits in the queue while IN runs.
    ASSERT_FALSE(controller.TransitionToState(Symbol("BIG")));
    int calls = 0;
    // The checks sit inside the callback because the states in between can't be seen from outside:
    // by the time OnTransitionAnimFinished returns, the queued change has already started.
    controller.m_OnFinished = [&] {
        ++calls;
        EXPECT_EQ(controller.GetSourceState(), Symbol("SHOWN"));
        EXPECT_EQ(controller.GetTargetState(), Symbol("SHOWN"));
        EXPECT_EQ(controller.GetQueuedState(), Symbol("BIG"));
    };
    // Settles in SHOWN, runs the callback, then starts GROW towards BIG.
    controller.OnTransitionAnimFinished();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(controller.GetTargetState(), Symbol("BIG"));
    // Ends GROW. The callback was emptied at the first end and not set again, so the count stays
    // at 1.
    controller.OnTransitionAnimFinished();
    EXPECT_EQ(calls, 1);
    // A copy keeps the table, the states and the callback.
    controller.m_OnFinished = [&calls] { calls += 10; };
    // The copied callback still refers to the same `calls`, so running it through the copy raises
    // the count from 1 to 11.
    RecordingTransitionController copy = controller;
    EXPECT_EQ(copy.GetTransitions().size(), 2u);
    EXPECT_EQ(copy.GetTargetState(), Symbol("BIG"));
    copy.SnapToState(Symbol("SHOWN"));
    EXPECT_EQ(calls, 11);
    // The first row into SHOWN is IN's, so its clip is the one snapped even though the copy was
    // settled in BIG. This callback logs nothing, which leaves the snap as the last entry.
    EXPECT_EQ(copy.m_Log.back(), "snap IN");
}

// A layout whose two children play the 0.2 s clip TRANSITION_IN.
// "transition_test_panel": two rectangles and a clip that moves nothing;
// "transition_test_slide": a 100 x 50 face that the clip slides in from 400
// units to the right over its four frames.
std::shared_ptr<LayoutWidget> MakeTransitionWidget(const char* name = "transition_test_panel")
{
    // A function-local static, so the layouts are built, saved and registered at the first call;
    // later calls go straight to creating a widget by name.
    static const CString s_Path = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        serialization::Object layout = db.AddLayout("transition_test_panel");
        // Four frames at 20 a second make the 0.2 s that the tests count in.
        db.AddClip(layout, "TRANSITION_IN", 20.0f, 0, 4);
        db.AddEntity(layout, "FACE", db.MakeFillRect()).Set("visible", true);
        db.AddEntity(layout, "EDGE", db.MakeFillRect()).Set("visible", true);

        serialization::Object slide = db.AddLayout("transition_test_slide");
        db.AddClip(slide, "TRANSITION_IN", 20.0f, 0, 4);
        serialization::Object face = db.AddEntity(slide, "FACE", db.MakeFillRect());
        face.Set("visible", true);
        face.Set("rect", db.MakeRect({ 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 50.0f, 0.0f, 0.0f }));
        // Both edges move by the same 400 units, so the face keeps its width of 100 all the way:
        // 400 to 500 at frame 0, 0 to 100 at frame 4.
        for (const auto& [edge, hidden, shown] : { std::tuple<const char*, float, float>{ "left", 400.0f, 0.0f },
                                                   { "right", 500.0f, 100.0f } }) {
            serialization::Object track = db.GetDatabase().CreateObject();
            track.Set("target", Symbol(edge));
            // Keyframes at the clip's first and last frames, so frame 0 is the hidden pose and
            // frame 4 the shown one.
            for (const auto& [frame, value] : { std::pair<int, float>{ 0, hidden }, { 4, shown } }) {
                serialization::Object keyframe = db.GetDatabase().CreateObject();
                keyframe.Set("time", frame);
                keyframe.Set("value", value);
                keyframe.Set("interpolation", 1);
                scene2d_new::layouts::LayoutTestLayouts::Append(track, "keyframes", keyframe);
            }
            scene2d_new::layouts::LayoutTestLayouts::Append(face, "animation_tracks", track);
        }
        const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "transition_test.sb");
        RegisterTestLayouts(path);
        return path;
    }();
    (void)s_Path;
    // Null when the layout's root is not a LayoutWidget; the tests that use the widget's children
    // assert on it first.
    return std::dynamic_pointer_cast<LayoutWidget>(UILayoutFactory::CreateLayout(CString(name)));
}

float ClipTimeOf(const LayoutWidget& widget)
{
    // The clip plays on the children, so the first one speaks for the widget. It needs at least
    // one child. The time is in seconds.
    return widget.GetChildren().front()->GetClipTime();
}

// Follows one widget through a clip played forwards, turned round midway, played out backwards and
// then snapped, with the clip time checked at each stage.
TEST(WidgetTransitionController, ClipsTurnRoundWhereTheyStandAndTheirEndSettlesTheController)
{
    LayoutFactoryTestApplication application { std::initializer_list<UILayoutFactory::TypeName>() };
    const std::shared_ptr<LayoutWidget> widget = MakeTransitionWidget();
    ASSERT_TRUE(widget);
    // Both children play the clip, yet the change must end once; the callback count below depends
    // on there being more than one.
    ASSERT_EQ(widget->GetChildCount(), 2);
    WidgetTransitionController controller { Symbol("HIDDEN") };
    // The default rows supply the change between HIDDEN and SHOWN that this test asks for; no row
    // is added by hand.
    controller.SetupDefaultTransitions();
    controller.m_Widget = widget;
    // A widget controller never reports a partial ratio.
    EXPECT_EQ(controller.GetCurrentTransitionRatio(controller.GetTransitions()[0]), 1.0f);

    ASSERT_TRUE(controller.TransitionToState(Symbol("SHOWN")));
    // 50 ms is one frame of the four, so the clip stands at 0.05 s of 0.2 s.
    widget->OnUpdate(Timestep(50));
    const float half = ClipTimeOf(*widget);
    EXPECT_NEAR(half, 0.05f, 1e-4f);
    // Back to HIDDEN: the same clip backwards from where it stands.
    ASSERT_TRUE(controller.TransitionToState(Symbol("HIDDEN")));
    // Turning round must not jump: the time is the same before any update has run.
    EXPECT_NEAR(ClipTimeOf(*widget), half, 1e-4f);
    EXPECT_TRUE(widget->GetChildren().front()->IsAnimationReversed());
    // Time now runs down: 0.05 s less 20 ms leaves 0.03 s.
    widget->OnUpdate(Timestep(20));
    EXPECT_NEAR(ClipTimeOf(*widget), 0.03f, 1e-4f);
    int finished = 0;
    // Set after the turn, so it counts the end of the backward run.
    controller.m_OnFinished = [&finished] { ++finished; };
    // The remaining 0.03 s takes two updates of 20 ms. The limit of five keeps a change that never
    // ends from hanging the test.
    for (int step = 0; step < 5 && controller.IsTransitioning(); ++step)
        widget->OnUpdate(Timestep(20));
    EXPECT_FALSE(controller.IsTransitioning());
    EXPECT_EQ(controller.GetTargetState(), Symbol("HIDDEN"));
    EXPECT_EQ(finished, 1);

    // Snapped to SHOWN: the clip's last frame, stopped there.
    controller.SnapToState(Symbol("SHOWN"));
    EXPECT_NEAR(ClipTimeOf(*widget), 0.2f, 1e-4f);
    // A clip still running would move on or end here; the time must stay at the last frame.
    widget->OnUpdate(Timestep(50));
    EXPECT_NEAR(ClipTimeOf(*widget), 0.2f, 1e-4f);
}

// A snapped pose stays where the snap put it through the node's later
// layouts: its first one, and the one after it is shown again.
TEST(WidgetTransitionController, ASnappedPoseHoldsThroughTheNodesLaterLayouts)
{
    LayoutFactoryTestApplication application { std::initializer_list<UILayoutFactory::TypeName>() };
    const std::shared_ptr<LayoutWidget> widget = MakeTransitionWidget("transition_test_slide");
    ASSERT_TRUE(widget);
    // Gives the slide a fixed box to be laid out in, so that the face's left edge can be compared
    // with exact numbers.
    widget->SetBox(0.0f, 0.0f, 600.0f, 100.0f, true);
    const scene2d_new::NodePtr face = widget->GetChildren().front();
    // Starts in SHOWN, so the first snap is a real change of state.
    WidgetTransitionController controller { Symbol("SHOWN") };
    controller.SetupDefaultTransitions();
    controller.m_Widget = widget;

    // Snapped away before the face has had its first layout.
    controller.SnapToState(Symbol("HIDDEN"));
    // The face's first layout happens in this update, after the snap. It must keep the hidden
    // pose, left at 400, and not fall back to the 0 of its own rect.
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(face->GetLeft(), 400.0f) << "the first layout";
    // One update while hidden and one after showing again make the node lay out anew, which must
    // not lose the pose either.
    face->SetVisible(false);
    widget->OnUpdate(Timestep(16));
    face->SetVisible(true);
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(face->GetLeft(), 400.0f) << "shown again";

    // The other way: the clip's last frame puts the left edge at 0.
    controller.SnapToState(Symbol("SHOWN"));
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(face->GetLeft(), 0.0f);

    // Midway out, snapped back in: it stays in.
    ASSERT_TRUE(controller.TransitionToState(Symbol("HIDDEN")));
    // 100 ms is half of the clip, so the face has left 0 but not yet reached 400.
    widget->OnUpdate(Timestep(100));
    EXPECT_GT(face->GetLeft(), 0.0f);
    controller.SnapToState(Symbol("SHOWN"));
    // 400 ms is twice the clip's length, so an outward clip that the snap had failed to stop would
    // have carried the face away by now.
    for (int frame = 0; frame < 4; ++frame)
        widget->OnUpdate(Timestep(100));
    EXPECT_EQ(face->GetLeft(), 0.0f);
    EXPECT_FALSE(controller.IsTransitioning());
}

// The state must move even when nothing can be shown, so that callers waiting on the controller
// are not stuck between two states.
TEST(WidgetTransitionController, AMissingClipOrAnExpiredWidgetSnapsTheState)
{
    LayoutFactoryTestApplication application { std::initializer_list<UILayoutFactory::TypeName>() };
    WidgetTransitionController controller { Symbol("HIDDEN") };
    controller.AddReversibleTransition(Symbol("HIDDEN"), Symbol("SHOWN"), Symbol("NO_SUCH_CLIP"));
    {
        // The scope ends the widget's life: the controller's m_Widget does not keep it alive.
        const std::shared_ptr<LayoutWidget> widget = MakeTransitionWidget();
        controller.m_Widget = widget;
        // The row exists but its clip does not, so DoTransition refuses and StartTransition snaps:
        // false is returned, yet the state has moved to SHOWN.
        EXPECT_FALSE(controller.TransitionToState(Symbol("SHOWN")));
        EXPECT_EQ(controller.GetSourceState(), Symbol("SHOWN"));
        // A missing clip still snaps "successfully".
        EXPECT_TRUE(controller.DoSnap(controller.GetTransitions()[0]));
    }
    // With the widget gone DoSnap reports failure, unlike with a missing clip.
    EXPECT_FALSE(controller.DoSnap(controller.GetTransitions()[0]));
    // Snap ignores that failure, so the controller still settles in HIDDEN with source and target
    // equal.
    EXPECT_FALSE(controller.TransitionToState(Symbol("HIDDEN")));
    EXPECT_EQ(controller.GetTargetState(), Symbol("HIDDEN"));
    EXPECT_FALSE(controller.IsTransitioning());
}

} // namespace
} // namespace qf::app
