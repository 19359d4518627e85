// The debug action list: the singleton's life and what registrations leave in it.
#include "qf/debug/ActionList.h"

#include "TestProcess.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/debug/DebugMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using qf::debug::ActionList;
using qf::debug::ChoiceAction;
using qf::debug::DebugMenu;

TEST(ActionList, AddChoiceRecordsTheChoicesInTheList)
{
    int bound = 64;
    ActionList& list = ActionList::GetActionList();
    const size_t before = list.GetActionCount();

    ChoiceAction<int>& choice = DebugMenu::AddChoice<int>(
        "Core/Renderer/Max Texture Size", [&bound] { return bound; },
        [&bound](int value) { bound = value; });
    choice.Add("64", 64).Add("32", 32);
    choice.Add(qf::CString("8"), 8);

    ASSERT_EQ(list.GetActionCount(), before + 1);
    EXPECT_EQ(list.GetAction(before), &choice);
    EXPECT_EQ(list.GetAction(before + 1), nullptr);
    EXPECT_EQ(choice.GetName(), "Core/Renderer/Max Texture Size");
    std::vector<std::string> labels;
    std::vector<int> values;
    for (const auto& c : choice.GetChoices()) {
        labels.emplace_back(c.label.c_str());
        values.push_back(c.value);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"64", "32", "8"}));
    EXPECT_EQ(values, (std::vector<int>{64, 32, 8}));
    // Registering reads and writes nothing through the bound functions.
    EXPECT_EQ(bound, 64);
}

TEST(ActionList, DisableSerializationRecordsTheGroup)
{
    ActionList& list = ActionList::GetActionList();
    EXPECT_FALSE(list.IsSerializationDisabled("Core/Renderer"));
    list.DisableSerialization("Core/Renderer");
    list.DisableSerialization("Core/Renderer");
    list.DisableSerialization(nullptr);
    EXPECT_TRUE(list.IsSerializationDisabled("Core/Renderer"));
    EXPECT_FALSE(list.IsSerializationDisabled("Core"));
    EXPECT_FALSE(list.IsSerializationDisabled("Core/Renderer/Max Texture Size"));
    EXPECT_FALSE(list.IsSerializationDisabled(nullptr));
}

TEST(ActionList, GetActionListCreatesTheListThatInitKeepsAndShutdownDeletes)
{
    zt::RunInChildProcess([] {
        ActionList::Shutdown();
        EXPECT_EQ(ActionList::Get(), nullptr);

        // A registration before launch creates the list; launch keeps it.
        ActionList& early = ActionList::GetActionList();
        early.DisableSerialization("Early");
        EXPECT_EQ(ActionList::Get(), &early);
        ActionList::Init();
        EXPECT_EQ(ActionList::Get(), &early);
        EXPECT_TRUE(ActionList::GetActionList().IsSerializationDisabled("Early"));

        ActionList::Shutdown();
        EXPECT_EQ(ActionList::Get(), nullptr);
        ActionList::Shutdown();

        // After shutdown a registration gets a fresh, empty list.
        ActionList& late = ActionList::GetActionList();
        EXPECT_EQ(ActionList::Get(), &late);
        EXPECT_EQ(late.GetActionCount(), 0u);
        EXPECT_FALSE(late.IsSerializationDisabled("Early"));
        ActionList::Shutdown();
    });
}

TEST(ActionList, ThreadsRegisteringAtOnceShareOneList)
{
    zt::RunInChildProcess([] {
        ActionList::Shutdown();
        constexpr int kThreads = 4;
        constexpr int kChoicesEach = 50;
        std::vector<ActionList*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &seen] {
                seen[t] = &ActionList::GetActionList();
                for (int i = 0; i < kChoicesEach; ++i)
                    DebugMenu::AddChoice<int>("Core/Threads", [] { return 0; }, [](int) {}).Add("1", 1);
                ActionList::GetActionList().DisableSerialization("Core/Threads");
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (ActionList* list : seen)
            EXPECT_EQ(list, ActionList::Get());
        EXPECT_EQ(ActionList::GetActionList().GetActionCount(), size_t(kThreads * kChoicesEach));
        ActionList::Shutdown();
    });
}

} // namespace
