// The debug action registry: folders made for paths, replacement and
// removal, listings through the whitelist and sorters, choice annotations,
// saved values applied on registration, the singleton's life and threads
// registering and listing at once.
#include "qf/debug/ActionList.h"

#include "MemoryActionValues.h"
#include "TestProcess.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/FunctionAction.h"
#include "qf/debug/IActionValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::CString;
using qf::debug::ActionList;
using qf::debug::ChoiceAction;
using qf::debug::DebugMenu;
using qf::debug::FunctionAction;
using qf::debug::IAction;
using qf::debug::NamedAction;
using qf::debug::NodeAction;

// Each test starts from an empty registry and an empty whitelist.
class Registry : public ::testing::Test {
protected:
    // Replacing the singleton also drops sorters, loaded values and unserialized paths. The
    // whitelist is kept outside it and needs its own clearing. The table tests call this again
    // before each case.
    void SetUp() override
    {
        ActionList::Shutdown();
        ActionList::Init();
        DebugMenu::GetWhitelistItems().clear();
    }
    // The whitelist outlives the registry, so an item left here would filter listings in tests
    // that do not use this fixture.
    void TearDown() override { DebugMenu::GetWhitelistItems().clear(); }

    // Fetched anew each time, because SetUp deletes the previous object and a stored reference
    // would dangle.
    static ActionList& List() { return ActionList::GetActionList(); }
    // Each call makes a separate action, so tests can tell a replacement from the action it
    // replaced.
    static std::shared_ptr<IAction> Command() { return std::make_shared<FunctionAction>([] {}); }

    // The names of a listing, "," between them.
    static std::string Listing(const char* folder)
    {
        std::string text;
        // An entry with an empty name adds no text, so a folder holding only such an entry reads
        // the same as an empty one.
        for (const NamedAction& entry : List().GetActions(folder))
            text += (text.empty() ? "" : ",") + std::string(entry.name.c_str());
        return text;
    }
    // Full paths in registration order, folder entries included, with neither whitelist nor sorter
    // applied.
    static std::string Entries()
    {
        std::string text;
        for (const NamedAction& entry : List().GetEntries())
            text += (text.empty() ? "" : ",") + std::string(entry.name.c_str());
        return text;
    }
};

TEST_F(Registry, RegistrationsRemovalsAndWhitelistGiveListings)
{
    // Each case adds, then removes, then sets the whitelist, and lists last.
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Added;
        std::vector<const char*> m_Removed;
        std::vector<const char*> m_Whitelist;
        // Folder and its listing.
        std::vector<std::pair<const char*, const char*>> m_Listings;
    };
    // In the last case "Core" is registered as a command first. "Core/A" then finds that name
    // taken and makes no folder of its own, so the top level shows a single "Core".
    const Case cases[] = {
        { "folders for every prefix",
          { "Core/Renderer/Max Texture Size" },
          {},
          {},
          { { "", "Core" }, { "Core", "Renderer" }, { "Core/Renderer", "Max Texture Size" },
            { "Core/Renderer/Max Texture Size", "" } } },
        { "siblings keep their order",
          { "Core/Shutdown", "Core/Draw Calls", "Game/Cheats/Money", "Core/Renderer/Fog" },
          {},
          {},
          { { "", "Core,Game" }, { "Core", "Shutdown,Draw Calls,Renderer" }, { "Game", "Cheats" } } },
        { "same path twice is one entry", { "Core/A", "Core/A" }, {}, {}, { { "Core", "A" } } },
        { "a trailing slash lists an empty name", { "Core/" }, {}, {}, { { "", "Core" }, { "Core", "" } } },
        { "removing a folder removes its subtree", { "Core/Renderer/Max Texture Size", "Game/X" }, { "Core" }, {},
          { { "", "Game" }, { "Core", "" } } },
        { "removing a leaf leaves its folders", { "Core/Renderer/Max Texture Size" },
          { "Core/Renderer/Max Texture Size" }, {}, { { "", "Core" }, { "Core", "Renderer" }, { "Core/Renderer", "" } } },
        { "a sibling sharing the first characters stays", { "Core/Render", "Core/Renderer/A" }, { "Core/Render" }, {},
          { { "Core", "Renderer" } } },
        { "a path ending in a slash removes below the folder only", { "Core/A", "Core/B/C" }, { "Core/" }, {},
          { { "", "Core" }, { "Core", "" } } },
        { "whitelisted prefix and the folders on its way", { "Core/Renderer/Max Texture Size", "Core/Shutdown", "Game/X" },
          {}, { "Core/Renderer" }, { { "", "Core" }, { "Core", "Renderer" }, { "Core/Renderer", "Max Texture Size" } } },
        { "the prefix test is textual", { "Core/Renderer/A", "Core/Other" }, {}, { "Core/Render" },
          { { "Core", "Renderer" }, { "Core/Renderer", "A" } } },
        { "a folder path taken by an entry serves as the folder", { "Core", "Core/A" }, {}, {}, { { "", "Core" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The fixture prepared only the first case; without this, entries and whitelist items
        // would carry over into the next.
        SetUp();
        for (const char* path : c.m_Added)
            List().Add(path, Command());
        for (const char* path : c.m_Removed)
            List().Remove(path);
        // Filled after the registrations, which works because the whitelist is consulted when
        // listing, not when adding.
        for (const char* item : c.m_Whitelist)
            DebugMenu::GetWhitelistItems().emplace_back(item);
        for (const auto& [folder, listing] : c.m_Listings)
            EXPECT_EQ(Listing(folder), listing) << "folder \"" << folder << "\"";
    }
}

TEST_F(Registry, FolderEntriesFollowTheFirstEntryThatNeedsThem)
{
    auto texture = Command();
    List().Add("Core/Renderer/Max Texture Size", texture);
    // The entry itself is appended first, then its missing folders from the nearest upwards.
    EXPECT_EQ(Entries(), "Core/Renderer/Max Texture Size,Core/Renderer,Core");
    const std::vector<NamedAction> entries = List().GetEntries();
    EXPECT_EQ(entries[0].action, texture);
    // Positions 1 and 2 are the folders made for the path, "Core/Renderer" and "Core".
    for (size_t i : { 1, 2 }) {
        ASSERT_NE(dynamic_cast<NodeAction*>(entries[i].action.get()), nullptr);
        EXPECT_FALSE(entries[i].action->Actionable());
        EXPECT_EQ(entries[i].action->GetAnnotation(), qf::StringFromCString("..."));
    }

    // The second registration holds the second action; the folders stay.
    auto replacement = Command();
    // Add removes the old entry from the front and appends the new one, so the two folders move
    // ahead of it. They are found in the index and not made twice.
    List().Add("Core/Renderer/Max Texture Size", replacement);
    EXPECT_EQ(Entries(), "Core/Renderer,Core,Core/Renderer/Max Texture Size");
    EXPECT_EQ(List().GetActions("Core/Renderer").at(0).action, replacement);

    // The empty path removes only what is empty or begins with "/".
    List().Add("/Rooted", Command());
    // Registering "/Rooted" also made its parent, an entry with an empty name. The empty path
    // takes both: one equals it, the other continues with "/".
    List().Remove("");
    EXPECT_EQ(Entries(), "Core/Renderer,Core,Core/Renderer/Max Texture Size");

    // A null action is not registered.
    List().Add("Core/Null", nullptr);
    EXPECT_EQ(Listing("Core"), "Renderer");
}

// The cases reach both ways through Remove: the short one for a single entry with nothing below,
// and the walk for repeated names and subtrees.
TEST_F(Registry, RemovalsAndFoldersFindTheNamesThatAreThere)
{
    // Each case: entries added through Add (or "+name" straight through
    // AddAction, which keeps a second entry of a name), paths removed, then
    // "?name" asks for the folder of that name; and the entries left.
    struct Case {
        const char* m_Name;
        // A leading "-" removes, "+" goes to AddAction and "?" to EnsureBranchExists; a step
        // without a mark is an Add. A lone "-" removes the empty path.
        std::vector<const char*> m_Steps;
        const char* m_Entries;
    };
    // In the second case two AddAction calls bring the count of "Core/Twice" to 2, so Remove takes
    // the walk and drops both. Only "Core" is left, and asking for the folder appends "Core/Twice"
    // after it. In the fourth, "Core/A/" is an entry of its own below "Core/A", so removing it
    // takes "Core/A/" and "Core/A/B" but not the folder.
    const Case cases[] = {
        { "a name that sorts between a path and its children stays",
          { "Core/Zeb (1)", "Core/Zeb/x", "Core/Zeb", "-Core/Zeb" }, "Core/Zeb (1),Core" },
        { "both entries of a name go, and its folder comes back",
          { "+Core/Twice", "+Core/Twice", "-Core/Twice", "?Core/Twice" }, "Core,Core/Twice" },
        { "a removed path registered again is one entry", { "Core/A", "-Core/A", "Core/A", "-Core/B" },
          "Core,Core/A" },
        { "a folder path ending in a slash keeps the folder", { "Core/A/", "Core/A/B", "-Core/A/" }, "Core/A,Core" },
        { "the empty path leaves names that do not begin with a slash", { "Core/A", "/Top", "-" }, "Core/A,Core" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        SetUp();
        for (const char* step : c.m_Steps) {
            if (step[0] == '-')
                List().Remove(step + 1);
            else if (step[0] == '+')
                List().AddAction(NamedAction{ step + 1, Command() });
            else if (step[0] == '?')
                List().EnsureBranchExists(step + 1);
            else
                List().Add(step, Command());
        }
        EXPECT_EQ(Entries(), c.m_Entries);
    }
}

TEST_F(Registry, TheChangedFlagIsSetByAddAndRemove)
{
    // A fresh list starts out changed, so that its first display is not skipped by a caller that
    // checks the flag.
    EXPECT_TRUE(List().GetChanged());
    List().ClearChanged();
    // Listing must leave the flag alone, or reading the menu would mark it as changed.
    List().GetActions("");
    EXPECT_FALSE(List().GetChanged());
    List().Add("A", Command());
    EXPECT_TRUE(List().GetChanged());
    List().ClearChanged();
    // Removing a path that was never there still sets the flag.
    List().Remove("Nothing");
    EXPECT_TRUE(List().GetChanged());
}

TEST_F(Registry, SortersApplyToTheirFolderAndRecursiveOnesBelow)
{
    // The order matters for the expectations below. "Menu/Zed" comes into being with "Menu/Zed/x",
    // after "Menu/b" and before "Menu/a", which gives the unsorted listing "b,Zed,a,Alpha,Sub".
    for (const char* path : { "Menu/b", "Menu/Zed/x", "Menu/a", "Menu/Alpha/x", "Menu/Sub/c", "Menu/Sub/A" })
        List().Add(path, Command());
    struct Case {
        qf::debug::BasicMenuSorter m_Sorter;
        const char* m_Listing;
    };
    // The first two sorters agree here because capitals sort before small letters and only the
    // folders have capitals. The third keeps registration order within each group: Zed, Alpha,
    // Sub, then b, a.
    const Case cases[] = {
        { qf::debug::sorters::SortByNameWithFoldersBeforeActions, "Alpha,Sub,Zed,a,b" },
        { qf::debug::sorters::SortByName, "Alpha,Sub,Zed,a,b" },
        { qf::debug::sorters::SortFoldersBeforeActions, "Zed,Alpha,Sub,b,a" },
        { qf::debug::sorters::Unsorted, "b,Zed,a,Alpha,Sub" },
    };
    EXPECT_EQ(Listing("Menu"), "b,Zed,a,Alpha,Sub");
    for (const Case& c : cases) {
        // Setting a sorter for the same folder replaces the previous one, so the cases do not add
        // up.
        List().SetSorter("Menu", c.m_Sorter, false);
        EXPECT_EQ(Listing("Menu"), c.m_Listing);
    }
    // Not recursive: the folder below keeps its order.
    List().SetSorter("Menu", qf::debug::sorters::SortByName, false);
    EXPECT_EQ(Listing("Menu/Sub"), "c,A");
    // An empty function converts to false, which is how GetSorter reports that none applies.
    EXPECT_FALSE(List().GetSorter("Menu/Sub"));
    List().SetSorter("Menu", qf::debug::sorters::SortByName, true);
    EXPECT_EQ(Listing("Menu/Sub"), "A,c");
    // The folder need not exist: the lookup goes by the path alone, up through "Menu/Sub" to
    // "Menu".
    EXPECT_TRUE(List().GetSorter("Menu/Sub/Deeper"));
    EXPECT_FALSE(List().GetSorter("Other"));
    // A sorter reaches downwards only, so the one on "Menu" has no effect on the top level.
    EXPECT_FALSE(List().GetSorter(""));
}

TEST(ChoiceAction, AnnotationIsTheLabelOfTheCurrentValue)
{
    struct Case {
        int m_Current;
        const char* m_Annotation;
    };
    // The value 12 is not among the choices 8, 16 and 32, so its annotation is the question mark.
    const Case cases[] = { { 16, "16" }, { 8, "8" }, { 12, "?" } };
    for (const Case& c : cases) {
        int current = c.m_Current;
        // The getter refers to the local variable, which therefore has to be declared before the
        // choice and outlive it.
        ChoiceAction<int> choice(nullptr, [&current] { return current; }, [](const int&) {});
        choice.Add("8", 8).Add("16", 16).Add("32", 32);
        EXPECT_EQ(choice.GetAnnotation(), qf::StringFromCString(c.m_Annotation)) << c.m_Current;
    }
    // Through a target; a value or label given twice keeps its first pairing.
    int target = 2;
    int changes = 0;
    ChoiceAction<int> onTarget(&target, {}, {}, [&changes] { ++changes; });
    // Value 2 has two labels and label "two" has two values. Looking up 2 gives the first label,
    // "two", while 3 still finds its own; all three pairs stay in the list of choices.
    onTarget.Add("two", 2).Add("again", 2).Add("two", 3);
    EXPECT_EQ(onTarget.GetAnnotation(), qf::StringFromCString("two"));
    EXPECT_EQ(onTarget.GetLabel(3), "two");
    EXPECT_EQ(onTarget.GetLabel(4), "?");
    ASSERT_EQ(onTarget.GetChoices().size(), 3u);
    // Index 2 is the pair "two" and 3. Selecting it writes 3 to the target and calls the change
    // callback once.
    onTarget.GetChoices()[2].select();
    EXPECT_EQ(target, 3);
    EXPECT_EQ(changes, 1);
    // Neither a target nor a getter: nothing to label.
    ChoiceAction<int> bare(nullptr, {}, {});
    EXPECT_EQ(bare.GetAnnotation(), qf::StringFromCString("?"));
}

TEST(ChoiceAction, ChoosingCallsTheSetterBeforeTheTarget)
{
    int target = 0;
    int set = 0;
    ChoiceAction<int> choice(&target, {}, [&set](const int& value) { set = value; });
    choice.Add("5", 5);
    // With both a setter and a target, the setter receives the 5 and the target stays at 0: the
    // setter is used instead of the target, not in addition to it.
    choice.GetChoices()[0].select();
    EXPECT_EQ(set, 5);
    EXPECT_EQ(target, 0);
}

using FakeValues = zt::MemoryActionValues;

// Remembers the keys it was asked to load.
class KeyAction final : public IAction {
public:
    qf::String GetAnnotation() const override { return {}; }
    void OnAction() override {}
    void Deserialize(const qf::debug::IActionValues& values, const char* key) override
    {
        double value = 0;
        // The key is noted before the lookup, so a call that finds no values is counted as well.
        m_Keys.push_back(key);
        if (values.GetValues(key, &value, 1))
            m_Value = value;
    }
    std::vector<std::string> m_Keys;
    // Stays at -1 until a lookup succeeds, which tells "asked but nothing found" from a loaded
    // value.
    double m_Value = -1;
};

TEST_F(Registry, LoadedValuesReachEntriesRegisteredUnderTheirPrefix)
{
    auto values = std::make_shared<FakeValues>();
    // The row is keyed by the full path, since Add passes that and does not cut off the prefix.
    values->m_Rows["Core/Draw Calls"] = { 12 };
    // The values have to be in place before the entries below are registered, because only Add
    // applies them.
    List().AddLoadedValues("Core", values);
    List().AddLoadedValues("", values);
    List().AddLoadedValues("Game", values);

    auto drawCalls = std::make_shared<KeyAction>();
    List().Add("Core/Draw Calls", drawCalls);
    // Once for "" and once for "Core", in key order; never for "Game".
    EXPECT_EQ(drawCalls->m_Keys, (std::vector<std::string>{ "Core/Draw Calls", "Core/Draw Calls" }));
    EXPECT_EQ(drawCalls->m_Value, 12);

    auto other = std::make_shared<KeyAction>();
    List().Add("Other/Thing", other);
    // Only the prefix "" fits this path. It has no row there, so the action is asked once and its
    // value remains -1.
    EXPECT_EQ(other->m_Keys, (std::vector<std::string>{ "Other/Thing" }));
    EXPECT_EQ(other->m_Value, -1);
}

TEST_F(Registry, DisableSerializationCoversThePathAndBelow)
{
    EXPECT_FALSE(List().IsSerializationDisabled("Core/Renderer"));
    List().DisableSerialization("Core/Renderer");
    // Marking the same path twice and marking null are both without effect.
    List().DisableSerialization("Core/Renderer");
    List().DisableSerialization(nullptr);
    EXPECT_TRUE(List().IsSerializationDisabled("Core/Renderer"));
    EXPECT_TRUE(List().IsSerializationDisabled("Core/Renderer/Max Texture Size"));
    EXPECT_FALSE(List().IsSerializationDisabled("Core"));
    // Shares all the characters of "Core/Renderer" but goes on with "s" rather than "/", so it is
    // a sibling and not below it.
    EXPECT_FALSE(List().IsSerializationDisabled("Core/Renderers"));
    EXPECT_FALSE(List().IsSerializationDisabled(nullptr));
}

TEST(ActionList, SplitPathGivesLeafAndParent)
{
    CString leaf;
    // The preset text shows that a path without a slash leaves the parent untouched, whereas the
    // leaf is written in either case.
    CString parent = "unchanged";
    EXPECT_FALSE(ActionList::SplitPath("Core", leaf, parent));
    EXPECT_EQ(leaf, "Core");
    EXPECT_EQ(parent, "unchanged");
    EXPECT_TRUE(ActionList::SplitPath("Core/Renderer/Max", leaf, parent));
    EXPECT_EQ(leaf, "Max");
    EXPECT_EQ(parent, "Core/Renderer");
    EXPECT_TRUE(ActionList::SplitPath("Core/", leaf, parent));
    EXPECT_EQ(leaf, "");
    EXPECT_EQ(parent, "Core");
}

TEST(ActionList, GetActionListCreatesTheListThatInitKeepsAndShutdownDeletes)
{
    // The singleton belongs to the whole process and this body deletes it several times, so it
    // runs in a child process.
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

        // From here on `early` refers to a deleted object and must not be used.
        ActionList::Shutdown();
        EXPECT_EQ(ActionList::Get(), nullptr);
        // A second Shutdown finds a null pointer and does nothing.
        ActionList::Shutdown();

        // After shutdown a registration gets a fresh, empty list.
        ActionList& late = ActionList::GetActionList();
        EXPECT_EQ(ActionList::Get(), &late);
        // The new list carries over neither entries nor unserialized paths from the one deleted
        // above.
        EXPECT_EQ(late.GetActionCount(), 0u);
        EXPECT_FALSE(late.IsSerializationDisabled("Early"));
        ActionList::Shutdown();
    });
}

TEST(ActionList, ThreadsRegisteringRemovingAndListingAtOnceShareOneList)
{
    zt::RunInChildProcess([] {
        // Starting without a list makes the threads below compete to create it.
        ActionList::Shutdown();
        constexpr int kThreads = 4;
        constexpr int kChoicesEach = 50;
        // Sized before the threads start, and each thread writes only its own element, so no lock
        // is needed. The elements are read after the joins.
        std::vector<ActionList*> seen(kThreads, nullptr);
        std::atomic<int> done{ 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &seen, &done] {
                seen[t] = &ActionList::GetActionList();
                const std::string folder = "Core/Threads/" + std::to_string(t);
                for (int i = 0; i < kChoicesEach; ++i) {
                    const std::string path = folder + "/" + std::to_string(i);
                    DebugMenu::AddChoice<int>(path.c_str(), [] { return 0; }, [](const int&) {})->Add("1", 1);
                    // This path is never registered. Each call takes the lock and consults the
                    // index while others register, but the final counts stay as they are.
                    ActionList::GetActionList().Remove((folder + "/gone").c_str());
                }
                ActionList::GetActionList().DisableSerialization("Core/Threads");
                // Counted after the thread's last change, so the reader keeps listing until all
                // the writers have finished.
                ++done;
            });
        }
        // A reader listing while the writers change the registry.
        std::thread reader([&done] {
            ActionList& list = ActionList::GetActionList();
            while (done.load() < kThreads) {
                // The listing is a reference to the registry's own result vector, which the next
                // GetActions overwrites. The lock is held until the loop is done with it.
                list.Lock();
                for (const NamedAction& entry : list.GetActions("Core/Threads"))
                    EXPECT_FALSE(entry.name.empty());
                list.Unlock();
            }
        });
        // The writers are joined first; once all four have counted themselves done, the reader's
        // loop ends and it can be joined too.
        for (std::thread& thread : threads)
            thread.join();
        reader.join();
        // All the threads must have received the same object, whichever of them created it.
        for (ActionList* list : seen)
            EXPECT_EQ(list, ActionList::Get());
        ActionList& list = ActionList::GetActionList();
        // One folder per thread, although all the threads needed "Core/Threads" at about the same
        // time: a folder made twice would show up as a wrong count.
        EXPECT_EQ(list.GetActions("Core/Threads").size(), size_t(kThreads));
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(list.GetActions(("Core/Threads/" + std::to_string(t)).c_str()).size(), size_t(kChoicesEach));
        ActionList::Shutdown();
    });
}

} // namespace
