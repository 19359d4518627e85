// The menu screen and its lines: the listing of a folder (folder pointers,
// annotations), navigation down and back, the choice and slider panels, the
// layout of rows, the rebuild when the registry changes, and a line's click.
#include "qf/debug/DebugMenuUI.h"

#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuItem.h"
#include "qf/debug/DebugMenuSlider.h"
#include "qf/debug/FunctionAction.h"
#include "qf/debug/ValueActions.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/ScrollViewport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::BaseRectangle;
using qf::CString;
using qf::String;
using qf::debug::ActionList;
using qf::debug::DebugMenu;
using qf::debug::DebugMenuItem;
using qf::debug::DebugMenuSlider;
using qf::debug::DebugMenuUI;
using qf::scene2d_new::NodePtr;

// A string of one character, U+25BA, the annotation a folder's line is expected to show.
const String kPointer(1, wchar_t(0x25BA));

// Each test gets a fresh registry with one choice, two folders deep, and a screen that counts its
// dismissals. The choice's functions and the dismiss handler hold `this`, so none of them may run
// after the fixture is gone.
class DebugMenuUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shut down first, so that entries left by an earlier test cannot appear in this one.
        ActionList::Shutdown();
        ActionList::Init();
        // Must come before the screen is made: with the switch off, the screen's own settings
        // would not be registered.
        DebugMenu::SetEnabled(true);
        DebugMenuUI::Padding = 20.0f;
        m_Size = 0;
        m_Choice = DebugMenu::AddChoice<int>("Core/Renderer/Max Texture Size", [this] { return m_Size; },
                                             [this](const int& size) { m_Size = size; });
        m_Choice->Add("2048", 2048).Add("1024", 1024);
        // Set after the registration. The entry asks its getter whenever it needs the current
        // choice, so it shows 2048 and not the earlier 0.
        m_Size = 2048;
        m_Menu = std::make_shared<DebugMenuUI>();
        m_Menu->SetDismissHandler([this] { ++m_Dismissed; });
        // Gives the screen the 480 by 320 that the layout checks count on.
        m_Menu->OnEvent(qf::LayerResizeEvent(480, 320));
    }
    void TearDown() override
    {
        // The screen and the handle to the choice are let go before the registry is shut down.
        m_Menu.reset();
        m_Choice.reset();
        // The padding is static and outlives the test, so a changed value would reach the next
        // one.
        DebugMenuUI::Padding = 20.0f;
        DebugMenu::SetEnabled(false);
        ActionList::Shutdown();
    }

    // The registry's own entries under "Core/Debug Menu" are left out.
    void RemoveOwnEntries() { ActionList::GetActionList().Remove("Core/Debug Menu"); }

    // A child of another type would come out as a null pointer, which the callers do not expect.
    // Use it only on viewports filled with menu lines.
    static std::vector<std::shared_ptr<DebugMenuItem>> Lines(const NodePtr& viewport)
    {
        std::vector<std::shared_ptr<DebugMenuItem>> lines;
        viewport->ForEach([&lines](const NodePtr& child) {
            lines.push_back(std::dynamic_pointer_cast<DebugMenuItem>(child));
        });
        return lines;
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const auto& line : Lines(m_Menu->GetListViewport()))
            labels.push_back(line->GetLabel().c_str());
        return labels;
    }
    // Returns the first line with the label, or null when there is none, which Tap reports as a
    // failure.
    std::shared_ptr<DebugMenuItem> Line(const char* label) const
    {
        for (const auto& line : Lines(m_Menu->GetListViewport())) {
            if (line->GetLabel() == label)
                return line;
        }
        return nullptr;
    }
    // A tap on `line` as the player makes it: press, release, then the
    // updates in which the button clicks and settles.
    void Tap(const std::shared_ptr<DebugMenuItem>& line)
    {
        // A failed ASSERT leaves only this function. The calling test carries on after it.
        ASSERT_NE(line, nullptr);
        // The events go straight to the line, not through the screen, so the same point serves for
        // a line in any row.
        line->OnEvent(qf::PointerPressEvent(1, 1, 1));
        line->OnUpdate(qf::Timestep(16));
        line->OnEvent(qf::PointerReleaseEvent(1, 1, 1));
        for (int i = 0; i < 2; ++i)
            line->OnUpdate(qf::Timestep(16));
    }

    int m_Size = 0;
    int m_Dismissed = 0;
    qf::debug::ChoiceActionRef<int> m_Choice;
    std::shared_ptr<DebugMenuUI> m_Menu;
};

TEST_F(DebugMenuUITest, TheScreenRegistersItsSettings)
{
    std::vector<std::string> names;
    // Entries carry their full paths here, unlike the labels in the list, which show one level
    // only.
    for (const auto& entry : ActionList::GetActionList().GetEntries())
        names.push_back(entry.name.c_str());
    for (const char* path : {"Core/Debug Menu/Padding", "Core/Debug Menu/Display Taps", "Core/Debug Menu/Block Taps"})
        EXPECT_NE(std::find(names.begin(), names.end(), path), names.end()) << path;
}

TEST_F(DebugMenuUITest, WalkingCoreRendererMaxTextureSizeThenBack)
{
    // Leaves "Renderer" as the only entry under "Core", so whole lists of labels can be compared.
    // The explicit OnActivate stands in for the update that would otherwise relist.
    RemoveOwnEntries();
    m_Menu->OnActivate();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Core"}));
    EXPECT_EQ(Line("Core")->GetAnnotation(), kPointer) << "a folder line points on";
    EXPECT_EQ(m_Menu->GetBackItem()->GetLabel(), "") << "the top level";

    // The line has no action, so its click makes the screen open the path "Core".
    Tap(Line("Core"));
    EXPECT_EQ(m_Menu->GetCurrentPath(), "Core");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Renderer"}));
    Tap(Line("Renderer"));
    EXPECT_EQ(m_Menu->GetBackItem()->GetLabel(), "Core/Renderer");
    ASSERT_EQ(Labels(), (std::vector<std::string>{"Max Texture Size"}));
    // Kept so that the same line can be asked again after the choice has changed, with no
    // relisting in between.
    const auto entry = Line("Max Texture Size");
    EXPECT_EQ(entry->GetName(), "Core/Renderer/Max Texture Size");
    EXPECT_EQ(entry->GetAnnotation(), qf::StringFromCString("2048")) << "the current choice";

    Tap(entry);
    const auto panel = std::dynamic_pointer_cast<qf::scene2d_new::ScrollViewport>(m_Menu->GetActionPanel());
    ASSERT_NE(panel, nullptr);
    const auto choices = Lines(panel);
    // Two choices were added, 2048 and then 1024, and they keep that order, so index 1 is 1024.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1]->GetLabel(), "1024");
    const BaseRectangle<int> list = m_Menu->GetListViewport()->GetBounds();
    EXPECT_EQ(panel->GetBounds().x, list.x + list.width) << "right of the list";
    // The panel takes all the width the buttons and the list leave over.
    EXPECT_EQ(panel->GetBounds().width, 480 - panel->GetBounds().x);

    Tap(choices[1]);
    EXPECT_EQ(m_Size, 1024);
    EXPECT_EQ(m_Menu->GetActionPanel(), panel) << "the panel stays open";
    EXPECT_EQ(entry->GetAnnotation(), qf::StringFromCString("1024")) << "seen at the next draw";

    // One tap closes the panel and also moves from "Core/Renderer" to "Core".
    Tap(m_Menu->GetBackItem());
    EXPECT_EQ(m_Menu->GetActionPanel(), nullptr);
    EXPECT_EQ(m_Menu->GetCurrentPath(), "Core") << "closing the panel and going up are one step";
    // This tap reaches the top level. The next finds the path empty and dismisses.
    Tap(m_Menu->GetBackItem());
    Tap(m_Menu->GetBackItem());
    EXPECT_EQ(m_Dismissed, 1) << "Back at the top level dismisses";
    Tap(m_Menu->GetCloseItem());
    EXPECT_EQ(m_Dismissed, 2);
    EXPECT_EQ(m_Menu->GetCurrentPath(), "") << "dismissing keeps the path";
}

TEST_F(DebugMenuUITest, RowsAreTheFontsLineHeightPlusThePadding)
{
    struct Case {
        float padding;
    };
    // The second padding is applied to a screen that already exists, to show that a listing
    // follows the change without a new screen.
    for (const Case& c : {Case{20.0f}, Case{33.0f}}) {
        DebugMenuUI::Padding = c.padding;
        // Relists the folder, which lays out the buttons, the viewport and the lines with the new
        // padding.
        m_Menu->SetCurrentPath("Core/Renderer");
        const int s = DebugMenuUI::GetRowSize();
        const auto font = DebugMenuUI::GetFont();
        // Truncated after the addition, as the screen does it. Truncating the line height first
        // could come out one lower.
        EXPECT_EQ(s, static_cast<int>(font->GetLineHeight() + c.padding));
        const BaseRectangle<int> close = m_Menu->GetCloseItem()->GetBounds();
        EXPECT_EQ(close.x, 0);
        EXPECT_EQ(close.width, s);
        EXPECT_EQ(close.height, s) << "a square";
        const BaseRectangle<int> back = m_Menu->GetBackItem()->GetBounds();
        EXPECT_EQ(back.y, s);
        EXPECT_EQ(back.height, 320 - s);
        const BaseRectangle<int> list = m_Menu->GetListViewport()->GetBounds();
        EXPECT_EQ(list.x, s);
        EXPECT_EQ(list.height, 320);
        // Rows must follow one another without gaps: every line starts where the one before it
        // ended.
        int y = 0;
        for (const auto& line : Lines(m_Menu->GetListViewport())) {
            EXPECT_EQ(line->GetBounds().y, y);
            EXPECT_EQ(line->GetBounds().height, s);
            EXPECT_EQ(line->GetBounds().x, list.x);
            EXPECT_EQ(line->GetBounds().width, list.width);
            EXPECT_GE(list.width, line->GetMinWidth());
            y += s;
        }
        // Makes sure there was at least one line, as the loop above proves nothing for an empty
        // list.
        EXPECT_GT(y, 0);
    }
}

TEST_F(DebugMenuUITest, AnEmptyFolderStillGivesAListTwentyWide)
{
    // No entry has this path. The screen accepts it and shows an empty folder, whose width is then
    // the minimum alone.
    m_Menu->SetCurrentPath("Nowhere");
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(m_Menu->GetListViewport()->GetBounds().width, 20);
}

TEST_F(DebugMenuUITest, ARegistrationRebuildsTheListAtTheNextUpdateClosingAPanel)
{
    m_Menu->SetCurrentPath("Core/Renderer");
    Tap(Line("Max Texture Size"));
    ASSERT_NE(m_Menu->GetActionPanel(), nullptr);
    // Takes in the changes the set-up left pending. With the flag cleared as well, only the
    // registration below can cause the next rebuild.
    m_Menu->OnUpdate(qf::Timestep(16));
    ActionList::GetActionList().ClearChanged();
    DebugMenu::Add("Core/Renderer/Flush", std::function<void()>([] {}));
    EXPECT_EQ(Labels().size(), 1u) << "not before the update";
    m_Menu->OnUpdate(qf::Timestep(16));
    // The choice from the set-up and the new command.
    EXPECT_EQ(Labels().size(), 2u);
    EXPECT_EQ(m_Menu->GetActionPanel(), nullptr);
    EXPECT_EQ(Line("Flush")->GetAnnotation(), String()) << "a command shows no annotation";
}

TEST_F(DebugMenuUITest, ValueEntriesOpenOneSliderPerChannelSideBySide)
{
    // The entries edit these locals through their addresses, so the variables must outlive any use
    // of the sliders.
    float speed = 5.0f;
    qf::Color tint(10, 20, 30, 40);
    DebugMenu::Add("Tune/Speed", &speed, 0.0f, 50.0f);
    DebugMenu::Add("Tune/Tint", &tint, qf::Color(0, 0, 0, 0), qf::Color(255, 255, 255, 255));
    struct Case {
        const char* label;
        size_t sliders;
        float firstValue;
    };
    // A float opens one slider. A colour opens four, the first of which starts at the red
    // channel's 10.
    const Case cases[] = {{"Speed", 1, 5.0f}, {"Tint", 4, 10.0f}};
    m_Menu->SetCurrentPath("Tune");
    for (const Case& c : cases) {
        // The screen is not updated inside this loop, so the list stays as it is and the second
        // tap replaces the first panel directly.
        Tap(Line(c.label));
        auto panel = std::dynamic_pointer_cast<qf::scene2d_new::Group>(m_Menu->GetActionPanel());
        ASSERT_NE(panel, nullptr) << c.label;
        ASSERT_EQ(panel->GetChildren().size(), c.sliders) << c.label;
        const BaseRectangle<int> box = panel->GetBounds();
        for (size_t i = 0; i < c.sliders; ++i) {
            const BaseRectangle<int> slider = panel->GetChildren()[i]->GetBounds();
            // Sliders are 40 wide and touch: the four of the tint start 0, 40, 80 and 120 units
            // from the panel's left edge.
            EXPECT_EQ(slider.x, box.x + 40 * static_cast<int>(i));
            EXPECT_EQ(slider.width, 40);
            EXPECT_EQ(slider.height, box.height);
        }
        auto first = std::dynamic_pointer_cast<DebugMenuSlider>(panel->GetChildren()[0]);
        EXPECT_FLOAT_EQ(first->m_Value, c.firstValue) << c.label;
    }
    // Dragging the tint's red slider to the top sets the channel's maximum.
    auto panel = std::dynamic_pointer_cast<qf::scene2d_new::Group>(m_Menu->GetActionPanel());
    auto red = std::dynamic_pointer_cast<DebugMenuSlider>(panel->GetChildren()[0]);
    // Height 0 lies in the margin above the track and gives the maximum, 255. The other three
    // channels must keep their values.
    red->UpdateValue(0, 0);
    EXPECT_EQ(tint.GetARGB(), qf::Color(255, 20, 30, 40).GetARGB());
}

TEST_F(DebugMenuUITest, APanelKeepsItsEntryAliveAfterTheEntryLeavesTheRegistry)
{
    float speed = 5.0f;
    DebugMenu::Add("Tune/Speed", &speed, 0.0f, 50.0f);
    m_Menu->SetCurrentPath("Tune");
    Tap(Line("Speed"));
    auto panel = std::dynamic_pointer_cast<qf::scene2d_new::Group>(m_Menu->GetActionPanel());
    ASSERT_NE(panel, nullptr);
    // The registry drops the entry here. The handler of the open slider still holds it, and the
    // entry still points at the local `speed`.
    DebugMenu::Remove("Tune");
    // Before the next update rebuilds the list, the slider still works.
    auto slider = std::dynamic_pointer_cast<DebugMenuSlider>(panel->GetChildren()[0]);
    // Height 0 stands for the maximum, so the edit must reach the variable as 50.
    slider->UpdateValue(0, 0);
    EXPECT_FLOAT_EQ(speed, 50.0f);
}

TEST_F(DebugMenuUITest, ALineDrawsItsLabelAndPostsItsClickUpTheTree)
{
    int ran = 0;
    auto action = std::make_shared<qf::debug::FunctionAction>([&ran] { ++ran; });
    auto group = std::make_shared<qf::scene2d_new::Group>();
    auto line = std::make_shared<DebugMenuItem>("Game/Run", "Run", action);
    group->AppendChild(line);
    CString name;
    std::shared_ptr<qf::debug::IAction> got;
    // Stands in for the screen at the top of the tree: it records the click's name and action in
    // the test's locals and reports the event as handled.
    struct Catcher : qf::scene2d_new::Group {
        CString* name;
        std::shared_ptr<qf::debug::IAction>* action;
        bool OnEvent(const qf::Event& event) override
        {
            if (event.m_Type != qf::EventDebugMenuItemClick)
                return false;
            const auto& click = static_cast<const qf::debug::DebugMenuItemClickEvent&>(event);
            *name = click.m_Name;
            *action = click.m_Action;
            return true;
        }
    };
    auto catcher = std::make_shared<Catcher>();
    catcher->name = &name;
    catcher->action = &got;
    // The plain group between the line and the catcher shows that the click climbs more than one
    // level.
    catcher->AppendChild(group);
    // Without a size the line would not contain the point that Tap presses.
    line->SetBounds(BaseRectangle<int>{0, 0, 100, 20});
    Tap(line);
    EXPECT_EQ(name, "Game/Run");
    EXPECT_EQ(got, action);
    // The line only passes its action on in the event. Running it as well would make every command
    // run twice on the real screen.
    EXPECT_EQ(ran, 0) << "the screen runs it, not the line";
}

} // namespace
