// A person's look on a small lot: the character editor opened on it or on a
// person being made, and ageing at once (types, goal events, the cot).
#include "people/live/LooksTestLot.h"

#include "maz/MAZDescription.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

class Appearance : public LooksTestLot {
protected:
    // A record of the age whose stored look names it.
    std::shared_ptr<ZebRecord> MakeRecord(const Symbol& age)
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol("ZEB_TEST"));
        zeb.GetOrCreateArray("buffs", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        auto record = std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
        MAZDescription look;
        look.m_Age = age;
        look.m_Sex = MAZDescription::SexFemale;
        record->SetMAZDescription(look, MAZDescription::Default);
        return record;
    }
    qf::Ref<MapObject> PlaceCot(const Tile& tile)
    {
        qf::Ref<MapObject> cot = PlaceObject("OBJECT_ABSTRACT_COT", tile);
        cot->AddInterestPoint({TileToWorld(Tile(tile.m_X + 1, tile.m_Z, 0)), 0, true});
        return cot;
    }
};

TEST_F(Appearance, TheEditorOpensInTheModeOfWhatIsEditedAndTheTemplateSwitch)
{
    struct Case {
        const char* name;
        bool newPerson;
        bool templateEditing;
        int mode;
    };
    const Case cases[] = {
        {"own look", false, false, 2},
        {"own look while editing the template", false, true, 3},
        {"a new person", true, false, 10},
        {"a new person while editing the template", true, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene.m_Editors.clear();
        m_Scene.m_TemplateEditing = c.templateEditing;
        const std::shared_ptr<ZebRecord> record = MakeRecord(MAZDescription::AgeAdult);
        qf::Ref<ZebObject> person = MakeZeb("PERSON", "OBJECT_ADULT", Tile(5, 5, 0), record);
        int closed = 0;
        if (c.newPerson)
            person->NewAppearance([&closed]() { ++closed; }, 2, 250, 3);
        else
            person->EditAppearance();

        ASSERT_EQ(m_Scene.m_Editors.size(), 1u);
        const MAZLayer& editor = *m_Scene.m_Editors[0];
        EXPECT_EQ(editor.GetMode(), c.mode);
        EXPECT_EQ(editor.GetZebRecord(), record);
        if (c.newPerson) {
            // A new person's caller hears of the player leaving without it;
            // an accepted one is the save's business.
            ASSERT_TRUE(editor.GetOnAbandonCallback());
            EXPECT_FALSE(editor.GetOnAcceptCallback());
            EXPECT_EQ(editor.GetRandomise(), MAZRandomise::kBaby);
            EXPECT_EQ(editor.GetZebCostZebcoins(), 250);
            EXPECT_EQ(editor.GetZebCostLifestylePoints(), 3);
            // The caller's work runs when the editor is left, not before.
            EXPECT_EQ(closed, 0);
            editor.GetOnAbandonCallback()();
            EXPECT_EQ(closed, 1);
        } else {
            ASSERT_TRUE(editor.GetOnAcceptCallback());
            EXPECT_FALSE(editor.GetOnAbandonCallback());
            EXPECT_EQ(editor.GetRandomise(), MAZRandomise::kKeep);
            // An accepted look is re-applied to the person still on the
            // lot, and to nobody once it has gone.
            editor.GetOnAcceptCallback()();
            m_Scene.m_People.clear();
            editor.GetOnAcceptCallback()();
        }
    }
}

TEST_F(Appearance, AgeingSetsTheTypeReportsTheTutorialGoalAndStoresTheAge)
{
    struct Case {
        Symbol age;
        const char* type;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {MAZDescription::AgeToddler, "OBJECT_TODDLER", {"GOAL_TUTE_GROW_TODDLER", "WATCHERTYPE_ZEBSOFTYPE OBJECT_TODDLER"}},
        {MAZDescription::AgeTween, "OBJECT_TWEEN", {"GOAL_TUTE_HAVE_PRETEEN", "WATCHERTYPE_ZEBSOFTYPE OBJECT_TWEEN"}},
        {MAZDescription::AgeAdult, "OBJECT_ADULT_ZEB", {"WATCHERTYPE_ZEBSOFTYPE OBJECT_ADULT_ZEB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        m_Scene.m_Told.clear();
        const std::shared_ptr<ZebRecord> record = MakeRecord(MAZDescription::AgeTween);
        qf::Ref<ZebObject> person = MakeZeb("PERSON", "OBJECT_TWEEN", Tile(5, 5, 0), record);

        person->ForceChangeAge(c.age);
        EXPECT_EQ(person->GetType(), Symbol(c.type));
        EXPECT_EQ(record->GetObjectType(), Symbol(c.type));
        EXPECT_EQ(m_Scene.m_Told, c.told);
        const MAZDescription look = record->GetMAZDescription(MAZDescription::Default);
        EXPECT_EQ(look.m_Age, c.age);
        EXPECT_EQ(look.m_Sex, MAZDescription::SexFemale);
    }
}

TEST_F(Appearance, AnInfantGrowingUpLeavesItsCotAndANewInfantTakesTheFirstFreeCot)
{
    qf::Ref<MapObject> taken = PlaceCot(Tile(2, 2, 0));
    qf::Ref<MapObject> free = PlaceCot(Tile(8, 2, 0));
    qf::Ref<ZebObject> sleeper = MakeZeb("SLEEPER", "OBJECT_INFANT", Tile(2, 2, 0), MakeRecord(MAZDescription::AgeInfant));
    ASSERT_TRUE(sleeper->OccupyPostureObject(taken.get(), false));

    // Ageing into an infant: the cot another infant lies in is passed over.
    qf::Ref<ZebObject> baby = MakeZeb("BABY", "OBJECT_TODDLER", Tile(5, 5, 0), MakeRecord(MAZDescription::AgeToddler));
    baby->ForceChangeAge(MAZDescription::AgeInfant);
    EXPECT_EQ(baby->GetPostureObject(), free.get());
    EXPECT_EQ(baby->GetTilePosition(), WorldToTile(free->GetBenchtopPosition(0)));
    EXPECT_EQ(m_Scene.m_Told.back(), "cot icons");

    // Growing out of it: out of the cot at its first point, onto the floor.
    m_Scene.m_Told.clear();
    baby->ForceChangeAge(MAZDescription::AgeToddler);
    EXPECT_EQ(baby->GetPostureObject(), nullptr);
    EXPECT_TRUE(free->GetOccupants().empty());
    EXPECT_EQ(baby->GetTilePosition(), Tile(9, 2, 0));
    EXPECT_EQ(m_Scene.m_Told.back(), "cot icons");

    // With every cot taken a new infant stays where it is.
    qf::Ref<ZebObject> other = MakeZeb("OTHER", "OBJECT_TODDLER", Tile(6, 6, 0), MakeRecord(MAZDescription::AgeToddler));
    ASSERT_TRUE(baby->OccupyPostureObject(free.get(), false));
    other->ForceChangeAge(MAZDescription::AgeInfant);
    EXPECT_EQ(other->GetPostureObject(), nullptr);
    EXPECT_EQ(other->GetTilePosition(), Tile(6, 6, 0));
}

} // namespace
} // namespace qf::app::test
