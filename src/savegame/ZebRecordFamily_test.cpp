// A Zeb's family and relationships in a small town: relationships shared by
// both Zebs' entries (or one-sided toward an id no Zeb has), the partner and
// marriage tests, and children and only parents among controllable, living
// Zebs.
// The Zeb test support reads the object table through its data set.
#include "symbols/UpdatableDatabase.h"

#include "savegame/SaveGameZebsTestSupport.h"

#include "savegame/ZebRelationship.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

namespace {

// One household built afresh for each test: two parents, their tween, a grown child of the father,
// and two more children of the mother whom GetChildren must leave out, one dead and one living
// elsewhere.
class ZebRecordFamilyTest : public SaveGameZebsTest {
public:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        SaveGame& game = Game();
        // A vacant house, so the Zeb placed in it is not among the controllable ones.
        AddHouse(game, "HOUSE_LOCKED", "OBJECT_TEST_LOCKED", kVacant);
        const Symbol adult = MAZDescription::AgeAdult;
        m_Mother = AddZeb(game, "ADULT_2", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexFemale);
        m_Father = AddZeb(game, "ADULT_3", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexMale);
        m_Tween = AddZeb(game, "TWEEN_4", "OBJECT_TWEEN", "HOUSE_PLAYER_HOME", MAZDescription::AgeTween);
        m_Grown = AddZeb(game, "ADULT_5", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult);
        m_DeadChild = AddZeb(game, "TWEEN_6", "OBJECT_TWEEN", "HOUSE_PLAYER_HOME", MAZDescription::AgeTween);
        m_AwayChild = AddZeb(game, "TWEEN_7", "OBJECT_TWEEN", "HOUSE_LOCKED", MAZDescription::AgeTween);
        m_Tween->SetParents(Symbol("ADULT_2"), Symbol("ADULT_3"));
        // The grown child names the father first and nobody second, which gives the tests an empty
        // parent id to work with.
        m_Grown->SetParents(Symbol("ADULT_3"), Symbol());
        m_DeadChild->SetParents(Symbol("ADULT_2"), Symbol("ADULT_3"));
        m_DeadChild->SetDead(true);
        m_AwayChild->SetParents(Symbol("ADULT_2"), Symbol());
    }

    std::shared_ptr<ZebRecord> m_Mother;
    std::shared_ptr<ZebRecord> m_Father;
    std::shared_ptr<ZebRecord> m_Tween;
    std::shared_ptr<ZebRecord> m_Grown;
    std::shared_ptr<ZebRecord> m_DeadChild;
    std::shared_ptr<ZebRecord> m_AwayChild;
};

TEST_F(ZebRecordFamilyTest, ANewRelationshipIsOneRecordSharedByBothZebs)
{
    // Only the mother asks; the father's entry checked below is made by this same call.
    ZebRelationship mine = m_Mother->GetRelationship(Symbol("ADULT_3"));
    ASSERT_TRUE(mine.IsValid());
    EXPECT_EQ(mine.GetRelationshipState(), SYMBOL_RELATIONSHIP_STRANGER);
    EXPECT_EQ(m_Mother->GetRelationshipCount(), 1);
    ASSERT_EQ(m_Father->GetRelationshipCount(), 1);
    EXPECT_TRUE(m_Father->HasRelationship(Symbol("ADULT_2")));
    // Taken before the state changes, so reading FRIEND through it later proves that both entries
    // lead to one record and not to equal copies.
    const ZebRelationship theirs = m_Father->GetRelationshipAtIndex(0);
    EXPECT_EQ(theirs.GetTarget(), Symbol("ADULT_2"));

    mine.SetRelationshipState(SYMBOL_RELATIONSHIP_FRIEND);
    EXPECT_EQ(theirs.GetRelationshipState(), SYMBOL_RELATIONSHIP_FRIEND);
    // Asking again, from either side, finds the same record.
    m_Father->ChangeRelationshipState(Symbol("ADULT_2"), SYMBOL_RELATIONSHIP_SPOUSE);
    EXPECT_EQ(m_Mother->GetRelationship(Symbol("ADULT_3")).GetRelationshipState(), SYMBOL_RELATIONSHIP_SPOUSE);
    // The handle from the first call also sees the history left by the father's change.
    EXPECT_TRUE(mine.IsStateInHistory(SYMBOL_RELATIONSHIP_FRIEND));
    EXPECT_EQ(m_Mother->GetRelationshipCount(), 1);
    EXPECT_EQ(m_Father->GetRelationshipCount(), 1);
    EXPECT_FALSE(m_Mother->GetRelationshipAtIndex(1).IsValid());
    EXPECT_FALSE(m_Mother->GetRelationshipAtIndex(-1).IsValid());

    // The sharing survives a save and a load.
    std::shared_ptr<SaveGame> loaded = SaveAndLoad();
    ASSERT_NE(loaded, nullptr);
    std::shared_ptr<ZebRecord> mother = loaded->GetZebRecord(Symbol("ADULT_2"));
    std::shared_ptr<ZebRecord> father = loaded->GetZebRecord(Symbol("ADULT_3"));
    ASSERT_TRUE(mother && father);
    // Written through the mother and read through the father, since equal states alone could also
    // come from two separate copies in the file.
    mother->GetRelationship(Symbol("ADULT_3")).SetRelationshipState(SYMBOL_RELATIONSHIP_EXSPOUSE);
    EXPECT_EQ(father->GetRelationship(Symbol("ADULT_2")).GetRelationshipState(), SYMBOL_RELATIONSHIP_EXSPOUSE);
}

// A relationship asked for again is the entry the Zeb holds then, whatever
// changed in between: an entry before it removed, its target written in
// place, the Zeb given another array of relationships.
TEST_F(ZebRecordFamilyTest, ARelationshipAskedForAgainIsTheEntryTheZebHoldsThen)
{
    // The shared object identifies an entry: the same one means the old relationship was found, a
    // different one means a new relationship was created.
    const auto bilateralOf = [](const ZebRelationship& relationship) {
        return relationship.GetEntry().GetObject("bilateral");
    };
    // The order matters below: ADULT_3 takes index 0 and ADULT_5 index 1.
    m_Mother->GetRelationship(Symbol("ADULT_3"));
    const serialization::Object grown = bilateralOf(m_Mother->GetRelationship(Symbol("ADULT_5")));
    serialization::Array relationships = m_Mother->GetZebObject().GetArray("relationships");
    // GetRelationship keeps a position only for inline entries, so with any other element type the
    // steps below would not test it.
    ASSERT_EQ(relationships.GetElementType().m_Type, serialization::TYPE_STRUCT) << "entries inline in the array";
    ASSERT_EQ(relationships.Size(), 2);
    // The entry was created by the call before; this one finds it by searching and keeps index 1.
    EXPECT_EQ(bilateralOf(m_Mother->GetRelationship(Symbol("ADULT_5"))), grown) << "asked again";

    // Moves ADULT_5 from index 1 to index 0. The kept index would now lie past the end, and the
    // array's changed stamp forces a new search.
    relationships.RemoveAtIndex(0);
    ZebRelationship moved = m_Mother->GetRelationship(Symbol("ADULT_5"));
    EXPECT_EQ(moved.GetTarget(), Symbol("ADULT_5")) << "an entry before it removed";
    EXPECT_EQ(bilateralOf(moved), grown) << "an entry before it removed";
    EXPECT_EQ(m_Mother->GetRelationshipCount(), 1);

    // The kept index 0 is still in range and the kept target is still ADULT_5, so the array's
    // stamp alone tells that the entry now belongs to TWEEN_4. The search then finds nothing and a
    // second entry is appended.
    relationships.GetObject(0).Set("target", Symbol("TWEEN_4"));
    const ZebRelationship renamed = m_Mother->GetRelationship(Symbol("ADULT_5"));
    EXPECT_EQ(renamed.GetTarget(), Symbol("ADULT_5")) << "its target written in place";
    EXPECT_NE(bilateralOf(renamed), grown) << "a new entry for the target";
    EXPECT_EQ(m_Mother->GetRelationshipCount(), 2);

    serialization::Database& database = *m_Mother->GetZebObject().GetDatabase();
    // A handmade array whose single entry carries the first shared object, so the result shows
    // which array was read.
    serialization::Array replaced = database.CreateArray(database.GetStruct("Relationship"), 1);
    replaced.GetObject(0).Set("target", Symbol("ADULT_5"));
    replaced.GetObject(0).Set("bilateral", grown);
    // Asked just before the swap so that a position in the old array is freshly kept. The old
    // array is not written afterwards; the Zeb's own stamp has to reveal the change.
    m_Mother->GetRelationship(Symbol("ADULT_5"));
    m_Mother->GetZebObject().Set("relationships", replaced);
    const ZebRelationship again = m_Mother->GetRelationship(Symbol("ADULT_5"));
    // An inline entry reports the object index of the array that holds it, which identifies the
    // array.
    EXPECT_EQ(again.GetEntry().GetObjectIndex(), replaced.GetObjectIndex()) << "another array of relationships";
    EXPECT_EQ(bilateralOf(again), grown) << "another array of relationships";
}

// ADULT_99 matches nothing in "zebs", so the mother gains a valid entry while the other Zebs'
// counts stay at zero.
TEST_F(ZebRecordFamilyTest, ARelationshipTowardAnIdNoZebHasIsOneSided)
{
    const ZebRelationship relationship = m_Mother->GetRelationship(Symbol("ADULT_99"));
    EXPECT_TRUE(relationship.IsValid());
    EXPECT_EQ(relationship.GetTarget(), Symbol("ADULT_99"));
    EXPECT_EQ(m_Mother->GetRelationshipCount(), 1);
    for (const auto& other : {m_Father, m_Tween, m_Grown})
        EXPECT_EQ(other->GetRelationshipCount(), 0) << other->GetID().c_str();
}

TEST_F(ZebRecordFamilyTest, ChangingStateResetsBothLevels)
{
    ZebRelationship relationship = m_Mother->GetRelationship(Symbol("ADULT_3"));
    relationship.SetFriendshipLevel(12.0f);
    relationship.SetRomanceLevel(7.0f);
    // The state changes through the record while the levels are read through the handle taken
    // earlier, so the reset must reach the shared data.
    m_Mother->ChangeRelationshipState(Symbol("ADULT_3"), SYMBOL_RELATIONSHIP_ROMANCE);
    EXPECT_EQ(relationship.GetRelationshipState(), SYMBOL_RELATIONSHIP_ROMANCE);
    EXPECT_EQ(relationship.GetFriendshipLevel(), 0.0f);
    EXPECT_EQ(relationship.GetRomanceLevel(), 0.0f);
}

TEST_F(ZebRecordFamilyTest, MarriageOutlivesTheSpouseButTheLivingTestDoesNot)
{
    EXPECT_FALSE(m_Mother->IsMarried());
    EXPECT_FALSE(m_Mother->GetPartnerRelationship().IsValid());
    // The order of these three calls is the order of the entries. The friend has to be skipped,
    // and the spouse is returned because it comes before the partner.
    m_Mother->ChangeRelationshipState(Symbol("ADULT_5"), SYMBOL_RELATIONSHIP_FRIEND);
    m_Mother->ChangeRelationshipState(Symbol("ADULT_3"), SYMBOL_RELATIONSHIP_SPOUSE);
    m_Mother->ChangeRelationshipState(Symbol("ADULT_99"), SYMBOL_RELATIONSHIP_PARTNER);
    EXPECT_TRUE(m_Mother->IsMarried());
    EXPECT_EQ(m_Mother->GetPartnerRelationship().GetTarget(), Symbol("ADULT_3"));
    EXPECT_TRUE(m_Mother->HasRelationshipWithState(SYMBOL_RELATIONSHIP_SPOUSE));
    // A target without a record does not live.
    EXPECT_FALSE(m_Mother->HasRelationshipWithState(SYMBOL_RELATIONSHIP_PARTNER));

    // The stored state stays SPOUSE. IsMarried reads nothing else, while HasRelationshipWithState
    // also looks up the father's record and finds him dead.
    m_Father->SetDead(true);
    EXPECT_TRUE(m_Mother->IsMarried());
    EXPECT_FALSE(m_Mother->HasRelationshipWithState(SYMBOL_RELATIONSHIP_SPOUSE));
    EXPECT_TRUE(m_Mother->HasRelationshipWithState(SYMBOL_RELATIONSHIP_FRIEND));
}

TEST_F(ZebRecordFamilyTest, ParentsAreNamedAndTheEmptyIdIsNoParent)
{
    Symbol parent1;
    Symbol parent2;
    m_Grown->GetParentIDs(parent1, parent2);
    EXPECT_EQ(parent1, Symbol("ADULT_3"));
    EXPECT_EQ(parent2, Symbol());
    EXPECT_TRUE(m_Grown->IsParent(Symbol("ADULT_3")));
    EXPECT_FALSE(m_Grown->IsParent(Symbol("ADULT_2")));
    // The grown child's second parent is empty and would equal this id, so IsParent has to reject
    // it before comparing.
    EXPECT_FALSE(m_Grown->IsParent(Symbol()));
}

TEST_F(ZebRecordFamilyTest, ChildrenAreControllableLivingZebsNamingTheParent)
{
    // The mother is named by three Zebs, but TWEEN_6 is dead and TWEEN_7 lives in the vacant
    // house, which leaves TWEEN_4.
    EXPECT_EQ(IdTexts(m_Mother->GetChildren()), (std::vector<std::string>{"TWEEN_4"}));
    // Age plays no part in GetChildren: the grown ADULT_5 is listed after the tween.
    EXPECT_EQ(IdTexts(m_Father->GetChildren()), (std::vector<std::string>{"TWEEN_4", "ADULT_5"}));
    EXPECT_TRUE(m_Tween->GetChildren().empty());
    // A record without an id has no children, though some Zebs name no
    // second parent.
    const ZebRecord nameless(&Game(), Game().GetDatabasePointer(), NewZeb(""));
    EXPECT_TRUE(nameless.GetChildren().empty());
}

// The mother's other two children never appear in GetChildren, so the tween's parents and age and
// the father's death decide each result.
TEST_F(ZebRecordFamilyTest, AnOnlyParentIsAnAdultWithAYoungChildWithoutAnotherLivingParent)
{
    struct Case {
        const char* m_Name;
        const char* m_Parent1;
        const char* m_Parent2;
        bool m_ChildAdult;
        bool m_FatherDead;
        bool m_MotherOnlyParent;
    };
    // The second case names the mother as the second parent, so the search for the other parent is
    // tried from both sides.
    const Case cases[] = {
        {"two living parents", "ADULT_2", "ADULT_3", false, false, false},
        {"other parent dead", "ADULT_3", "ADULT_2", false, true, true},
        {"no other parent", "ADULT_2", "", false, false, true},
        {"other parent without a record", "ADULT_2", "ADULT_99", false, false, true},
        {"only child adult", "ADULT_2", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Tween->SetParents(Symbol(c.m_Parent1), Symbol(c.m_Parent2));
        // Changes the age within the present look and writes the whole look back, so the rest of
        // it is carried over.
        MAZDescription look = m_Tween->GetMAZDescription(MAZDescription::Default);
        look.m_Age = c.m_ChildAdult ? MAZDescription::AgeAdult : MAZDescription::AgeTween;
        m_Tween->SetMAZDescription(look, MAZDescription::Default);
        // The cases share the same records, so the father's state is set each time, which also
        // brings him back after the case where he is dead.
        m_Father->SetDead(c.m_FatherDead);
        EXPECT_EQ(m_Mother->IsOnlyParent(), c.m_MotherOnlyParent);
    }
    // A child is never an only parent.
    MAZDescription look = m_Tween->GetMAZDescription(MAZDescription::Default);
    // The last case left the tween an adult. Made a tween again, it fails the adult test before
    // its children are looked at.
    look.m_Age = MAZDescription::AgeTween;
    m_Tween->SetMAZDescription(look, MAZDescription::Default);
    EXPECT_FALSE(m_Tween->IsOnlyParent());
}

} // namespace

} // namespace qf::app::test
