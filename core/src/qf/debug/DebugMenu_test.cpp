// The developer menu's facade: with the developer switch off only choices
// reach the registry; with it on every registration, removal, load and save
// is live. The whitelist and the layer's registration.
#include "qf/debug/DebugMenu.h"

#include "MemoryActionValues.h"

#include "qf/debug/FunctionAction.h"
#include "qf/debug/IActionValues.h"
#include "qf/debug/ValueActions.h"
#include "qf/math/Color.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::CString;
using qf::debug::ActionList;
using qf::debug::DebugMenu;
using qf::debug::DebugMenuLayer;
using qf::debug::IAction;
using qf::debug::NamedAction;

// File-wide because CountCall is registered as a plain function pointer and can capture nothing.
// SetUp puts it back to 0.
int s_Calls = 0;
void CountCall()
{
    ++s_Calls;
}
// The context must point to an int that outlives the entry. Counting there and not in s_Calls
// shows that the registered pointer is the one handed back.
void CountCallWithContext(void* context)
{
    ++*static_cast<int*>(context);
}

// An empty registry and whitelist, the switch as the test sets it, no store.
class Facade : public ::testing::Test {
protected:
    // Also called in the middle of a test to get a fresh registry. It leaves the switch and the
    // store as they are, so a store installed before the call stays in use.
    void SetUp() override
    {
        ActionList::Shutdown();
        ActionList::Init();
        DebugMenu::GetWhitelistItems().clear();
        s_Calls = 0;
    }
    void TearDown() override
    {
        DebugMenu::SetEnabled(false);
        // The stores are locals of their tests, so the pointer must not be carried over to the
        // next test.
        qf::debug::SetActionValueStore(nullptr);
        DebugMenu::GetWhitelistItems().clear();
    }

    // Compares full paths. Null means either no such entry or one without an action. The pointer
    // is only good while the registry keeps the entry.
    static IAction* Find(const char* path)
    {
        for (const NamedAction& entry : ActionList::GetActionList().GetEntries()) {
            if (entry.name == path)
                return entry.action.get();
        }
        return nullptr;
    }
    static std::string Annotation(const char* path)
    {
        IAction* action = Find(path);
        return action ? std::string(qf::StringToCString(action->GetAnnotation()).c_str()) : "<none>";
    }
};

// Registers one of each kind of entry over the given variables.
struct Variables {
    // The starting values differ from those the tests save or set, so a change that never arrived
    // would show.
    int m_Value = 7;
    bool m_Flag = true;
    float m_Slider = 2.5f;
    qf::Color m_Color = qf::Color(10, 20, 30, 40);
    int m_ContextCalls = 0;
    bool m_Switch = false;
    float m_Accessed = 0.5f;

    // The registry receives the members' addresses and functions that hold `this`, so the object
    // must stay where it is for as long as its entries are used.
    void RegisterAll()
    {
        DebugMenu::Add("Core/Value", &m_Value, 0, 10);
        DebugMenu::Add("Core/Action", &CountCall);
        DebugMenu::Add("Core/Context", &CountCallWithContext, &m_ContextCalls);
        // Adds 10 where CountCall adds 1, so the total tells which of the two ran.
        DebugMenu::Add("Core/Command", std::function<void()>([] { s_Calls += 10; }));
        DebugMenu::Add("Core/Flag", &m_Flag);
        // The bounds are given the wrong way round on purpose. The entry is expected to order them
        // as -3 to 3.
        DebugMenu::Add("Core/Slider", &m_Slider, 3.0f, -3.0f);
        DebugMenu::Add(
            "Core/Accessed", [this] { return m_Accessed; }, [this](float value) { m_Accessed = value; }, 0.0f, 1.0f);
        DebugMenu::Add(
            "Core/Switch", [this] { return m_Switch; }, [this](bool value) { m_Switch = value; });
        DebugMenu::Add("Core/Color", &m_Color, qf::Color::BLACK, qf::Color::WHITE);
        DebugMenu::Add("Core/Bound", std::make_unique<qf::debug::FunctionAction>(&CountCall));
        DebugMenu::AddCString("Core/Text", [] { return CString("shown"); });
        // A null action and, below it, a null path must both be accepted and register nothing.
        DebugMenu::Add("Core/Null", std::unique_ptr<IAction>());
        DebugMenu::Add(nullptr, &CountCall);
    }
};

TEST_F(Facade, WithTheSwitchOffOnlyChoicesAreRegistered)
{
    EXPECT_FALSE(DebugMenu::IsEnabled());
    Variables variables;
    variables.RegisterAll();
    // The one registration expected to get through, because choices do not depend on the switch.
    DebugMenu::AddChoice<int>("Core/Renderer/Max Texture Size", [] { return 8; }, [](const int&) {})->Add("8", 8);
    // Has no effect while the switch is off. Otherwise the choice just added would be missing from
    // the checks below.
    DebugMenu::Remove("Core/Renderer");
    DebugMenu::Load("Core");
    DebugMenu::AddAutosaveItem("Core");
    DebugMenu::SaveAllAutosaveItems();
    DebugMenu::Refresh();

    // The choice itself and the two folders above it, "Core" and "Core/Renderer".
    EXPECT_EQ(ActionList::GetActionList().GetActionCount(), 3u);
    EXPECT_EQ(Annotation("Core/Renderer/Max Texture Size"), "8");
    EXPECT_EQ(Find("Core/Value"), nullptr);
    EXPECT_EQ(variables.m_Value, 7);
    EXPECT_EQ(s_Calls, 0);
}

TEST_F(Facade, WithTheSwitchOnEveryKindOfEntryIsLive)
{
    DebugMenu::SetEnabled(true);
    Variables variables;
    variables.RegisterAll();

    struct Case {
        const char* m_Path;
        const char* m_Annotation;
    };
    // Each kind shows its value in its own way: switches as On or Off, colours as their four
    // channels, commands as nothing. "Core/Null" was never registered.
    const Case cases[] = {
        { "Core/Value", "7" },       { "Core/Action", "" },          { "Core/Context", "" },
        { "Core/Command", "" },      { "Core/Flag", "On" },          { "Core/Slider", "2.5" },
        { "Core/Accessed", "0.5" },  { "Core/Switch", "Off" },       { "Core/Color", "(10, 20, 30, 40)" },
        { "Core/Bound", "" },        { "Core/Text", "shown" },       { "Core/Null", "<none>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Annotation(c.m_Path), c.m_Annotation) << c.m_Path;

    for (const char* path : { "Core/Action", "Core/Context", "Core/Command", "Core/Bound", "Core/Flag", "Core/Switch" })
        Find(path)->OnAction();
    // One from "Core/Action", ten from "Core/Command" and one from "Core/Bound" make 12. The call
    // with a context counts in its own variable.
    EXPECT_EQ(s_Calls, 12);
    EXPECT_EQ(variables.m_ContextCalls, 1);
    // Running a switch entry flips it: the flag began as true, the accessor pair's value as false.
    EXPECT_FALSE(variables.m_Flag);
    EXPECT_TRUE(variables.m_Switch);

    // Edits go through the entries' own ranges.
    auto* value = dynamic_cast<qf::debug::IntAction*>(Find("Core/Value"));
    ASSERT_NE(value, nullptr);
    // 99 is above the entry's maximum of 10 and is cut to it before it reaches the variable.
    value->SetValue(99);
    EXPECT_EQ(variables.m_Value, 10);
    auto* slider = dynamic_cast<qf::debug::FloatAction*>(Find("Core/Slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetMinimum(), -3.0f);
    EXPECT_EQ(slider->GetMaximum(), 3.0f);
    auto* color = dynamic_cast<qf::debug::ColorAction*>(Find("Core/Color"));
    ASSERT_NE(color, nullptr);
    // Channel 1 is green. 300 is cut to the channel's 255, and channel 3, the alpha, has the same
    // limit.
    color->SetValue(1, 300.0f);
    EXPECT_EQ(variables.m_Color.m_G, 255);
    EXPECT_EQ(color->GetMaximum(3), 255.0f);

    DebugMenu::Remove("Core");
    // The folder goes with everything in it. A count of 0 also shows that the null path left no
    // entry outside "Core".
    EXPECT_EQ(ActionList::GetActionList().GetActionCount(), 0u);
}

TEST_F(Facade, AddChoiceReplacesTheEntryAndEverythingBelow)
{
    DebugMenu::SetEnabled(true);
    // Makes "Old" a folder first, so that the choice below has something to displace.
    DebugMenu::Add("Core/Renderer/Old/Below", &CountCall);
    DebugMenu::Add("Core/Renderer/Sibling", &CountCall);
    DebugMenu::AddChoice<int>("Core/Renderer/Old", [] { return 1; }, [](const int&) {})->Add("one", 1);
    // What was below the path is gone while the entry beside it stays, so the replacement does not
    // reach up to "Core/Renderer".
    EXPECT_EQ(Find("Core/Renderer/Old/Below"), nullptr);
    EXPECT_NE(Find("Core/Renderer/Sibling"), nullptr);
    EXPECT_EQ(Annotation("Core/Renderer/Old"), "one");
}

// A path passes when it begins with a whitelist item or an item begins with it. "Core" passes for
// "Core/Renderer" because the way to the item leads through it, while "Core/Other" matches in
// neither direction. Characters are compared, not whole folder names, so "Core/Render" lets
// "Core/Renderer" through. An empty whitelist lets everything through.
TEST_F(Facade, TheWhitelistTestsPrefixesBothWays)
{
    struct Case {
        std::vector<const char*> m_Whitelist;
        const char* m_Path;
        bool m_Passes;
    };
    const Case cases[] = {
        { {}, "", true },
        { {}, "Anything/At/All", true },
        { { "Core/Renderer" }, "Core/Renderer/Max Texture Size", true },
        { { "Core/Renderer" }, "Core", true },
        { { "Core/Renderer" }, "", true },
        { { "Core/Renderer" }, "Game", false },
        { { "Core/Render" }, "Core/Renderer", true },
        { { "Game", "Core/Renderer" }, "Core/Other", false },
        { { "Game", "Core/Renderer" }, "Game/Cheats", true },
        { { "" }, "Game", true },
    };
    for (const Case& c : cases) {
        // Replaces the whole list, so no item carries over from the case before.
        DebugMenu::GetWhitelistItems().assign(c.m_Whitelist.begin(), c.m_Whitelist.end());
        EXPECT_EQ(DebugMenu::IsWhitelisted(c.m_Path), c.m_Passes) << c.m_Path;
    }
}

// A store in memory: what it was given to save, and what it hands out.
class MemoryStore final : public qf::debug::IActionValueStore {
public:
    using Values = zt::MemoryActionValues;

    // Hands out a copy, so a later save does not change values already given away. With nothing
    // saved it returns null, which stands for no values.
    std::shared_ptr<const qf::debug::IActionValues> Load(const CString& prefix) override
    {
        // The prefix is only recorded. The returned rows are not filtered by it.
        m_Loads.emplace_back(prefix.c_str());
        return m_Saved.m_Rows.empty() ? nullptr : std::make_shared<Values>(m_Saved);
    }
    std::unique_ptr<qf::debug::IActionValues> CreateValues() override { return std::make_unique<Values>(); }
    bool Save(const qf::debug::IActionValues& values) override
    {
        // Rows are merged: a saved path replaces its old value and the other rows stay. The cast
        // throws for values that did not come from CreateValues.
        for (const auto& row : dynamic_cast<const Values&>(values).m_Rows)
            m_Saved.m_Rows[row.first] = row.second;
        ++m_Saves;
        return true;
    }

    Values m_Saved;
    std::vector<std::string> m_Loads;
    int m_Saves = 0;
};

TEST_F(Facade, MarkedEntriesAreSavedAndLoadedAgainExceptExcludedPaths)
{
    DebugMenu::SetEnabled(true);
    MemoryStore store;
    qf::debug::SetActionValueStore(&store);
    // Set before any entry below the path exists, so the exclusion must hold for entries
    // registered later.
    ActionList::GetActionList().DisableSerialization("Core/Renderer");

    Variables saved;
    saved.m_Value = 4;
    saved.m_Flag = false;
    saved.m_Color = qf::Color(1, 2, 3, 4);
    saved.RegisterAll();
    int excluded = 3;
    DebugMenu::Add("Core/Renderer/Level", &excluded, 0, 10);
    int unmarked = 5;
    DebugMenu::Add("Game/Unmarked", &unmarked, 0, 10);

    // No path is marked yet, so the store must not be called at all.
    DebugMenu::SaveAllAutosaveItems();
    EXPECT_EQ(store.m_Saves, 0);
    DebugMenu::AddAutosaveItem("Core");
    DebugMenu::SaveAllAutosaveItems();
    // One marked path leads to one call of Save, however many entries lie below it.
    EXPECT_EQ(store.m_Saves, 1);
    EXPECT_EQ(store.m_Saved.m_Rows.count("Core/Value"), 1u);
    EXPECT_EQ(store.m_Saved.m_Rows.count("Core/Color"), 1u);
    // "Level" lies below the marked "Core" but is excluded, and the exclusion wins.
    // "Game/Unmarked" lies outside every marked path.
    EXPECT_EQ(store.m_Saved.m_Rows.count("Core/Renderer/Level"), 0u);
    EXPECT_EQ(store.m_Saved.m_Rows.count("Game/Unmarked"), 0u);

    // A fresh registry: values load into entries registered before the
    // load and into those registered after it.
    SetUp();
    DebugMenu::SetEnabled(true);
    // Starts from the defaults again, 7 for the value and true for the flag, so the 4 and the
    // false checked below can only come from the store.
    Variables loaded;
    DebugMenu::Add("Core/Value", &loaded.m_Value, 0, 10);
    DebugMenu::Load("Core");
    EXPECT_EQ(store.m_Loads, (std::vector<std::string>{ "Core" }));
    EXPECT_EQ(loaded.m_Value, 4);
    // Registered after the load: the stored value is applied during the registration itself, with
    // no second call to Load.
    DebugMenu::Add("Core/Flag", &loaded.m_Flag);
    DebugMenu::Add("Core/Color", &loaded.m_Color, qf::Color::BLACK, qf::Color::WHITE);
    EXPECT_FALSE(loaded.m_Flag);
    EXPECT_EQ(std::vector<int>({ loaded.m_Color.m_R, loaded.m_Color.m_G, loaded.m_Color.m_B, loaded.m_Color.m_A }),
              std::vector<int>({ 1, 2, 3, 4 }));
}

TEST_F(Facade, ReleaseForgetsTheLayerWithoutTouchingIt)
{
    // Only the address is kept; the layer itself is never used here.
    char storage = 'x';
    // The pointer is compared but never followed, so the storage needs neither the size nor the
    // alignment of a real layer. The final check on its one byte would show a write through the
    // pointer.
    DebugMenuLayer* layer = reinterpret_cast<DebugMenuLayer*>(&storage);
    DebugMenu::SetDebugMenuLayer(layer);
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), layer);
    DebugMenu::ReleaseDebugMenuLayer();
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), nullptr);
    EXPECT_EQ(storage, 'x');
}

TEST_F(Facade, TheHostsRequestsArriveWholeAndInOrderFromSeveralThreads)
{
    CString path;
    EXPECT_FALSE(DebugMenu::TakeOpenRequest(path));
    DebugMenu::RequestOpen("Core");
    // Replaces the request before it. Open requests do not queue, unlike the choose requests
    // further down.
    DebugMenu::RequestOpen("Core/Renderer");
    ASSERT_TRUE(DebugMenu::TakeOpenRequest(path));
    EXPECT_EQ(path, "Core/Renderer") << "the last open request wins";
    EXPECT_FALSE(DebugMenu::TakeOpenRequest(path)) << "taken once";

    // Writers request while the run-loop side takes them.
    constexpr int kWriters = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // The number is copied into the thread, since the loop variable changes while the thread
        // runs.
        writers.emplace_back([w] {
            for (int i = 0; i < kEach; ++i)
                DebugMenu::RequestChoose(CString(("W" + std::to_string(w) + "/" + std::to_string(i)).c_str()));
        });
    }
    // The index expected next from each writer. Requests of different writers may mix freely, but
    // those of one writer must arrive in the order it made them.
    std::vector<int> next(kWriters, 0);
    int taken = 0;
    // Runs until all 800 requests were taken, so a lost one would keep the test from ending.
    while (taken < kWriters * kEach) {
        // Looking and removing are separate calls. That works because this thread is the only one
        // that takes requests: with a second taker the request removed might not be the one seen.
        if (!DebugMenu::PeekChooseRequest(path)) {
            std::this_thread::yield();
            continue;
        }
        DebugMenu::PopChooseRequest();
        // "W2/17" gives writer 2 and, from the fourth character on, index 17. The single digit
        // limits the test to ten writers.
        const int writer = path[1] - '0';
        const int index = std::stoi(std::string(path.c_str() + 3));
        EXPECT_EQ(index, next[writer]) << path.c_str();
        // Follows the index received instead of counting up, so one gap is reported once and not
        // again for each later request.
        next[writer] = index + 1;
        ++taken;
    }
    // Destroying a thread that was not joined would end the program.
    for (std::thread& writer : writers)
        writer.join();
    // Nothing may be left over, which would mean that a request had been queued twice.
    EXPECT_FALSE(DebugMenu::PeekChooseRequest(path));
}

} // namespace
