// The game button: its state machine under pointer sequences, the deferred
// click, handler lists by owner and kind, and handlers that change the
// button or its handler list while they run.
#include "toolkit/UIButton.h"

#include "RecordingSoundManager.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;

// A 100 x 50 button that counts its handlers' calls by kind.
struct ButtonRig {
    ButtonRig()
    {
        // The button has no layout entity, so its box comes from the SetBox call below.
        m_Button = std::make_shared<UIButton>(std::shared_ptr<LayoutEntity>());
        m_Button->SetBox(0.0f, 0.0f, 100.0f, 50.0f, false);
        for (UIButton::ButtonEvent kind :
             {UIButton::ButtonEventPress, UIButton::ButtonEventReleaseInside, UIButton::ButtonEventClick}) {
            // The handlers capture the rig's address, so a rig must not be copied or moved while
            // its button can still call them. The rig itself serves as the owner.
            m_Button->AddHandler(this,
                                 [this, kind](const UIButton*, uint32_t pointer) {
                                     ++m_Calls[kind];
                                     // One list for all three kinds, so it also shows the order of
                                     // the calls.
                                     m_Pointers.push_back(pointer);
                                 },
                                 kind);
        }
    }

    // Sends a step as the layer stack would: through the button's own
    // delivery.
    bool Step(char step, float x, float y, int pointer = 0)
    {
        switch (step) {
        case 'p':
            return m_Button->SendEvent(PointerPressEvent(x, y, pointer));
        case 'm':
            return m_Button->SendEvent(PointerMoveEvent(x, y, pointer));
        case 'r':
            return m_Button->SendEvent(PointerReleaseEvent(x, y, pointer));
        case 'c':
            return m_Button->SendEvent(PointerCancelEvent(x, y, pointer));
        case 'd':
            // Draws and updates go straight to the button, with no parent that could skip them.
            // They have no handled result, hence the false.
            m_Button->OnDraw(m_Graphics);
            return false;
        default:
            // Any other letter, 'u' included, runs one update.
            m_Button->OnUpdate(Timestep(16));
            return false;
        }
    }

    std::shared_ptr<UIButton> m_Button;
    SpriteGraphics m_Graphics;
    int m_Calls[3] = {0, 0, 0};
    std::vector<uint32_t> m_Pointers;
};

TEST(UIButton, PointerSequencesGiveTheirStatesAndClicks)
{
    // The coordinates are ignored for draws and updates. The state is given as its number: 0 idle,
    // 1 pressing, 2 not inside, 3 released.
    struct Step {
        char m_Kind; // p press, m move, r release, c cancel, d draw, u update
        float m_X;
        float m_Y;
        int m_StateAfter;
    };
    struct Case {
        const char* m_Name;
        std::vector<Step> m_Steps;
        int m_Presses;
        int m_Releases;
        int m_Clicks;
    };
    // In the first case the update right after the release stays at 3, because nothing has been
    // drawn since the press and the drawn state is still idle. The draw then records 3, and the
    // next update clicks and returns to 0. In the edge case 99.4 and 49.4 round to 99 and 49, and
    // -0.5 and -0.4 round to 0, all inside; it ends on the draw, so it counts no click.
    const Case cases[] = {
        {"press, out, back in, release, draw, update",
         {{'p', 10, 10, 1}, {'m', 150, 10, 2}, {'m', 20, 20, 1}, {'r', 20, 20, 3}, {'u', 0, 0, 3}, {'d', 0, 0, 3},
          {'u', 0, 0, 0}},
         1, 1, 1},
        {"pressing drawn before the release clicks at the first update",
         {{'p', 10, 10, 1}, {'d', 0, 0, 1}, {'r', 10, 10, 3}, {'u', 0, 0, 0}},
         1, 1, 1},
        {"press and release in one frame wait for a draw",
         {{'p', 10, 10, 1}, {'r', 10, 10, 3}, {'u', 0, 0, 3}, {'u', 0, 0, 3}, {'d', 0, 0, 3}, {'u', 0, 0, 0}},
         1, 1, 1},
        {"release outside", {{'p', 10, 10, 1}, {'m', 10, 80, 2}, {'r', 10, 80, 0}, {'d', 0, 0, 0}, {'u', 0, 0, 0}},
         1, 0, 0},
        {"a drag's cancel returns to idle without a click",
         {{'p', 10, 10, 1}, {'d', 0, 0, 1}, {'c', 0, 0, 0}, {'u', 0, 0, 0}, {'r', 10, 10, 0}, {'u', 0, 0, 0}},
         1, 0, 0},
        {"a press outside", {{'p', 100, 10, 0}, {'r', 10, 10, 0}, {'d', 0, 0, 0}, {'u', 0, 0, 0}}, 0, 0, 0},
        {"edges are taken to whole units", {{'p', 99.4f, 49.4f, 1}, {'r', -0.5f, -0.4f, 3}, {'d', 0, 0, 3}}, 1, 1, 0},
        {"no new press while a click is pending",
         {{'p', 10, 10, 1}, {'r', 10, 10, 3}, {'p', 10, 10, 3}, {'d', 0, 0, 3}, {'u', 0, 0, 0}},
         1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A fresh rig for each case, so neither a drawn state nor a count carries over.
        ButtonRig rig;
        std::vector<int> states;
        std::vector<int> expected;
        for (const Step& step : c.m_Steps) {
            rig.Step(step.m_Kind, step.m_X, step.m_Y);
            states.push_back(rig.m_Button->GetState());
            expected.push_back(step.m_StateAfter);
        }
        // Comparing the whole lists shows the full path of states when one step goes wrong.
        EXPECT_EQ(states, expected);
        EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventPress], c.m_Presses);
        EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventReleaseInside], c.m_Releases);
        EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventClick], c.m_Clicks);
    }
}

TEST(UIButton, HandlersGetThePressingPointerAndClicksGetNone)
{
    ButtonRig rig;
    rig.Step('p', 10, 10, 0);
    rig.Step('d', 0, 0);
    rig.Step('r', 10, 10, 0);
    rig.Step('u', 0, 0);
    // One entry each for press, release inside and click. The release clears the tracked pointer
    // to -1 before the deferred click, and -1 as uint32_t is 4294967295.
    EXPECT_EQ(rig.m_Pointers, (std::vector<uint32_t>{0u, 0u, 4294967295u}));
}

TEST(UIButton, OnlyTheTrackedPointerMovesAndReleasesTheButton)
{
    ButtonRig rig;
    rig.Step('p', 10, 10, 0);
    // Pointer 1 is outside the box, so the state would become not-inside if the button followed
    // it.
    rig.m_Button->SendEvent(PointerMoveEvent(150, 10, 1));
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStatePressing);
    // This release is inside, so only the pointer number keeps it from counting.
    rig.m_Button->SendEvent(PointerReleaseEvent(10, 10, 1));
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStatePressing);
    rig.m_Button->SendEvent(PointerCancelEvent(0, 0, 1));
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStatePressing);
    // The same cancel from the tracked pointer 0 does end the press.
    rig.m_Button->SendEvent(PointerCancelEvent(0, 0, 0));
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateIdle);
    EXPECT_EQ(rig.m_Button->GetTrackedPointer(), -1);
}

TEST(UIButton, HandledPressesAndMovesStopThereUnlessBlockingIsOff)
{
    for (bool block : {true, false}) {
        SCOPED_TRACE(block);
        ButtonRig rig;
        rig.m_Button->SetBlockHandledInput(block);
        // The return value follows the blocking flag, although the press is handled either way.
        EXPECT_EQ(rig.Step('p', 10, 10), block);
        EXPECT_EQ(rig.Step('m', 20, 10), block);
        // A release is reported as unhandled with either setting; the count below shows that the
        // button did act on it.
        EXPECT_FALSE(rig.Step('r', 20, 10));
        EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventReleaseInside], 1);
    }
}

TEST(UIButton, DisabledHiddenOrInputlessButtonsTakeNoPress)
{
    struct Case {
        const char* m_Name;
        void (*m_Change)(UIButton&);
    };
    // The cases are stopped at different places: hidden and transparent ones in SendEvent,
    // disabled and inputless ones in SendPointerPressEvent.
    const Case cases[] = {
        {"disabled", [](UIButton& b) { b.SetEnabled(false); }},
        {"hidden", [](UIButton& b) { b.SetVisible(false); }},
        {"transparent",
         [](UIButton& b) {
             // Starts from the current colour so that only the alpha changes.
             Color color = b.GetColor();
             color.m_A = 0;
             b.SetColor(color);
         }},
        {"input disabled", [](UIButton& b) { b.SetInputEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ButtonRig rig;
        c.m_Change(*rig.m_Button);
        EXPECT_FALSE(rig.Step('p', 10, 10));
        // A false result alone would not prove that the handlers stayed quiet, so the count is
        // checked too.
        EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventPress], 0);
    }
}

TEST(UIButton, EnablingMovesBetweenDisabledAndIdle)
{
    ButtonRig rig;
    // The press gives the button a tracked pointer, which disabling has to forget.
    rig.Step('p', 10, 10);
    rig.m_Button->SetEnabled(false);
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateDisabled);
    EXPECT_EQ(rig.m_Button->GetTrackedPointer(), -1);
    rig.m_Button->SetEnabled(true);
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateIdle);
}

TEST(UIButton, AClickHandlerThatDisablesTheButtonLeavesItDisabled)
{
    ButtonRig rig;
    // Handlers receive a const button, so changing it takes a cast; that is allowed because the
    // button was not created const. This handler is registered after the rig's own, so the rig
    // counts the click first.
    rig.m_Button->AddHandler(
        nullptr, [](const UIButton* button, uint32_t) { const_cast<UIButton*>(button)->SetEnabled(false); },
        UIButton::ButtonEventClick);
    rig.Step('p', 10, 10);
    rig.Step('d', 0, 0);
    rig.Step('r', 10, 10);
    rig.Step('u', 0, 0);
    EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventClick], 1);
    // The update picks the state after the click from IsEnabled; going to idle regardless would
    // undo what the handler did.
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateDisabled);
}

TEST(UIButton, HandlerListsAreKeptByOwnerAndKind)
{
    auto button = std::make_shared<UIButton>(std::shared_ptr<LayoutEntity>());
    // Only the addresses of these two serve as owners; their values are not read.
    int first = 0;
    int second = 0;
    std::vector<std::string> calls;
    auto note = [&calls](const char* what) { return [&calls, what](const UIButton*, uint32_t) { calls.push_back(what); }; };
    button->AddHandler(&first, note("first a"), UIButton::ButtonEventClick);
    button->AddHandler(&first, note("first b"), UIButton::ButtonEventClick);
    button->AddHandler(&second, note("second"), UIButton::ButtonEventClick);
    button->AddHandler(&first, note("first press"), UIButton::ButtonEventPress);
    // The standard makes shrink_to_fit a request only, so this equality also depends on the
    // library honouring it.
    EXPECT_EQ(button->GetHandlers().capacity(), button->GetHandlers().size());
    // Calls the click handlers directly, with no press, draw or update needed.
    button->OnClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "first b", "second"}));

    calls.clear();
    button->SetHandler(&first, note("first c"), UIButton::ButtonEventClick);
    button->OnClick();
    // Both of the first owner's click handlers are gone, and the replacement stands behind the
    // second owner's. The size goes 4 - 2 + 1 = 3, since the press handler is of another kind and
    // stays.
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first c"}));
    EXPECT_EQ(button->GetHandlers().size(), 3u);

    button->ClearAllHandlers(UIButton::ButtonEventClick);
    ASSERT_EQ(button->GetHandlers().size(), 1u);
    EXPECT_EQ(button->GetHandlers()[0].m_Event, UIButton::ButtonEventPress);
}

// Run under the sanitizers: the record being called is moved (a handler is
// added) or destroyed (its own kind is cleared) during its call.
TEST(UIButton, HandlersThatChangeTheHandlerListDuringTheirCallAreSafe)
{
    auto button = std::make_shared<UIButton>(std::shared_ptr<LayoutEntity>());
    std::vector<std::string> calls;
    int owner = 0;
    // A large capture makes the record's callable live on the heap, where a
    // use after it is freed is seen.
    struct Payload {
        std::string m_Text = std::string(64, 'x');
    };
    button->AddHandler(
        &owner,
        [&calls, payload = Payload()](const UIButton* self, uint32_t) {
            auto* mutableSelf = const_cast<UIButton*>(self);
            // Each add shrinks the list again, so the records may move many times during this one
            // call. They are press handlers, so the click pass still running skips them.
            for (int i = 0; i < 8; ++i)
                mutableSelf->AddHandler(nullptr, [&calls](const UIButton*, uint32_t) { calls.push_back("added"); },
                                        UIButton::ButtonEventPress);
            // Reads the payload after the list has changed, which works only if the running
            // callable is a copy.
            calls.push_back("adder " + std::to_string(payload.m_Text.size()));
        },
        UIButton::ButtonEventClick);
    button->AddHandler(
        &owner,
        [&calls, payload = Payload()](const UIButton* self, uint32_t) {
            // Erases this handler's own record while it runs, together with the one before and the
            // one after it.
            const_cast<UIButton*>(self)->ClearAllHandlers(UIButton::ButtonEventClick);
            calls.push_back("clearer " + std::to_string(payload.m_Text.size()));
        },
        UIButton::ButtonEventClick);
    // Stands behind the clearer, so it is erased before the loop gets to it.
    button->AddHandler(&owner, [&calls](const UIButton*, uint32_t) { calls.push_back("never"); },
                       UIButton::ButtonEventClick);
    button->OnClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder 64", "clearer 64"}));
    // The three click records are gone and the eight added press records remain.
    EXPECT_EQ(button->GetHandlers().size(), 8u);
}

TEST(UIButton, WiringReplacesTheOwnersMethodAndSoundHandlers)
{
    auto button = std::make_shared<UIButton>(std::shared_ptr<LayoutEntity>());
    int owner = 0;
    int methodCalls = 0;
    auto method = [&methodCalls](const UIButton*, uint32_t) { ++methodCalls; };
    sound::RecordingSoundManager sounds;
    UIButton::WireClick(button, &owner, method, Symbol("SOUND_UI_GENERIC_SELECTITEM"));
    // The same wiring twice must leave one method and one sound, not two of each.
    UIButton::WireClick(button, &owner, method, Symbol("SOUND_UI_GENERIC_SELECTITEM"));
    EXPECT_EQ(button->GetHandlers().size(), 2u);
    button->OnClick();
    EXPECT_EQ(methodCalls, 1);
    const auto& played = sounds.m_Played;
    ASSERT_EQ(played.size(), 1u);
    // The played name is the symbol's text in lower case with slashes in place of underscores.
    EXPECT_EQ(played[0].m_Event, "sound/ui/generic/selectitem");
    EXPECT_FALSE(played[0].m_Positioned);

    // Wiring with the empty symbol removes the earlier sound handler and adds none, which leaves
    // the method alone.
    UIButton::WireClick(button, &owner, method, Symbol());
    EXPECT_EQ(button->GetHandlers().size(), 1u);
    // An empty button must be ignored; the call passes by returning.
    UIButton::WireClick(nullptr, &owner, method, Symbol());
}

TEST(UIButton, ATouchRegionChildReplacesTheButtonsBoxForHits)
{
    ButtonRig rig;
    auto region = std::make_shared<scene2d_new::Group>();
    region->SetIdentifier(qf::Symbol("TOUCHREGION"));
    // The region lies wholly to the right of the button's box, so no point is inside both and each
    // press shows which box was used.
    region->SetBox(100.0f, 0.0f, 50.0f, 50.0f, false);
    rig.m_Button->AppendChild(region);
    EXPECT_EQ(rig.m_Button->GetTouchRegion(), region);
    // x = 10 is in the button's box but not in the region; x = 120 below is the other way round.
    EXPECT_FALSE(rig.Step('p', 10, 10));
    EXPECT_TRUE(rig.Step('p', 120, 10));

    // A region that is not a group clears it.
    auto leaf = std::make_shared<scene2d_new::Node>();
    leaf->SetIdentifier(qf::Symbol("TOUCHREGION"));
    rig.m_Button->AppendChild(leaf);
    EXPECT_EQ(rig.m_Button->GetTouchRegion(), nullptr);
}

TEST(UIButton, ResetDropsAPendingClick)
{
    ButtonRig rig;
    rig.Step('p', 10, 10);
    rig.Step('r', 10, 10);
    // The release is still waiting for its draw here. Without the reset, the draw and update that
    // follow would run the click.
    rig.m_Button->Reset();
    rig.Step('d', 0, 0);
    rig.Step('u', 0, 0);
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateIdle);
    EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventClick], 0);
}

TEST(UIButton, AButtonRestingUnderAGroupClicksAtTheUpdateAfterTheDrawnRelease)
{
    // Pressing drawn before the release, and a press and release in one
    // frame that wait for a draw.
    for (const char* steps : {"pduru", "pruudu"}) {
        SCOPED_TRACE(steps);
        ButtonRig rig;
        auto parent = std::make_shared<scene2d_new::Group>();
        parent->AppendChild(rig.m_Button);
        // Lets the group come to rest first, so that the steps below have to wake it.
        for (int i = 0; i < 2; ++i)
            parent->OnUpdate(Timestep(16));
        ASSERT_TRUE(parent->IsUpdateResting());
        // Starts at -1 so that the check for 0 fails if no update ran at all.
        int clicksBeforeLastUpdate = -1;
        for (const char* step = steps; *step != '\0'; ++step) {
            // Pointer steps and draws go straight to the button, but updates go through the
            // parent. A resting parent passes one on only if the button's wake has reached it.
            if (*step != 'u') {
                rig.Step(*step, 10, 10);
                continue;
            }
            // Overwritten before every update, so at the end it holds the count just before the
            // last one. Zero there and one afterwards place the click in exactly that update.
            clicksBeforeLastUpdate = rig.m_Calls[UIButton::ButtonEventClick];
            parent->OnUpdate(Timestep(16));
        }
        EXPECT_EQ(clicksBeforeLastUpdate, 0);
        EXPECT_EQ(rig.m_Calls[UIButton::ButtonEventClick], 1);
        EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateIdle);
        // The click's own change of state costs one more update.
        parent->OnUpdate(Timestep(16));
        EXPECT_TRUE(parent->IsUpdateResting());
    }
}

} // namespace
} // namespace qf::app
