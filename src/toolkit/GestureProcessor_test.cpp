// Swipes from the screen size, the node fader's steps and reversals, the
// loading wave's alphas and the single-animation widget's one start.
#include "toolkit/GestureProcessor.h"

#include "LayoutFactoryTestSupport.h"
#include "toolkit/AnimatedLoadingWidget.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/LayoutWidgetSingleAnimation.h"
#include "toolkit/UINodeFader.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// An application of 1024 x 768 for the processor to read its screen from.
class ScreenApplication final : public IGameApplication {
public:
    // Registering in the constructor makes this the application that the processor finds. It has
    // to exist before a processor is built, because the screen size is read once, at construction.
    ScreenApplication() { RegisterApplication(this); }
    ~ScreenApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return nullptr; }
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

// Plays short scripts of presses, releases, cancels and updates on a 1024 x 768 screen, where a
// swipe needs more than 102 units sideways and less than 499 up or down. In the rounding row,
// 500.6 becomes 501 and 398.4 becomes 398: a stroke of 103, although the raw distance is only
// 102.2.
TEST(GestureProcessor, SwipesNeedATenthOfTheWidthAndLessThanTwoThirdsOfTheHeight)
{
    struct Case {
        const char* m_Name;
        std::vector<std::string> m_Steps; // "p x y id", "m", "r x y id", "c id", "u"
        bool m_Left;
        bool m_Right;
    };
    const Case cases[] = {
        {"103 left and 100 down is a left swipe", {"p 500 300 0", "r 397 400 0"}, true, false},
        {"102 left is no swipe", {"p 500 300 0", "r 398 400 0"}, false, false},
        {"103 right is a right swipe", {"p 500 300 0", "r 603 300 0"}, false, true},
        {"rounding to whole pixels decides", {"p 500.6 300 0", "r 398.4 300 0"}, true, false},
        {"498 down still counts", {"p 100 0 0", "r 900 498 0"}, false, true},
        {"499 down never counts", {"p 100 0 0", "r 900 499 0"}, false, false},
        {"another finger's release is ignored", {"p 500 300 0", "r 100 300 1"}, false, false},
        {"a second finger does not restart the stroke", {"p 500 300 0", "p 100 300 1", "r 390 300 0"}, true, false},
        {"a cancel forgets the stroke", {"p 500 300 0", "c 0", "r 100 300 0"}, false, false},
        {"the next update clears it", {"p 500 300 0", "r 100 300 0", "u"}, false, false},
        {"both in one frame", {"p 500 300 0", "r 100 300 0", "p 100 300 0", "r 500 300 0"}, true, true},
    };
    ScreenApplication application;
    for (const Case& c : cases) {
        // A new processor for each row, so that neither a followed pointer nor a recorded swipe
        // carries over from the row before.
        GestureProcessor processor;
        for (const std::string& step : c.m_Steps) {
            float x = 0.0f;
            float y = 0.0f;
            int id = 0;
            char kind = step[0];
            if (kind == 'p' || kind == 'r')
                std::sscanf(step.c_str() + 2, "%f %f %d", &x, &y, &id);
            else if (kind == 'c')
                std::sscanf(step.c_str() + 2, "%d", &id);
            // Stays false for an update step, which has no result; for events it checks that the
            // processor leaves them to the widgets, even when a swipe is recognised.
            bool consumed = false;
            if (kind == 'p')
                consumed = processor.OnEvent(PointerPressEvent(x, y, id));
            else if (kind == 'r')
                consumed = processor.OnEvent(PointerReleaseEvent(x, y, id));
            else if (kind == 'c')
                consumed = processor.OnEvent(PointerCancelEvent(0, 0, id));
            else
                processor.OnUpdate(Timestep(16));
            EXPECT_FALSE(consumed) << c.m_Name;
        }
        EXPECT_EQ(processor.HasSwipeLeft(), c.m_Left) << c.m_Name;
        EXPECT_EQ(processor.HasSwipeRight(), c.m_Right) << c.m_Name;
    }
}

// Checks the wiring instead of the limits: the stroke of 200 units to the left is well beyond the
// 102 needed. The swipe has to be readable between the release and the layer's next update, which
// clears it.
TEST(GestureProcessor, TheLayerFeedsItAndClearsItOnItsUpdate)
{
    ScreenApplication application;
    LayoutLayer layer("swipes");
    layer.SetSize(1024, 768);
    layer.OnEvent(PointerPressEvent(600, 300, 0));
    layer.OnEvent(PointerMoveEvent(400, 300, 0));
    layer.OnEvent(PointerReleaseEvent(400, 300, 0));
    EXPECT_TRUE(layer.GetGestureProcessor()->HasSwipeLeft());
    layer.OnUpdate(Timestep(16));
    EXPECT_FALSE(layer.GetGestureProcessor()->HasSwipeLeft());
}

// Follows one fader through a whole cycle. With a duration of half a second, each update of 50 ms
// moves the alpha by 0.1, so a full fade takes ten updates.
TEST(UINodeFader, FadesStepByStepAndTurnsBackFromWhereItIs)
{
    auto node = std::make_shared<scene2d_new::Node>();
    node->SetColor(Color(10, 20, 30, 255));
    UINodeFader fader(node, 0.5f, false);
    // A fader built hidden sets the alpha to 0 at once, but leaves the node's visible flag alone
    // until an update.
    EXPECT_EQ(node->GetColor().m_A, 0);
    EXPECT_TRUE(node->GetVisible());
    // A hidden fader hides its node on its next update.
    fader.OnUpdate(Timestep(50));
    EXPECT_FALSE(node->GetVisible());

    fader.SetVisible(true);
    EXPECT_TRUE(node->GetVisible());
    // Nine updates reach about 0.9, so the state must still be fading in; the tenth, below,
    // completes the fade.
    for (int update = 1; update <= 9; ++update) {
        fader.OnUpdate(Timestep(50));
        EXPECT_EQ(fader.GetState(), UINodeFader::FadingIn) << update;
    }
    // The alpha is cut to a whole number, not rounded: 0.9 * 255 is about 229.5 and gives 229.
    EXPECT_EQ(node->GetColor().m_A, static_cast<int>(0.9f * 255.0f));
    fader.OnUpdate(Timestep(50));
    EXPECT_EQ(fader.GetState(), UINodeFader::FadeShown);
    EXPECT_EQ(node->GetColor().m_A, 255);
    // One update more than needed: a finished fade has to stay at its end state.
    fader.OnUpdate(Timestep(50));
    EXPECT_EQ(fader.GetState(), UINodeFader::FadeShown);
    // Only the alpha changes.
    EXPECT_EQ(node->GetColor().m_R, 10);
    EXPECT_EQ(node->GetColor().m_B, 30);

    // Out half-way, then in again from there.
    fader.SetVisible(false);
    // Five updates of 50 ms are half of the duration, so the alpha falls from 1 to 0.5.
    for (int update = 0; update < 5; ++update)
        fader.OnUpdate(Timestep(50));
    EXPECT_FLOAT_EQ(fader.GetAlpha(), 0.5f);
    fader.SetVisible(true);
    EXPECT_EQ(fader.GetState(), UINodeFader::FadingIn);
    // The fade goes on from 0.5 to 0.6; a restart from 0 would give 0.1 here.
    fader.OnUpdate(Timestep(50));
    EXPECT_FLOAT_EQ(fader.GetAlpha(), 0.6f);
    // In part-way, then out from there.
    fader.SetVisible(false);
    // The step follows the time passed, not the number of updates: 100 ms take 0.2 from 0.6.
    fader.OnUpdate(Timestep(100));
    EXPECT_FLOAT_EQ(fader.GetAlpha(), 0.4f);
    // Four more steps of 0.1 bring 0.4 down to 0.
    for (int update = 0; update < 4; ++update)
        fader.OnUpdate(Timestep(50));
    EXPECT_EQ(fader.GetState(), UINodeFader::FadeHidden);
    EXPECT_EQ(node->GetColor().m_A, 0);
    // The update that reaches alpha 0 still leaves the node visible; the one after it hides the
    // node.
    EXPECT_TRUE(node->GetVisible());
    fader.OnUpdate(Timestep(50));
    EXPECT_FALSE(node->GetVisible());
    // A hidden node does not advance.
    fader.SetVisible(true);
    // Hidden directly on the node, after the fader was told to show it, so the fader wants to fade
    // in while its node is invisible. The alpha has to stay at 0 instead of reaching 0.1.
    node->SetVisible(false);
    fader.OnUpdate(Timestep(50));
    EXPECT_FLOAT_EQ(fader.GetAlpha(), 0.0f);
}

// Checks the state and alpha a fader has straight after construction, before any update, and that
// durations of zero or less are raised to 0.01.
TEST(UINodeFader, EdgeRows)
{
    struct Case {
        const char* m_Name;
        float m_Duration;
        bool m_Visible;
        float m_ExpectedDuration;
        int m_State;
        int m_Alpha;
    };
    const Case cases[] = {
        {"shown", 2.0f, true, 2.0f, UINodeFader::FadeShown, 255},
        {"a zero duration becomes the minimum", 0.0f, false, 0.01f, UINodeFader::FadeHidden, 0},
        {"a negative duration too", -3.0f, true, 0.01f, UINodeFader::FadeShown, 255},
    };
    for (const Case& c : cases) {
        auto node = std::make_shared<scene2d_new::Node>();
        UINodeFader fader(node, c.m_Duration, c.m_Visible);
        EXPECT_FLOAT_EQ(fader.GetFadeDuration(), c.m_ExpectedDuration) << c.m_Name;
        EXPECT_EQ(fader.GetState(), c.m_State) << c.m_Name;
        EXPECT_EQ(node->GetColor().m_A, c.m_Alpha) << c.m_Name;
    }
    // Without a node nothing happens.
    UINodeFader empty;
    // Both calls have to cope with the missing node, and the request to show must not change the
    // state.
    empty.SetVisible(true);
    empty.OnUpdate(Timestep(50));
    EXPECT_EQ(empty.GetState(), UINodeFader::FadeHidden);
}

std::shared_ptr<scene2d_new::Sprite> MakeFadeSprite(const char* name)
{
    auto sprite = std::make_shared<scene2d_new::Sprite>();
    sprite->SetIdentifier(qf::Symbol(name));
    return sprite;
}

// After 250 ms the four alphas lie a quarter of the range apart and wrap round: 0.5, 0.25, 0 and
// 0.75 of 255, cut to 127, 63, 0 and 191.
TEST(AnimatedLoadingWidget, FourSpritesWaveAtAQuarterSecond)
{
    auto widget = std::make_shared<AnimatedLoadingWidget>(nullptr);
    // "05" is not reached: the list stops at the first missing number.
    for (const char* name : {"01_FADELOOP", "02_FADELOOP", "03_FADELOOP", "04_FADELOOP", "06_FADELOOP"})
        widget->AppendChild(MakeFadeSprite(name));
    widget->OnUpdate(Timestep(250));
    // Five children were added, but "06_FADELOOP" comes after the gap and is left out. The
    // assertion ends the test on a wrong count, before the first sprite is indexed below.
    ASSERT_EQ(widget->GetSprites().size(), 4u);
    std::vector<int> alphas;
    for (const auto& sprite : widget->GetSprites())
        alphas.push_back(sprite->GetColor().m_A);
    EXPECT_EQ(alphas, (std::vector<int>{127, 63, 0, 191}));
    EXPECT_EQ(widget->GetSprites()[0]->GetColor().m_R, 255);

    // Without "01_FADELOOP" nothing animates.
    auto bare = std::make_shared<AnimatedLoadingWidget>(nullptr);
    bare->AppendChild(MakeFadeSprite("02_FADELOOP"));
    bare->OnUpdate(Timestep(250));
    EXPECT_TRUE(bare->GetSprites().empty());
    // The clock runs on even with no sprite to animate: 250 ms are 0.25 seconds.
    EXPECT_FLOAT_EQ(bare->GetTime(), 0.25f);
}

// Gives the widget a sub-layout entity with or without clips and watches through a child which
// clip starts arrive.
TEST(LayoutWidgetSingleAnimation, StartsTheFirstClipOnceOnItsFirstUpdate)
{
    // Counts the clip starts its child sees.
    class ClipChild : public scene2d_new::Node {
    public:
        bool ActivateClip(const scene2d_new::layouts::ActivateClipLayoutEvent& event) override
        {
            // Every start is kept in order, so a repeated start or a wrong clip shows up as a
            // difference from the expected list.
            m_Started.push_back(event.m_Name.c_str());
            return false;
        }
        std::vector<std::string> m_Started;
    };
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Clips;
        std::vector<std::string> m_Started;
    };
    const Case cases[] = {
        {"two clips: the first", {"INTRO", "LOOP"}, {"INTRO"}},
        {"no clip: nothing", {}, {}},
    };
    for (const Case& c : cases) {
        auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        for (const char* clip : c.m_Clips)
            entity->AddChildClip(qf::Symbol(clip), 1.0f);
        auto widget = std::make_shared<LayoutWidgetSingleAnimation>(entity);
        auto child = std::make_shared<ClipChild>();
        widget->AppendChild(child);
        widget->OnUpdate(Timestep(16));
        // The second update is the point of the test: if the widget started its clip again, the
        // child would have recorded "INTRO" twice.
        widget->OnUpdate(Timestep(16));
        // Holds for the row without clips too: the flag says that the first update has made its
        // attempt, not that a clip is playing.
        EXPECT_TRUE(widget->IsStarted()) << c.m_Name;
        EXPECT_EQ(child->m_Started, c.m_Started) << c.m_Name;
    }
    // An entity that is no sub-layout starts nothing either.
    auto plain = std::make_shared<LayoutWidgetSingleAnimation>(std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup));
    plain->OnUpdate(Timestep(16));
    EXPECT_TRUE(plain->IsStarted());
}

} // namespace
} // namespace qf::app
