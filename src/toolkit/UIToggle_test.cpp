// Toggles and toggle groups: the four states and their clips under press and
// click sequences through a real screen layer, group exclusivity with one
// handler call per change, "DefaultToggle", disabled toggles and second
// fingers.
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"

#include "toolkit/LayoutLayer.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/LayoutEntity.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// A toggle's entity listing the given clips.
std::shared_ptr<SubLayoutEntity> ToggleEntity(std::initializer_list<const char*> clips)
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    entity->SetRect({0, 0, 0, 0, 0, 0, 1, 1});
    entity->SetVisible(true);
    // The clips listed here are the looks the toggle can show, so a test leaves one out to see
    // what a missing clip does.
    for (const char* clip : clips)
        entity->AddChildClip(qf::Symbol(clip), 0.5f);
    return entity;
}

// At namespace scope the list's backing array lives as long as the program, so the copies held by
// the case tables stay valid.
const std::initializer_list<const char*> kAllToggleClips = {"IDLE", "ACTIVE", "DISABLED", "PRESSING"};

std::shared_ptr<UIToggle> MakeToggle(const char* name, float x, std::initializer_list<const char*> clips)
{
    auto toggle = std::make_shared<UIToggle>(ToggleEntity(clips));
    toggle->SetIdentifier(qf::Symbol(name));
    // Covers x to x + 100 and 0 to 50 downwards, so the events sent at y 20 hit or miss by their x
    // alone.
    toggle->SetBox(x, 0.0f, 100.0f, 50.0f, false);
    return toggle;
}

// A screen with one group of toggles "A", "B", "C" side by side, 100 wide each.
struct GroupScreen {
    explicit GroupScreen(const char* defaultToggle = nullptr)
    {
        layer.SetSize(400, 100);
        auto entity = ToggleEntity({});
        // Must be set before the toggles are appended: the group reads the property as each one
        // joins.
        if (defaultToggle != nullptr)
            entity->SetProperty("DefaultToggle", defaultToggle);
        group = std::make_shared<UIToggleGroup>(entity);
        group->SetBox(0.0f, 0.0f, 300.0f, 50.0f, false);
        // Added before any toggle joins, so a call made while the group fills up would show in
        // `changes`. The handler keeps `this`, so a screen must stay where it was built.
        group->AddSelectionChangedHandler([this](const UIToggle* toggle) {
            changes += std::string(toggle->GetIdentifier().c_str());
        });
        // The letter gives the place: A at 0, B at 100, C at 200, with centres at 50, 150 and 250.
        for (const char* name : {"A", "B", "C"})
            group->AppendChild(MakeToggle(name, 100.0f * static_cast<float>(name[0] - 'A'), kAllToggleClips));
        layer.AddLayoutChild(group);
    }

    void Click(float x)
    {
        // Goes through the layer, so the event has to find its way by position to the group's
        // member under it.
        layer.OnEvent(PointerPressEvent(x, 20.0f, 0));
        layer.OnEvent(PointerReleaseEvent(x, 20.0f, 0));
    }
    // Each member's state as a digit.
    std::string States() const
    {
        std::string states;
        for (const auto& toggle : group->GetToggles())
            states += std::to_string(toggle->GetState());
        return states;
    }
    // "-" stands for no selection, which lets the tables compare plain strings.
    std::string Selected() const { return group->Selected() ? group->Selected()->GetIdentifier().c_str() : "-"; }

    LayoutLayer layer{"toggles"};
    std::shared_ptr<UIToggleGroup> group;
    std::string changes;
};

TEST(UIToggle, PressAndReleaseSequencesGiveTheirClipsAndClicks)
{
    struct Case {
        const char* m_Name;
        std::initializer_list<const char*> m_Clips;
        int m_StateBefore; // set through SetActivated / SetDisabled
        const char* m_Steps; // p press, r release at x; P, R away from the toggle; c cancel
        float m_X;
        // Checked straight after the press, since the release or cancel that follows may replace
        // the clip.
        const char* m_ClipAfterPress;
        const char* m_ClipAfter;
        int m_Clicks;
        int m_State;
    };
    // A click leaves the state to the owner, and no handler here changes it, so "pr" on an idle
    // toggle ends in state 0 with PRESSING still shown. In the last case the release away asks for
    // ACTIVE, which the layout lacks, so PRESSING stays there too.
    const Case cases[] = {
        {"click on an idle toggle keeps the pressed look", kAllToggleClips, 0, "pr", 50, "PRESSING", "PRESSING", 1, 0},
        {"release away restores the state's clip", kAllToggleClips, 0, "pR", 50, "PRESSING", "IDLE", 0, 0},
        {"cancel restores the state's clip", kAllToggleClips, 1, "pc", 50, "PRESSING", "ACTIVE", 0, 1},
        {"press on a disabled toggle does nothing", kAllToggleClips, 2, "pr", 50, "DISABLED", "DISABLED", 0, 2},
        {"press outside does nothing", kAllToggleClips, 0, "pr", 150, "IDLE", "IDLE", 0, 0},
        {"no pressing clip: no pressed look", {"IDLE", "ACTIVE", "DISABLED"}, 1, "pr", 50, "ACTIVE", "ACTIVE", 1, 1},
        {"a missing state clip keeps the look", {"IDLE", "PRESSING"}, 1, "pR", 50, "PRESSING", "PRESSING", 0, 1},
    };
    for (const Case& c : cases) {
        LayoutLayer layer("toggle");
        layer.SetSize(400, 100);
        auto toggle = MakeToggle("T", 0.0f, c.m_Clips);
        int clicks = 0;
        // The toggle is captured by reference: it stores its handlers, so a shared pointer held by
        // one of them would keep it alive for good.
        toggle->AddClickHandler([&clicks, &toggle](const UIToggle* clicked) {
            EXPECT_EQ(clicked, toggle.get());
            ++clicks;
        });
        layer.AddLayoutChild(toggle);
        // Starts the idle clip, which the press outside needs: it expects IDLE although nothing in
        // that case changes the state or the hold.
        toggle->SetAnimationForState();
        if (c.m_StateBefore == 1)
            toggle->SetActivated(true);
        if (c.m_StateBefore == 2)
            toggle->SetDisabled(true);
        for (const char* step = c.m_Steps; *step != '\0'; ++step) {
            switch (*step) {
            case 'p':
                layer.OnEvent(PointerPressEvent(c.m_X, 20.0f, 0));
                EXPECT_STREQ(toggle->GetCurrentAnimation().GetSymbol().c_str(), c.m_ClipAfterPress) << c.m_Name;
                break;
            case 'r':
                layer.OnEvent(PointerReleaseEvent(c.m_X, 20.0f, 0));
                break;
            case 'R':
                // The finger leaves the box, which ends at 100, before it lifts, as in a real
                // slide off the toggle.
                layer.OnEvent(PointerMoveEvent(300.0f, 20.0f, 0));
                layer.OnEvent(PointerReleaseEvent(300.0f, 20.0f, 0));
                break;
            default:
                layer.OnEvent(PointerCancelEvent(c.m_X, 20.0f, 0));
                break;
            }
        }
        EXPECT_STREQ(toggle->GetCurrentAnimation().GetSymbol().c_str(), c.m_ClipAfter) << c.m_Name;
        EXPECT_EQ(clicks, c.m_Clicks) << c.m_Name;
        EXPECT_EQ(toggle->GetState(), c.m_State) << c.m_Name;
        // However the sequence ends, no finger may still hold the toggle; otherwise the next press
        // would count as a second finger and be ignored.
        EXPECT_EQ(toggle->GetPointerId(), -1) << c.m_Name;
    }
}

TEST(UIToggle, TheHandlersDecideWhatTheRoutingConsumes)
{
    // No layer here: events go straight to the toggle, so the return values are its own answer and
    // not the result of a search by position.
    auto toggle = MakeToggle("T", 0.0f, kAllToggleClips);
    EXPECT_TRUE(toggle->SendEvent(PointerPressEvent(50, 20, 0)));
    // A second finger on the held toggle is ignored, also its release.
    EXPECT_FALSE(toggle->SendEvent(PointerPressEvent(60, 20, 1)));
    EXPECT_FALSE(toggle->SendEvent(PointerReleaseEvent(60, 20, 1)));
    // The second finger's release must not free the toggle from the first, pointer 0.
    EXPECT_EQ(toggle->GetPointerId(), 0);
    // A move is not consumed even when it comes from the finger that holds the toggle.
    EXPECT_FALSE(toggle->SendEvent(PointerMoveEvent(300, 20, 0)));
    // Released away: still consumed.
    EXPECT_TRUE(toggle->SendEvent(PointerReleaseEvent(300, 20, 0)));
    // Accepted only because the release away freed the toggle; the cancel that follows ends this
    // hold without being consumed.
    EXPECT_TRUE(toggle->SendEvent(PointerPressEvent(50, 20, 0)));
    EXPECT_FALSE(toggle->SendEvent(PointerCancelEvent(50, 20, 0)));
    // A toggle switched off by the scene ignores pointers.
    toggle->SetEnabled(false);
    EXPECT_FALSE(toggle->OnEvent(PointerPressEvent(50, 20, 0)));
}

TEST(UIToggle, StateChangesFollowTheirRules)
{
    struct Case {
        const char* m_Name;
        int m_From;
        bool m_Activate; // else disable
        bool m_Value;
        // Also the index into `clips` below, which is ordered by state number.
        int m_To;
    };
    // The two setters are not opposites: SetActivated(true) also lifts a disabled toggle to
    // active, while a false undoes only its own setter's state. So SetActivated(false) leaves 2 at
    // 2, and SetDisabled(false) leaves 1 at 1.
    const Case cases[] = {
        {"activate idle", 0, true, true, 1},      {"deactivate active", 1, true, false, 0},
        {"activate disabled", 2, true, true, 1},  {"deactivate disabled stays", 2, true, false, 2},
        {"disable active", 1, false, true, 2},    {"enable idle stays idle", 0, false, false, 0},
        {"enable active stays active", 1, false, false, 1}, {"enable disabled", 2, false, false, 0},
    };
    for (const Case& c : cases) {
        auto toggle = MakeToggle("T", 0.0f, kAllToggleClips);
        if (c.m_From == 1)
            toggle->SetActivated(true);
        if (c.m_From == 2)
            toggle->SetDisabled(true);
        if (c.m_Activate)
            toggle->SetActivated(c.m_Value);
        else
            toggle->SetDisabled(c.m_Value);
        EXPECT_EQ(toggle->GetState(), c.m_To) << c.m_Name;
        const char* clips[] = {"IDLE", "ACTIVE", "DISABLED"};
        // Holds for the calls that change nothing as well: enabling an idle toggle must still end
        // with IDLE shown.
        EXPECT_STREQ(toggle->GetCurrentAnimation().GetSymbol().c_str(), clips[c.m_To]) << c.m_Name;
    }
}

TEST(UIToggle, SetAnimationsChecksThePressingClipAndResetsDisabled)
{
    // The layout has no "PRESSING", the default name, so the toggle starts without a pressed look.
    auto toggle = MakeToggle("T", 0.0f, {"I", "A", "P", "DISABLED"});
    EXPECT_EQ(toggle->GetPressingAnimation(), Symbol());
    // The order is idle, pressing, active. "P" is in the layout, so it is kept.
    toggle->SetAnimations(Symbol("I"), Symbol("P"), Symbol("A"));
    EXPECT_EQ(toggle->GetPressingAnimation(), Symbol("P"));
    // Not restarted until the state or the hold changes.
    EXPECT_EQ(toggle->GetCurrentAnimation(), Symbol());
    toggle->SetActivated(true);
    EXPECT_EQ(toggle->GetCurrentAnimation(), Symbol("A"));
    // "NONE" is not in the layout, so the toggle forgets its pressing clip instead of keeping "P".
    toggle->SetAnimations(Symbol("I"), Symbol("NONE"), Symbol("A"));
    EXPECT_EQ(toggle->GetPressingAnimation(), Symbol());
}

TEST(UIToggleGroup, ClicksSelectExclusivelyAndTellOncePerChange)
{
    struct Case {
        const char* m_Name;
        const char* m_Default;
        std::vector<float> m_Clicks;
        const char* m_Selects; // names passed to Select after the clicks
        const char* m_States;
        const char* m_Selected;
        // The names told to the handler, joined in order; empty when it was never called.
        const char* m_Changes;
    };
    // Clicks at 150, 250 and 50 select B, C and A, giving "BCA". A second click at 150 finds B
    // active and adds nothing. "Z" as default matches no member, and the first toggle does not
    // step in for it, so the states are "000".
    const Case cases[] = {
        {"first toggle is the default", nullptr, {}, "", "100", "A", ""},
        {"clicking the second", nullptr, {150}, "", "010", "B", "B"},
        {"clicking it again tells no one", nullptr, {150, 150}, "", "010", "B", "B"},
        {"back and forth", nullptr, {150, 250, 50}, "", "100", "A", "BCA"},
        {"DefaultToggle names the start", "C", {}, "", "001", "C", ""},
        {"DefaultToggle naming no member", "Z", {}, "", "000", "-", ""},
        {"Select as a click", nullptr, {}, "C", "001", "C", "C"},
        {"Select of no member changes nothing", nullptr, {150}, "Z", "010", "B", "B"},
    };
    for (const Case& c : cases) {
        GroupScreen screen(c.m_Default);
        for (float x : c.m_Clicks)
            screen.Click(x);
        // Each letter is one Select, made after all the clicks.
        for (const char* name = c.m_Selects; *name != '\0'; ++name)
            screen.group->Select(Symbol(std::string(1, *name).c_str()));
        EXPECT_EQ(screen.States(), c.m_States) << c.m_Name;
        EXPECT_EQ(screen.Selected(), c.m_Selected) << c.m_Name;
        EXPECT_EQ(screen.changes, c.m_Changes) << c.m_Name;
    }
}

TEST(UIToggleGroup, SelectingADisabledMemberActivatesIt)
{
    GroupScreen screen;
    // Index 1 is B, as the members keep the order in which they joined.
    screen.group->GetToggles()[1]->SetDisabled(true);
    // A press on the disabled member starts nothing.
    screen.Click(150);
    // A is still active, B disabled and C idle: the click neither enabled B nor took the selection
    // from A.
    EXPECT_EQ(screen.States(), "120");
    // Select calls the group's click handler directly, without a pointer event, so the disabled
    // toggle cannot refuse it, and SetActivated(true) works from any state.
    screen.group->Select(Symbol("B"));
    EXPECT_EQ(screen.States(), "010");
    // A single "B" shows that the change came from Select and that the earlier click told no one.
    EXPECT_EQ(screen.changes, "B");
}

} // namespace
} // namespace qf::app
