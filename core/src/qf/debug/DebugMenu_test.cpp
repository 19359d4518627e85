// The developer menu stand-in: registrations and removals do nothing, and the
// layer is remembered until it is released.
#include "qf/debug/DebugMenu.h"

#include "qf/debug/FunctionAction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using qf::debug::DebugMenu;
using qf::debug::DebugMenuLayer;

int s_Calls = 0;
void CountCall()
{
    ++s_Calls;
}
void CountCallWithContext(void* context)
{
    ++*static_cast<int*>(context);
}

TEST(DebugMenu, RegistrationsRemovalsAndLoadsHaveNoEffect)
{
    int value = 7;
    bool flag = true;
    float slider = 2.5f;
    int contextCalls = 0;
    int accessorCalls = 0;
    bool actionDeleted = false;
    int actionRuns = 0;
    const size_t actionsBefore = qf::debug::ActionList::GetActionList().GetActionCount();

    struct RecordingAction : qf::debug::Action {
        RecordingAction(bool& deleted, int& runs) : m_Deleted(deleted), m_Runs(runs) {}
        ~RecordingAction() override { m_Deleted = true; }
        void Run() override { ++m_Runs; }
        bool& m_Deleted;
        int& m_Runs;
    };

    DebugMenu::Add("Core/Value", &value, 0, 3);
    DebugMenu::Add("Core/Action", &CountCall);
    DebugMenu::Add("Core/Context", &CountCallWithContext, &contextCalls);
    DebugMenu::Add(nullptr, static_cast<void (*)()>(nullptr));
    DebugMenu::Add("Core/Flag", &flag);
    DebugMenu::Add("Core/Slider", &slider, 3.0f, -3.0f);
    DebugMenu::Add(
        "Core/Switch",
        [&accessorCalls] {
            ++accessorCalls;
            return true;
        },
        [&accessorCalls](bool) { ++accessorCalls; });
    DebugMenu::Add("Core/Run", std::make_unique<RecordingAction>(actionDeleted, actionRuns));
    DebugMenu::Add("Core/Bound", std::make_unique<qf::debug::FunctionAction>(&CountCall));
    DebugMenu::Add("Core/Null", std::unique_ptr<qf::debug::Action>());
    DebugMenu::Remove("Core/Flag");
    DebugMenu::Remove("Core");
    DebugMenu::Remove(nullptr);
    DebugMenu::Load("Core");
    DebugMenu::Load(nullptr);
    DebugMenu::SaveAllAutosaveItems();

    EXPECT_EQ(value, 7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(slider, 2.5f);
    EXPECT_EQ(s_Calls, 0);
    EXPECT_EQ(contextCalls, 0);
    EXPECT_EQ(accessorCalls, 0);
    // The menu takes the action and, keeping nothing, deletes it unrun.
    EXPECT_TRUE(actionDeleted);
    EXPECT_EQ(actionRuns, 0);
    // Only choices reach the action list.
    EXPECT_EQ(qf::debug::ActionList::GetActionList().GetActionCount(), actionsBefore);
}

TEST(DebugMenu, FunctionActionRunsItsFunction)
{
    int runs = 0;
    qf::debug::FunctionAction action([&runs] { ++runs; });
    action.Run();
    action.Run();
    EXPECT_EQ(runs, 2);
    qf::debug::FunctionAction empty{std::function<void()>()};
    empty.Run();
}

TEST(DebugMenu, ReleaseForgetsTheLayerWithoutTouchingIt)
{
    // Only the address is kept; the layer itself is never used here.
    char storage = 'x';
    DebugMenuLayer* layer = reinterpret_cast<DebugMenuLayer*>(&storage);
    DebugMenu::SetDebugMenuLayer(layer);
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), layer);
    DebugMenu::ReleaseDebugMenuLayer();
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), nullptr);
    EXPECT_EQ(storage, 'x');
}

} // namespace
