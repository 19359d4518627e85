// Households growing from the scene: an adult moving into a house, a baby in
// a cot, pets bought for a house and the free dog of a goal.
#include "app/SceneGamePeopleTestLot.h"

#include "MessageBoxTestSupport.h"
#include "ZebLoaderTestSupport.h"

#include "savegame/GoalList.h"
#include "savegame/HouseRecord.h"
#include "savegame/MotiveKeeper.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/WatcherList.h"
#include "savegame/ZebRecord.h"
#include "data/Triggers.h"
#include "game/Random.h"
#include "goals/Goal.h"
#include "goals/Watcher.h"
#include "goals/live/GoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"
#include "ui/dialogs/MessageBox.h"
#include "worldview/ui/HUDLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {
namespace {

// A house other than the one shown. Adults sent there are not at home, and a pet bought for it is
// recorded in the save but not placed on the lot.
constexpr const char* kHouseholdOtherHouse = "HOUSE_OTHER";

// Adds to the people's lot the houses, cats and dogs these tests need, and short ways to read the
// save. The tests compare what a call leaves in three places: the save's records, the objects on
// the lot and the editors opened on them.
class SceneGameHouseholdTest : public SceneGamePeopleTest {
public:
    void AddLotTypes(ObjectsDatabaseBuilder& types, SceneTestObjectTypes& lot) override
    {
        const int32_t zeb = lot.ZebFlag();
        const int32_t object = lot.ObjectFlag();
        lot.Add("OBJECT_ADULT_ZEB", "OBJECT_ADULT", zeb);
        lot.Add("OBJECT_ABSTRACT_NPC_HOUSE", nullptr, 0);
        lot.Add("OBJECT_TEST_NPC_HOUSE", "OBJECT_ABSTRACT_NPC_HOUSE", object);
        lot.Add("OBJECT_MM_PLAYER_HOME", nullptr, object);
        lot.Add("OBJECT_TEST_SHOP", nullptr, object);
        lot.Add("OBJECT_ABSTRACT_PET", "OBJECT_ABSTRACT_ZEB", zeb);
        lot.Add("OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_PET", zeb);
        lot.Add("OBJECT_TEST_CAT", "OBJECT_ABSTRACT_CAT", zeb);
        types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_PET").Set<bool>("abstract", true);
        auto dog = [&](const char* id, const char* parent, int32_t level, bool abstract) {
            serialization::Object entry = types.AddType(id, parent);
            entry.Set<int32_t>("flags", zeb);
            entry.Set<int32_t>("unlocked_at_level", level);
            entry.Set<bool>("abstract", abstract);
        };
        // Each breed here has a reason to be drawn or refused. The puppy and the level 2 dog may
        // be drawn; level 3 is past the cap, level 9 is locked, the small one is abstract, and the
        // greyhound is refused both by itself and through its pup, whose parent it is.
        dog("OBJECT_DOG_GREYHOUND", "OBJECT_ABSTRACT_DOG", 0, false);
        dog("OBJECT_TEST_DOG_PUPPY", "OBJECT_ABSTRACT_DOG", 0, false);
        dog("OBJECT_TEST_DOG_LEVEL2", "OBJECT_ABSTRACT_DOG", 2, false);
        dog("OBJECT_TEST_DOG_LEVEL3", "OBJECT_ABSTRACT_DOG", 3, false);
        dog("OBJECT_TEST_DOG_LOCKED", "OBJECT_ABSTRACT_DOG", 9, false);
        dog("OBJECT_TEST_DOG_SMALL", "OBJECT_ABSTRACT_DOG", 0, true);
        dog("OBJECT_TEST_DOG_GREYHOUND_PUP", "OBJECT_DOG_GREYHOUND", 0, false);
    }

    void SetUp() override
    {
        SceneGamePeopleTest::SetUp();
        // Level 4 lies above 3 and below 9, so the level 3 dog is unlocked and it takes the free
        // dog's own cap of 2 to keep it out.
        m_Save->SetMetascoreLevel(4);
    }

    MessageBoxTestApplication m_Boxes;

    // The ids of the save's people, in its order.
    std::vector<std::string> ZebIds() const
    {
        std::vector<std::string> ids;
        for (const Symbol& id : m_Save->GetZebIds())
            ids.emplace_back(id.c_str());
        return ids;
    }

    std::shared_ptr<ZebRecord> Record(const Symbol& id) const { return m_Save->GetZebRecord(id); }

    // A watcher counting people of the type for the goal.
    void Watch(const char* goal, const char* type)
    {
        Watcher watcher;
        watcher.m_GoalID = Symbol(goal);
        watcher.m_WatcherType = Symbol(WATCHERTYPE_ZEBSOFTYPE);
        // The target of 10 is well above the single pet a case adds, so the watcher does not reach
        // its target before its count is read.
        watcher.m_Count = 10;
        watcher.m_CurrentCount = 0;
        watcher.m_Conditional = Symbol(type);
        m_Save->GetGoalList().GetWatcherList().AddWatcher(watcher);
    }
    int Watched(const char* goal) const { return m_Save->GetGoalList().GetWatcherList().GetCount(Symbol(goal)); }
};

TEST_F(SceneGameHouseholdTest, ANewAdultIsMadeOnlyOnceTheGameUIHasSwitchedAndIsThePlayerAtOnce)
{
    struct Case {
        const char* what;
        uint32_t shownMode;
        bool madeAtOnce;
    } cases[] = {
        { "from the town map", SceneGame::kGameModeTownMap, false },
        // No switch runs, so nothing waits for one.
        { "from the mode it switches to", 0, true },
    };
    for (const Case& c : cases) {
        SetUpForCase();
        GameLayer gameLayer;
        gameLayer.GoToGameMode(c.shownMode);
        // The mode asked for is taken on in an update, so this frame puts the layer in the case's
        // mode before the adult is asked for. From mode 0 the later switch to 0 has nothing to do.
        gameLayer.OnUpdate(Timestep(16));
        m_World->AddTownHouse({ Symbol(kHome), Symbol("OBJECT_MM_PLAYER_HOME"), nullptr, m_House });
        LotObject* building = Place("OBJECT_MM_PLAYER_HOME", "home", Tile(1, 1, 0));
        const std::vector<std::string> before = ZebIds();
        // MakeNewZebID gives the next free id. Asked just before the call, it is the id the new
        // adult must get, so the record can be found without a return value.
        const Symbol expected = m_Save->MakeNewZebID("ADULT_{0}");

        m_Scene->CreateNewZeb(building, 2, 150);
        if (!c.madeAtOnce) {
            EXPECT_EQ(ZebIds(), before) << c.what << ": nobody before the switch";
        }
        EXPECT_NE(gameLayer.GetHUDLayer()->GetHideFlags() & HUDLayer::kHideNewZeb, 0u) << c.what;
        EXPECT_EQ(gameLayer.GetTargetGameMode(), 0u) << c.what;

        // This frame carries out the switch to mode 0, and with it the creation that was waiting.
        gameLayer.OnUpdate(Timestep(16));
        ASSERT_NE(Record(expected), nullptr) << c.what;
        EXPECT_EQ(m_Save->GetPlayerZeb(), expected) << c.what;
        EXPECT_EQ(Record(expected)->GetHome(), Symbol(kHome)) << c.what;
        EXPECT_EQ(Record(expected)->GetMapLocation(), Symbol(kHome)) << c.what;
        EXPECT_TRUE(Record(expected)->IsAdult()) << c.what << ": the editor's default looks";
        LotZeb* zeb = m_Scene->Zeb(expected.c_str());
        ASSERT_NE(zeb, nullptr) << c.what;
        ASSERT_EQ(zeb->m_Editors.size(), 1u) << c.what;
        EXPECT_EQ(zeb->m_Editors[0].m_Randomise, SceneGame::kRandomiseNewAdult) << c.what;
        EXPECT_EQ(zeb->m_Editors[0].m_CurrencyKind, 2) << c.what;
        EXPECT_EQ(zeb->m_Editors[0].m_Amount, 150) << c.what;
        // Undo the move-in house for the next case.
        zeb->m_Editors[0].m_Close();
        // The new adult was made the player, so ANN is put back; a later case would otherwise
        // start with the wrong player.
        m_Save->SetPlayerZeb(Symbol("ANN"));
    }
}

TEST_F(SceneGameHouseholdTest, TheSaveWaitsWhileTheNewAdultsEditorIsOpen)
{
    m_World->AddTownHouse({ Symbol(kHome), Symbol("OBJECT_MM_PLAYER_HOME"), nullptr, m_House });
    LotObject* building = Place("OBJECT_MM_PLAYER_HOME", "home", Tile(1, 1, 0));
    const SaveGame::HouseRecordPointer house = m_Save->GetHouseRecord(Symbol(kHome));
    ASSERT_NE(house, nullptr);
    // The house gets a surname and both build triggers first, so the move-in can be seen to clear
    // them. Without these lines the empty surname and the inactive triggers below would prove
    // nothing.
    house->SetSurname(String(L"Lake"));
    Triggers::Get().AddPermanent(Symbol(EVENT_HOUSE_BUILT));
    Triggers::Get().AddPermanent(Symbol(EVENT_BUILDING_BUILT));

    const Symbol id = m_Scene->MoveInNPC(building, true, 0, 0);
    ASSERT_NE(id, Symbol());
    EXPECT_EQ(m_Save->GetNPCMoveInHouse(), Symbol(kHome));
    // While the editor is open the house is noted as the move-in house and saving is refused, so
    // the person cannot be saved before the editor is done.
    EXPECT_FALSE(m_Engine->CanSaveNow());
    EXPECT_EQ(house->GetSurname(), String());
    EXPECT_FALSE(Triggers::Get().IsActive(Symbol(EVENT_HOUSE_BUILT), Triggers::s_empty));
    EXPECT_FALSE(Triggers::Get().IsActive(Symbol(EVENT_BUILDING_BUILT), Triggers::s_empty));

    LotZeb* zeb = m_Scene->Zeb(id.c_str());
    ASSERT_NE(zeb, nullptr);
    ASSERT_EQ(zeb->m_Editors.size(), 1u);
    zeb->m_Editors[0].m_Close();
    EXPECT_EQ(m_Save->GetNPCMoveInHouse(), Symbol());
}

TEST_F(SceneGameHouseholdTest, AMoveInWithoutEditorOrHouseAndOtherObjectsAreHandledAsTheyShould)
{
    GameLayer gameLayer;
    m_World->AddTownHouse({ Symbol(kHome), Symbol("OBJECT_MM_PLAYER_HOME"), nullptr, m_House });
    LotObject* home = Place("OBJECT_MM_PLAYER_HOME", "home", Tile(1, 1, 0));
    LotObject* shop = Place("OBJECT_TEST_SHOP", "shop", Tile(2, 2, 0));
    // It has the type of a house but is not registered with AddTownHouse, unlike the home above.
    // That is what makes the move-in below give an empty id.
    LotObject* stranger = Place("OBJECT_TEST_NPC_HOUSE", "npc", Tile(3, 3, 0));
    const std::vector<std::string> before = ZebIds();

    // Not a house: the game UI is left alone.
    m_Scene->CreateNewZeb(shop, 0, 0);
    m_Scene->CreateNewZeb(nullptr, 0, 0);
    EXPECT_EQ(gameLayer.GetHUDLayer()->GetHideFlags() & HUDLayer::kHideNewZeb, 0u);
    // A house whose building no house of the town has: nobody moves in.
    EXPECT_EQ(m_Scene->MoveInNPC(stranger, true, 0, 0), Symbol());
    EXPECT_EQ(ZebIds(), before);
    EXPECT_EQ(m_Save->GetPlayerZeb(), Symbol("ANN"));

    // The developer's fill of houses: no editor, so the house stays named.
    const Symbol id = m_Scene->MoveInNPC(home, false, 0, 0);
    ASSERT_NE(id, Symbol());
    EXPECT_TRUE(m_Scene->Zeb(id.c_str())->m_Editors.empty());
    EXPECT_EQ(m_Save->GetNPCMoveInHouse(), Symbol(kHome));
}

TEST_F(SceneGameHouseholdTest, NeighboursMovingInAreAdultsOfEitherSex)
{
    m_World->AddTownHouse({ Symbol(kHome), Symbol("OBJECT_MM_PLAYER_HOME"), nullptr, m_House });
    LotObject* home = Place("OBJECT_MM_PLAYER_HOME", "home", Tile(1, 1, 0));
    Random::Seed(11);
    std::set<std::string> sexes;
    // Up to 16 moves, ended once both sexes have come up. The fixed seed makes the draws the same
    // on each run, so the test does not fail by chance.
    for (int move = 0; move < 16 && sexes.size() < 2; ++move) {
        const Symbol id = m_Scene->MoveInNPC(home, false, 0, 0);
        const std::shared_ptr<const ZebRecord> record = std::as_const(*m_Save).GetZebRecord(id);
        ASSERT_NE(record, nullptr);
        const MAZDescription looks = record->GetMAZDescription(MAZDescription::Default);
        EXPECT_EQ(looks.m_Age, MAZDescription::AgeAdult);
        sexes.insert(looks.m_Sex.c_str());
    }
    EXPECT_EQ(sexes, (std::set<std::string> { MAZDescription::SexFemale.c_str(), MAZDescription::SexMale.c_str() }));
}

TEST_F(SceneGameHouseholdTest, ABabyIsMadeInTheCotWithTutorialNeedsOnlyUnderTheBabyTutorial)
{
    const Symbol motives[] = { Symbol(MOTIVE_HYGIENE), Symbol(MOTIVE_BLADDER), Symbol(MOTIVE_HUNGER),
                               Symbol(MOTIVE_ENERGY),  Symbol(MOTIVE_FUN),     Symbol(MOTIVE_SOCIAL) };
    struct Case {
        const char* what;
        bool tutorial;
        float hygiene;
        float others;
    } cases[] = {
        { "without the tutorial goal", false, 0.8f, 0.8f },
        { "in the baby tutorial", true, 0.0f, 0.5f },
    };
    for (const Case& c : cases) {
        SetUpForCase();
        GameLayer gameLayer;
        // The scene's hook gives the new record its six needs at 0.8. A level still at 0.8
        // afterwards was left alone, while 0 for hygiene or 0.5 for the others was set by the
        // scene for the tutorial.
        m_Scene->m_OnNewZeb = [&motives](ZebRecord& record) {
            for (const Symbol& motive : motives)
                record.GetMotiveKeeper().AddMotive(motive, 0.8f);
        };
        if (c.tutorial) {
            m_Save->GetGoalList().GetMainGoalList().AddActiveGoal(Symbol(GOAL_TUTE_HAVE_BABY), 0);
        }
        LotObject* cot = Place("OBJECT_TEST_COT", "cot", Tile(3, 4, 0));
        // The cot stands on (3, 4) but its benchtop is over (5, 6), so the two cannot be mixed up:
        // the baby's place must come from the benchtop, and its facing of 3 from the cot.
        cot->m_Benchtop = TileToWorld(Tile(5, 6, 0));
        cot->SetFacing(3);
        const Symbol id = m_Save->MakeNewZebID("CHILD_{0}");

        m_Scene->CreateChildZeb(cot);
        const std::shared_ptr<ZebRecord> record = Record(id);
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_TRUE(record->IsInfant()) << c.what;
        EXPECT_EQ(record->GetHome(), Symbol(kHome)) << c.what;
        EXPECT_EQ(record->GetMapLocation(), Symbol(kHome)) << c.what;
        // The place is read out of the person's record, not from the person on the lot, so it
        // shows what was stored.
        const ObjectRecord place(record->GetObjectRecordObject());
        EXPECT_EQ(place.GetPosition(), Tile(5, 6, 0)) << c.what;
        EXPECT_EQ(place.GetFacingEnum(), 3) << c.what;
        EXPECT_FLOAT_EQ(record->GetMotiveLevel(Symbol(MOTIVE_HYGIENE)), c.hygiene) << c.what;
        for (const Symbol& motive : motives) {
            if (motive != Symbol(MOTIVE_HYGIENE)) {
                EXPECT_FLOAT_EQ(record->GetMotiveLevel(motive), c.others) << c.what << " " << motive.c_str();
            }
        }
        EXPECT_TRUE(m_Engine->IsSavePending()) << c.what;
        EXPECT_NE(gameLayer.GetHUDLayer()->GetHideFlags() & HUDLayer::kHideNewZeb, 0u) << c.what;
        EXPECT_EQ(gameLayer.GetTargetGameMode(), 0u) << c.what;
        LotZeb* baby = m_Scene->Zeb(id.c_str());
        ASSERT_NE(baby, nullptr) << c.what;
        ASSERT_EQ(baby->m_Editors.size(), 1u) << c.what;
        EXPECT_EQ(baby->m_Editors[0].m_Randomise, SceneGame::kRandomiseNewBaby) << c.what;
        EXPECT_EQ(baby->m_Editors[0].m_Amount, 0) << c.what;
        EXPECT_TRUE(m_Boxes.Boxes().empty()) << c.what;
    }
}

TEST_F(SceneGameHouseholdTest, ACotWithoutAnAdultAtHomeGivesTheMessageAndNoBaby)
{
    for (const std::shared_ptr<ZebRecord>& record : m_Save->GetZebRecords()) {
        // The adults keep their home but are elsewhere now, so the refusal turns on who is present
        // and not on who lives there.
        if (record->IsAdult() && record->GetMapLocation() == Symbol(kHome))
            record->SetMapLocation(Symbol(kHouseholdOtherHouse));
    }
    LotObject* cot = Place("OBJECT_TEST_COT", "cot", Tile(3, 4, 0));
    LotObject* lamp = Place("OBJECT_TEST_LAMP", "lamp", Tile(5, 5, 0));
    const std::vector<std::string> before = ZebIds();

    // The lamp goes first, while no box is open, so silence for it and the single box for the cot
    // can be told apart.
    m_Scene->CreateChildZeb(lamp);
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << "not a cot: silence";
    m_Scene->CreateChildZeb(cot);
    EXPECT_EQ(ZebIds(), before);
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    MessageBoxDialog& box = *m_Boxes.Boxes()[0];
    EXPECT_EQ(MessageBoxTestApplication::TextID(box, "TITLE"), Symbol(STRING_ADD_BABY_TITLE));
    EXPECT_EQ(MessageBoxTestApplication::Text(box, "PROMPT"),
              MessageBoxTestApplication::Localized(Symbol(STRING_BABY_NO_ADULT_PRESENT)));
    EXPECT_EQ(MessageBoxTestApplication::ClickAndHear(box, "BTN_DISMISS"),
              std::vector<std::string> { "sound/ui/generic/selectitem" });
    EXPECT_FALSE(m_Engine->IsSavePending());
}

TEST_F(SceneGameHouseholdTest, PetsCountThreeTimesAndOnlyThoseOfTheHouseShownArePlaced)
{
    struct Case {
        const char* what;
        bool cat;
        const char* home;
        const char* type;
        const char* kind;
        bool placed;
    } cases[] = {
        { "a cat for the player's home", true, "", "OBJECT_TEST_CAT", "OBJECT_ABSTRACT_CAT", true },
        { "a cat for another household", true, kHouseholdOtherHouse, "OBJECT_TEST_CAT", "OBJECT_ABSTRACT_CAT", false },
        { "a dog for the house shown", false, kHome, "OBJECT_TEST_DOG_PUPPY", "OBJECT_ABSTRACT_DOG", true },
    };
    for (const Case& c : cases) {
        SetUpForCase();
        // Watchers from the case before are taken away so that the counts start from 0 again; the
        // goals' names are the keys.
        m_Save->GetGoalList().GetWatcherList().RemoveWatcher(Symbol("GOAL_TEST_OWN"));
        m_Save->GetGoalList().GetWatcherList().RemoveWatcher(Symbol("GOAL_TEST_KIND"));
        m_Save->GetGoalList().GetWatcherList().RemoveWatcher(Symbol("GOAL_TEST_PET"));
        // One pet must count for its own type, for its kind and for pets at large, following the
        // chain of parent types. For the cat these are OBJECT_TEST_CAT, OBJECT_ABSTRACT_CAT and
        // OBJECT_ABSTRACT_PET.
        Watch("GOAL_TEST_OWN", c.type);
        Watch("GOAL_TEST_KIND", c.kind);
        Watch("GOAL_TEST_PET", "OBJECT_ABSTRACT_PET");
        Place("OBJECT_TOWN", "town", Tile(8, 8, 0));
        const Symbol id = m_Save->MakeNewZebID(c.cat ? "CAT_{0}" : "DOG_{0}");

        ZebObject* pet = c.cat ? m_Scene->AddCat(Symbol(c.home), Symbol(c.type))
                               : m_Scene->AddDog(Symbol(c.home), Symbol(c.type));
        ASSERT_NE(pet, nullptr) << c.what;
        EXPECT_EQ(pet->GetID(), id) << c.what;
        const std::shared_ptr<ZebRecord> record = Record(id);
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_EQ(record->GetObjectType(), Symbol(c.type)) << c.what;
        // An empty home means the player's own, so the first case expects kHome; the others expect
        // the home they gave.
        EXPECT_EQ(record->GetHome(), Symbol(*c.home ? c.home : kHome)) << c.what;
        EXPECT_EQ(record->GetMAZDescription(MAZDescription::Default),
                  m_Scene->GetMAZDescriptionFromType(Symbol(c.type)))
            << c.what;
        EXPECT_EQ(record->GetMapLocation(), record->GetHome()) << c.what;
        EXPECT_EQ(Watched("GOAL_TEST_OWN"), 1) << c.what;
        EXPECT_EQ(Watched("GOAL_TEST_KIND"), 1) << c.what;
        EXPECT_EQ(Watched("GOAL_TEST_PET"), 1) << c.what;
        // A pet for the house shown goes through the loader and is on the lot only once the loads
        // are finished. One for another household has its record and its object but is not queued,
        // so nothing is pending and it is not found among the active.
        EXPECT_EQ(ZebLoader::GetInstance()->GetPendingCount(), c.placed ? 1 : 0) << c.what;
        ASSERT_TRUE(FinishZebLoads()) << c.what;
        EXPECT_EQ(m_Scene->FindActiveZeb(id) != nullptr, c.placed) << c.what;
    }
}

TEST_F(SceneGameHouseholdTest, TheFreeDogIsNeverAGreyhoundNorAboveLevelTwoAndOnlyOnAHouseLot)
{
    std::map<std::string, int> chosen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // A lot with a dog gets no free one, so each seed needs a lot set up anew; otherwise the
        // second draw would add nobody.
        SetUpForCase();
        // Seeds spread over the generator's range: small seeds start alike.
        Random::Seed(seed * 2654435761u);
        const Symbol id = m_Save->MakeNewZebID("DOG_{0}");
        m_Scene->AddDogRandom();
        const std::shared_ptr<ZebRecord> record = Record(id);
        ASSERT_NE(record, nullptr) << seed;
        ++chosen[record->GetObjectType().c_str()];
        EXPECT_TRUE(m_Engine->IsSavePending()) << seed;
    }
    // Only the unlocked breeds up to level 2 that are no greyhound are drawn.
    for (const auto& [type, count] : chosen)
        EXPECT_TRUE(type == "OBJECT_TEST_DOG_PUPPY" || type == "OBJECT_TEST_DOG_LEVEL2") << type << " " << count;
    // Both breeds have to come up in 40 draws, which shows that level 2 itself is allowed and that
    // the choice is not fixed. The index operator adds a 0 for a breed never drawn, so a missing
    // one fails as 0; that is why these checks come after the loop over the map.
    EXPECT_GT(chosen["OBJECT_TEST_DOG_LEVEL2"], 0);
    EXPECT_GT(chosen["OBJECT_TEST_DOG_PUPPY"], 0);
}

TEST_F(SceneGameHouseholdTest, TheFreeDogSkipsALotWithADogAndOnlySavesOnTheTownMap)
{
    struct Case {
        const char* what;
        bool dogOnLot;
        bool townMap;
        bool saves;
    } cases[] = {
        { "a dog on the lot", true, false, false },
        { "the town map", false, true, true },
    };
    for (const Case& c : cases) {
        SetUpForCase();
        if (c.dogOnLot)
            Place("OBJECT_TEST_DOG_PUPPY", "rex", Tile(4, 4, 0));
        // Starting the scene again moves it to the town map, where there is no house lot for a
        // dog. It comes before the ids are noted, so the comparison covers the draw alone.
        if (c.townMap)
            m_Scene->Start(98, SceneGame::kStateLoadingChange);
        const std::vector<std::string> before = ZebIds();
        m_Scene->AddDogRandom();
        EXPECT_EQ(ZebIds(), before) << c.what;
        // Neither case adds a dog, so the ids alone cannot tell them apart. The lot with a dog
        // ends without a save asked for, while the town map still asks for one.
        EXPECT_EQ(m_Engine->IsSavePending(), c.saves) << c.what;
    }
}

} // namespace
} // namespace qf::app::test
