// The population queries over a small town: who lives, who is controllable,
// who is at a house, the counts, the household tests and the repair; and the
// at-home experience bonus that an action reads from a Zeb's record.
#include "savegame/SaveGameZebsTestSupport.h"

#include "savegame/GameDefinitions.h"
#include "TestAppEngine.h"
#include "definitions/Action.h"
#include "definitions/ActionServices.h"
#include "definitions/ZebObjectTestSupport.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

namespace {

using serialization::Object;
using Texts = std::vector<std::string>;

// Each test gets a fresh town in which nearly every Zeb differs from the others in one respect, so
// that a query with a wrong filter shows up as one id too many or too few.
class SaveGamePopulationTest : public SaveGameZebsTest {
public:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        SaveGame& game = Game();
        // The rows count the Zebs added here beside the player alone: the
        // template's second adult, last in its list, is left out.
        game.GetRoot().GetArray("zebs").Resize(1);
        // The records are rebuilt after the array was cut, so that none is left for the removed
        // adult.
        game.CreateZebRecords(false);
        // The vacant state is what makes LOCKED_5 fail the lock test; the NPC house is unlocked so
        // that its residents pass it.
        AddHouse(game, "HOUSE_LOCKED", "OBJECT_TEST_LOCKED", kVacant);
        AddHouse(game, "HOUSE_NPC", "OBJECT_TEST_NPC", kUnlocked);
        const Symbol adult = MAZDescription::AgeAdult;
        AddZeb(game, "ADULT_2", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexMale);
        // The Object works as a handle on the record's data: the action set through this local
        // variable is what the queries later read from the record.
        Object toddler =
            AddZeb(game, "TODDLER_3", "OBJECT_TODDLER", "HOUSE_PLAYER_HOME", MAZDescription::AgeToddler)->GetZebObject();
        SetRunningAction(toddler, "ACTION_LEAVEAREA", "HOUSE_NPC");
        Object tween =
            AddZeb(game, "TWEEN_4", "OBJECT_TWEEN", "HOUSE_PLAYER_HOME", MAZDescription::AgeTween)->GetZebObject();
        SetRunningAction(tween, "ACTION_LEAVEAREA", "HOUSE_SCHOOL");
        // Alive, adult and of a known type, this Zeb is kept out of the controllable list by its
        // home alone.
        AddZeb(game, "LOCKED_5", "OBJECT_ADULT", "HOUSE_LOCKED", adult);
        AddZeb(game, "DEAD_6", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult)->SetDead(true);
        // The cleaner passes as controllable but is no occupant of the house it is registered in,
        // which tells those two filters apart.
        AddZeb(game, "CLEANER_7", "OBJECT_POOL_CLEANER", "HOUSE_PLAYER_HOME", MAZDescription::AgePoolCleaner);
        AddZeb(game, "CAT_8", "OBJECT_CAT", "HOUSE_PLAYER_HOME", MAZDescription::AgeCat);
        // Home and previous location are the NPC house while the map location is the player's
        // home, so a query that mixes up these fields gives a different answer.
        std::shared_ptr<ZebRecord> travel = AddZeb(game, "TRAVEL_9", "OBJECT_ADULT", "HOUSE_NPC", adult);
        travel->SetMapLocation(Symbol("HOUSE_PLAYER_HOME"));
        travel->SetPreviousLocation(Symbol("HOUSE_NPC"));
        Object travelling = travel->GetZebObject();
        SetRunningAction(travelling, "ACTION_TEST_TRAVEL", "");
        // This Zeb stands where TRAVEL_9 stands but runs no action, so it is still counted as
        // present.
        AddZeb(game, "VISITOR_10", "OBJECT_ADULT", "HOUSE_NPC", adult)->SetMapLocation(Symbol("HOUSE_PLAYER_HOME"));
        // The type has no definition, so this Zeb turns up among the living and fails every test
        // by type.
        AddZeb(game, "UNKNOWN_11", "OBJECT_TEST_UNKNOWN", "HOUSE_PLAYER_HOME", adult);
        // The town as a loaded save sees it.
        m_Town = SaveAndLoad();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so Town() is not
        // called on a null pointer.
        ASSERT_NE(m_Town, nullptr);
    }

    SaveGame& Town() { return *m_Town; }

    // Shared ownership lets the experience test hand the same save to the engine.
    std::shared_ptr<SaveGame> m_Town;
};

TEST_F(SaveGamePopulationTest, ListsKeepTheOrderOfZebsAndTheirDefinitions)
{
    SaveGame& town = Town();
    // Each row holds a label, the ids found and the ids expected. Of eleven records DEAD_6 is not
    // living, which leaves ten; LOCKED_5, CAT_8 and UNKNOWN_11 are not controllable, which leaves
    // seven.
    const std::vector<std::pair<const char*, std::pair<Texts, Texts>>> rows = {
        { "living",
          { IdTexts(town.GetZebIds()),
            { "ZEB_PLAYER_CREATED", "ADULT_2", "TODDLER_3", "TWEEN_4", "LOCKED_5", "CLEANER_7", "CAT_8", "TRAVEL_9",
              "VISITOR_10", "UNKNOWN_11" } } },
        { "controllable",
          { IdTexts(town.GetControllableZebIds()),
            { "ZEB_PLAYER_CREATED", "ADULT_2", "TODDLER_3", "TWEEN_4", "CLEANER_7", "TRAVEL_9", "VISITOR_10" } } },
        { "adults", { IdTexts(town.GetAdultZebIds()),
                      { "ZEB_PLAYER_CREATED", "ADULT_2", "TRAVEL_9", "VISITOR_10" } } },
        { "pets", { IdTexts(town.GetZebIdsByType(Symbol("OBJECT_ABSTRACT_PET"))), { "CAT_8" } } },
        { "occupants of the player's home",
          { IdTexts(town.GetOccupantsOfHouse(Symbol("HOUSE_PLAYER_HOME"))),
            { "ZEB_PLAYER_CREATED", "ADULT_2", "TODDLER_3", "TWEEN_4", "CAT_8" } } },
        { "occupants of the locked house",
          { IdTexts(town.GetOccupantsOfHouse(Symbol("HOUSE_LOCKED"))), { "LOCKED_5" } } },
        { "at the player's home",
          { IdTexts(town.GetZebsAtHouse(Symbol("HOUSE_PLAYER_HOME"))),
            { "ZEB_PLAYER_CREATED", "ADULT_2", "TODDLER_3", "TWEEN_4", "CLEANER_7", "TRAVEL_9", "VISITOR_10" } } },
        { "at the locked house", { IdTexts(town.GetZebsAtHouse(Symbol("HOUSE_LOCKED"))), {} } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.second.first, row.second.second) << row.first;
}

TEST_F(SaveGamePopulationTest, CountsFollowTheirDefinitions)
{
    SaveGame& town = Town();
    const Symbol home("HOUSE_PLAYER_HOME");
    struct Case {
        const char* m_Name;
        int m_Got;
        int m_Expected;
    };
    // The four adults by type are the player, ADULT_2, TRAVEL_9 and VISITOR_10. Two of them live
    // at the home, the other two at the NPC house. The town map count equals the seven
    // controllable Zebs because none of them lives in LIMBO.
    const Case cases[] = {
        { "adult Zebs by type", town.GetZebCountByType(Symbol("OBJECT_ADULT_ZEB")), 4 },
        { "adults living at the home", town.GetAdultCountLivingAtHouse(home), 2 },
        // TRAVEL_9's running action changes the scene.
        { "adults at the home", town.GetAdultCountAtHouse(home), 3 },
        { "toddlers at the home", town.GetToddlerCountAtHouse(home), 1 },
        { "tweens at the home", town.GetTweenCountAtHouse(home), 1 },
        { "infants at the home", town.GetInfantCountAtHouse(home), 0 },
        { "a kind that is no age", town.GetZebTypeCountAtHouse(home, Symbol("OBJECT_CAT")), 0 },
        { "previously at the NPC house", town.GetCountZebsWithPreviousLocation(Symbol("HOUSE_NPC")), 1 },
        { "on the town map", town.GetTownmapZebCount(), 7 },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(entry.m_Got, entry.m_Expected) << entry.m_Name;
}

TEST_F(SaveGamePopulationTest, RecordsAndHouseholdTests)
{
    SaveGame& town = Town();
    // The assertion stops the test before the next line would dereference a null pointer.
    ASSERT_NE(town.GetZebRecord(Symbol("ADULT_2")), nullptr);
    EXPECT_EQ(town.GetZebRecord(Symbol("ADULT_2"))->GetID(), Symbol("ADULT_2"));
    EXPECT_EQ(town.GetZebRecord(Symbol("NOBODY")), nullptr);
    // The town is not const, so as_const is needed to reach the const overload of GetZebRecord.
    EXPECT_EQ(std::as_const(town).GetZebRecord(Symbol("CAT_8"))->GetObjectType(), Symbol("OBJECT_CAT"));
    ASSERT_NE(town.FindDeadZebRecordOfType(Symbol("OBJECT_ADULT_ZEB")), nullptr);
    EXPECT_EQ(town.FindDeadZebRecordOfType(Symbol("OBJECT_ADULT_ZEB"))->GetID(), Symbol("DEAD_6"));
    // DEAD_6 is the one dead record and CAT_8 is alive, so a dead pet must not be found.
    EXPECT_EQ(town.FindDeadZebRecordOfType(Symbol("OBJECT_ABSTRACT_PET")), nullptr);
    ASSERT_NE(town.GetFirstAvailableAdult(), nullptr);
    EXPECT_EQ(town.GetFirstAvailableAdult()->GetID(), Symbol("ZEB_PLAYER_CREATED"));

    EXPECT_EQ(town.GetHouseOccupantOfAbstractType(Symbol("OBJECT_ABSTRACT_PET"), Symbol("HOUSE_PLAYER_HOME")),
              Symbol("OBJECT_CAT"));
    EXPECT_EQ(town.GetHouseOccupantOfAbstractType(Symbol("OBJECT_ABSTRACT_PET"), Symbol("HOUSE_NPC")), Symbol());
    EXPECT_TRUE(town.IsChildLivingAtHouse(Symbol("HOUSE_PLAYER_HOME")));
    // Both residents of the NPC house, TRAVEL_9 and VISITOR_10, are adults.
    EXPECT_FALSE(town.IsChildLivingAtHouse(Symbol("HOUSE_NPC")));
    // The toddler satisfies the babysitting test, although it is already running its leave action:
    // its map location has not changed yet.
    EXPECT_TRUE(town.IsChildAtHouse(Symbol("HOUSE_PLAYER_HOME"), true));
    EXPECT_FALSE(town.IsChildAtHouse(Symbol("HOUSE_NPC"), false));
    // The toddler walks out to the NPC house, the tween to school: only a
    // child that needs babysitting counts.
    EXPECT_TRUE(town.IsChildLeavingTo(Symbol("HOUSE_NPC")));
    EXPECT_FALSE(town.IsChildLeavingTo(Symbol("HOUSE_SCHOOL")));
}

TEST_F(SaveGamePopulationTest, AllBuildingsOnMakesTheLockedHouseControllable)
{
    // The town was built and loaded in SetUp with the house vacant, so this also shows that the
    // switch is read when a query runs and not when the save is loaded.
    Tweaks::ALL_BUILDINGS_ON = true;
    const Texts ids = IdTexts(Town().GetControllableZebIds());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "LOCKED_5"), ids.end());
}

TEST_F(SaveGamePopulationTest, PlayerZebAndHouseholdFlags)
{
    SaveGame& town = Town();
    // This first read fills the cached id, so the check after SetPlayerZeb proves that the setter
    // replaces the cache as well.
    EXPECT_EQ(town.GetPlayerZeb(), Symbol(ZEB_PLAYER_CREATED));
    town.SetPlayerZeb(Symbol("ADULT_2"));
    EXPECT_EQ(town.GetPlayerZeb(), Symbol("ADULT_2"));
    // Reading the key directly goes past the cache and shows that the choice reached the data that
    // is saved.
    EXPECT_EQ(town.GetPlayerData().Get<Symbol>("player_zeb", Symbol()), Symbol("ADULT_2"));
    EXPECT_FALSE(town.GetZebWasDeleted());
    EXPECT_FALSE(town.GetInfantWasAdded());
    EXPECT_FALSE(town.GetNPCWasAdded());
    town.SetZebWasDeleted(true);
    town.SetInfantWasAdded(true);
    town.SetNPCWasAdded(true);
    EXPECT_TRUE(town.GetZebWasDeleted());
    EXPECT_TRUE(town.GetInfantWasAdded());
    EXPECT_TRUE(town.GetNPCWasAdded());
}

TEST_F(SaveGamePopulationTest, PurgeKeepsTheGivenZebAndTheChildren)
{
    SaveGame& town = Town();
    town.PurgeErroneousZebs(Symbol("HOUSE_PLAYER_HOME"), Symbol("ADULT_2"));
    // The player is an adult of the house and not the one to keep. The record can still be looked
    // up, since purging marks it dead without removing it.
    EXPECT_TRUE(town.GetZebRecord(Symbol("ZEB_PLAYER_CREATED"))->IsDead());
    // The children and the cat are spared because they are not adults, and VISITOR_10 because it
    // lives elsewhere, though it stands in the house.
    for (const char* alive : { "ADULT_2", "TODDLER_3", "TWEEN_4", "CAT_8", "VISITOR_10" })
        EXPECT_FALSE(town.GetZebRecord(Symbol(alive))->IsDead()) << alive;
}

TEST_F(SaveGamePopulationTest, SavingWritesTheTownmapZebCount)
{
    ASSERT_TRUE(Town().Save());
    // The default of -1 cannot be a real count, so a missing entry fails the check instead of
    // passing for a number.
    EXPECT_EQ(Town().GetRoot().Get<int32_t>("townmap_zeb_count", -1), 7);
}

TEST_F(SaveGamePopulationTest, AnEmptySaveAnswersNothing)
{
    SaveGame& town = Town();
    // With no records the loops do not run at all, and each query has to fall through to its empty
    // list, zero, null or false.
    RemoveAllZebs(town);
    EXPECT_TRUE(town.GetZebIds().empty());
    EXPECT_TRUE(town.GetControllableZebIds().empty());
    EXPECT_EQ(town.GetTownmapZebCount(), 0);
    EXPECT_EQ(town.GetAdultCountAtHouse(Symbol("HOUSE_PLAYER_HOME")), 0);
    EXPECT_EQ(town.GetFirstAvailableAdult(), nullptr);
    EXPECT_FALSE(town.IsChildAtHouse(Symbol("HOUSE_PLAYER_HOME"), false));
}

// The experience bonus of an action done at home reads the Zeb's record in
// the current save, found by the Zeb's id.
TEST_F(SaveGamePopulationTest, AtHomeExperienceBonusAppliesOnlyAtHome)
{
    // Tweaks values outlive a single test, so the old bonus is kept here and put back at the end.
    const float previousBonus = Tweaks::ZEB_AT_HOME_XP_BONUS;
    Tweaks::ZEB_AT_HOME_XP_BONUS = 1.5f;
    ActionDatabaseBuilder actions;
    // The base of 10 makes the bonus easy to see: 10 times 1.5 gives 15 at home, and 10 remains
    // elsewhere.
    actions.Add("ACTION_TEST_EARN").Set<int32_t>("xp", 10);
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(actions.Get()));
    const Action* earn = factory.GetAction(Symbol("ACTION_TEST_EARN"));
    ASSERT_NE(earn, nullptr);

    TestAppEngine engine;
    // The bonus is looked up in the engine's current save, so this must be the town whose records
    // the cases use.
    engine.SetSaveGame(m_Town);
    InstallDefinitionServices();
    struct Case {
        const char* m_Zeb;
        int m_Expected;
    };
    const Case cases[] = {
        { "ADULT_2", 15 },    // at home
        { "VISITOR_10", 10 }, // visiting the player's home
    };
    for (const Case& entry : cases) {
        // The raw pointer stays valid after the temporary shared pointer is gone, because the
        // town's own list keeps the record alive.
        ZebRecord* record = Town().GetZebRecord(Symbol(entry.m_Zeb)).get();
        FakeZebObject zeb(Symbol(entry.m_Zeb), record);
        // The cast gives the null argument its pointer type, so the choice of overload does not
        // rest on a bare nullptr.
        EXPECT_EQ(earn->GetXP(&zeb, static_cast<IMapObject*>(nullptr)), entry.m_Expected) << entry.m_Zeb;
    }
    // A live Zeb whose record the save does not hold gets no bonus.
    ZebRecord stranger(&Town(), Town().GetDatabasePointer(), NewZeb("ZEB_TEST_STRANGER"));
    FakeZebObject zeb(Symbol("ZEB_TEST_STRANGER"), &stranger);
    EXPECT_EQ(earn->GetXP(&zeb, static_cast<IMapObject*>(nullptr)), 10);

    // Default services replace the installed ones while the local engine still exists, so later
    // tests do not inherit this setup.
    InstallActionServices(ActionServices());
    Tweaks::ZEB_AT_HOME_XP_BONUS = previousBonus;
}

} // namespace

} // namespace qf::app::test
