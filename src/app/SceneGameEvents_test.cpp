// The game scene's events over a saved household: who an advertised event
// reaches, completing events, the reward callbacks, the goal-finished notice
// after the camera, photo goals and the checks of the game tick.
#include "RecordingNotificationDirector.h"
#include "app/SceneGameEventsTestScene.h"

#include "RecordingLiveEvents.h"
#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"

#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/GoalList.h"
#include "savegame/WatcherList.h"
#include "goals/Watcher.h"
#include "savegame/RelationshipData.h"
#include "savegame/RelationshipTestSupport.h"
#include "savegame/ZebRecord.h"
#include "data/Triggers.h"
#include "game/TownValueReward.h"
#include "goals/Goal.h"
#include "qf/serialization/Database.h"
#include "goals/live/GoalKeeper.h"
#include "goals/live/TimedEventData.h"
#include "goals/ui/CareerChallengeDialog.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "worldview/ui/gamecamera/CameraData.h"

#include <gtest/gtest.h>

namespace qf::app::test {
namespace {

using EventsNames = std::vector<std::string>;

// Drives the scene of the base fixture and reads the outcome back from recorders: the scene's log,
// the sound manager and the message boxes. The recorders keep growing during a test, so a later
// step has to clear them first or compare against an earlier count.
class SceneGameEventsCheckTest : public SceneGameEventsTest {
public:
    // Whom the event was offered to, in order.
    EventsNames Asked() const
    {
        // Looking for the prefix with rfind at position 0 can match only at the start of an entry.
        // "asked:BOB" loses its six prefix characters and becomes "BOB", while an entry such as
        // "look-at:BOB" is skipped.
        EventsNames asked;
        for (const std::string& entry : m_Scene->m_Log)
            if (entry.rfind("asked:", 0) == 0)
                asked.push_back(entry.substr(6));
        return asked;
    }

    // The position and the in-view flag are set independently of each other, so a test can put an
    // object behind the camera that still reports itself visible, or the reverse. Type, position
    // and flag are all set before the scene receives the object.
    MapObject* Place(const char* type, const char* id, float x, bool inView)
    {
        auto* object = new MapObject(Symbol(type), Symbol(id));
        object->SetObjectType(m_Factory->GetObjectType(Symbol(type)));
        object->SetPos(Vectormath::Aos::Point3(x, 0.0f, 0.0f));
        object->SetInView(inView);
        m_Scene->AddObject(object, false);
        return object;
    }

    // The event paths of the sounds played, oldest first.
    std::vector<std::string> PlayedSounds() const
    {
        std::vector<std::string> played;
        for (const auto& sound : m_Sounds.m_Played)
            played.push_back(sound.m_Event.c_str());
        return played;
    }

    // Built together with the fixture, so it exists before SetUp and the test body run.
    // PlayedSounds reads its list.
    sound::RecordingSoundManager m_Sounds;
    // The boxes the scene queues with the application's director.
    MessageBoxTestApplication m_Boxes;
    using Box = std::shared_ptr<MessageBoxDialog>;
};

// ANN is the source at x = 0 and is never among those asked. The others are expected in the order
// they entered, so the lists check the order as well as the choice.
TEST_F(SceneGameEventsCheckTest, AnAdvertisedEventReachesThePeopleItsRadiusRoomAndFlagsAllow)
{
    // Two rooms that only the people point at: no house lists them.
    const auto kitchen = std::make_shared<Room>(nullptr, nullptr);
    const auto hall = std::make_shared<Room>(nullptr, nullptr);
    EventsZeb* ann = Enter("ANN", 0.0f, kitchen);
    EventsZeb* bob = Enter("BOB", 5.0f, kitchen);
    // CAL stands as far from ANN as BOB does, so when a radius of 5 leaves him out, the room must
    // be the reason and not the distance.
    Enter("CAL", 5.0f, hall);
    // NED is the nearest, within both radii used below, and he is the one the household event
    // passes over.
    Enter("NED", 3.0f, kitchen);

    struct Case {
        const char* name;
        const char* event;
        MapObject* target;
        int radius;
        EventsNames asked;
    };
    // The distances from ANN are 5 for BOB and CAL and 3 for NED. Radius 5 still includes BOB, so
    // the limit itself counts as inside; radius 4 keeps NED alone. Radius 0 means no limit at all,
    // neither of distance nor of room.
    const Case cases[] = {
        { "radius 0 reaches every room", "EVENT_TEST_PARTY", nullptr, 0, { "BOB", "CAL", "NED" } },
        { "radius 5 reaches 5 units in the same room only", "EVENT_TEST_PARTY", nullptr, 5, { "BOB", "NED" } },
        { "radius 4 leaves out the one 5 units away", "EVENT_TEST_PARTY", nullptr, 4, { "NED" } },
        { "the household only", "EVENT_TEST_HOUSEHOLD", nullptr, 0, { "BOB", "CAL" } },
        { "the target is not asked", "EVENT_TEST_PARTY", bob, 0, { "CAL", "NED" } },
        { "an event without an action", "EVENT_TEST_UNKNOWN", nullptr, 0, { "BOB", "CAL", "NED" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, Asked would also return the names logged by the earlier cases.
        m_Scene->m_Log.clear();
        m_Scene->AdvertiseEvent(Symbol(c.event), ann, c.target, c.radius);
        EXPECT_EQ(Asked(), c.asked);
    }
    // Without a source a radius has no room to measure from.
    m_Scene->m_Log.clear();
    // Radius 0 is the value that lifts the limit, so a radius above 0 is needed here to depend on
    // the source. Nobody is asked, instead of everybody.
    m_Scene->AdvertiseEvent(Symbol("EVENT_TEST_PARTY"), nullptr, nullptr, 5);
    EXPECT_TRUE(Asked().empty());
}

// BOB and CAL would both respond. The flagged event stops at BOB, the first to do so, while the
// plain event goes on past both responses to NED. It is therefore the flag together with a
// response that ends the round, not the response alone.
TEST_F(SceneGameEventsCheckTest, TheSingleResponderFlagEndsTheAdvertisementAtTheFirstResponse)
{
    EventsZeb* ann = Enter("ANN");
    Enter("BOB")->m_Responds = true;
    Enter("CAL")->m_Responds = true;
    Enter("NED");

    m_Scene->AdvertiseEvent(Symbol("EVENT_TEST_ONCE"), ann, nullptr, 0);
    EXPECT_EQ(Asked(), (EventsNames { "BOB" }));

    m_Scene->m_Log.clear();
    m_Scene->AdvertiseEvent(Symbol("EVENT_TEST_PARTY"), ann, nullptr, 0);
    EXPECT_EQ(Asked(), (EventsNames { "BOB", "CAL", "NED" }));
}

// Follows one completion to each of its receivers: the goal keeper, the person, the help and the
// sound. The empty event comes first, while all the recorders are still empty, so that any trace
// of it would show.
TEST_F(SceneGameEventsCheckTest, CompletingAnEventReachesGoalsPersonAndHelpAndTheEmptyEventNothing)
{
    EventsZeb* bob = Enter("BOB");
    RecordingGoalKeeper* goals = &m_Scene->Goals();

    m_Scene->CompleteEvent(Symbol(), bob);
    EXPECT_TRUE(goals->m_Completions.empty());
    EXPECT_TRUE(m_Scene->m_Help.m_CompletedEvents.empty());
    EXPECT_FALSE(bob->HasCompletedEvent(Symbol()));
    EXPECT_TRUE(PlayedSounds().empty());

    // This event has a sound of its own, which lets a single call exercise the sound along with
    // the other receivers.
    m_Scene->CompleteEvent(Symbol(GOAL_PLATINUMMOOD), bob);
    ASSERT_EQ(goals->m_Completions.size(), 1u);
    EXPECT_EQ(goals->m_Completions[0].m_Event, Symbol(GOAL_PLATINUMMOOD));
    EXPECT_EQ(goals->m_Completions[0].m_Zeb, bob);
    EXPECT_TRUE(goals->m_Completions[0].m_Notify);
    EXPECT_TRUE(bob->HasCompletedEvent(Symbol(GOAL_PLATINUMMOOD)));
    // The expected path is looked up from the sound's symbol instead of being written out, so the
    // test holds if the path itself changes. Comparing the whole list also proves that the sound
    // played once.
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string> {
                                  sound::GameSoundManager::EventPathOf(Symbol(SOUND_EVENT_PLATINUMMOOD)).c_str() }));
    // The help records events as the integer value of their symbol, hence the conversion.
    EXPECT_EQ(m_Scene->m_Help.m_CompletedEvents, (std::vector<int32_t> { int32_t(Symbol(GOAL_PLATINUMMOOD)) }));

    // The scene's own calls (one symbol) take the same way, without a person.
    m_Scene->CompleteEvent(Symbol("EVENT_TEST_PARTY"));
    // The keeper's list still holds the first completion, so the new one is at index 1.
    ASSERT_EQ(goals->m_Completions.size(), 2u);
    EXPECT_EQ(goals->m_Completions[1].m_Zeb, nullptr);
    // Still the one sound from before: this event adds none.
    EXPECT_EQ(PlayedSounds().size(), 1u);
}

// The watchers belong to the save's goal list, and the scene's two calls have to find them there
// by type and, for the second call, by condition too.
TEST_F(SceneGameEventsCheckTest, WatchedEventsCountOnceOnTheSavesWatchers)
{
    WatcherList& watchers = m_Save->GetGoalList().GetWatcherList();
    auto watch = [&watchers](const char* goal, const char* type, const char* conditional) {
        Watcher watcher;
        watcher.m_GoalID = Symbol(goal);
        watcher.m_WatcherType = Symbol(type);
        // A target of 3 keeps both watchers unfinished after the events below, so the counts are
        // read from watchers still in progress.
        watcher.m_Count = 3;
        watcher.m_CurrentCount = 0;
        // A watcher without a condition carries the empty symbol.
        watcher.m_Conditional = conditional ? Symbol(conditional) : Symbol();
        watchers.AddWatcher(watcher);
    };
    watch("GOAL_TEST_PLAIN", "WATCHERTYPE_TEST", nullptr);
    watch("GOAL_TEST_CATS", "WATCHERTYPE_TEST_OF", "OBJECT_CAT");
    m_Scene->WatchedEvent(Symbol("WATCHERTYPE_TEST"));
    m_Scene->WatchedConditionalEvent(Symbol("WATCHERTYPE_TEST_OF"), Symbol("OBJECT_CAT"));
    // Same watcher type but another object: the count for the cats has to stay at 1 and not become
    // 2.
    m_Scene->WatchedConditionalEvent(Symbol("WATCHERTYPE_TEST_OF"), Symbol("OBJECT_STATUE"));
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_PLAIN")), 1);
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_CATS")), 1);
}

// Covers two reward callbacks. The relationship reward takes its amounts from the installed
// relationship data, the town value reward from the struct passed in; both change the save and
// queue a dialog.
TEST_F(SceneGameEventsCheckTest, RewardsQueueTheirDialogsAndPayTheSave)
{
    RelationshipDatabaseBuilder builder;
    serialization::Object friends = builder.AddState("RELATIONSHIP_STATE_FRIENDS");
    friends.Set<int32_t>("transition_zebcoins", 40);
    friends.Set<int32_t>("transition_xp", 15);
    RelationshipData relationships(builder.Get());
    // Declared after the data it points to, so it is destroyed first and the installed pointer
    // does not outlast its target.
    ScopedRelationshipData installed(&relationships);
    // The checks below compare differences, so they do not depend on what a new save starts with.
    const int moneyBefore = m_Save->GetMoney();
    const int xpBefore = m_Save->GetMetascoreXP();

    EventsZeb* ann = Enter("ANN");
    EventsZeb* bob = Enter("BOB");
    m_Scene->OnRelationshipRewardReceived(Symbol("RELATIONSHIP_STATE_FRIENDS"), ann, bob);
    EXPECT_EQ(m_Save->GetMoney(), moneyBefore + 40);
    EXPECT_EQ(m_Save->GetMetascoreXP(), xpBefore + 15);
    ASSERT_EQ(Queued().size(), 1u);
    // The queued entry has to begin with the dialog's name; finding it at position 0 is the check.
    // The names of both people follow later in the same entry, in the order they were passed.
    EXPECT_EQ(Queued()[0].rfind("RelationshipMilestoneDialog ", 0), 0u);
    EXPECT_NE(Queued()[0].find(" ANN BOB"), std::string::npos);
    // Only the dialog depends on this flag. The queue stays at one entry while the money rises by
    // 40 a second time, to 80 above the start.
    m_Scene->m_OnDancefloor = true;
    m_Scene->OnRelationshipRewardReceived(Symbol("RELATIONSHIP_STATE_FRIENDS"), ann, bob);
    EXPECT_EQ(Queued().size(), 1u) << "no milestone dialog on the dance floor";
    EXPECT_EQ(m_Save->GetMoney(), moneyBefore + 80) << "the rewards are paid on the dance floor too";

    const Symbol tutorial(TUTORIAL_TOWNVALUE);
    // Makes sure the tutorial is still open, so that finding it disabled afterwards is the work of
    // the reward call.
    ASSERT_FALSE(m_Save->IsTutorialDisabled(tutorial));
    const int lifestyleBefore = m_Save->GetLifestylePoints();
    // The 250 passed as first argument appears in the dialog entry. The 5 is the reward's second
    // value and appears twice: in the entry and as the lifestyle points added to the save.
    m_Scene->OnTownValueRewardReceived(250, TownValueReward { 200, 5, 10 });
    EXPECT_EQ(Queued().back(), "TownValueRewardDialog 250 5");
    EXPECT_EQ(m_Save->GetLifestylePoints(), lifestyleBefore + 5);
    EXPECT_TRUE(m_Save->IsTutorialDisabled(tutorial));
    // A second reward, with zeros, must leave the tutorial disabled.
    m_Scene->OnTownValueRewardReceived(300, TownValueReward { 300, 0, 0 });
    EXPECT_TRUE(m_Save->IsTutorialDisabled(tutorial));
}

// A personal goal first sends the camera to the person and holds the notice until the transition
// ends. Any of three things removes the wait: a goal of the town's kind, no person, or no camera.
TEST_F(SceneGameEventsCheckTest, TheGoalFinishedNoticeWaitsForTheCameraOnlyForAPersonsGoal)
{
    EventsZeb* bob = Enter("BOB");
    // The notice shows the goal's price: its amount.
    serialization::Database extras;
    // The two goals differ in type, which decides whether the camera moves, and in amount, 7
    // against 3, so a queued entry shows which goal it came from.
    Goal personal;
    personal.m_ID = Symbol("GOAL_TEST_USE");
    personal.m_GoalType = UseObject;
    personal.m_Extra = extras.CreateObject();
    personal.m_Extra.Set<int32_t>("amount_int", 7);
    Goal town;
    town.m_ID = Symbol("GOAL_TEST_TOWN");
    town.m_GoalType = BuyHouseQuality;
    town.m_Extra = extras.CreateObject();
    town.m_Extra.Set<int32_t>("amount_int", 3);

    m_Scene->ShowGoalCompleted(bob, &personal);
    // The log shows the order: the camera is aimed at the person first and then zoomed.
    EXPECT_EQ(m_Scene->m_Log, (EventsLog { "look-at:BOB", "zoom:0.250000" }));
    EXPECT_TRUE(Queued().empty()) << "held until the camera arrives";
    // Has to stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_FALSE(bob->GetQueuedCalls().empty());
    EXPECT_EQ(bob->GetQueuedCalls().back().m_Action, Symbol(ACTION_PERSONALITY));
    EXPECT_EQ(bob->GetQueuedCalls().back().m_Arg6, -1);
    // Only the notice waits for the camera. The person's reaction, the completion event and the
    // save request have all happened by the time ShowGoalCompleted returns.
    EXPECT_EQ(m_Scene->Goals().m_Completions.back().m_Event, Symbol(EVENT_GOALCOMPLETE));
    EXPECT_TRUE(m_Engine->IsSavePending());
    gamecamera::CameraData from;
    gamecamera::CameraData out;
    // The first update brings the elapsed time to 0.5, short of 1.25, and the notice stays held.
    // The second brings it to 1.5, past the end, and the notice is queued.
    m_Scene->m_Transition.m_Duration = 1.25f;
    // Start and end are the same camera data, since the elapsed time is what matters here and the
    // resulting camera is not checked.
    m_Scene->m_Transition.Update(from, from, out, 0.5f);
    EXPECT_TRUE(Queued().empty());
    m_Scene->m_Transition.Update(from, from, out, 1.0f);
    EXPECT_EQ(Queued(), (std::vector<std::string> { "GoalFinished GOAL_TEST_USE 7" }));

    struct Case {
        const char* name;
        bool withPerson;
        bool hasCamera;
    };
    const Case cases[] = {
        { "a goal no person completes", true, true },
        { "no person", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh director empties the queue, so each case is compared with its own notice alone.
        m_Scene->m_Director = RecordingNotificationDirector();
        m_Scene->m_Log.clear();
        m_Scene->ShowGoalCompleted(c.withPerson ? bob : nullptr, &town);
        EXPECT_EQ(Queued(), (std::vector<std::string> { "GoalFinished GOAL_TEST_TOWN 3" }));
        // An empty log means the camera was not asked to move, which is why there is nothing to
        // wait for.
        EXPECT_TRUE(m_Scene->m_Log.empty());
    }
    // No goal: nothing to show, nothing completed.
    m_Scene->m_Director = RecordingNotificationDirector();
    // The keeper's list has grown over the steps above, so the test compares its size before and
    // after the call with no goal.
    const size_t completions = m_Scene->Goals().m_Completions.size();
    m_Scene->ShowGoalCompleted(bob, nullptr);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(m_Scene->Goals().m_Completions.size(), completions);

    // Without a camera the notice is not held back.
    m_Scene->m_Director = RecordingNotificationDirector();
    // The same personal goal that waited above is now queued at once, with no transition update in
    // between.
    m_Scene->m_HasCamera = false;
    m_Scene->ShowGoalCompleted(bob, &personal);
    EXPECT_EQ(Queued(), (std::vector<std::string> { "GoalFinished GOAL_TEST_USE 7" }));
}

// Three goals and five objects are set up so that each object passes or fails by exactly one rule.
// The recorder then shows which goals were checked.
TEST_F(SceneGameEventsCheckTest, PhotoGoalsCountPeopleAndPetsInTheFrustumAndObjectsInViewButNotOnTheTownMap)
{
    RecordingGoalKeeper* goals = &m_Scene->Goals();
    auto photo = [goals](const char* id, const char* focus) {
        Goal goal;
        goal.m_ID = Symbol(id);
        goal.m_GoalType = Photo;
        goal.m_FocusObject = Symbol(focus);
        goals->m_ActiveGoals.push_back(goal);
    };
    // The goal names the abstract pet while the objects placed are cats, so the match has to go
    // through the type and not through an equal symbol.
    photo("GOAL_PHOTO_CAT", "OBJECT_ABSTRACT_PET");
    photo("GOAL_PHOTO_STATUE", "OBJECT_TEST_STATUE");
    photo("GOAL_PHOTO_TOWER", "OBJECT_TEST_TOWER");
    // The frustum holds x >= 0: a cat behind the camera that reports itself
    // in view does not count, the second cat does.
    Place("OBJECT_CAT", "CAT_BEHIND", -1.0f, true);
    // Both cats in front have their in-view flag off, so they can count only by position. There
    // are two of them to show that the goal is still checked once.
    Place("OBJECT_CAT", "CAT_FRONT", 1.0f, false);
    Place("OBJECT_CAT", "CAT_FRONT_TOO", 2.0f, false);
    // An object counts by its own view test, wherever it stands.
    Place("OBJECT_TEST_STATUE", "STATUE", -5.0f, true);
    // The reverse of the statue: well inside the frustum but not in view by its own test, so its
    // goal is missing from the expected checks.
    Place("OBJECT_TEST_TOWER", "TOWER", 5.0f, false);

    m_Scene->CheckPhotoGoalComplete();
    using Check = std::pair<Symbol, GoalType>;
    // The checks carry the goal's focus symbol, not the type or id of the object found, and follow
    // the order of the goals.
    EXPECT_EQ(goals->m_GoalChecks, (std::vector<Check> { { Symbol("OBJECT_ABSTRACT_PET"), Photo },
                                                           { Symbol("OBJECT_TEST_STATUE"), Photo } }));

    // Puts the scene on the town map, which the assertion after it confirms. The goals and objects
    // stay as they were, so the world mode is what stops further checks.
    m_Scene->Start(98, 1);
    ASSERT_EQ(m_Scene->GetWorldMode(), SceneGame::kWorldTownMap);
    m_Scene->CheckPhotoGoalComplete();
    // The recorder is not cleared, so 2 means that nothing was added.
    EXPECT_EQ(goals->m_GoalChecks.size(), 2u) << "not on the town map";
    m_Scene->End(true);
}

// The chef's career appears first, with ANN, and gathers CAL and NED as well. BOB's comes second
// with him alone. That gives two boxes for four people, in this order.
TEST_F(SceneGameEventsCheckTest, GoToWorkRemindersGroupThePeopleByCareerInOrderOfFirstAppearance)
{
    CareerFactory careers;
    ASSERT_TRUE(careers.IsValid());
    const Symbol chef("CAREER_CHEF");
    const Symbol teacher("CAREER_TEACHER");
    struct Person {
        const char* id;
        Symbol career;
    };
    for (const Person& p : { Person { "ANN", chef }, Person { "BOB", teacher }, Person { "CAL", chef },
                             Person { "NED", chef } }) {
        EventsZeb* zeb = m_Scene->Zeb(p.id);
        zeb->GetZebRecord()->SetCareer(p.career, 0, -1, true);
        zeb->m_WorkReminderDue = true;
    }

    m_Scene->CheckForGotoWorkMessages();
    // A copy of the list that shares ownership of the boxes, so they stay alive whatever happens
    // to the recorder's own list.
    const std::vector<Box> boxes = m_Boxes.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Three of the chef's career in one reminder, with the career's title.
    EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"),
              careers.GetCareer(chef)->GetSendToWorkMultipleTitle());
    EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[1], "TITLE"), careers.GetCareer(teacher)->GetGenericTitle())
        << "one of a career: a personal reminder";
    // The need must be gone for everyone, including the people who were covered by the shared
    // reminder.
    for (const char* id : { "ANN", "BOB", "CAL", "NED" })
        EXPECT_FALSE(m_Scene->Zeb(id)->GoToWorkMessageNeeded()) << id;

    m_Boxes.ClearBoxes();
    m_Scene->CheckForGotoWorkMessages();
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << "each message is shown once";
}

// Adds two houses to the save, one already unlocked and one vacant, so that the building checks
// can be tried against both states.
class SceneGameBuildingTest : public SceneGameEventsCheckTest {
protected:
    // Each house is tied to the object type of its building. The triggers name that type, so the
    // tower leads to the unlocked house and the office to the vacant one.
    void PrepareGame(SaveGame& game) override
    {
        AddHouse(game, "HOUSE_TEST_DONE", "OBJECT_TEST_TOWER", kUnlocked);
        AddHouse(game, "HOUSE_TEST_NEW", "OBJECT_TEST_OFFICE", kVacant);
    }
};

TEST_F(SceneGameBuildingTest, ABuiltBuildingIsAnnouncedOnceWithTheTextOfItsFamily)
{
    const StringHelper& strings = StringHelper::GetInstance();
    struct Case {
        const char* building;
        SymbolConstant text;
    };
    // The lake and the club share the social text, the office and the shop have their own, and the
    // statue falls back to the general text.
    const Case cases[] = {
        { "OBJECT_MM_LAKE", STRING_CONSTRUCTION_SOCIAL_COMPLETE },
        { "OBJECT_TEST_CLUB", STRING_CONSTRUCTION_SOCIAL_COMPLETE },
        { "OBJECT_TEST_OFFICE", STRING_CONSTRUCTION_WORKPLACE_COMPLETE },
        { "OBJECT_TEST_SHOP", STRING_CONSTRUCTION_SHOP_COMPLETE },
        { "OBJECT_TEST_STATUE", STRING_CONSTRUCTION_COMPLETE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.building);
        m_Boxes.ClearBoxes();
        // A one-shot trigger is used up by the first check, so the second check at the end of the
        // loop finds nothing to announce.
        Triggers::Get().Add(Symbol(EVENT_BUILDING_BUILT), Symbol(c.building), Triggers::Type::kOneShot, 0, -1);
        m_Scene->CheckForBuildingCompletion();
        ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
        // A reference into a box that the recorder holds, so its last use has to come before the
        // boxes are cleared below.
        MessageBoxDialog& box = *m_Boxes.Boxes()[0];
        EXPECT_EQ(MessageBoxTestApplication::TextID(box, "TITLE"), Symbol(STRING_CONSTRUCTION_COMPLETE_TITLE));
        const String family = strings.GetLocalizedString(Symbol(c.text));
        // If the text were empty, the comparison of the prompt below would prove nothing.
        ASSERT_FALSE(family.empty());
        String expected = family;
        // Fills placeholder 0 of the family's text with the building's localized name, giving the
        // prompt the player should see.
        qf::internal::Replace(FormatOptions::Default, expected, 0, strings.GetLocalizedString(Symbol(c.building)));
        EXPECT_EQ(MessageBoxTestApplication::Text(box, "PROMPT"), expected);
        EXPECT_EQ(MessageBoxTestApplication::ClickAndHear(box, "BTN_DISMISS"),
                  std::vector<std::string> { "sound/ui/generic/selectitem" });
        m_Boxes.ClearBoxes();
        m_Scene->CheckForBuildingCompletion();
        EXPECT_TRUE(m_Boxes.Boxes().empty()) << "the trigger fires once";
    }
}

// Two triggers are pending but one box appears: the tower's house is unlocked, so its building
// trigger stays silent, and the box that remains is that of the office's house trigger.
TEST_F(SceneGameBuildingTest, AnUnlockedBuildingShowsNothingAndLetsTheHouseTriggerSpeak)
{
    Triggers::Get().Add(Symbol(EVENT_BUILDING_BUILT), Symbol("OBJECT_TEST_TOWER"), Triggers::Type::kOneShot, 0, -1);
    Triggers::Get().Add(Symbol(EVENT_HOUSE_BUILT), Symbol("OBJECT_TEST_OFFICE"), Triggers::Type::kOneShot, 0, -1);
    m_Scene->CheckForBuildingCompletion();
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::Text(*m_Boxes.Boxes()[0], "PROMPT"),
              MessageBoxTestApplication::Localized(Symbol(STRING_NPC_CONSTRUCTION_COMPLETE)));

    m_Boxes.ClearBoxes();
    // Now the unlocked house is named by the house trigger and stays silent there too.
    Triggers::Get().Add(Symbol(EVENT_HOUSE_BUILT), Symbol("OBJECT_TEST_TOWER"), Triggers::Type::kOneShot, 0, -1);
    Triggers::Get().Add(Symbol(EVENT_BUILDING_BUILT), Symbol("OBJECT_TEST_UNKNOWN"), Triggers::Type::kOneShot, 0, -1);
    m_Scene->CheckForBuildingCompletion();
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << "an unlocked house, a building without a type";
}

// Both triggers are added without a subject and handled by a single check: one leads to a dialog
// in the director's queue, the other to a message box.
TEST_F(SceneGameEventsCheckTest, TheSchoolChallengeTriggersQueueTheirDialogAndMessage)
{
    RecordingTimedEventData events;
    // The dialog's layout with its root alone.
    scene2d_new::layouts::LayoutTestLayouts layouts;
    // A root widget of the right class is enough for the dialog to be created, so the test does
    // not depend on the real layout.
    layouts.AddLayout(CareerChallengeDialog::kLayout).Set("widget_class", "CareerChallengeDialog");
    // The folder has to be mounted before the layouts saved into it are loaded through the file
    // system.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(), "/layouttest");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
        scene2d_new::layouts::LayoutTestSave(layouts.GetDatabase(), "school_challenge_layouts.sb"), false);
    Triggers::Get().Add(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_DIALOG), Symbol(), Triggers::Type::kOneShot, 0, -1);
    Triggers::Get().Add(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_MSG), Symbol(), Triggers::Type::kOneShot, 0, -1);
    m_Scene->CheckChallengeDialogTrigger();
    ASSERT_EQ(m_Scene->m_Director.GetQueue().size(), 1u);
    EXPECT_EQ(m_Scene->m_Director.GetQueue()[0].m_Kind, "Notification");
    EXPECT_EQ(m_Scene->m_Director.GetQueue()[0].m_Layout, "hud_event_education_challenge");
    EXPECT_EQ(RecordingNotificationDirector::GetRequestType(m_Scene->m_Director.GetQueue()[0]), 20);
    // The recorded kind says only "Notification", so the cast is what proves that the dialog's own
    // class was created.
    EXPECT_TRUE(std::dynamic_pointer_cast<CareerChallengeDialog>(m_Scene->m_Director.GetQueue()[0].m_Notification));
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    MessageBoxDialog& box = *m_Boxes.Boxes()[0];
    EXPECT_EQ(MessageBoxTestApplication::TextID(box, "TITLE"), Symbol("STRING_SCHOOL_CHALLENGE_TITLE"));
    EXPECT_EQ(MessageBoxTestApplication::Text(box, "PROMPT"),
              MessageBoxTestApplication::Localized(Symbol("STRING_SCHOOL_CHALLENGE_TIP")));
    EXPECT_EQ(events.m_ShowCount, 1);

    // Neither the queue nor the boxes were cleared, so counts that stay at 1 show that both
    // triggers were used up.
    m_Scene->CheckChallengeDialogTrigger();
    EXPECT_EQ(m_Scene->m_Director.GetQueue().size(), 1u);
    EXPECT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::ClickAndHear(box, "BTN_DISMISS").empty()) << "a box without a sound";
}

// Being at home depends on the world's house and on the world mode; being at a community lot
// depends on the record of the scene's location.
TEST_F(SceneGameBuildingTest, ThePlayerIsAtHomeOnlyOnTheLotOfItsHomeAndAtACommunityLotByItsRecord)
{
    EXPECT_TRUE(m_Scene->IsPlayerAtHome());
    m_World->m_House = Symbol("HOUSE_NEIGHBOUR");
    EXPECT_FALSE(m_Scene->IsPlayerAtHome());
    m_World->m_House = Symbol("HOUSE_PLAYER_HOME");
    // The house is the player's home again at this point, so the town map is the only reason for
    // the answer to be false.
    m_Scene->Start(98, 1);
    EXPECT_FALSE(m_Scene->IsPlayerAtHome()) << "not on the town map";
    m_Scene->End(true);

    m_Scene->SetLocation(Symbol("HOUSE_NOWHERE"));
    EXPECT_FALSE(m_Scene->IsPlayerAtCommunityLot()) << "no house record";
    m_Scene->SetLocation(Symbol("HOUSE_TEST_NEW"));
    EXPECT_FALSE(m_Scene->IsPlayerAtCommunityLot());
    const std::shared_ptr<HouseRecord> house = m_Save->GetHouseRecord(Symbol("HOUSE_TEST_NEW"));
    ASSERT_NE(house, nullptr);
    serialization::Object record = house->GetRecordObject();
    // Writes through the record's own object, and the scene sees the change without the location
    // being set again.
    record.Set("community_lot", true);
    EXPECT_TRUE(m_Scene->IsPlayerAtCommunityLot());
}

} // namespace
} // namespace qf::app::test
