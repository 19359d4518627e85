// The game scene's cheat menu and its families, read back from the
// developer menu's registry with the developer switch on: the whole menu
// in order against a kept list, the save untouched by building it, and
// each family's entries chosen over the cheat scene's saved game.
#include "app/SceneGameCheatsTestScene.h"

#include "app/Cheats.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/FunctionAction.h"
#include "qf/debug/ValueActions.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/SaveGameClock.h"
#include "game/Time.h"
#include "goals/Hobby.h"
#include "symbols/SymbolConstants.h"
#include "VNStdC/DateTime.h"
#include "TestStringTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {
namespace {

constexpr const char* kCheatMenuGoldenFile = ZT_APP_TESTDATA_DIR "/cheat_menu_paths.txt";

class SceneGameCheatMenuTest : public SceneGameCheatsTest {
public:
    void SetUp() override
    {
        debug::ActionList::Init();
        debug::DebugMenu::SetEnabled(true);
        SceneGameCheatsTest::SetUp();
        // A career with two optional shifts, one without, and a hobby of
        // three levels, all for adults.
        CareerDatabase data;
        serialization::Object shifts = data.Add("CAREER_TEST_SHIFTS", "CAREER");
        shifts.Set("target_age", Symbol("OBJECT_ADULT_ZEB"));
        shifts.Set("description", Symbol("STRING_TEST_SHIFTS"));
        CareerDatabase::AddLevel(shifts, 100, 900, 1700);
        serialization::Array times = MakeRecords(shifts, "times", 2);
        times.GetOrCreateObject(0).Set("description", Symbol("STRING_TEST_EARLY"));
        times.GetOrCreateObject(1).Set("description", Symbol("STRING_TEST_LATE"));
        serialization::Object plain = data.Add("CAREER_TEST_PLAIN", "CAREER");
        plain.Set("target_age", Symbol("OBJECT_ADULT_ZEB"));
        plain.Set("description", Symbol("STRING_TEST_PLAIN"));
        CareerDatabase::AddLevel(plain, 50, 900, 1700);
        serialization::Object hobby = data.Add("HOBBY_TEST_DARTS", "HOBBY");
        hobby.Set("target_age", Symbol("OBJECT_ADULT_ZEB"));
        for (int level = 0; level < 3; ++level)
            CareerDatabase::AddLevel(hobby, 0);
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/cheat_careers.sb", DatabaseImage(data.GetDatabase())));
        m_CareersBefore = CareerFactory::m_Instance;
        m_Careers = std::make_unique<CareerFactory>();
        ASSERT_TRUE(m_Careers->Reload("/tmp/cheat_careers.sb"));
        CareerFactory::m_Instance = m_Careers.get();
        static const bool s_Strings = [] {
            LoadTestStringTable({ { "STRING_TEST_SHIFTS", "Shifts" },
                                  { "STRING_TEST_EARLY", "Early" },
                                  { "STRING_TEST_LATE", "Late" },
                                  { "STRING_TEST_PLAIN", "Plain" } },
                                "cheat_menu_strings.sb");
            return true;
        }();
        (void)s_Strings;
        for (const auto& [id, name] : { std::pair<const char*, const wchar_t*> { "ANN", L"Ann" }, { "BOB", L"Bob" },
                                        { "CID", L"Cid" }, { "DEE", L"Dee" }, { "TOM", L"Tom" } })
            m_Save->GetZebRecord(Symbol(id))->SetFirstName(String(name));
    }

    void TearDown() override
    {
        SceneGameCheatsTest::TearDown();
        CareerFactory::m_Instance = m_CareersBefore;
        m_Careers.reset();
        debug::DebugMenu::SetEnabled(false);
        debug::ActionList::Shutdown();
    }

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
            if (kind && path.compare(0, under.size(), under) == 0)
                text += std::string(kind) + " " + path + "\n";
        }
        return text;
    }

    // Held as the menu holds what it runs: an entry may remove itself.
    static std::shared_ptr<debug::IAction> Find(const std::string& path)
    {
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
        action->OnAction();
        return true;
    }

    // The lines of `after` that `before` lacks, in the order of `after`.
    static std::string Added(const std::string& before, const std::string& after)
    {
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

    std::unique_ptr<CareerFactory> m_Careers;
    CareerFactory* m_CareersBefore = nullptr;
};

TEST_F(SceneGameCheatMenuTest, TheMenuIsRegisteredInItsOrderAndLeavesTheSaveAlone)
{
    m_Save->GetClock().AdjustServerTimeOffsetIncrement(30);
    const std::string before = SaveImage();
    const std::string others = Listing();
    m_Scene->InitCheatMenu();
    EXPECT_EQ(SaveImage(), before);

    const std::string listing = Added(others, Listing());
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
    debug::DebugMenu::SetEnabled(false);
    m_Scene->InitCheatMenu();
    EXPECT_EQ(Listing(), others);
}

TEST_F(SceneGameCheatMenuTest, ADestroyedSceneTakesItsEntriesAlong)
{
    const std::string others = Listing();
    m_Scene->InitCheatMenu();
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
    m_Scene.reset();
    for (const debug::NamedAction& entry : kept)
        if (KindOf(entry.action.get()))
            entry.action->OnAction();
    // What binds the save still runs on it: the last money entry, - 100
    // million, leaves nothing.
    EXPECT_EQ(m_Save->GetMoney(), 0);
}

TEST_F(SceneGameCheatMenuTest, TheTimeOffsetEntryShowsOffsetAndIncrementInHoursAndMinutes)
{
    struct Case {
        int m_Offset;
        int m_Increment;
        const char* m_Label;
    };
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
    const Step steps[] = {
        { "+1 hour", 120, 90 },
        { "+1 hour", 120, 150 },
        { "+5 minutes", 120, 155 },
        { "Reset", 120, 0 },
        { "+7 days", 120, 10080 },
        { "Reset time offset", 120, -120 },
    };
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
    Time::m_Time.SetFixedNowUTC(1797490800);
    struct Case {
        int m_Seconds;
        int m_Minutes;
    };
    const Case cases[] = { { 90, 1 }, { -90, -1 }, { 59, 0 }, { 3600, 60 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Seconds);
        const int before = m_Save->GetClock().GetServerTimeOffsetIncrement();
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
    const auto prefixOf = [this](const char* id) {
        return "Game/Cheats/NPCs/" + std::string(StringToCString(m_Save->GetZebRecord(Symbol(id))->GetName()).c_str()) +
               "/";
    };
    const std::string bob = prefixOf("BOB");
    const std::string eve = prefixOf("EVE");
    ASSERT_EQ(m_Scene->GetZeb(Symbol("EVE")), nullptr);
    for (const char* entry : { "Kill", "Careers/Add", "Careers/Promote", "Careers/Hobbies/HOBBY_TEST_DARTS/Add skill",
                               "Change Age/Tween", "Debug M3G" }) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(Choose(eve + entry));
    }
    EXPECT_FALSE(m_Save->GetZebRecord(Symbol("EVE"))->IsDead());

    // Listing the careers twice adds no hobby to the person; choosing a
    // level item does.
    ZebRecord* record = m_Save->GetZebRecord(Symbol("BOB")).get();
    ASSERT_TRUE(Choose(bob + "Careers/Add"));
    ASSERT_TRUE(Choose(bob + "Careers/Refresh"));
    EXPECT_FALSE(record->GetHobby(Symbol("HOBBY_TEST_DARTS")).IsValid());
    EXPECT_EQ(Listing(bob + "Careers/Hobbies/HOBBY_TEST_DARTS/Set"),
              "action " + bob + "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 0\n" + "action " + bob +
                  "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 1\n" + "action " + bob +
                  "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 2\n");
    ASSERT_TRUE(Choose(bob + "Careers/Hobbies/HOBBY_TEST_DARTS/Set Level 2"));
    EXPECT_EQ(record->GetHobby(Symbol("HOBBY_TEST_DARTS")).GetCurrentLevel(), 2);
}

TEST_F(SceneGameCheatMenuTest, CareerNoneGivesThePlayerTheCareerlessState)
{
    Enter("ANN");
    m_Scene->InitCheatMenu();
    m_Scene->SetCareer(Symbol("CAREER_TEST_PLAIN"), -1);
    ASSERT_TRUE(Choose("Game/Cheats/Career/None"));
    EXPECT_EQ(m_Save->GetZebRecord(Symbol("ANN"))->GetCareerID(), Symbol(CAREER_NONE));
}

TEST_F(SceneGameCheatMenuTest, AddAllZebsOutsideTheTownMapOnlyPays)
{
    m_Scene->InitCheatMenu();
    const int money = m_Save->GetMoney();
    const int points = m_Save->GetLifestylePoints();
    const int value = m_Save->GetTownmapValue();
    ASSERT_TRUE(Choose("Game/Add all zebs"));
    EXPECT_EQ(m_Save->GetMoney(), money + 1000000);
    EXPECT_EQ(m_Save->GetLifestylePoints(), points + 500);
    EXPECT_EQ(m_Save->GetTownmapValue(), value);
}

TEST_F(SceneGameCheatMenuTest, BothForceDollEntriesShowTheOneFlag)
{
    m_Scene->InitCheatMenu();
    const auto fish = std::dynamic_pointer_cast<debug::BoolAction>(Find("Game/Cheats/Hobbies/Fishing/Force dummy fish"));
    const auto doll = std::dynamic_pointer_cast<debug::BoolAction>(Find("Game/Cheats/Hobbies/Wood Working/Force doll"));
    ASSERT_TRUE(fish && doll);
    fish->OnAction();
    EXPECT_TRUE(m_Scene->GetCheatSettings().m_ForceDoll);
    doll->OnAction();
    EXPECT_FALSE(m_Scene->GetCheatSettings().m_ForceDoll);
}

TEST_F(SceneGameCheatMenuTest, TheTutorialFolderOffersEachDisabledTutorialOnce)
{
    ASSERT_EQ(IAppEngine::GetCanvas(), m_Engine.get());
    m_Save->DisableTutorial(Symbol("TUTORIAL_TEST_ONE"));
    m_Save->DisableTutorial(Symbol("TUTORIAL_TEST_TWO"));
    RefreshTutorialCheats("Game/Tutorials/");
    const std::string listed = Listing("Game/Tutorials/");
    EXPECT_NE(listed.find("action Game/Tutorials/Refresh\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("action Game/Tutorials/Undisable TUTORIAL_TEST_ONE\n"), std::string::npos) << listed;
    ASSERT_TRUE(Choose("Game/Tutorials/Undisable TUTORIAL_TEST_ONE"));
    EXPECT_FALSE(m_Save->IsTutorialDisabled(Symbol("TUTORIAL_TEST_ONE")));
    EXPECT_EQ(Listing("Game/Tutorials/Undisable TUTORIAL_TEST_ONE"), "");
    // A refresh lists what is still disabled, each once.
    ASSERT_TRUE(Choose("Game/Tutorials/Refresh"));
    EXPECT_EQ(Listing("Game/Tutorials/Undisable TUTORIAL_TEST_"), "action Game/Tutorials/Undisable TUTORIAL_TEST_TWO\n");
}

} // namespace
} // namespace qf::app::test
