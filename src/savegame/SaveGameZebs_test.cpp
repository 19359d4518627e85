// Creating Zebs: the record list mirrored from "zebs", new ids that never
// clash, the new Zeb object, voices, and new children.
#include "savegame/SaveGameZebsTestSupport.h"

#include "savegame/ZebRelationship.h"
#include "game/Random.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

namespace {

using serialization::Array;
using serialization::Object;

// The first number tried is the record count plus one, and it moves up while the id is taken. With
// ADULT_1, ADULT_4 and CAT_2 there are three records, so the search starts at ADULT_4, finds it
// taken and returns ADULT_5. The free ADULT_2 and ADULT_3 below the start are passed over.
TEST_F(SaveGameZebsTest, NewIdsStartAfterTheRecordsAndStepOverTakenNumbers)
{
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Ids;
        const char* m_Pattern;
        const char* m_Expected;
    };
    const Case cases[] = {
        { "seven records", { "Z_1", "Z_2", "Z_3", "Z_4", "Z_5", "Z_6", "Z_7" }, "CAT_{0}", "CAT_8" },
        { "a higher number of the pattern is taken", { "ADULT_1", "ADULT_4", "CAT_2" }, "ADULT_{0}", "ADULT_5" },
        { "a run of taken numbers", { "DOG_2", "DOG_3", "DOG_4" }, "DOG_{0}", "DOG_5" },
        { "no records", {}, "GHOST_{0}", "GHOST_1" },
        // Nothing to step over: the one id comes back rather than a search
        // without end.
        { "a pattern without a number", { "FISH", "FISH_2" }, "FISH", "FISH" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.m_Name);
        // The starting number depends on how many records exist, so records left from the previous
        // case would shift the expected id.
        RemoveAllZebs(Game());
        for (const char* id : entry.m_Ids)
            Game().CreateZebRecord(Symbol(id), Symbol("OBJECT_ADULT"));
        EXPECT_EQ(Game().MakeNewZebID(entry.m_Pattern), Symbol(entry.m_Expected));
    }
}

TEST_F(SaveGameZebsTest, ANewZebIsAppendedToZebsAndToTheListWithItsFields)
{
    // The size before the call is also the index at which the appended Zeb has to appear, which is
    // how it is fetched from the array below.
    const int before = Game().GetRoot().GetArray("zebs").Size();
    const std::shared_ptr<ZebRecord> record = Game().CreateZebRecord(Symbol("ADULT_9"), Symbol("OBJECT_ADULT"));

    const Array zebs = Game().GetRoot().GetArray("zebs");
    ASSERT_EQ(zebs.Size(), before + 1);
    ASSERT_EQ(int(Game().GetZebRecords().size()), before + 1);
    EXPECT_EQ(Game().GetZebRecords().back(), record);
    const Object zeb = zebs.GetObject(before);
    // The record has to stand for the array's own entry, so that what is set through the record is
    // what a save stores.
    EXPECT_EQ(record->GetZebObject(), zeb);
    EXPECT_EQ(zeb.Get<Symbol>("zebid", Symbol()), Symbol("ADULT_9"));
    EXPECT_EQ(zeb.Get<Symbol>("objectType", Symbol()), Symbol("OBJECT_ADULT"));
    EXPECT_EQ(zeb.GetArray("goal_list").Size(), 5);
    EXPECT_EQ(zeb.GetArray("traits").Size(), 5);
    for (const char* empty : { "action_log", "motives", "career_levels", "buffs", "watcher_list", "perks",
                               "relationships" }) {
        // The field is checked as well as the size, so that an array that was not created cannot
        // pass for an empty one, whatever GetArray makes of an absent field.
        EXPECT_TRUE(zeb.HasField(empty)) << empty;
        EXPECT_EQ(zeb.GetArray(empty).Size(), 0) << empty;
    }
    for (const char* object : { "career_extra", "event_extra", "object_record", "zeb_persistence" })
        EXPECT_TRUE(zeb.GetObject(object).IsValid()) << object;
    EXPECT_TRUE(record->BuffsEnabled());
    // The default is the opposite of the expected value, so a missing field fails the check. The
    // "x" for the name and the empty symbols above work the same way.
    EXPECT_FALSE(zeb.GetObject("zeb_persistence").Get<bool>("valid", true));
    EXPECT_TRUE(zeb.Get<String>("name", StringFromCString("x")).empty());
    // Nobody has placed it yet: it lives in LIMBO, without a career.
    EXPECT_EQ(record->GetHome(), Symbol(LIMBO));
    EXPECT_EQ(zeb.GetObject("event_extra").Get<Symbol>("map_location", Symbol()), Symbol(LIMBO));
    EXPECT_FALSE(zeb.GetObject("career").IsValid());
    // The lookup by id has to find the new record at once, without a rebuild of the list in
    // between.
    EXPECT_EQ(Game().GetZebRecord(Symbol("ADULT_9")), record);
}

TEST_F(SaveGameZebsTest, PetsGetTheirFixedVoiceAndPeopleADrawBelowTheVoiceCount)
{
    struct Case {
        const char* m_Type;
        int m_Expected; // -1: any voice below the count
    };
    const Case cases[] = {
        { "OBJECT_DOG_ROBOT", 1 },
        { "OBJECT_CAT", 0 },
        { "OBJECT_ADULT", -1 },
        { "OBJECT_UNKNOWN_TYPE", -1 },
    };
    // A fixed seed makes the draws repeatable. With four voices and 64 draws, a given voice is
    // missed with a chance of about one in a hundred million, so seeing all four is a fair demand
    // on an even draw.
    Random::Seed(11);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.m_Type);
        std::vector<bool> seen(4, false);
        for (int draw = 0; draw < 64; ++draw) {
            // Records of earlier draws stay in the game, so a fresh id is needed for each one; the
            // number simply climbs.
            const Symbol id = Game().MakeNewZebID("TEST_{0}");
            const int voice = Game().CreateZebRecord(id, Symbol(entry.m_Type))->GetVoice();
            if (entry.m_Expected >= 0) {
                ASSERT_EQ(voice, entry.m_Expected);
                continue;
            }
            // The range is asserted before the voice is used as an index, because seen has exactly
            // four entries and a larger voice would write past them.
            ASSERT_GE(voice, 0);
            ASSERT_LT(voice, 4);
            seen[size_t(voice)] = true;
        }
        if (entry.m_Expected < 0) {
            EXPECT_EQ(seen, std::vector<bool>(4, true));
        }
    }
}

TEST_F(SaveGameZebsTest, WithoutAudioDataEveryVoiceIsTheFirst)
{
    // With a count of zero there is no range to draw from, so the voice has to fall back to 0
    // instead of being drawn. Eight records are made so that one lucky draw cannot pass for the
    // fallback.
    m_Audio.SetNumZebVoices(0);
    for (int draw = 0; draw < 8; ++draw)
        EXPECT_EQ(Game().CreateZebRecord(Game().MakeNewZebID("ADULT_{0}"), Symbol("OBJECT_ADULT"))->GetVoice(), 0);
}

// CreateZebRecords builds one record for each entry of "zebs", in the same order. Its flag decides
// whether the entries are also initialised: with false the loaded object is left as it is, with
// true its event_extra receives a map_location taken from "home".
TEST_F(SaveGameZebsTest, RebuildingTheListInitialisesOnlyWhenAsked)
{
    Object zeb = NewZeb("ZEB_TEST_LOADED");
    zeb.Set("home", Symbol("HOUSE_PLAYER_HOME"));
    Game().CreateZebRecords(false);
    const Array zebs = Game().GetRoot().GetArray("zebs");
    ASSERT_EQ(Game().GetZebRecords().size(), size_t(zebs.Size()));
    for (int index = 0; index < zebs.Size(); ++index)
        EXPECT_EQ(Game().GetZebRecords()[size_t(index)]->GetZebObject(), zebs.GetObject(index));
    // This has to be checked before the second call, which fills the field in the same object.
    EXPECT_FALSE(zeb.GetObject("event_extra").HasField("map_location"));

    Game().CreateZebRecords(true);
    EXPECT_EQ(zeb.GetObject("event_extra").Get<Symbol>("map_location", Symbol()), Symbol("HOUSE_PLAYER_HOME"));
}

// One parent id names no record and the other is empty, so there is no look to inherit. Age and
// sex come from the arguments, the object type follows from the age, and the hair stays empty.
TEST_F(SaveGameZebsTest, ATweenWithoutKnownParentsHasItsAgeSexAndSchoolClothes)
{
    const std::shared_ptr<ZebRecord> child =
        Game().CreateChildZebRecord(Symbol("CHILD_1"), MAZDescription::AgeTween, Symbol("NOBODY_1"), Symbol(),
                                    Symbol("HOUSE_PLAYER_HOME"), false, MAZDescription::SexMale);
    EXPECT_EQ(child->GetObjectType(), Symbol(OBJECT_TWEEN));
    const MAZDescription look = child->GetMAZDescription(MAZDescription::Default);
    EXPECT_EQ(look.m_Age, MAZDescription::AgeTween);
    EXPECT_EQ(look.m_Sex, MAZDescription::SexMale);
    EXPECT_EQ(look.m_Torso, Symbol("school"));
    EXPECT_EQ(look.m_Legs, Symbol("school"));
    EXPECT_EQ(look.m_Hair, Symbol());
    EXPECT_EQ(child->GetHome(), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_TRUE(child->BuffsEnabled());
}

TEST_F(SaveGameZebsTest, AChildWithOneKnownParentStartsFromThatParentsLook)
{
    const std::shared_ptr<ZebRecord> parent = Game().GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
    ASSERT_NE(parent, nullptr);
    const MAZDescription parentLook = parent->GetMAZDescription(MAZDescription::Default);
    // The known parent is the second: it is swapped in as the first.
    const std::shared_ptr<ZebRecord> child =
        Game().CreateChildZebRecord(Symbol("CHILD_2"), MAZDescription::AgeToddler, Symbol(),
                                    Symbol("ZEB_PLAYER_CREATED"), Symbol("HOUSE_PLAYER_HOME"), false, Symbol());
    EXPECT_EQ(child->GetObjectType(), Symbol(OBJECT_TODDLER));
    const MAZDescription look = child->GetMAZDescription(MAZDescription::Default);
    EXPECT_EQ(look.m_Age, MAZDescription::AgeToddler);
    // An empty symbol was passed for the sex, which leaves the choice to the game, so either value
    // is accepted.
    EXPECT_TRUE(look.m_Sex == MAZDescription::SexMale || look.m_Sex == MAZDescription::SexFemale);
    EXPECT_EQ(look.m_Hair, parentLook.m_Hair);
    EXPECT_EQ(look.m_Skin, parentLook.m_Skin);
}

// A couple, their child and the second parent's child of an earlier
// partner, all at the player's home.
TEST_F(SaveGameZebsTest, ANewChildOfACoupleIsTheSiblingOfTheirChildrenThroughSharedRecords)
{
    SaveGame& game = Game();
    const Symbol adult = MAZDescription::AgeAdult;
    std::shared_ptr<ZebRecord> mother = AddZeb(game, "ADULT_A", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult,
                                               MAZDescription::SexFemale);
    AddZeb(game, "ADULT_B", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexMale);
    AddZeb(game, "CHILD_1", "OBJECT_TWEEN", "HOUSE_PLAYER_HOME", MAZDescription::AgeTween)
        ->SetParents(Symbol("ADULT_A"), Symbol("ADULT_B"));
    // This child shares just ADULT_B with the new baby, while CHILD_1 shares both parents. Both
    // must end up as siblings.
    AddZeb(game, "CHILD_2", "OBJECT_TODDLER", "HOUSE_PLAYER_HOME", MAZDescription::AgeToddler)
        ->SetParents(Symbol("ADULT_B"), Symbol());
    // Having a child together does not make two adults a couple here; the spouse state set on the
    // next line does.
    EXPECT_FALSE(game.HasMarriedCouple(Symbol("HOUSE_PLAYER_HOME")));
    mother->ChangeRelationshipState(Symbol("ADULT_B"), Symbol(RELATIONSHIP_SPOUSE));

    // The player's own Zeb lives there too but is not married.
    Symbol parent1("UNSET_1");
    Symbol parent2("UNSET_2");
    game.FindParentsForNewChild(Symbol("HOUSE_PLAYER_HOME"), parent1, parent2);
    EXPECT_EQ(parent1, Symbol("ADULT_A"));
    EXPECT_EQ(parent2, Symbol("ADULT_B"));
    EXPECT_TRUE(game.HasMarriedCouple(Symbol("HOUSE_PLAYER_HOME")));

    const Symbol id = game.MakeNewZebID("CHILD_{0}");
    const std::shared_ptr<ZebRecord> baby = game.CreateChildZebRecord(
        id, MAZDescription::AgeInfant, parent1, parent2, Symbol("HOUSE_PLAYER_HOME"), false, MAZDescription::SexFemale);
    // The parents are named twice. The ids given at creation supply the look, as the one-parent
    // test shows, and SetParents records the family before the ties below are read.
    baby->SetParents(parent1, parent2);
    EXPECT_EQ(baby->GetObjectType(), Symbol(OBJECT_INFANT));

    // Each sibling once, then both parents.
    ASSERT_EQ(baby->GetRelationshipCount(), 4);
    // CHILD_1 can be reached through either parent and still counts once: two siblings and two
    // parents give the four relationships asserted above.
    for (const char* sibling : { "CHILD_1", "CHILD_2" }) {
        SCOPED_TRACE(sibling);
        const std::shared_ptr<ZebRecord> other = game.GetZebRecord(Symbol(sibling));
        ASSERT_TRUE(other->HasRelationship(id));
        EXPECT_EQ(baby->GetRelationship(Symbol(sibling)).GetRelationshipState(), Symbol(RELATIONSHIP_SIBLING));
        EXPECT_EQ(other->GetRelationship(id).GetRelationshipState(), Symbol(RELATIONSHIP_SIBLING));
        // Both sides have to refer to one shared bilateral object; with two separate ones, a
        // change made from one side would not show on the other.
        EXPECT_EQ(baby->GetRelationship(Symbol(sibling)).GetEntry().GetObject("bilateral"),
                  other->GetRelationship(id).GetEntry().GetObject("bilateral"));
    }
    for (const char* parent : { "ADULT_A", "ADULT_B" }) {
        SCOPED_TRACE(parent);
        // The state between parent and child is only acquaintance, so it does not tell who the
        // parents are. That is read from GetChildren, which is why both are checked.
        EXPECT_EQ(game.GetZebRecord(Symbol(parent))->GetRelationship(id).GetRelationshipState(),
                  Symbol(RELATIONSHIP_ACQUAINTANCE));
        const std::vector<Symbol> children = game.GetZebRecord(Symbol(parent))->GetChildren();
        EXPECT_NE(std::find(children.begin(), children.end(), id), children.end());
    }
}

// FindParentsForNewChild writes its outputs only when it finds a couple. A caller therefore has to
// give them a known value first, or ask HasMarriedCouple, to tell that nobody was found.
TEST_F(SaveGameZebsTest, FewerThanTwoMarriedAdultsLeaveTheOutputsAsSet)
{
    Symbol parent1("UNSET_1");
    Symbol parent2("UNSET_2");
    Game().FindParentsForNewChild(Symbol("HOUSE_PLAYER_HOME"), parent1, parent2);
    EXPECT_EQ(parent1, Symbol("UNSET_1"));
    EXPECT_EQ(parent2, Symbol("UNSET_2"));
    EXPECT_FALSE(Game().HasMarriedCouple(Symbol("HOUSE_PLAYER_HOME")));
}

} // namespace

} // namespace qf::app::test
