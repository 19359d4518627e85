// Which animation a person plays for a request: the renaming rules in
// order, the variations, the age and gender flags, the chat animation, the
// restart rule, the censor and the plate texture an eating action names.
#include "people/live/ZebObject.h"

#include "data/MealFactory.h"
#include "game/Random.h"
#include "maz/MAZDescription.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/ZebAnimation.h"
#include "qf/serialization/Database.h"
#include "savegame/ZebRecord.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace qf::app {
namespace {

using test::PeopleTestActions;
using test::PeopleTestLot;

// A record whose appearance gives the age and sex.
std::shared_ptr<ZebRecord> AnimSelRecord(const char* id, const char* age, const char* sex)
{
    // The record is given the database together with the object made from it, so both reach the
    // person as a pair.
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zeb = database->CreateObject();
    zeb.Set("zebid", Symbol(id));
    // Age and sex are put two levels down, under event_extra and then maz_description, which is
    // where the person's appearance is read from.
    serialization::Object appearance = zeb.GetOrCreateObject("event_extra").GetOrCreateObject("maz_description");
    appearance.Set("age", Symbol(age));
    appearance.Set("sex", Symbol(sex));
    return std::make_shared<ZebRecord>(nullptr, database, zeb);
}

// Puts people and objects on a small test lot with three plain actions. Tests set locks and
// postures straight on the person, so a rule can be checked without playing the actions that would
// lead there.
class AnimationSelection : public PeopleTestLot {
protected:
    void SetUp() override
    {
        // The lot has to be set up before this class adds its actions to it, and the actions are
        // installed once the list is complete.
        PeopleTestLot::SetUp();
        m_Actions.Add("ACTION_WATCHTV");
        m_Actions.Add("ACTION_USE");
        m_Actions.Add("ACTION_EAT_TEST");
        m_Actions.Install(m_Factory);
    }

    // Holds the slot on the object, as an occupied lock.
    static void AnimSelHold(ZebObject& person, MapObject* object, int slot)
    {
        OccupiedLock lock;
        lock.m_Holder = &person;
        lock.m_Object = object;
        lock.m_Slot = slot;
        lock.m_Valid = true;
        person.m_OccupiedObjects.push_back(lock);
    }
    // Sets the posture lock and not an occupied slot: the renaming and censor rules read the seat
    // from here, while the side of an object comes from the locks that AnimSelHold adds.
    static void AnimSelSitOn(ZebObject& person, MapObject* object)
    {
        person.m_PostureLock.m_Holder = &person;
        person.m_PostureLock.m_Object = object;
        person.m_PostureLock.m_Slot = 0;
        person.m_PostureLock.m_Valid = true;
    }

    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
};

// Asks for a name and compares what comes back after the rules. Several rows pin the order:
// watching TV at a desk keeps ANIM_SIT_CHAIR_IDLE, although the desk alone would add _STUDY, yet a
// recliner still changes the same name for a watcher.
TEST_F(AnimationSelection, RenamingRulesApplyInOrder)
{
    // A null action, target or seat leaves that part out of the row, and a slot of -1 means that
    // no slot is held.
    struct Case {
        const char* what;
        const char* personType;
        const char* age;
        const char* sex;
        const char* action;
        const char* targetType;
        // Picks the side. Slot 0 at the foosball table turns 1 into 2 and slot 1 keeps it; for
        // herbicide the even slot 2 turns LEFT into RIGHT and the odd slot 1 does not. Names that
        // already carry the other side come back unchanged.
        int slot;
        const char* postureType;
        const char* anim;
        const char* expected;
    } cases[] = {
        {"a female adult watching TV", "OBJECT_ADULT", "adult", "female", "ACTION_WATCHTV", nullptr, -1, nullptr,
         "ANIM_WATCH_TV_FLOOR_LOOP", "ANIM_WATCH_TV_FLOOR_FEMALE_LOOP"},
        {"a female adult getting up from the TV", "OBJECT_ADULT", "adult", "female", "ACTION_WATCHTV", nullptr, -1,
         nullptr, "ANIM_SIT_TO_STAND", "ANIM_WATCH_TV_FLOOR_FEMALE_OUTRO"},
        {"a male adult keeps the floor animation", "OBJECT_ADULT", "adult", "male", "ACTION_WATCHTV", nullptr, -1,
         nullptr, "ANIM_WATCH_TV_FLOOR_LOOP", "ANIM_WATCH_TV_FLOOR_LOOP"},
        {"a watching adult at a desk: no later rule", "OBJECT_ADULT", "adult", "male", "ACTION_WATCHTV",
         "OBJECT_ABSTRACT_DESK", -1, nullptr, "ANIM_SIT_CHAIR_IDLE", "ANIM_SIT_CHAIR_IDLE"},
        {"a watching adult in a recliner: the recliner step still applies", "OBJECT_ADULT", "adult", "male",
         "ACTION_WATCHTV", nullptr, -1, "OBJECT_ABSTRACT_RECLINER", "ANIM_SIT_CHAIR_IDLE", "ANIM_RECLINER_CHAIR_LOOP"},
        {"a toddler on a couch relaxes", "OBJECT_TODDLER", "toddler", "male", "ACTION_USE", nullptr, -1,
         "OBJECT_ABSTRACT_COUCH", "ANIM_SIT_CHAIR_IDLE", "ANIM_RELAX_COUCH_IDLE"},
        {"sitting at a desk studies", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_ABSTRACT_DESK", -1, nullptr,
         "ANIM_SIT_CHAIR_IDLE", "ANIM_SIT_CHAIR_IDLE_STUDY"},
        {"sitting down at a desk from the left", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_ABSTRACT_DESK",
         -1, nullptr, "ANIM_STAND_TO_SIT_FROM_LEFT", "ANIM_STAND_TO_SIT_FROM_LEFT_STUDY"},
        {"the second foosball side", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_FOOSBALL", 0, nullptr,
         "ANIM_FOOSEBALL_1_LOOP", "ANIM_FOOSEBALL_2_LOOP"},
        {"the first foosball side", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_FOOSBALL", 1, nullptr,
         "ANIM_FOOSEBALL_1_LOOP", "ANIM_FOOSEBALL_1_LOOP"},
        {"the diary's other side", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_DIARY", 0, nullptr,
         "ANIM_WRITE_IN_DIARY_INTRO", "ANIM_WRITE_IN_DIARY_OTHER_SIDE_INTRO"},
        {"a diary animation already on the other side", "OBJECT_ADULT", "adult", "male", "ACTION_USE",
         "OBJECT_DIARY", 0, nullptr, "ANIM_WRITE_IN_DIARY_OTHER_SIDE_INTRO", "ANIM_WRITE_IN_DIARY_OTHER_SIDE_INTRO"},
        {"herbicide from an even slot turns right", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_PLANT", 2,
         nullptr, "ANIM_HERBICIDE_LEFT_LOOP", "ANIM_HERBICIDE_RIGHT_LOOP"},
        {"herbicide from an odd slot", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_PLANT", 1, nullptr,
         "ANIM_HERBICIDE_LEFT_LOOP", "ANIM_HERBICIDE_LEFT_LOOP"},
        {"herbicide already from the right", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_PLANT", 2, nullptr,
         "ANIM_HERBICIDE_LEFT_FROM_RIGHT", "ANIM_HERBICIDE_LEFT_FROM_RIGHT"},
        {"a vanity's right side", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_ABSTRACT_VANITY", 1, nullptr,
         "ANIM_USE_PRESENT_VANITY_INTRO", "ANIM_USE_PRESENT_VANITY_INTRO_RIGHT"},
        {"a vanity's left side", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_ABSTRACT_VANITY", 0, nullptr,
         "ANIM_USE_PRESENT_VANITY_OUTRO", "ANIM_USE_PRESENT_VANITY_OUTRO_LEFT"},
        {"a vanity's loop has no side", "OBJECT_ADULT", "adult", "male", "ACTION_USE", "OBJECT_ABSTRACT_VANITY", 0,
         nullptr, "ANIM_USE_PRESENT_VANITY_LOOP", "ANIM_USE_PRESENT_VANITY_LOOP"},
        {"a toddler pool mirrors the bath", "OBJECT_ADULT", "adult", "male", "ACTION_USE",
         "OBJECT_ABSTRACT_TODDLER_POOL", -1, nullptr, "ANIM_BATH_INTRO", "ANIM_WADING_POOL_MIRROR_INTRO"},
        {"a recliner's seat", "OBJECT_ADULT", "adult", "male", "ACTION_USE", nullptr, -1, "OBJECT_ABSTRACT_RECLINER",
         "ANIM_SIT_TO_STAND_FROM_RIGHT", "ANIM_RECLINER_CHAIR_RIGHT_OUTRO"},
        {"no action: unchanged", "OBJECT_ADULT", "adult", "male", nullptr, nullptr, -1, nullptr, "ANIM_DANCE",
         "ANIM_DANCE"},
    };
    for (const Case& c : cases) {
        // Each row makes its own person, as the type and the record's age and sex are given at
        // creation.
        qf::Ref<ZebObject> person = MakePerson("ZEB_A", Tile(4, 4, 0), true, AnimSelRecord("ZEB_A", c.age, c.sex),
                                               c.personType);
        qf::Ref<MapObject> target = c.targetType ? Place(c.targetType, nullptr, Tile(5, 4, 0)) : nullptr;
        qf::Ref<MapObject> seat = c.postureType ? Place(c.postureType, nullptr, Tile(4, 5, 0)) : nullptr;
        if (c.action)
            Queue(*person, c.action, target.get());
        // The slot counts only together with a target, because the lock must name the object it is
        // held on.
        if (target && c.slot >= 0)
            AnimSelHold(*person, target.get(), c.slot);
        if (seat)
            AnimSelSitOn(*person, seat.get());
        EXPECT_EQ(person->RenameAnimation(Symbol(c.anim)), Symbol(c.expected)) << c.what;
        // Both kinds of lock point to objects whose references end with this round, so they are
        // emptied first. The people list is cleared because the next row makes another ZEB_A.
        person->m_OccupiedObjects.clear();
        person->m_PostureLock.Reset();
        m_Scene.m_People.clear();
    }
}

// The same horse gives two results by the sign of the angle between rider and horse: 90 degrees
// more than the horse mirrors the animation, 90 less keeps it.
TEST_F(AnimationSelection, RockingHorseMirrorsByTheFacingDifference)
{
    qf::Ref<ZebObject> person = MakePerson("ZEB_A", Tile(4, 4, 0));
    qf::Ref<MapObject> horse = Place("OBJECT_ROCKING_HORSE", nullptr, Tile(5, 4, 0));
    Queue(*person, "ACTION_USE", horse.get());
    horse->SetFacing(0);
    // The angle is taken from the horse's own, so the test does not depend on which angle facing 0
    // stands for.
    person->m_FacingAngle = horse->GetFacingAngle() + 90.0f;
    EXPECT_EQ(person->RenameAnimation(Symbol("ANIM_ROCKING_HORSE_LOOP")), Symbol("ANIM_ROCKING_HORSE_MIRROR_LOOP"));
    person->m_FacingAngle = horse->GetFacingAngle() - 90.0f;
    EXPECT_EQ(person->RenameAnimation(Symbol("ANIM_ROCKING_HORSE_LOOP")), Symbol("ANIM_ROCKING_HORSE_LOOP"));
}

TEST_F(AnimationSelection, ChatHasThreeVariationsAndStaysForOnePercent)
{
    // A fixed seed gives the same draws on every run, so the counts below cannot fail by chance
    // now and then.
    Random::Seed(7);
    std::map<std::string, int> seen;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i)
        ++seen[GetAnimationVariation(Symbol("ANIM_CHAT")).c_str()];
    // Checked first, since reading a missing name from the map below would add it with a count of
    // 0.
    ASSERT_EQ(seen.size(), 4u);
    // 35, 30, 1 and 34 of every hundred.
    EXPECT_NEAR(seen["ANIM_CHAT_01"], kDraws * 35 / 100, kDraws / 50);
    // The expected counts are 7000, 6000, 200 and 6800, which add up to the 20000 draws. The
    // common names may be off by 400, the rare one by 100, as 400 would also accept a count of 0
    // there.
    EXPECT_NEAR(seen["ANIM_CHAT_02"], kDraws * 30 / 100, kDraws / 50);
    EXPECT_NEAR(seen["ANIM_CHAT"], kDraws / 100, kDraws / 200);
    EXPECT_NEAR(seen["ANIM_CHAT_03"], kDraws * 34 / 100, kDraws / 50);
    // A name without variations comes back as it was.
    EXPECT_EQ(GetAnimationVariation(Symbol("ANIM_IDLE")), Symbol("ANIM_IDLE"));
}

// The rows let the gender part be read off: results for a male carry 0x1000 and those for a female
// 0x2000, and the rest goes with the age. For adults part of the rest follows the gender too,
// 0x400 or 0x800 beside the shared 0x200.
TEST_F(AnimationSelection, VariationFlagsByAgeAndGender)
{
    struct Case {
        const char* type;
        const char* age;
        const char* sex;
        // Asks for the flags of the opposite gender. A male adult then gets 0x2A00, the same as a
        // female adult asked directly, and the female dog gets 0x1000.
        bool other;
        uint32_t expected;
    } cases[] = {
        {"OBJECT_ADULT", "adult", "male", false, 0x1600},    {"OBJECT_ADULT", "adult", "female", false, 0x2A00},
        {"OBJECT_ADULT", "adult", "male", true, 0x2A00},     {"OBJECT_TWEEN", "tween", "female", false, 0x2140},
        {"OBJECT_TODDLER", "toddler", "male", false, 0x1018}, {"OBJECT_INFANT", "infant", "female", false, 0x2005},
        {"OBJECT_DOG", "dog", "female", true, 0x1000},
    };
    for (const Case& c : cases) {
        qf::Ref<ZebObject> person = MakePerson("ZEB_A", Tile(4, 4, 0), false, AnimSelRecord("ZEB_A", c.age, c.sex),
                                               c.type);
        EXPECT_EQ(person->GetAnimationVariationFlags(c.other), c.expected) << c.type << " " << c.sex << " " << c.other;
    }
}

// Posture is decided before age: a seated toddler talks like a seated adult, and only a standing
// one has its own animation.
TEST_F(AnimationSelection, ChatAnimationBySpeakerAndPartner)
{
    // A partner without a type definition is no toddler.
    struct Case {
        const char* speaker;
        // Null in all four rows, so the results rest on the speaker and the posture.
        const ObjectType* partner;
        const char* posture;
        const char* expected;
    } cases[] = {
        {"OBJECT_ADULT", nullptr, "POSTURE_STANDING", "ANIM_CHAT"},
        {"OBJECT_TODDLER", nullptr, "POSTURE_STANDING", "ANIM_TODDLER_TALK"},
        {"OBJECT_ADULT", nullptr, "POSTURE_SITTING_CHAIR", "ANIM_SEATED_TALKING"},
        {"OBJECT_TODDLER", nullptr, "POSTURE_SITTING_CHAIR", "ANIM_SEATED_TALKING"},
    };
    for (const Case& c : cases) {
        // There is no record here, so the type alone makes the speaker a toddler.
        qf::Ref<ZebObject> person = MakePerson("ZEB_A", Tile(4, 4, 0), false, nullptr, c.speaker);
        person->m_Posture = Symbol(c.posture);
        EXPECT_EQ(person->GetChatAnimation(c.partner), Symbol(c.expected)) << c.speaker << " " << c.posture;
    }
}

TEST_F(AnimationSelection, TheSameAnimationRestartsOnlyWhenForcedOrNearItsEnd)
{
    qf::Ref<ZebObject> person = MakePerson("ZEB_A", Tile(4, 4, 0));
    // The test keeps its own reference, so the model and the player taken from it below stay alive
    // while the person uses them.
    const midp::ReferenceCountedPointer<Model> model(new Model());
    person->SetModel(model.get());
    AnimPlayer3D& player = *model->GetAnimPlayer();
    person->SetAnimation(Symbol("ANIM_DANCE_SLOW"), false);
    // The rows ask for this same animation again, so they mean nothing unless it is already
    // playing.
    ASSERT_EQ(player.m_CurrentAnim, Symbol("ANIM_DANCE_SLOW"));
    // Starting an animation puts the speed back to normal: a changed speed
    // shows that nothing started.
    struct Case {
        const char* what;
        bool force;
        bool nearEnd;
        bool restarted;
    } cases[] = {
        {"asked again while it plays", false, false, false},
        {"forced", true, false, true},
        {"near its end", false, true, true},
    };
    for (const Case& c : cases) {
        // Set anew for each row, because a restart in the row before has put the speed back to
        // 128.
        player.m_Speed = 50;
        player.m_ClipEnd = 1000;
        // With the clip ending at 1000, a time of 1001 is past the end and lets the animation
        // start again without force; 10 is well inside the clip.
        player.m_Time = c.nearEnd ? 1001 : 10;
        person->SetAnimation(Symbol("ANIM_DANCE_SLOW"), c.force);
        EXPECT_EQ(player.m_Speed == 128, c.restarted) << c.what;
    }
    // Takes the model off the person before the test's own reference to it ends.
    person->SetModel(nullptr);
}

// Renaming happens for an inactive person too: the desk turns the request into the _STUDY name,
// which is stored, while the model's player gets nothing even though the call is forced.
TEST_F(AnimationSelection, AnInactivePersonOnlyRecordsTheFinalSymbol)
{
    qf::Ref<ZebObject> person = MakePerson("ZEB_A", Tile(4, 4, 0), false);
    const midp::ReferenceCountedPointer<Model> model(new Model());
    person->SetModel(model.get());
    qf::Ref<MapObject> desk = Place("OBJECT_ABSTRACT_DESK", nullptr, Tile(5, 4, 0));
    // The desk is the target so that the final name differs from the requested one; otherwise the
    // test could not tell which of the two was stored.
    Queue(*person, "ACTION_USE", desk.get());
    person->SetAnimation(Symbol("ANIM_SIT_CHAIR_IDLE"), true);
    EXPECT_EQ(person->m_CurrentAnim, Symbol("ANIM_SIT_CHAIR_IDLE_STUDY"));
    EXPECT_EQ(model->GetAnimPlayer()->m_CurrentAnim, Symbol());
    person->SetModel(nullptr);
}

// The censor needs both a toilet as the seat and a seated animation. One person goes through the
// rows in order, so it must come on, go off, stay off and come on again.
TEST_F(AnimationSelection, SeatedAnimationsOnAToiletShowTheCensor)
{
    qf::Ref<ZebObject> person = MakePerson("ZEB_A", Tile(4, 4, 0));
    qf::Ref<MapObject> toilet = Place("OBJECT_ABSTRACT_TOILET", nullptr, Tile(5, 4, 0));
    qf::Ref<MapObject> chair = Place("OBJECT_CHAIR", nullptr, Tile(4, 5, 0));
    struct Case {
        const char* what;
        MapObject* seat;
        const char* anim;
        bool censor;
    } cases[] = {
        {"sitting on a toilet", toilet.get(), "ANIM_STAND_TO_SIT_TOILET", true},
        {"another animation there", toilet.get(), "ANIM_DANCE", false},
        {"sitting on a chair", chair.get(), "ANIM_SIT_CHAIR_IDLE", false},
        {"back on the toilet", toilet.get(), "ANIM_TOILET_LOOP", true},
    };
    for (const Case& c : cases) {
        AnimSelSitOn(*person, c.seat);
        person->SetAnimation(Symbol(c.anim), true);
        EXPECT_EQ(person->GetAnimationSelection().IsCensorShown(), c.censor) << c.what;
    }
}

// The fourth argument of an eating action is either a meal id, looked up in the factory, or a
// texture file name used as it is. What fits neither gives the cheeseburger plate.
TEST_F(AnimationSelection, PlateTextureIsAMealsAPlainFileOrTheDefault)
{
    MealFactory meals;
    // The global factory is replaced for this test and put back on the last line, as the one used
    // here is a local that ends with the test.
    MealFactory* before = MealFactory::m_Instance;
    MealFactory::m_Instance = &meals;
    {
        auto database = std::make_shared<serialization::Database>();
        serialization::Object meal = database->CreateObject();
        meal.Set("object_id", Symbol("OBJECT_MEAL_SOUP"));
        meal.Set("plate_texture", CString("texture_object_food_soup.m3g"));
        meals.AddMeal(meal);
    }
    // 60 letters and the 4 of ".m3g" make 64 characters, the longest name still accepted. One more
    // letter in front makes 65 and gives the default. The string must outlive the table, whose
    // expected column points into it.
    const std::string longest = std::string(60, 'a') + ".m3g";
    // The row "a/b.m3g" has a proper ending and is short enough, so the slash alone is what sends
    // it to the default.
    struct Case {
        std::string arg4;
        const char* expected;
    } cases[] = {
        {"../x", "texture_object_food_cheeseburgers.m3g"},
        {"/etc/passwd", "texture_object_food_cheeseburgers.m3g"},
        {"a/b.m3g", "texture_object_food_cheeseburgers.m3g"},
        {"a" + longest, "texture_object_food_cheeseburgers.m3g"},
        {longest, longest.c_str()},
        {"OBJECT_MEAL_SOUP", "texture_object_food_soup.m3g"},
        {"texture_object_food_pizza.m3g", "texture_object_food_pizza.m3g"},
    };
    const Action* eat = m_Factory.GetAction(Symbol("ACTION_EAT_TEST"));
    for (const Case& c : cases) {
        // A new entry for each row, because the call may write a name back into m_Arg4.
        ActionData data(eat);
        data.m_Arg4 = Symbol(c.arg4.c_str());
        // Made into a string so that the texts are compared and not the two pointers.
        EXPECT_EQ(std::string(ZebAnimation::ResolvePlateTexture(data).c_str()), c.expected) << c.arg4;
    }
    // Without a name the default is stored, and still works once reloaded.
    ActionData fresh(eat);
    EXPECT_EQ(std::string(ZebAnimation::ResolvePlateTexture(fresh).c_str()), "texture_object_food_cheeseburgers.m3g");
    // With an empty argument the call fills in m_Arg4, so the entry carries the name from then on.
    EXPECT_EQ(fresh.m_Arg4, Symbol("texture_object_food_cheeseburgers.m3g"));
    ActionData reloaded(eat);
    // Goes through the text of the stored name, as a reload would, and shows that the default
    // passes as a plain file name when it is read again.
    reloaded.m_Arg4 = Symbol(fresh.m_Arg4.c_str());
    EXPECT_EQ(std::string(ZebAnimation::ResolvePlateTexture(reloaded).c_str()), "texture_object_food_cheeseburgers.m3g");
    MealFactory::m_Instance = before;
}

} // namespace
} // namespace qf::app
