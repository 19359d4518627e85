// The fade's covers, states, styles and taps over small covers written in
// code: a logo cover whose cover node fades in and out, and a plain cover
// that has no clip to come in with.
#include "notifications/ui/FadeLayer.h"

#include "LayoutFactoryTestSupport.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "toolkit/LayoutWidget.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutTestLayouts;
using scene2d_new::layouts::LayoutTestSave;
using serialization::Object;

// Frames of 50 ms: the logo cover's clips last 0.5 s each.
constexpr int32_t kFrameMs = 50;
// At 50 ms a frame this gives 5 s, ten times the length of a logo clip, so a clip that never ends
// fails its test instead of hanging it.
constexpr int kEnoughFrames = 100;

// Holds one fade layer and the stack it is pushed into. The fade layer starts outside the stack,
// so a test can act on it before its covers exist.
class FadeLayerTest : public ::testing::Test {
protected:
    // Runs once before the tests, because the covers are looked up by layout name when the fade
    // layer is first inserted.
    static void SetUpTestSuite()
    {
        LayoutTestLayouts db;
        Object logo = db.AddLayout("hud_transition_logo");
        // Frames 0 to 15 at 30 frames a second take 0.5 s, and so do frames 16 to 31 of the way
        // out below.
        db.AddClip(logo, "TRANSITION_IN", 30.0f, 0, 15);
        db.AddClip(logo, "TRANSITION_OUT", 30.0f, 16, 31);
        // Both clips share one alpha track. It rises to full by frame 15, holds at frame 16 where
        // the way out starts, and is back at 0 by frame 31, so the end of either clip is a settled
        // look.
        AddFadingCover(db, logo, { { 0, 0.0f }, { 15, 1.0f }, { 16, 1.0f }, { 31, 0.0f } });
        // Only a way out: a fade with it covers at once.
        Object plain = db.AddLayout("hud_transition_fade");
        // Nine frames at 30 a second last 0.3 s. The track starts at full alpha, so the first
        // frame of this clip is a screen fully covered.
        db.AddClip(plain, "TRANSITION_OUT", 30.0f, 0, 9);
        AddFadingCover(db, plain, { { 0, 1.0f }, { 9, 0.0f } });
        RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "fade_covers.sb"));
    }

    struct Key {
        int m_Frame;
        float m_Alpha;
    };
    // Adds the full-screen node that CoverAlpha reads, with one alpha track over the given keys.
    // The node's own colour has alpha 0, so any cover a test sees comes from the track.
    static void AddFadingCover(LayoutTestLayouts& db, Object layout, std::initializer_list<Key> keys)
    {
        Object cover = db.AddEntity(layout, "COVER", db.MakeFillRect());
        cover.Set("color", db.MakeColor(0, 0, 0, 0));
        cover.Set("visible", true);
        Object track = db.GetDatabase().CreateObject();
        track.Set("target", qf::Symbol("color_alpha"));
        for (const Key& key : keys) {
            Object frame = db.GetDatabase().CreateObject();
            frame.Set("time", key.m_Frame);
            frame.Set("value", key.m_Alpha);
            frame.Set("interpolation", 1);
            LayoutTestLayouts::Append(track, "keyframes", frame);
        }
        LayoutTestLayouts::Append(cover, "animation_tracks", track);
    }

    // The stack gives its layers its size.
    void SetUp() override { m_Stack.SetSize(LayoutFactoryTestApplication::kWidth, LayoutFactoryTestApplication::kHeight); }

    // Inserted into a stack, which makes the covers, and drawn once.
    void Insert()
    {
        // The insertion is what makes the fade layer create its covers, already at an end
        // position. The draw after it is needed to get from JustFinished to Settled.
        m_Stack.Push(m_Fade);
        Draw();
    }
    // A frame's drawing: prepared (the clips' values reach the nodes), then drawn.
    void Draw()
    {
        // Called through the base class, whose OnDraw takes a renderer pointer. Null is enough, as
        // the tests look at states and node colours and not at pixels.
        Layer& layer = *m_Fade;
        layer.OnPrepare(nullptr);
        layer.OnDraw(nullptr);
    }
    // Updates until the clip has ended; false when it never does.
    bool UpdateUntilFinished()
    {
        // Stops at the first frame after the state leaves Animating. A fade that finished at once
        // needs no update and still gives true, which lets the snap and the animated fades share
        // this helper.
        for (int i = 0; i < kEnoughFrames && m_Fade->GetFadeState() == FadeLayer::FadeState::Animating; ++i)
            m_Fade->OnUpdate(Timestep(kFrameMs));
        return m_Fade->GetFadeState() == FadeLayer::FadeState::JustFinished;
    }
    bool TapSwallowed() { return m_Fade->OnEvent(PointerPressEvent(10.0f, 10.0f, 0)); }
    static int CoverAlpha(const std::shared_ptr<LayoutWidget>& layout)
    {
        // The node keeps alpha as 0 to 255 while the track is written as 0 to 1, so a full cover
        // reads 255.
        return layout->FindEntity("COVER")->GetColor().m_A;
    }

    static constexpr std::initializer_list<UILayoutFactory::TypeName> kNoClasses {};
    LayoutFactoryTestApplication m_Application { kNoClasses };
    LayerStack m_Stack;
    std::shared_ptr<FadeLayer> m_Fade = std::make_shared<FadeLayer>();
};

TEST_F(FadeLayerTest, CoversAreMadeAtTheFirstInsertionOnly)
{
    EXPECT_EQ(m_Fade->GetLogoCover(), nullptr) << "nothing before a stack";
    Insert();
    const std::shared_ptr<LayoutWidget> logo = m_Fade->GetLogoCover();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(m_Fade->GetPlainCover(), nullptr);
    EXPECT_EQ(m_Fade->GetCurrentCover(), logo);
    EXPECT_EQ(CoverAlpha(logo), 0) << "made uncovered: at the end of its way out";
    EXPECT_TRUE(m_Fade->IsSettled()) << "the end frame was drawn";

    // Taking the layer out and pushing it again repeats the insertion while the covers from the
    // first one are still held.
    ASSERT_TRUE(m_Stack.Remove(m_Fade));
    m_Stack.Push(m_Fade);
    EXPECT_EQ(m_Fade->GetLogoCover(), logo) << "a second insertion makes nothing";
    EXPECT_EQ(m_Fade->GetRoot()->FindEntity("COVER"), logo->FindEntity("COVER"));
}

TEST_F(FadeLayerTest, ALayerCoveredBeforeItsFirstInsertionComesInCovered)
{
    // No cover exists yet, so there is no clip to play and no end frame to wait for. The covered
    // flag is kept and decides at which end the covers stand when they are made.
    m_Fade->FadeOut();
    EXPECT_TRUE(m_Fade->IsFadedOut());
    EXPECT_TRUE(m_Fade->IsSettled()) << "without a cover only the flag changes";
    m_Stack.Push(m_Fade);
    EXPECT_EQ(m_Fade->GetFadeState(), FadeLayer::FadeState::JustFinished);
    EXPECT_EQ(CoverAlpha(m_Fade->GetCurrentCover()), 255) << "at the end of its way in";
    Draw();
    EXPECT_TRUE(m_Fade->IsOpaque());
}

// The steps run in order on one layer, each starting from where the one before it settled, so both
// directions and the snap begin from a settled state.
TEST_F(FadeLayerTest, AFadeSettlesOnlyAfterItsEndFrameHasBeenDrawn)
{
    Insert();
    struct Step {
        const char* m_What;
        void (FadeLayer::*m_Start)();
        bool m_Covered;
        bool m_Animates;
    };
    // The snap is the one step that skips Animating, yet it still has to pass through JustFinished
    // and a draw like the others.
    const Step steps[] = {
        { "fade out", &FadeLayer::FadeOut, true, true },
        { "fade in", &FadeLayer::FadeIn, false, true },
        { "fade out again", &FadeLayer::FadeOut, true, true },
        { "snap", &FadeLayer::SnapFadeIn, false, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_What);
        (m_Fade.get()->*step.m_Start)();
        EXPECT_EQ(m_Fade->IsFadedOut(), step.m_Covered);
        EXPECT_EQ(m_Fade->GetFadeState(),
                  step.m_Animates ? FadeLayer::FadeState::Animating : FadeLayer::FadeState::JustFinished);
        EXPECT_TRUE(TapSwallowed()) << "no tap during a fade";
        EXPECT_FALSE(m_Fade->IsOpaque());
        ASSERT_TRUE(UpdateUntilFinished());
        // One more update after the end shows that it is the draw that settles the fade. Settling
        // on an update could stop the drawing before the end frame had been seen.
        m_Fade->OnUpdate(Timestep(kFrameMs));
        EXPECT_EQ(m_Fade->GetFadeState(), FadeLayer::FadeState::JustFinished) << "updates alone never settle it";
        Draw();
        EXPECT_TRUE(m_Fade->IsSettled());
        EXPECT_EQ(CoverAlpha(m_Fade->GetCurrentCover()), step.m_Covered ? 255 : 0);
        EXPECT_EQ(m_Fade->IsOpaque(), step.m_Covered);
        EXPECT_EQ(TapSwallowed(), step.m_Covered) << "taps pass only while settled and uncovered";
        EXPECT_FALSE(m_Fade->OnEvent(PointerReleaseEvent(10.0f, 10.0f, 0))) << "only presses are kept";
    }
}

TEST_F(FadeLayerTest, AFadeAskedForDuringAnotherStartsAtOnceFromItsStart)
{
    Insert();
    m_Fade->FadeOut();
    // Four frames are 200 ms of the 500 ms way in, so the fade in below interrupts a clip that is
    // still running.
    m_Fade->OnUpdate(Timestep(kFrameMs * 4));
    m_Fade->FadeIn();
    // A way out begun at the matching place, 0.3 s into its clip, would end after these 200 ms.
    // Still animating therefore means that it began from its start and has 300 ms to go.
    m_Fade->OnUpdate(Timestep(kFrameMs * 4));
    EXPECT_EQ(m_Fade->GetFadeState(), FadeLayer::FadeState::Animating)
        << "the way in, cut short, does not end the way out";
    ASSERT_TRUE(UpdateUntilFinished());
    Draw();
    EXPECT_TRUE(m_Fade->IsSettled());
    EXPECT_FALSE(m_Fade->IsFadedOut());
}

TEST_F(FadeLayerTest, AStyleAppliesToOneFadeOnly)
{
    Insert();
    struct Case {
        int32_t m_Style;
        bool m_Plain;
    };
    // 3 and -1 stand for values outside the enum on both sides; they must choose the logo cover
    // and be reported as the logo style, not as the raw number.
    for (const Case& c : { Case { 1, true }, Case { 0, false }, Case { 3, false }, Case { -1, false } }) {
        SCOPED_TRACE(c.m_Style);
        m_Fade->SetNextFadeStyle(c.m_Style);
        EXPECT_EQ(m_Fade->GetNextFadeStyle(), c.m_Plain ? FadeLayer::FADE_STYLE_PLAIN : FadeLayer::FADE_STYLE_LOGO);
        m_Fade->FadeOut();
        EXPECT_EQ(m_Fade->GetCurrentCover(), c.m_Plain ? m_Fade->GetPlainCover() : m_Fade->GetLogoCover());
        EXPECT_EQ(m_Fade->GetNextFadeStyle(), FadeLayer::FADE_STYLE_LOGO);
        // No style is set before this second fade out, so it shows that the first one used the
        // request up.
        m_Fade->FadeOut();
        EXPECT_EQ(m_Fade->GetCurrentCover(), m_Fade->GetLogoCover()) << "the next fade is the logo's again";
        // The snap and the draw bring the layer back to settled and uncovered, so that the next
        // case does not start on a covered screen.
        m_Fade->SnapFadeIn();
        Draw();
    }
}

// The plain cover has no clip to come in with, so no end handler would ever be called. The fade
// must count as finished by itself, or whoever waits for it to settle would wait for good.
TEST_F(FadeLayerTest, ACoverWithoutAWayInCoversAtOnceAndSettlesAfterOneDraw)
{
    Insert();
    m_Fade->SetNextFadeStyle(FadeLayer::FADE_STYLE_PLAIN);
    m_Fade->FadeOut();
    EXPECT_TRUE(m_Fade->IsFadedOut());
    EXPECT_EQ(m_Fade->GetFadeState(), FadeLayer::FadeState::JustFinished);
    EXPECT_TRUE(TapSwallowed());
    Draw();
    EXPECT_TRUE(m_Fade->IsSettled());
    EXPECT_TRUE(m_Fade->IsOpaque());
}

TEST_F(FadeLayerTest, ACoverGivenUpWhileCoveringLeavesTheScreen)
{
    Insert();
    const std::shared_ptr<LayoutWidget> plain = m_Fade->GetPlainCover();
    m_Fade->SetNextFadeStyle(FadeLayer::FADE_STYLE_PLAIN);
    m_Fade->FadeOut();
    // As a plain cover that came in would stand: fully over the screen.
    plain->SetAnimation(qf::Symbol("TRANSITION_OUT"), 0.0f, false, 1.0f);
    // One millisecond is enough to bring the clip's value to the node and hardly moves it: 0.03 of
    // 9 frames, so the alpha stays close to 255.
    m_Fade->OnUpdate(Timestep(1));
    ASSERT_GT(CoverAlpha(plain), 200);

    m_Fade->FadeOut();
    EXPECT_EQ(m_Fade->GetCurrentCover(), m_Fade->GetLogoCover());
    // The logo cover has barely begun its 0.5 s clip here, so a plain cover left as it was would
    // still hide the screen.
    m_Fade->OnUpdate(Timestep(1));
    EXPECT_EQ(CoverAlpha(plain), 0) << "only the logo cover covers now";
    ASSERT_TRUE(UpdateUntilFinished()) << "and its own clip ends the fade";
}

} // namespace
} // namespace qf::app
