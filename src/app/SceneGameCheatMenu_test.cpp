// The game scene's cheat menu and its families, read back from the
// developer menu's registry with the developer switch on: the whole menu
// in order against a kept list, the save untouched by building it, and
// each family's entries chosen over the cheat scene's saved game, with the
// careers of the cheats fixture set and the game's own autonomy tables.
#include "app/SceneGameCheatsTestScene.h"

#include "app/Cheats.h"
#include "data/DataTableTestSupport.h"
#include "data/HouseTemplateData.h"
#include "data/TownValueRewardData.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "qf/ConsoleListener.h"
#include "qf/LogBuffer.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/FunctionAction.h"
#include "qf/debug/ValueActions.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/SaveGameClock.h"
#include "game/Time.h"
#include "goals/Collectibles.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "qf/Format.h"
#include "goals/Hobby.h"
#include "goals/live/Competitions.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/AutonomyData.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/HUDLayer.h"
#include "symbols/SymbolConstants.h"
#include "VNStdC/DateTime.h"
#include "RecordingNotificationDirector.h"
#include "TestStringTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {
namespace {

// Drives the cheat menu through the global action registry: a fixture builds a scene with the
// switch on, a test calls InitCheatMenu, then finds entries by path, runs them and reads the
// effect back from the save, the scene, the log or the registry. Registry contents are compared as
// text, one "kind path" line for each entry, so order and exact labels count. Several game tables
// are process-wide instances that fixtures swap for their own and put back on teardown, so that
// swap and its undoing have to stay paired. The later fixtures derive from the first and add
// object types, people and tables for their own family of cheats.
constexpr const char* kCheatMenuGoldenFile = ZT_APP_TESTDATA_DIR "/cheat_menu_paths.txt";
// The three data files are only read here: each test copies its file under m_Root and loads the
// copy. The golden file above is the one path in the source tree that a test may write, and only
// in update mode.
constexpr const char* kCheatCareersFile = ZT_FIXTURES_DIR "/cheats-1/data/careers.sb";
constexpr const char* kCheatCollectiblesFile = ZT_FIXTURES_DIR "/cheats-1/data/collectibles.sb";
constexpr const char* kCheatCompetitionsFile = ZT_FIXTURES_DIR "/cheats-1/data/competitions.sb";

// Gathers the info channel's pieces while it lives.
class InfoLog final : public qf::log::ILogListener {
public:
    // The destructor sets the observer to null and not to whoever was set before, so two of these
    // must not be nested: the end of the inner one would leave the outer one deaf for the rest of
    // its life.
    InfoLog() { qf::log::ConsoleListener::GetConsoleListener().SetObserver(this); }
    ~InfoLog() override { qf::log::ConsoleListener::GetConsoleListener().SetObserver(nullptr); }
    // A logged line may come in several pieces, so they are joined without separators and tests
    // search the joined text. The length is used because nothing here promises that a piece ends
    // in a null character. Other channels are dropped, so a message moved away from info would no
    // longer be found.
    void OnMessage(qf::log::LogBuffer* source, qf::log::LogBuffer*, const char* text, int length) override
    {
        if (source == &qf::log::info)
            m_Text.append(text, size_t(length));
    }
    std::string m_Text;
};

// The static helpers read the registry and not m_Scene, so they can still be called after a test
// has reset the scene, which is how the tests on a scene's lifetime compare listings before and
// after it.
class SceneGameCheatMenuTest : public SceneGameCheatsTest {
public:
    void SetUp() override
    {
        // The registry and the switch are ready before the base fixture's set-up runs, so anything
        // that registers during it finds both. TearDown goes the other way round, with the
        // registry shut down last.
        debug::ActionList::Init();
        debug::DebugMenu::SetEnabled(true);
        SceneGameCheatsTest::SetUp();
        // The cheats set's careers: two optional shifts, one without, and a
        // hobby of three levels, all for adults.
        const std::string careers = zt::ReadFile(kCheatCareersFile);
        ASSERT_FALSE(careers.empty()) << kCheatCareersFile;
        // The copy is written under m_Root and reloaded by a path that starts at /tmp. The two
        // must name the same file, so change them together.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/cheat_careers.sb", careers));
        m_CareersBefore = CareerFactory::m_Instance;
        // The new factory becomes the global instance only once its table has loaded. A failed
        // load leaves the old instance in place, and TearDown then puts back the same pointer.
        m_Careers = std::make_unique<CareerFactory>();
        ASSERT_TRUE(m_Careers->Reload("/tmp/cheat_careers.sb"));
        CareerFactory::m_Instance = m_Careers.get();
        // A function-local static runs its initialiser once in a process, so the first test of the
        // run loads these strings and the later ones reuse them. A string added here for one test
        // is therefore there for the whole run.
        static const bool s_Strings = [] {
            LoadTestStringTable({ { "STRING_TEST_SHIFTS", "Shifts" },
                                  { "STRING_TEST_EARLY", "Early" },
                                  { "STRING_TEST_LATE", "Late" },
                                  { "STRING_TEST_PLAIN", "Plain" } },
                                "cheat_menu_strings.sb");
            return true;
        }();
        (void)s_Strings;
        // Gives the records readable first names that differ from their ids: the record ANN is
        // called Ann. The people's menu folders are built from names while log lines use ids, so
        // the tests can tell which of the two an entry used. All five ids must already be in the
        // base fixture's save, as the records are used unchecked.
        for (const auto& [id, name] : { std::pair<const char*, const wchar_t*> { "ANN", L"Ann" }, { "BOB", L"Bob" },
                                        { "CID", L"Cid" }, { "DEE", L"Dee" }, { "TOM", L"Tom" } })
            m_Save->GetZebRecord(Symbol(id))->SetFirstName(String(name));
    }

    void TearDown() override
    {
        // The base fixture is torn down while the test's careers are still the global instance.
        // The old pointer then goes back before m_Careers is freed, so that m_Instance at no point
        // refers to a destroyed factory.
        SceneGameCheatsTest::TearDown();
        CareerFactory::m_Instance = m_CareersBefore;
        m_Careers.reset();
        debug::DebugMenu::SetEnabled(false);
        debug::ActionList::Shutdown();
    }

    // Null means "not an entry that can be chosen": folders end there, and so does a null pointer,
    // since dynamic_cast passes null through. Callers use the result as a filter before running an
    // action, so a new action type has to be added here or listings and the choose-everything
    // loops will silently pass over it.
    static const char* KindOf(const debug::IAction* action)
    {
        if (dynamic_cast<const debug::FunctionAction*>(action))
            return "action";
        if (dynamic_cast<const debug::BoolAction*>(action))
            return "boolean";
        if (dynamic_cast<const debug::FloatAction*>(action))
            return "number";
        if (dynamic_cast<const debug::IntAction*>(action))
            return "integer";
        if (dynamic_cast<const debug::TextAction*>(action))
            return "text";
        return nullptr;
    }

    // Every entry of the registry (no folders), one "kind path" a line.
    static std::string Listing(const std::string& under = "")
    {
        std::string text;
        for (const debug::NamedAction& entry : debug::ActionList::GetActionList().GetEntries()) {
            const char* kind = KindOf(entry.action.get());
            const std::string path(entry.name.c_str());
            // This is a plain text prefix and not a folder match: "…/Refresh" also finds
            // "…/Refresh 2:0 +0:30", which the time tests rely on. End the prefix with a slash to
            // ask for one folder. The empty default matches every path.
            if (kind && path.compare(0, under.size(), under) == 0)
                text += std::string(kind) + " " + path + "\n";
        }
        return text;
    }

    // Held as the menu holds what it runs: an entry may remove itself.
    static std::shared_ptr<debug::IAction> Find(const std::string& path)
    {
        // The path must match in full. A folder of the same name is passed over because KindOf
        // gives null for it, and with duplicate paths the first one registered in the list is
        // returned.
        for (const debug::NamedAction& entry : debug::ActionList::GetActionList().GetEntries())
            if (std::string(entry.name.c_str()) == path && KindOf(entry.action.get()))
                return entry.action;
        return nullptr;
    }

    // Chooses the entry; false when there is none.
    static bool Choose(const std::string& path)
    {
        const std::shared_ptr<debug::IAction> action = Find(path);
        if (!action)
            return false;
        // The local shared pointer keeps the action alive while it runs, even if running it takes
        // its entry out of the registry. True says only that the entry was there and was run:
        // "Kill" for a person who is not in the scene also returns true.
        action->OnAction();
        return true;
    }

    // The lines of `after` that `before` lacks, in the order of `after`.
    static std::string Added(const std::string& before, const std::string& after)
    {
        // Lines are compared as a set, so the count of an old line does not matter: before "a" and
        // after "a, a, b, b" gives "b, b". An entry registered a second time under an existing
        // path would not show up here.
        std::set<std::string> seen;
        std::istringstream old(before);
        for (std::string line; std::getline(old, line);)
            seen.insert(line);
        std::string added;
        std::istringstream now(after);
        for (std::string line; std::getline(now, line);)
            if (!seen.count(line))
                added += line + "\n";
        return added;
    }

    std::string SaveImage() const { return DatabaseImage(m_Save->GetDatabase()); }

    // Owns the factory that CareerFactory::m_Instance points to during a test. The pointer below
    // owns nothing and only remembers what to put back.
    std::unique_ptr<CareerFactory> m_Careers;
    CareerFactory* m_CareersBefore = nullptr;
};

TEST_F(SceneGameCheatMenuTest, TheMenuIsRegisteredInItsOrderAndLeavesTheSaveAlone)
{
    // The cheats set's collections: the diving items get their force
    // entries, the fishing items none.
    const std::string collectibles = zt::ReadFile(kCheatCollectiblesFile);
    ASSERT_FALSE(collectibles.empty()) << kCheatCollectiblesFile;
    ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/cheat_collectibles.sb", collectibles));
    Collectibles* const collectiblesBefore = Collectibles::m_Instance;
    // Declared before the Restore guard, so it is destroyed after it: locals go in reverse order,
    // and the global pointer is back at the old table before this one disappears. The guard also
    // covers the early returns of the ASSERT lines further down.
    Collectibles loaded;
    ASSERT_TRUE(loaded.Reload("/tmp/cheat_collectibles.sb"));
    Collectibles::m_Instance = &loaded;
    struct Restore {
        Collectibles* m_Before;
        ~Restore() { Collectibles::m_Instance = m_Before; }
    } restore { collectiblesBefore };
    // And its competition, with its four entries.
    const std::string competitionsData = zt::ReadFile(kCheatCompetitionsFile);
    ASSERT_FALSE(competitionsData.empty()) << kCheatCompetitionsFile;
    ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/cheat_competitions.sb", competitionsData));
    Competitions competitions;
    ASSERT_TRUE(competitions.GetDataBase().Reload("/tmp/cheat_competitions.sb"));
    ASSERT_EQ(competitions.GetCompetitions().size(), 1u);

    // Leaves a pending increment so that the refresh entry's label has something to show: 30
    // minutes gives "+0:30". It comes before the save's image is taken, because the adjustment
    // itself is not what the comparison is about.
    m_Save->GetClock().AdjustServerTimeOffsetIncrement(30);
    const std::string before = SaveImage();
    // What the registry held before InitCheatMenu is taken out of the later listing, so the golden
    // file records just the scene's own entries.
    const std::string others = Listing();
    m_Scene->InitCheatMenu();
    EXPECT_EQ(SaveImage(), before);

    const std::string listing = Added(others, Listing());
    // Only the exact value "1" rewrites the golden file. The test then reports itself as skipped,
    // so an update run cannot be mistaken for a passed comparison. Binary mode keeps line ends as
    // they are, since the comparison is character by character, and a changed order fails it just
    // as a changed label does.
    const char* update = std::getenv("ZT_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(kCheatMenuGoldenFile, std::ios::binary) << listing;
        GTEST_SKIP() << "wrote " << kCheatMenuGoldenFile;
    }
    EXPECT_EQ(listing, zt::ReadFile(kCheatMenuGoldenFile));
}

TEST_F(SceneGameCheatMenuTest, WithoutTheSwitchNothingIsRegistered)
{
    const std::string others = Listing();
    // The switch goes off after the scene was built with it on, so the result depends on the
    // switch as it stands when the menu is registered and not on how the scene started.
    debug::DebugMenu::SetEnabled(false);
    m_Scene->InitCheatMenu();
    EXPECT_EQ(Listing(), others);
}

TEST_F(SceneGameCheatMenuTest, ADestroyedSceneTakesItsEntriesAlong)
{
    const std::string others = Listing();
    m_Scene->InitCheatMenu();
    // Opening one folder first puts in entries that were registered after InitCheatMenu, so the
    // test covers those as well. The ASSERT_NE makes sure there is something to take away; without
    // it, a menu that registered nothing would pass.
    ASSERT_TRUE(Choose("Game/Cheats/Goals/Add"));
    ASSERT_NE(Listing(), others);
    m_Scene.reset();
    EXPECT_EQ(Listing(), others);
}

TEST_F(SceneGameCheatMenuTest, EntriesKeptPastTheirSceneDoNothing)
{
    m_Scene->InitCheatMenu();
    // A menu that kept the entries: copies of them outlive the scene.
    const std::vector<debug::NamedAction> kept = debug::ActionList::GetActionList().GetEntries();
    // The copied entries share ownership of their actions, so destroying the scene empties the
    // registry but leaves these actions callable. Each one has to find out for itself that its
    // scene is gone.
    m_Scene.reset();
    for (const debug::NamedAction& entry : kept)
        if (KindOf(entry.action.get()))
            entry.action->OnAction();
    // What binds the save still runs on it: the last money entry, - 100
    // million, leaves nothing.
    EXPECT_EQ(m_Save->GetMoney(), 0);
}

TEST_F(SceneGameCheatMenuTest, TheNextSceneGetsAMenuOfItsOwnWhatEverTheLastOneOpened)
{
    const std::string others = Listing();
    Enter("ANN");
    Enter("BOB");
    m_Scene->InitCheatMenu();
    // Every entry once, so that the submenus the "Add" entries fill (the
    // people's careers, models and relationships among them) are there,
    // and a menu that keeps them all.
    for (const debug::NamedAction& entry : debug::ActionList::GetActionList().GetEntries())
        if (KindOf(entry.action.get()))
            entry.action->OnAction();
    const std::vector<debug::NamedAction> kept = debug::ActionList::GetActionList().GetEntries();
    const std::string opened = Listing();
    // Proves that the folders really were opened. The same fragments are looked for again under
    // the next scene and must be absent there, which would mean nothing if they had not appeared
    // here.
    for (const char* part : { "Game/Cheats/Goals/Auto Complete", "/Careers/Refresh\n", "/Relationships/Set Level/" })
        ASSERT_NE(opened.find(part), std::string::npos) << part;
    m_Scene.reset();
    EXPECT_EQ(Listing(), others);

    // The second scene is built by hand on the same engine and save, while the first scene's
    // actions are still held in "kept". It goes through world, people, entering the lot and then
    // the menu, so the people are there when their folders are made.
    m_Scene = std::make_unique<CheatsScene>(m_Engine.get());
    m_Scene->SetZebWorld(std::make_shared<ZebWorld>());
    m_Scene->InitZebs();
    Enter("ANN");
    Enter("BOB");
    m_Scene->InitCheatMenu();
    // The folders the last scene filled are closed again: their "Add"
    // entries are back and none of what they held is left.
    const std::string listing = Listing();
    for (const char* path : { "Game/Cheats/Goals/Add", "Game/AI/Adult autonomy/Add", "Game/House templates/Add",
                              "Game/Cheats/Unlocks/Add", "Game/UI/Notifications/Hobby levelup/Add" }) {
        SCOPED_TRACE(path);
        // The leading space and the line end pin the whole path, as each line reads "kind path".
        // Without the line end, "Game/House templates/Add" would also be found inside "Game/House
        // templates/Add Template".
        EXPECT_NE(listing.find(std::string(" ") + path + "\n"), std::string::npos);
    }
    // Whoever the people's folders list now, none is open.
    for (const char* part : { "Game/Cheats/Goals/Auto Complete", "/Careers/Refresh\n", "/Relationships/Set Level/",
                              "/M3G Node/", "Game/House templates/Add Template" }) {
        SCOPED_TRACE(part);
        EXPECT_EQ(listing.find(part), std::string::npos);
    }
    // The path is the same as under the first scene, so this shows that it is now bound to the
    // settings of the new one.
    ASSERT_TRUE(Choose("Game/Scene/Scene Paused"));
    EXPECT_TRUE(m_Scene->GetCheatSettings().m_ScenePaused);
    // Under the sanitizers this is where an entry of the last scene that
    // reaches into it shows.
    for (const debug::NamedAction& entry : kept)
        if (KindOf(entry.action.get()))
            entry.action->OnAction();
    for (const debug::NamedAction& entry : debug::ActionList::GetActionList().GetEntries())
        if (KindOf(entry.action.get()))
            entry.action->OnAction();
    // The exact sum depends on how many money entries ran and in what order, so only the range is
    // checked. Both the kept entries and the live ones have acted on this same save by now.
    EXPECT_GE(m_Save->GetMoney(), 0);
    EXPECT_LE(m_Save->GetMoney(), 100000000);
}

TEST_F(SceneGameCheatMenuTest, TheTimeOffsetEntryShowsOffsetAndIncrementInHoursAndMinutes)
{
    struct Case {
        int m_Offset;
        int m_Increment;
        const char* m_Label;
    };
    // Hours are the minutes divided by 60 and the rest is the remainder, both rounded toward zero,
    // so both parts carry the sign: -90 gives -1 and -30. The plus before the increment is fixed
    // text, which makes -125 read "+-2:-5". Nothing is padded with zeros: 65 is "1:5".
    const Case cases[] = {
        { 0, 0, "Refresh 0:0 +0:0" },
        { 65, 0, "Refresh 1:5 +0:0" },
        { -90, 30, "Refresh -1:-30 +0:30" },
        { 120, -125, "Refresh 2:0 +-2:-5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Label);
        EXPECT_EQ(std::string(FormatServerTimeOffsetLabel(c.m_Offset, c.m_Increment).c_str()),
                  std::string("Game/Cheats/Time-on-next-abstract-update/") + c.m_Label);
    }
}

TEST_F(SceneGameCheatMenuTest, TimeCheatsMoveOnlyThePendingIncrementAndKeepOneRefreshEntry)
{
    // An offset of 120 minutes with 30 more pending.
    SaveGameClock& clock = m_Save->GetClock();
    // An offset can be reached only by way of the increment here: 120 is put in as pending and
    // applied, which makes it the offset, and the 30 added afterwards stays pending.
    clock.AdjustServerTimeOffsetIncrement(120);
    clock.ApplyServerTimeOffsetIncrement();
    clock.AdjustServerTimeOffsetIncrement(30);
    m_Scene->InitCheatMenu();
    const std::string prefix = "Game/Cheats/Time-on-next-abstract-update/";
    EXPECT_EQ(Listing(prefix + "Refresh"), "action " + prefix + "Refresh 2:0 +0:30\n");

    struct Step {
        const char* m_Entry;
        int m_Offset;
        int m_Increment;
    };
    // The rows build on each other: 30 + 60 is 90, another 60 makes 150, and 5 makes 155. "Reset"
    // drops the pending part and leaves the offset. Seven days are 7 * 24 * 60 = 10080 minutes.
    // "Reset time offset" replaces that increment by minus the offset, -120, instead of adding to
    // it, so that the next apply gives 120 - 120 = 0.
    const Step steps[] = {
        { "+1 hour", 120, 90 },
        { "+1 hour", 120, 150 },
        { "+5 minutes", 120, 155 },
        { "Reset", 120, 0 },
        { "+7 days", 120, 10080 },
        { "Reset time offset", 120, -120 },
    };
    // The refresh entry carries its values in its own path, so a step that changes them has to
    // remove the old entry and register another. Listing by the bare prefix would show an old one
    // left behind, whatever its numbers are.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Entry);
        ASSERT_TRUE(Choose(prefix + step.m_Entry));
        EXPECT_EQ(clock.GetServerTimeOffset(), step.m_Offset);
        EXPECT_EQ(clock.GetServerTimeOffsetIncrement(), step.m_Increment);
        // Exactly one refresh entry, showing the values now.
        EXPECT_EQ(Listing(prefix + "Refresh"),
                  "action " + std::string(FormatServerTimeOffsetLabel(step.m_Offset, step.m_Increment).c_str()) + "\n");
    }
    // The next load applies the increment: the offset is back at 0.
    clock.ApplyServerTimeOffsetIncrement();
    EXPECT_EQ(clock.GetServerTimeOffset(), 0);
}

TEST_F(SceneGameCheatMenuTest, AdvanceToDateAddsWholeMinutesTowardZero)
{
    // The clock is held still between computing the target and the call that reads the time again.
    // If one second passed in between, the 3600 case would become 3599 seconds and give 59 minutes
    // instead of 60.
    Time::m_Time.SetFixedNowUTC(1797490800);
    struct Case {
        int m_Seconds;
        int m_Minutes;
    };
    // Seconds short of a full minute are dropped on both sides of zero: 90 / 60 gives 1, -90 / 60
    // gives -1 and not -2, and 59 / 60 gives 0.
    const Case cases[] = { { 90, 1 }, { -90, -1 }, { 59, 0 }, { 3600, 60 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Seconds);
        // The increment adds up over the cases, standing 1, 0, 0 and 60 above its start after each
        // of them, so every case compares with the value just before it.
        const int before = m_Save->GetClock().GetServerTimeOffsetIncrement();
        // The time zone offset is added because AdvanceToDate takes the fields of a local date,
        // while the fixed time is in UTC. Without it the result would be off by the zone's offset
        // wherever that is not zero.
        const VN::StdC::DateTime target(Time::m_Time.NowUTC() + Time::GetTzOffset() + c.m_Seconds);
        using P = VN::StdC::DateTime::Parameter;
        AdvanceToDate(m_Save, int(target.GetParameter(P::kYear)), int(target.GetParameter(P::kMonth)),
                      int(target.GetParameter(P::kDayOfMonth)), int(target.GetParameter(P::kHour)),
                      int(target.GetParameter(P::kMinute)), int(target.GetParameter(P::kSecond)));
        EXPECT_EQ(m_Save->GetClock().GetServerTimeOffsetIncrement() - before, c.m_Minutes);
    }
    Time::m_Time.ClearFixedNowUTC();
}

TEST_F(SceneGameCheatMenuTest, PersonEntriesActOnTheirPersonByIdAndOnlyWhenItIsThere)
{
    Enter("BOB");
    // EVE joins the save after the scene made its people: she has a record
    // and no live object.
    AddZeb(*m_Save, "EVE", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
    m_Scene->InitCheatMenu();
    // A person's folder is named after the name in the record, while the log lines below use the
    // id. The path is therefore built from the record and not written out.
    const auto prefixOf = [this](const char* id) {
        return "Game/Cheats/NPCs/" + std::string(StringToCString(m_Save->GetZebRecord(Symbol(id))->GetName()).c_str()) +
               "/";
    };
    const std::string bob = prefixOf("BOB");
    const std::string eve = prefixOf("EVE");
    ASSERT_EQ(m_Scene->GetZeb(Symbol("EVE")), nullptr);
    struct Row {
        const char* m_Entry;
        const char* m_Logged; // what the log says of her, or null
    };
    // The rows run in this order on one menu: "Careers/Add" opens the careers folder, and the
    // hobby row further down needs what it fills in. A null log text means that nothing is checked
    // about the log, not that the log must be silent.
    const Row rows[] = {
        { "Kill", "Cheats: Kill: EVE is not in the scene\n" },
        { "Careers/Add", nullptr },
        { "Careers/Promote", "Cheats: Careers/Promote: EVE is not in the scene\n" },
        { "Careers/Demote", "Cheats: Careers/Demote: EVE is not in the scene\n" },
        { "Careers/Hobbies/HOBBY_TEST_DARTS/Add skill", "Cheats: Add skill: EVE is not in the scene\n" },
        { "Change Age/Tween", nullptr },
        { "Debug M3G", "Cheats: Debug M3G: EVE has no model in the scene\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Entry);
        // A fresh log for each row, so that a message from an earlier row cannot satisfy a later
        // one.
        InfoLog log;
        EXPECT_TRUE(Choose(eve + row.m_Entry));
        if (row.m_Logged) {
            EXPECT_NE(log.m_Text.find(row.m_Logged), std::string::npos) << log.m_Text;
        }
    }
    // "Kill" needs the live person. With only a record to go by it logs and leaves the record as
    // it was.
    EXPECT_FALSE(m_Save->GetZebRecord(Symbol("EVE"))->IsDead());

    // Listing the careers twice adds no hobby to the person; choosing a
    // level item does.
    ZebRecord* record = m_Save->GetZebRecord(Symbol("BOB")).get();
    ASSERT_TRUE(Choose(bob + "Careers/Add"));
    ASSERT_TRUE(Choose(bob + "Careers/Refresh"));
    // An invalid hobby here shows that listing looks up the person's hobbies without creating
    // them. A lookup that created what it did not find would change the save merely because
    // someone opened the menu.
    EXPECT_FALSE(record->GetHobby(Symbol("HOBBY_TEST_DARTS")).IsValid());
    // The hobby has three levels, so the items run from 0 to 2. The careers have been listed twice
    // by now, by "Add" and by "Refresh", and each item still appears once.
    EXPECT_EQ(Listing(bob + "Careers/Hobbies/HOBBY_TEST_DARTS/Set"),
              "action " + bob + "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 0\n" + "action " + bob +
                  "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 1\n" + "action " + bob +
                  "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 2\n");
    ASSERT_TRUE(Choose(bob + "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 2"));
    EXPECT_EQ(record->GetHobby(Symbol("HOBBY_TEST_DARTS")).GetCurrentLevel(), 2);
}

TEST_F(SceneGameCheatMenuTest, AModelIsAFolderPerNodeWithItsSwitchAndReadOuts)
{
    // A named root with a named child and an unnamed one.
    midp::ReferenceCountedPointer<::m3g::Group> root = new ::m3g::Group();
    root->SetName("zeb");
    // Only the root is held by a counted pointer here. The children are kept as plain pointers,
    // which are good for as long as the root has them, that is to the end of the test.
    auto* body = new ::m3g::Group();
    body->SetName("body");
    root->AddChild(body);
    auto* unnamed = new ::m3g::Group();
    root->AddChild(unnamed);
    AddDebugM3GNode(root.get(), "Game/Test/");
    // Builds the six lines expected for one node, in the order they are registered. Address and
    // type go through the same Format call on the same values, so the test does not depend on how
    // a platform prints a pointer.
    const auto folder = [](::m3g::Node* node, const std::string& path) {
        std::string text;
        const std::string address(Format(CString("{0}"), static_cast<void*>(node)).c_str());
        const std::string type(Format(CString("{0}"), node->GetM3GCastID()).c_str());
        for (const std::string& line : { "boolean " + path + "* Rendering Enabled", "action " + path + address,
                                         "action " + path + "* Type = " + type, "text " + path + "* Translation",
                                         "text " + path + "* Scale", "text " + path + "* Orientation" })
            text += line + "\n";
        return text;
    };
    // A node without a name gets its address as the name of its folder, so unnamed siblings do not
    // end up sharing one path. The expected listing below takes the parent first and then its
    // children in the order they were added.
    const std::string unnamedPath =
        "Game/Test/zeb/" + std::string(Format(CString("{0}"), static_cast<void*>(unnamed)).c_str()) + "/";
    EXPECT_EQ(Listing("Game/Test/"),
              folder(root.get(), "Game/Test/zeb/") + folder(body, "Game/Test/zeb/body/") + folder(unnamed, unnamedPath));
    // The switch shows the node as it is now, and sets it.
    const std::shared_ptr<debug::IAction> rendering = Find("Game/Test/zeb/body/* Rendering Enabled");
    ASSERT_NE(rendering, nullptr);
    // The wording of the annotation is not fixed by the test. It is only kept to show that the
    // text changes once the node is switched off behind the entry's back, so the entry must read
    // the node each time it is asked.
    const std::string on(StringToCString(rendering->GetAnnotation()).c_str());
    body->SetRenderingEnable(false);
    EXPECT_NE(std::string(StringToCString(rendering->GetAnnotation()).c_str()), on);
    rendering->OnAction();
    EXPECT_TRUE(body->IsRenderingEnabled());
}

TEST_F(SceneGameCheatMenuTest, TheIntentionalCrashOnlySaysItWasAskedFor)
{
    m_Scene->InitCheatMenu();
    const int money = m_Save->GetMoney();
    InfoLog log;
    // The entry logs its line and returns. That the test gets past this call, with the money
    // unchanged, is the point of it.
    ASSERT_TRUE(Choose("Game/Scene/Intentional Crash"));
    EXPECT_NE(log.m_Text.find("Intentional crash requested\n"), std::string::npos) << log.m_Text;
    EXPECT_EQ(m_Save->GetMoney(), money);
}

TEST_F(SceneGameCheatMenuTest, CareerNoneGivesThePlayerTheCareerlessState)
{
    Enter("ANN");
    m_Scene->InitCheatMenu();
    // Gives the player a career first, so that "None" has something to undo. Having no career is
    // stored as an id of its own, CAREER_NONE, so the check below compares with that and not with
    // an empty symbol.
    m_Scene->SetCareer(Symbol("CAREER_TEST_PLAIN"), -1);
    ASSERT_TRUE(Choose("Game/Cheats/Career/None"));
    EXPECT_EQ(m_Save->GetZebRecord(Symbol("ANN"))->GetCareerID(), Symbol(CAREER_NONE));
}

TEST_F(SceneGameCheatMenuTest, AddAllZebsOutsideTheTownMapOnlyPays)
{
    m_Scene->InitCheatMenu();
    // Nothing here starts the scene as a town map, unlike the town tests, which call Start and
    // check IsMapMode. The payment must still arrive, while the town value, which is part of the
    // map, stays as it was.
    const int money = m_Save->GetMoney();
    const int points = m_Save->GetLifestylePoints();
    const int value = m_Save->GetTownmapValue();
    ASSERT_TRUE(Choose("Game/Add all zebs"));
    EXPECT_EQ(m_Save->GetMoney(), money + 1000000);
    EXPECT_EQ(m_Save->GetLifestylePoints(), points + 500);
    EXPECT_EQ(m_Save->GetTownmapValue(), value);
}

TEST_F(SceneGameCheatMenuTest, TheUnlockEntriesAreListedAfreshEachTimeTheyAreAsked)
{
    m_Scene->InitCheatMenu();
    // What an earlier listing registered for events the content has since
    // lost, one under each folder the unlock lists fill.
    const char* const stale[] = {
        "Game/Cheats/Unlocks/Objects/Unlock/EVENT_GONE", "Game/Cheats/Unlocks/Objects/Lock/EVENT_GONE",
        "Game/Cheats/Unlocks/MAZ/Unlock/EVENT_GONE",     "Game/Cheats/Unlocks/Surfaces/Lock/EVENT_GONE",
        "Game/Cheats/Unlocks/Houses/Unlock/EVENT_GONE",  "Game/Cheats/Unlocks/Houses/Lock/EVENT_GONE",
    };
    // These entries are added by the test after InitCheatMenu, so the scene did not register them
    // itself. The new listing can only be rid of them by clearing what lies under those folders,
    // not by going through a list of its own entries.
    for (const char* path : stale)
        debug::DebugMenu::Add(path, std::function<void()>([] {}));
    const std::string before = Listing("Game/Cheats/Unlocks/");
    ASSERT_TRUE(Choose("Game/Cheats/Unlocks/Add"));
    const std::string after = Listing("Game/Cheats/Unlocks/");
    for (const char* path : stale)
        EXPECT_EQ(after.find(path), std::string::npos) << path << " outlived the new listing:\n" << after;
    // The test's content has no unlock events: the fresh listing holds
    // nothing the stale one did not.
    EXPECT_EQ(Added(before, after), "");
}

// The town map's cheats over one NPC house and one the cheats spare, each
// standing for a house of the save, with the lots and templates a test
// writes.
class SceneGameTownCheatsTest : public SceneGameCheatMenuTest {
public:
    // A world whose town names the test's two buildings' houses.
    class TownWorld final : public ZebWorld {
    public:
        explicit TownWorld(const Symbol& house) : m_House(house) {}
        // Both building types lead to the same house, so when one is acted on and the other is
        // not, the difference lies in the type's flag and not in the house. Other types get an
        // empty symbol, meaning no house.
        Symbol GetHouseForObject(const Symbol& type) const override
        {
            return type == Symbol("OBJECT_TEST_NPC_HOUSE") || type == Symbol("OBJECT_TEST_SPARED_HOUSE") ? m_House
                                                                                                        : Symbol();
        }
        Symbol m_House;
    };

    // Town-map buildings; the spared one carries the flag the town cheats
    // leave alone.
    std::vector<TypeRow> ExtraTypes(int32_t /*zebFlags*/, int32_t /*objectFlags*/) const override
    {
        // The masks are put together from flag names, so no bit values are written out here. The
        // spared type has the same flags as the other plus "Disabled", which is the one thing the
        // town cheats can tell them apart by.
        const ObjectsDatabaseBuilder names;
        const int32_t building = names.Bits("ObjectFlags", { "Object", "MacroMap" });
        const int32_t spared = building | names.Bits("ObjectFlags", { "Disabled" });
        return { { "OBJECT_ABSTRACT_NPC_HOUSE", nullptr, building, true, false, nullptr },
                 { "OBJECT_TEST_NPC_HOUSE", "OBJECT_ABSTRACT_NPC_HOUSE", building, false, false, nullptr },
                 { "OBJECT_TEST_SPARED_HOUSE", "OBJECT_ABSTRACT_NPC_HOUSE", spared, false, false, nullptr } };
    }

    void SetUp() override
    {
        SceneGameCheatMenuTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only. Without this
        // check the set-up would go on and use a save or scene that may not have been made.
        if (HasFatalFailure())
            return;
        test::DataSetFolders::Get().Reset();
        // The town's house rows, and a house lot for each count of them.
        serialization::Database lots;
        serialization::Object lotsRoot = lots.GetRoot();
        for (int i = 0; i < 4; ++i) {
            test::ActionDatabaseBuilder::AddElement(lotsRoot, "houses");
            test::ActionDatabaseBuilder::AddElement(lotsRoot, "zebs").Set<int32_t>("time", 60);
        }
        test::WriteShippedTable("town_cheat_lots", lots);
        // WriteShippedTable is given a bare name and the table is then loaded from /published/data
        // with .sb added. The same pairing is used for the templates, so a renamed table has to be
        // changed in both places.
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/town_cheat_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        m_LotsBefore = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;
        // Remembered here although only WriteTemplates replaces it, so TearDown can put it back
        // whether or not a test wrote any templates.
        m_TemplatesBefore = HouseTemplateData::m_Instance;
        // The save's first house other than the player's home stands for
        // the NPC house.
        const SaveGameHouses& houses = m_Save->GetHouses();
        for (int i = 0; i < houses.GetHouseRecordCount() && !m_House; ++i) {
            const SaveGame::HouseRecordPointer house = houses.GetHouseRecordAt(i);
            if (house && house->GetID() != Symbol(HOUSE_PLAYER_HOME))
                m_House = house;
        }
        ASSERT_NE(m_House, nullptr);
        // The world answers with the id of the chosen house, so it can be made only after the
        // search above has found one. It replaces whatever world the scene had until then.
        m_Scene->SetZebWorld(std::make_shared<TownWorld>(m_House->GetID()));
    }

    void TearDown() override
    {
        // Both global pointers refer to members of this fixture. They are put back here, ahead of
        // the base teardown, and the members themselves go later with the fixture object.
        HouseTemplateData::m_Instance = m_TemplatesBefore;
        BuildableLotData::m_Instance = m_LotsBefore;
        SceneGameCheatMenuTest::TearDown();
    }

    // The templates: one of each size, their meshes named after it, and
    // when asked the empty lot that new templates copy, its mesh "empty".
    void WriteTemplates(const std::vector<std::pair<int32_t, int32_t>>& sizes, bool emptyLot = false)
    {
        // A size of 18 by 18 becomes the house HOUSE_TEMPLATE_18x18 with the mesh "18x18.m3g", so
        // a test can tell from a house's mesh which template it was built from. An empty list of
        // sizes still writes and loads a table, one without houses.
        serialization::Database templates;
        serialization::Object root = templates.GetRoot();
        std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>> named;
        for (const auto& size : sizes)
            named.push_back({ std::to_string(size.first) + "x" + std::to_string(size.second), size });
        // The empty lot comes last and is 18 by 18 like an ordinary template, so a search by size
        // alone could find it too. The test that asks for it goes by its id, HOUSE_EMPTY_LOT, and
        // its mesh name.
        if (emptyLot)
            named.push_back({ "empty", { 18, 18 } });
        for (const auto& [name, size] : named) {
            const auto [width, height] = size;
            serialization::Object house = test::ActionDatabaseBuilder::AddElement(root, "houses");
            house.Set("houseid", Symbol(name == "empty" ? "HOUSE_EMPTY_LOT" : ("HOUSE_TEMPLATE_" + name).c_str()));
            house.Set("mesh", CString((name + ".m3g").c_str()));
            serialization::Object extra = templates.CreateObject();
            extra.Set<int32_t>("lot_width", width);
            extra.Set<int32_t>("lot_height", height);
            house.Set("extra", extra);
        }
        test::WriteShippedTable("town_cheat_templates", templates);
        // From the second call on, this frees the table that m_Instance still points to. Nothing
        // may ask for a template until the pointer is set again at the end of the function.
        m_Templates = std::make_unique<HouseTemplateData>();
        m_Templates->ApplyDatabaseUpdate(CString("/published/data/town_cheat_templates.sb"));
        ASSERT_TRUE(m_Templates->GetDatabase());
        HouseTemplateData::m_Instance = m_Templates.get();
    }

    SaveGame::HouseRecordPointer m_House;
    BuildableLotData m_Lots;
    BuildableLotData* m_LotsBefore = nullptr;
    std::unique_ptr<HouseTemplateData> m_Templates;
    HouseTemplateData* m_TemplatesBefore = nullptr;
};

TEST_F(SceneGameTownCheatsTest, MassConstructionBuildsEachNPCHouseFromATemplateOfItsLotAndSkipsOneWithout)
{
    const SaveGame::HouseRecordPointer& house = m_House;
    const int32_t width = house->GetLotWidth();
    const int32_t height = house->GetLotHeight();
    const std::string lot = std::to_string(width) + "x" + std::to_string(height);
    // Copied into a string of its own, because the cheat changes the record: it is both the
    // expected mesh of the cases that must do nothing and the value put back after every case.
    const std::string mesh(house->GetMeshName().c_str());
    struct Case {
        const char* m_Name;
        const char* m_Building;
        std::vector<std::pair<int32_t, int32_t>> m_Templates;
        std::string m_Mesh; // the house's mesh afterwards
        bool m_Logged;      // the line that says the lot has no template
        bool m_Unlocked = false;
    };
    // For a lot of 18 by 18, the third case offers 36 by 18 and 18 by 18 and must end with
    // "18x18.m3g". The last two cases offer a template that fits, so the unchanged mesh is due to
    // the building and not to a missing template, and nothing is logged. The unlocked case stands
    // last because the unlock stays in the save and would affect any case after it.
    const Case cases[] = {
        { "no template of the lot's size: skipped", "OBJECT_TEST_NPC_HOUSE", { { width * 2, height } }, mesh, true },
        { "no templates at all: skipped", "OBJECT_TEST_NPC_HOUSE", {}, mesh, true },
        { "a template of the lot's size is built", "OBJECT_TEST_NPC_HOUSE", { { width * 2, height }, { width, height } },
          lot + ".m3g", false },
        { "the spared type is left alone", "OBJECT_TEST_SPARED_HOUSE", { { width, height } }, mesh, false },
        { "an unlocked building is left alone", "OBJECT_TEST_NPC_HOUSE", { { width, height } }, mesh, false, true },
    };
    m_Scene->Start(98, 1);
    ASSERT_TRUE(m_Scene->IsMapMode());
    m_Scene->InitCheatMenu();
    // Checked once before the loop: without current requirements from the lot table, the cases
    // that expect no change could pass for the wrong reason.
    ASSERT_NE(m_Lots.GetCurrentNPCRequirements(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        WriteTemplates(c.m_Templates);
        CheatsAnimatedObject* building = Place(c.m_Building, "NPC_HOUSE_BUILDING");
        // Placed as the town map places its buildings: by their flag.
        building->SetObjectFlags(building->GetObjectFlags() | MapObject::MacroMap);
        if (c.m_Unlocked) {
            m_Save->SetBuildingActive(Symbol(c.m_Building), 0, -1);
            ASSERT_TRUE(m_Save->IsBuildingUnlocked(Symbol(c.m_Building)));
        }
        InfoLog log;
        ASSERT_TRUE(Choose("Game/Townmap meshes/All houses - Begin Construction"));
        // One side is a plain C string and the other a std::string, so this compares the text and
        // not the pointers.
        EXPECT_EQ(house->GetMeshName().c_str(), c.m_Mesh);
        const std::string line = "Cheats: no house template of " + std::to_string(width) + " by " +
                                 std::to_string(height) + " for " + house->GetID().c_str() + "\n";
        EXPECT_EQ(log.m_Text.find(line) != std::string::npos, c.m_Logged) << log.m_Text;
        // Takes the building away and writes the old mesh back into the record, so that each case
        // starts from the same house with only its own building on the map.
        m_Scene->RemoveObject(building);
        serialization::Object record = house->GetRecordObject();
        record.Set("mesh", CString(mesh.c_str()));
    }
    m_Scene->End(true);
}

TEST_F(SceneGameTownCheatsTest, DemolitionTakesEachNPCHouseWithItsPeopleAndSparesTheFlaggedType)
{
    const Symbol house = m_House->GetID();
    // DEE lives there and is in the scene; EVE moves in after the scene
    // made its people, so she has a record and no live object.
    m_Save->GetZebRecord(Symbol("DEE"))->SetHome(house);
    AddZeb(*m_Save, "EVE", "OBJECT_ADULT", house.c_str(), MAZDescription::AgeAdult);
    ASSERT_NE(m_Scene->GetZeb(Symbol("DEE")), nullptr);
    ASSERT_EQ(m_Scene->GetZeb(Symbol("EVE")), nullptr);
    struct Case {
        const char* m_Name;
        const char* m_Building;
        bool m_Unlocked;
        bool m_Demolished; // EVE's occupancy is looked up, and logged
        bool m_DeeDead;    // afterwards
    };
    // The cases share one save and the order matters. The spared type comes first, while DEE is
    // still alive. After the second case she is dead and stays so, which means that the third
    // proves itself only through the log line about EVE: it appears when the house's occupants are
    // looked up, and the log starts empty for each case.
    const Case cases[] = {
        { "the spared type is left alone", "OBJECT_TEST_SPARED_HOUSE", false, false, false },
        { "an NPC house goes with the people in the scene", "OBJECT_TEST_NPC_HOUSE", false, true, true },
        // Demolition asks no unlock, unlike the other mass operations.
        { "an unlocked NPC house goes as well", "OBJECT_TEST_NPC_HOUSE", true, true, true },
    };
    m_Scene->Start(98, 1);
    ASSERT_TRUE(m_Scene->IsMapMode());
    m_Scene->InitCheatMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        CheatsAnimatedObject* building = Place(c.m_Building, "NPC_HOUSE_BUILDING");
        building->SetObjectFlags(building->GetObjectFlags() | MapObject::MacroMap);
        if (c.m_Unlocked) {
            m_Save->SetBuildingActive(Symbol(c.m_Building), 0, -1);
            ASSERT_TRUE(m_Save->IsBuildingUnlocked(Symbol(c.m_Building)));
        }
        InfoLog log;
        ASSERT_TRUE(Choose("Game/Townmap meshes/All houses - Demolish"));
        EXPECT_EQ(log.m_Text.find("Cheats: demolish: EVE is not in the scene\n") != std::string::npos, c.m_Demolished)
            << log.m_Text;
        EXPECT_EQ(m_Save->GetZebRecord(Symbol("DEE"))->IsDead(), c.m_DeeDead);
        // EVE has no live object for the demolition to act on, so she is logged and her record
        // stays alive in all three cases.
        EXPECT_FALSE(m_Save->GetZebRecord(Symbol("EVE"))->IsDead());
        m_Scene->RemoveObject(building);
    }
    m_Scene->End(true);
}

TEST_F(SceneGameTownCheatsTest, ANewTemplateIsNamedAfterTheHouseCountAndOpenedInSceneEdit)
{
    WriteTemplates({ { 18, 18 } }, true);
    m_Scene->InitCheatMenu();
    ASSERT_TRUE(Choose("Game/House templates/Add"));
    // The id has to be worked out before the entry is chosen, since choosing it adds a house
    // record and so moves the count on. The two checks that follow make sure the id is free, both
    // among the templates and in the save.
    const std::string id = "HOUSE_" + std::to_string(m_Save->GetHouseRecordCount());
    ASSERT_FALSE(m_Templates->HasHouseWithID(Symbol(id.c_str())));
    ASSERT_EQ(m_Save->GetHouseRecord(Symbol(id.c_str())), nullptr);
    // The flag must start out off, or finding it on afterwards would prove nothing.
    ASSERT_FALSE(m_Scene->GetCheatSettings().m_SceneEdit);
    ASSERT_TRUE(Choose("Game/House templates/Add Template"));
    // A copy of the empty lot under the new id, with its own entry.
    EXPECT_EQ(std::string(m_Templates->GetHouseObjectByID(Symbol(id.c_str())).Get<CString>("mesh").c_str()),
              "empty.m3g");
    EXPECT_NE(Find("Game/House templates/" + id), nullptr);
    // Its record made in the save, and the scene leaving for it to edit.
    const SaveGame::HouseRecordPointer record = m_Save->GetHouseRecord(Symbol(id.c_str()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->GetMeshName().c_str()), "empty.m3g");
    EXPECT_TRUE(m_Scene->GetCheatSettings().m_SceneEdit);
    // The entry does not change scenes itself. It leaves a request, which names the new house as
    // the place to go.
    const SceneGame::SceneRequest& next = m_Scene->GetNextSceneRequest();
    EXPECT_EQ(next.m_Kind, AppEngine::kSceneGame);
    EXPECT_EQ(next.m_State, -1);
    EXPECT_EQ(next.m_Location, Symbol(id.c_str()));
}

// Trophies of two kinds under their abstract type.
class SceneGameTrophyCheatsTest : public SceneGameCheatMenuTest {
public:
    // The abstract row is the parent of both kinds and is not an object to own. It is in the table
    // so the test can show that giving everything under it leaves the parent itself out.
    std::vector<TypeRow> ExtraTypes(int32_t /*zebFlags*/, int32_t objectFlags) const override
    {
        return { { "OBJECT_ABSTRACT_TROPHY", nullptr, objectFlags, true, false, nullptr },
                 { "OBJECT_TEST_TROPHY_GOLD", "OBJECT_ABSTRACT_TROPHY", objectFlags, false, false, nullptr },
                 { "OBJECT_TEST_TROPHY_SILVER", "OBJECT_ABSTRACT_TROPHY", objectFlags, false, false, nullptr } };
    }
};

TEST_F(SceneGameTrophyCheatsTest, GivingAllTrophiesAddsEachMissingOneOnceAndNoAbstractOne)
{
    m_Scene->InitCheatMenu();
    Inventory& inventory = m_Save->GetInventory();
    // Three silver ones are there beforehand, so that a cheat which simply added one of each would
    // show up as 4. Gold starts at none and must become 1.
    inventory.AdjustQuantity(Symbol("OBJECT_TEST_TROPHY_SILVER"), 3);
    const auto counts = [&inventory] {
        return std::vector<int> { inventory.GetQuantity(Symbol("OBJECT_ABSTRACT_TROPHY")),
                                  inventory.GetQuantity(Symbol("OBJECT_TEST_TROPHY_GOLD")),
                                  inventory.GetQuantity(Symbol("OBJECT_TEST_TROPHY_SILVER")),
                                  inventory.GetQuantity(Symbol("OBJECT_TEST_LAMP")) };
    };
    // The lamp is no trophy and serves as a control: its count must come out as it went in.
    const int lamps = inventory.GetQuantity(Symbol("OBJECT_TEST_LAMP"));
    // The second round expects the same numbers as the first. Gold is no longer missing by then
    // and must stay at 1, so running the entry again adds nothing.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Choose("Game/Cheats/Objects/Give All Trophies"));
        EXPECT_EQ(counts(), (std::vector<int> { 0, 1, 3, lamps }));
    }
}

TEST_F(SceneGameCheatMenuTest, BothForceDollEntriesShowTheOneFlag)
{
    m_Scene->InitCheatMenu();
    // The cast gives null both when there is no such entry and when it is of another kind, so the
    // one check below covers both.
    const auto fish = std::dynamic_pointer_cast<debug::BoolAction>(Find("Game/Cheats/Hobbies/Fishing/Force dummy fish"));
    const auto doll = std::dynamic_pointer_cast<debug::BoolAction>(Find("Game/Cheats/Hobbies/Wood Working/Force doll"));
    ASSERT_TRUE(fish && doll);
    // The flag goes from off to on through the first entry and back to off through the second.
    // With a flag for each entry, the second step would have left the first one on.
    fish->OnAction();
    EXPECT_TRUE(m_Scene->GetCheatSettings().m_ForceDoll);
    doll->OnAction();
    EXPECT_FALSE(m_Scene->GetCheatSettings().m_ForceDoll);
}

TEST_F(SceneGameCheatMenuTest, TheTutorialFolderOffersEachDisabledTutorialOnce)
{
    // RefreshTutorialCheats takes only a folder path and no save, so the global canvas has to be
    // this test's engine for the listing to concern the save changed below.
    ASSERT_EQ(IAppEngine::GetCanvas(), m_Engine.get());
    m_Save->DisableTutorial(Symbol("TUTORIAL_TEST_ONE"));
    m_Save->DisableTutorial(Symbol("TUTORIAL_TEST_TWO"));
    RefreshTutorialCheats("Game/Tutorials/");
    const std::string listed = Listing("Game/Tutorials/");
    EXPECT_NE(listed.find("action Game/Tutorials/Refresh\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("action Game/Tutorials/Undisable TUTORIAL_TEST_ONE\n"), std::string::npos) << listed;
    ASSERT_TRUE(Choose("Game/Tutorials/Undisable TUTORIAL_TEST_ONE"));
    EXPECT_FALSE(m_Save->IsTutorialDisabled(Symbol("TUTORIAL_TEST_ONE")));
    // The entry removes itself once it has done its work, which is why Choose holds on to the
    // action while it runs.
    EXPECT_EQ(Listing("Game/Tutorials/Undisable TUTORIAL_TEST_ONE"), "");
    // A refresh lists what is still disabled, each once.
    ASSERT_TRUE(Choose("Game/Tutorials/Refresh"));
    // The prefix stops after TUTORIAL_TEST_, so other tutorials that the save may have disabled do
    // not disturb the comparison.
    EXPECT_EQ(Listing("Game/Tutorials/Undisable TUTORIAL_TEST_"), "action Game/Tutorials/Undisable TUTORIAL_TEST_TWO\n");
}

TEST_F(SceneGameCheatMenuTest, MoneyAndTownValueStepsHoldTheirRanges)
{
    m_Scene->InitCheatMenu();
    struct Step {
        const char* m_Entry;
        int m_Expected;
    };
    // Money stays within 0..100 million whatever the steps add.
    const Step money[] = {
        { "- 100 million", 0 },         { "- 1000", 0 },           { "+ 1000", 1000 },
        { "+ 100000", 101000 },         { "- 10000", 91000 },      { "+ 100 million", 100000000 },
        { "+ 1000", 100000000 },        { "- 1000", 99999000 },
    };
    // The first step takes any amount within the range down to 0, so the rest can use fixed
    // numbers. From there: 0 - 1000 stays 0, then 1000, 101000 and 91000. Adding 100 million would
    // make 100091000 and is cut to 100000000, where another 1000 changes nothing, and the last
    // step gives 99999000.
    for (const Step& step : money) {
        SCOPED_TRACE(step.m_Entry);
        ASSERT_TRUE(Choose(std::string("Game/Cheats/Money/") + step.m_Entry));
        EXPECT_EQ(m_Save->GetMoney(), step.m_Expected);
    }
    // The town value adds up past any one step and never wraps.
    const int start = m_Save->GetTownmapValue();
    // Expected values are counted from the start value, since the save may already have a town
    // value. Two steps of 100 million pass the limit that holds for money, so the two amounts do
    // not share one.
    const Step town[] = {
        { "+ 100 million", start + 100000000 },
        { "+ 100 million", start + 200000000 },
        { "- 10", start + 199999990 },
    };
    for (const Step& step : town) {
        SCOPED_TRACE(step.m_Entry);
        ASSERT_TRUE(Choose(std::string("Game/Cheats/Town Value/") + step.m_Entry));
        EXPECT_EQ(m_Save->GetTownmapValue(), step.m_Expected);
    }
    // Thirty steps add three billion, more than the 2147483647 an int32_t can hold. The maximum is
    // reached well before the last step, so the later ones also show that the value stays there
    // and does not turn negative.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Choose("Game/Cheats/Town Value/+ 100 million"));
    EXPECT_EQ(m_Save->GetTownmapValue(), std::numeric_limits<int32_t>::max());
}

TEST_F(SceneGameCheatMenuTest, ToggleHUDFlipsThePartsOfMask64AndNeedsAGameLayer)
{
    m_Scene->InitCheatMenu();
    // Without a game layer there is no HUD to toggle.
    ASSERT_EQ(GameLayer::GetInstance(), nullptr);
    // Choosing the entry still succeeds without a layer; it just has nothing to act on.
    ASSERT_TRUE(Choose("Game/UI/Toggle HUD"));
    // The layer is handed to no one, so the entry has to find it through the global instance. It
    // lives until the end of the test.
    GameLayer gameLayer;
    HUDLayer* hud = gameLayer.GetHUDLayer();
    ASSERT_NE(hud, nullptr);
    // Only the bit of value 64 may change, whatever else is hidden: flags of 3 would become 67 and
    // then 3 again. Comparing the whole word would show a toggle that disturbed other bits.
    const uint32_t before = hud->GetHideFlags();
    ASSERT_TRUE(Choose("Game/UI/Toggle HUD"));
    EXPECT_EQ(hud->GetHideFlags(), before ^ 64u);
    ASSERT_TRUE(Choose("Game/UI/Toggle HUD"));
    EXPECT_EQ(hud->GetHideFlags(), before);
}

TEST_F(SceneGameCheatMenuTest, TheTownValueMilestonePreviewMovesTheRewardCursorOn)
{
    // Milestones at 100, 200 and 300 town value, each giving a hundredth
    // of its value in lifestyle points.
    test::DataSetFolders::Get().Reset();
    // Writes one reward for each number given and loads them into the shared table: 200 becomes a
    // reward at 200 that gives 2. An empty list writes a table without rewards, which is how the
    // guard below clears it again.
    const auto load = [](const std::vector<int>& ats) {
        serialization::Database database;
        serialization::Array rewards = test::MakeRecords(database.GetRoot(), "rewards", int(ats.size()));
        for (size_t i = 0; i < ats.size(); ++i) {
            serialization::Object reward = rewards.GetOrCreateObject(int(i));
            reward.Set("at", ats[i]);
            reward.Set("give_lsp", ats[i] / 100);
        }
        test::WriteShippedTable("cheat_town_rewards", database);
        TownValueRewardData::GetInstance()->LoadDatabase(CString("/published/data/cheat_town_rewards.sb"));
    };
    load({ 100, 200, 300 });
    // Declared before the guard, so the guard runs first at the end and takes this object out of
    // the scene before it is destroyed. The scene holds only a plain pointer to it.
    RecordingNotificationDirector director;
    m_Scene->m_Director = &director;
    // The game's table is shared: the other tests find it empty again.
    struct Restore {
        std::function<void()> m_Undo;
        ~Restore() { m_Undo(); }
    } restore { [this, &load] {
        m_Scene->m_Director = nullptr;
        load({});
    } };
    m_Scene->InitCheatMenu();
    struct Case {
        int m_TownValue;
        std::string m_Shown;
        int m_Cursor;
    };
    // The cursor moves to the first milestone above the town value, and the shown number is what
    // that one gives. At 150 it passes 100 and rests on 200, index 1, which gives 2. At 250 it
    // rests on 300, index 2, which gives 3. A milestone equal to the town value counts as passed,
    // so 300 leads beyond the last one to index 3.
    const Case cases[] = {
        { 150, "TownValueRewardDialog 150 2", 1 },
        // The cursor rests on the reward shown: the same town value shows it again.
        { 150, "TownValueRewardDialog 150 2", 1 },
        { 250, "TownValueRewardDialog 250 3", 2 },
        // Past the last milestone the sentinel, which gives nothing.
        { 300, "TownValueRewardDialog 300 0", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_TownValue);
        m_Save->GetBuildings().SetTownmapValue(c.m_TownValue);
        // Empties the queue before each case, so the single notification found below is the one
        // this case has made.
        while (director.RemoveActiveNotification()) {
        }
        ASSERT_TRUE(Choose("Game/UI/Notifications/Town Value Milestone"));
        ASSERT_EQ(director.GetQueue().size(), 1u);
        EXPECT_EQ(director.GetQueue().front().m_Kind, c.m_Shown);
        EXPECT_EQ(TownValueRewardData::GetInstance()->GetCursor(), c.m_Cursor);
    }
}

TEST_F(SceneGameCheatMenuTest, ChoosingEveryEntryOfALiveSceneTwiceKeepsTheSaveSound)
{
    Enter("ANN");
    Enter("BOB");
    m_Scene->InitCheatMenu();
    // Twice over what the menu holds at each pass: the steps add to what
    // the first pass left, and the submenus the first pass opened are
    // chosen in the second. Under the sanitizers this is where a step that
    // wraps or an entry that outlives what it binds shows.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Works on a copy of the list, so entries that come or go during a pass do not disturb the
        // loop. An entry removed by an earlier one in the same pass is still run from the copy.
        const std::vector<debug::NamedAction> entries = debug::ActionList::GetActionList().GetEntries();
        for (const debug::NamedAction& entry : entries)
            if (KindOf(entry.action.get()))
                entry.action->OnAction();
    }
    EXPECT_GE(m_Save->GetMoney(), 0);
    EXPECT_LE(m_Save->GetMoney(), 100000000);
    EXPECT_GE(m_Save->GetLifestylePoints(), 0);
}

// People of every autonomy table on the lot, and a couch and a television
// for the groups that need an object (no chair: a group that needs one
// finds none).
class SceneGameAutonomyCheatsTest : public SceneGameCheatMenuTest {
public:
    std::vector<TypeRow> ExtraTypes(int32_t zeb, int32_t object) const override
    {
        return {
            { "OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_PET", zeb, true, false, nullptr },
            { "OBJECT_TEST_DOG", "OBJECT_ABSTRACT_DOG", zeb, false, false, nullptr },
            { "OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_PET", zeb, true, false, nullptr },
            { "OBJECT_TEST_CAT", "OBJECT_ABSTRACT_CAT", zeb, false, false, nullptr },
            { "OBJECT_AUTONOMOUS_ALIEN", nullptr, zeb, false, false, nullptr },
            { "OBJECT_ABSTRACT_COUCH", nullptr, object, true, false, nullptr },
            { "OBJECT_TEST_COUCH", "OBJECT_ABSTRACT_COUCH", object, false, false, "couch.m3g" },
            { "OBJECT_ABSTRACT_TV", nullptr, object, true, false, nullptr },
            { "OBJECT_TEST_TV", "OBJECT_ABSTRACT_TV", object, false, false, "tv.m3g" },
        };
    }
    // ZOG lives in another house, and no one brings him onto the lot until a test does so. The
    // alien group can therefore be tried first without anyone to act for it.
    void AddPeople(SaveGame& game) override
    {
        AddZeb(game, "REX", "OBJECT_TEST_DOG", "HOUSE_PLAYER_HOME", MAZDescription::AgeDog);
        AddZeb(game, "KIT", "OBJECT_TEST_CAT", "HOUSE_PLAYER_HOME", MAZDescription::AgeCat);
        AddZeb(game, "TIM", "OBJECT_TODDLER", "HOUSE_PLAYER_HOME", MAZDescription::AgeToddler);
        AddZeb(game, "ZOG", "OBJECT_AUTONOMOUS_ALIEN", "HOUSE_OTHER", MAZDescription::AgeAdult);
    }
    void SetUp() override
    {
        SceneGameCheatMenuTest::SetUp();
        // The autonomy tables belong to a shared object that outlasts the test, so the file name
        // is kept here and set back in TearDown.
        m_TablesBefore = AutonomyData::GetInstance().GetFileName();
        // The game's own tables, as published.
        AutonomyData::GetInstance().SetFileName(CString("@" ZT_PUBLISHED_CONTENT_DIR "/data/autonomy.sb"));
    }
    void TearDown() override
    {
        AutonomyData::GetInstance().SetFileName(m_TablesBefore);
        SceneGameCheatMenuTest::TearDown();
    }

    CString m_TablesBefore;
};

TEST_F(SceneGameAutonomyCheatsTest, EachTableListsItsStandingGroupsOnceAsked)
{
    m_Scene->InitCheatMenu();
    struct Table {
        const char* m_Label;
        std::vector<const char*> m_Groups;
    };
    // The lists reflect the published tables, so a change to that content can call for a change
    // here. They differ by kind: the cat has no hungry group but has a nap, and only the adults
    // have groups for chatting and sitting. The order within a list is checked as well.
    const Table tables[] = {
        { "Dog autonomy", { "AUTONOMY_IDLE_AROUND", "AUTONOMY_BE_HUNGRY", "AUTONOMY_BE_HAPPY" } },
        { "Cat autonomy", { "AUTONOMY_IDLE_AROUND", "AUTONOMY_BE_HAPPY", "ACTION_AUTONOMY_NAP" } },
        { "Toddler autonomy", { "AUTONOMY_IDLE_AROUND", "AUTONOMY_BE_HUNGRY", "AUTONOMY_BE_SAD", "AUTONOMY_BE_HAPPY" } },
        { "Adult autonomy",
          { "AUTONOMY_IDLE_AROUND", "AUTONOMY_BE_HUNGRY", "AUTONOMY_BE_SAD", "AUTONOMY_BE_HAPPY",
            "AUTONOMY_CHAT_WITH_SOMEONE", "ACTION_AUTONOMY_SIT_CHAIR", "ACTION_AUTONOMY_SIT_COUCH",
            "ACTION_AUTONOMY_WATCH_TV", "ACTION_EAT", "ACTION_AUTONOMY_NAP", "ACTION_AUTONOMY_RELAX" } },
        { "Alien autonomy", { "AUTONOMY_IDLE_AROUND", "AUTONOMY_BE_HAPPY", "ACTION_AUTONOMY_WATCH_TV" } },
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.m_Label);
        const std::string folder = std::string("Game/AI/") + table.m_Label + "/";
        // Before it is asked, a folder holds nothing but "Add". The comparison after choosing it
        // covers the entire folder again, so "Add" itself must have given way to the groups.
        EXPECT_EQ(Listing(folder), "action " + folder + "Add\n");
        ASSERT_TRUE(Choose(folder + "Add"));
        std::string expected;
        for (const char* group : table.m_Groups)
            expected += "action " + folder + group + "\n";
        EXPECT_EQ(Listing(folder), expected);
    }
}

TEST_F(SceneGameAutonomyCheatsTest, AGroupQueuesItsActionForTheFirstPersonOfTheType)
{
    // One person of each kind except the alien is on the lot, and ANN is the only adult brought
    // there, which settles who "the first person of the type" is in the rows below.
    Enter("ANN");
    Enter("REX");
    Enter("KIT");
    Enter("TIM");
    Place("OBJECT_TEST_COUCH", "COUCH");
    Place("OBJECT_TEST_TV", "TV");
    m_Scene->InitCheatMenu();
    for (const char* label : { "Dog", "Cat", "Toddler", "Adult", "Alien" })
        ASSERT_TRUE(Choose(std::string("Game/AI/") + label + " autonomy/Add"));

    struct Row {
        const char* m_Entry;
        const char* m_Enter;  // a person who comes onto the lot first
        const char* m_Person; // who queues, or null: nobody does
        const char* m_Action;
        const char* m_Target;
    };
    // The rows share one scene, so the order matters for the alien: the same entry queues nothing
    // while ZOG is away, and then works once the last row has brought him in. The chair group
    // finds no chair and queues nothing. The cat's nap goes to the couch, and watching goes to the
    // television. Groups that need no object have a null target.
    const Row rows[] = {
        { "Adult autonomy/AUTONOMY_BE_HUNGRY", nullptr, "ANN", "ACTION_IDLE_HUNGRY", nullptr },
        { "Adult autonomy/AUTONOMY_CHAT_WITH_SOMEONE", nullptr, "ANN", "ACTION_CONVERSATION", nullptr },
        { "Adult autonomy/ACTION_AUTONOMY_WATCH_TV", nullptr, "ANN", "ACTION_AUTONOMY_WATCH_TV", "TV" },
        { "Adult autonomy/ACTION_AUTONOMY_SIT_CHAIR", nullptr, nullptr, nullptr, nullptr },
        { "Dog autonomy/AUTONOMY_BE_HUNGRY", nullptr, "REX", "ACTION_IDLE_HUNGRY", nullptr },
        { "Cat autonomy/ACTION_AUTONOMY_NAP", nullptr, "KIT", "ACTION_AUTONOMY_NAP", "COUCH" },
        { "Toddler autonomy/AUTONOMY_BE_SAD", nullptr, "TIM", "ACTION_IDLE_BAD", nullptr },
        { "Alien autonomy/AUTONOMY_BE_HAPPY", nullptr, nullptr, nullptr, nullptr },
        { "Alien autonomy/AUTONOMY_BE_HAPPY", "ZOG", "ZOG", "ACTION_IDLE_LAUGH", nullptr },
    };
    const char* const people[] = { "ANN", "REX", "KIT", "TIM", "ZOG" };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Entry);
        if (row.m_Enter)
            Enter(row.m_Enter);
        // Queues grow from row to row, as nothing empties them here: ANN gathers three calls over
        // the first three rows. The sizes are therefore taken before each choice and compared with
        // afterwards.
        std::vector<size_t> before;
        for (const char* id : people)
            before.push_back(m_Scene->Zeb(id)->GetQueuedCalls().size());
        ASSERT_TRUE(Choose(std::string("Game/AI/") + row.m_Entry));
        for (size_t index = 0; index < std::size(people); ++index) {
            const CheatsZeb* zeb = m_Scene->Zeb(people[index]);
            const auto& calls = zeb->GetQueuedCalls();
            // Everyone but the expected person must be left as they were, so an action queued for
            // the wrong one is noticed too. The null test comes first because building a
            // std::string from a null pointer is undefined.
            if (!row.m_Person || std::string(row.m_Person) != people[index]) {
                EXPECT_EQ(calls.size(), before[index]) << people[index];
                continue;
            }
            // Has to stop the test when it fails, because back() on an empty queue is undefined.
            ASSERT_EQ(calls.size(), before[index] + 1);
            EXPECT_EQ(calls.back().m_Action, Symbol(row.m_Action));
            // A call without an object is turned into empty text, and so is a row without a
            // target. A group that needs no object thus fails if it is given one.
            EXPECT_EQ(calls.back().m_Arg1 ? std::string(calls.back().m_Arg1->GetID().c_str()) : std::string(),
                      row.m_Target ? row.m_Target : "");
            EXPECT_EQ(calls.back().m_ArgTile, Tile::NotSet);
        }
    }
}

} // namespace
} // namespace qf::app::test
