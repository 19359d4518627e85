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
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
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

    static debug::IAction* Find(const std::string& path)
    {
        for (const debug::NamedAction& entry : debug::ActionList::GetActionList().GetEntries())
            if (std::string(entry.name.c_str()) == path && KindOf(entry.action.get()))
                return entry.action.get();
        return nullptr;
    }

    // Chooses the entry; false when there is none.
    static bool Choose(const std::string& path)
    {
        debug::IAction* action = Find(path);
        if (!action)
            return false;
        action->OnAction();
        return true;
    }

    std::string SaveImage() const { return DatabaseImage(m_Save->GetDatabase()); }

    std::unique_ptr<CareerFactory> m_Careers;
    CareerFactory* m_CareersBefore = nullptr;
};

TEST_F(SceneGameCheatMenuTest, TheMenuIsRegisteredInItsOrderAndLeavesTheSaveAlone)
{
    m_Save->GetClock().AdjustServerTimeOffsetIncrement(30);
    const std::string before = SaveImage();
    m_Scene->InitCheatMenu();
    EXPECT_EQ(SaveImage(), before);

    const std::string listing = Listing();
    const char* update = std::getenv("ZT_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(kCheatMenuGoldenFile, std::ios::binary) << listing;
        GTEST_SKIP() << "wrote " << kCheatMenuGoldenFile;
    }
    EXPECT_EQ(listing, zt::ReadFile(kCheatMenuGoldenFile));
}

TEST_F(SceneGameCheatMenuTest, WithoutTheSwitchNothingIsRegistered)
{
    debug::DebugMenu::SetEnabled(false);
    m_Scene->InitCheatMenu();
    EXPECT_EQ(Listing(), "");
}

TEST_F(SceneGameCheatMenuTest, ADestroyedSceneTakesItsEntriesAlong)
{
    m_Scene->InitCheatMenu();
    ASSERT_NE(Listing("Game/"), "");
    m_Scene.reset();
    EXPECT_EQ(Listing(), "");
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

} // namespace
} // namespace qf::app::test
