// The director's typed dialog entry points over the real queue, with the
// dialog builders the application installs at start-up: each entry point's
// layout, dialog class, kind, priority and flags, and the rows whose rule is
// the entry point's own (reuse, replacement, refusal).
#include "notifications/ui/NotificationDirector.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "app/DialogBuilders.h"
#include "contextmenus/ui/ActionProgressDialog.h"
#include "contextmenus/ui/AddHouseDialog.h"
#include "contextmenus/ui/AutocompleteDialog.h"
#include "contextmenus/ui/ConstructionDialog.h"
#include "contextmenus/ui/HouseOptionsDialog.h"
#include "contextmenus/ui/TownProgressDialog.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "goals/Collectibles.h"
#include "goals/Competition.h"
#include "goals/Goal.h"
#include "goals/ui/CareerChallengeDialog.h"
#include "goals/ui/CollectibleRewardDialog.h"
#include "goals/ui/CompetitionCompleteDialog.h"
#include "goals/ui/CompetitionInProgressDialog.h"
#include "goals/ui/CompetitionStartDialog.h"
#include "maz/ui/ChangePetNameDialog.h"
#include "network/ui/CloudsaveUpdateDialog.h"
#include "notifications/ui/CareerPromotionDialog.h"
#include "notifications/ui/DailyRewardDialog.h"
#include "notifications/ui/GoalNotification.h"
#include "notifications/ui/LevelUpRewardDialog.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/RelationshipMilestoneDialog.h"
#include "notifications/ui/RewardDialog.h"
#include "notifications/ui/TimedNotification.h"
#include "notifications/ui/TownValueRewardDialog.h"
#include "notifications/ui/ZebCountDialog.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "social/ui/PartyBoatNotification.h"
#include "social/ui/ScreenshotDialog.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace qf::app {
namespace {

// These two names are not fixed by the director: the first reaches it through the collection's
// data and the second as an argument, so the test is free to choose them.
constexpr const char* kCollectionRewardLayout = "test_collection_reward_dialog";
constexpr const char* kTimedLayout = "test_timed_notice";

// Every layout the entry points name, each a 200 x 100 root holding a node
// named as its layout, so that a test can tell which one a dialog came from;
// the store's loading notice has its cancel button.
const char* const kLayouts[] = {
    "_world_competition_complete_screen",
    "_world_competing_now_screen",
    "_world_competition_screen",
    kCollectionRewardLayout,
    "hud_pet_change_name",
    "test_career_promotion",
    "hud_event_cloudsave_update",
    "hud_event_welcome_back",
    "hud_event_town_value",
    "hud_event_housemates",
    "hud_event_friends",
    "hud_event_zeb_count",
    "hud_mail_zebcoins",
    "hud_events",
    "hud_events_level_up",
    "_hud_add_zeb_progress",
    "hud_store_house_main",
    "_hud_construct_building_build",
    "_hud_construct_building_build2",
    "_hud_construct_building_build3",
    "hud_action_progress_main",
    kTimedLayout,
    "confirmation_mtx_load",
    "confirmation_mtx_load_nocancel",
    "hud_goals_main_new",
    "hud_goals_main_complete",
    "screenshot_dialog",
    "hud_event_education_challenge",
    "hud_autocomplete_progress",
    "hud_event_neighbours_main",
};

// Loads the layouts once for the whole test program. The static's initialiser does the work on the
// first call, and later SetUp calls pass straight through, since the layout cache outlives each
// fixture.
void RegisterEntryPointLayouts()
{
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        // A layout of its own, so that the loading notice can hold it as a sub-layout. Its widget
        // class makes the node a real button, which the click on BTN_CANCEL needs.
        serialization::Object button = db.AddLayout("test_entry_button");
        button.Set("widget_class", "UIButton");
        // A root without a widget class makes no dialog of any class.
        db.AddLayout("test_entry_plain").Set("default_size", db.MakeSize(200, 100));
        for (const char* name : kLayouts) {
            serialization::Object layout = db.AddLayout(name);
            // With this class the dialog asked for decides what is built: hud_store_house_main
            // becomes a HouseOptionsDialog for one entry point and an AddHouseDialog for another.
            layout.Set("widget_class", "Auto");
            layout.Set("default_size", db.MakeSize(200, 100));
            db.AddEntity(layout, name, db.MakeText("", "")).Set("visible", true);
            // The variant without a cancel button is left bare, so a notice made from the wrong
            // one of the two shows up in the tests.
            if (std::string(name) == "confirmation_mtx_load")
                db.AddEntity(layout, "BTN_CANCEL", db.MakeSubLayout("test_entry_button")).Set("visible", true);
        }
        // The layouts are saved and loaded through the cache, so the entry points find them by
        // name as they would any other layout.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "entry_point_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// A live Zeb of a record, whose career names its promotion layout.
class EntryZeb final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    // Gives the same layout for whatever career is asked about, so the promotion row needs no
    // career data for CAREER_TEST.
    CString GetCareerPromotionLayout(const Symbol&) const override { return CString("test_career_promotion"); }
};

// Compares the exact dynamic type: an object of a class derived from T fails, where a dynamic_cast
// would let it through. Each instance has a plain function address, which the rows store as their
// class check.
template <class T>
bool Is(const NotificationWidget& widget)
{
    return typeid(widget) == typeid(T);
}

// Puts a real director into a test application with a save, one recorded pet and one placed object
// per building kind. The builders are installed for each test and taken out after it, because they
// belong to the director's class and not to m_Director.
class DialogEntryPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEntryPointLayouts();
        // Static entry points such as AddTimedNotification are given no director, so the
        // application must hold this one before any of them is called.
        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        m_Engine.SetSaveGame(m_Save);
        // Recorded under the placed pet's own ID, because naming a pet is refused when no record
        // has that ID.
        m_Record = m_Save->CreateZebRecord(m_Pet.GetID(), Symbol("OBJECT_PET_DOG"));
        // The live Zeb shares the ID of m_Pet. The promotion row passes the placed pet, yet its
        // layout name comes from this Zeb.
        m_Zeb = std::make_unique<EntryZeb>(m_Pet.GetID(), m_Record.get());
        // The collection's reward layout is named by its data, so the field has to be there before
        // a collection dialog is asked for.
        m_CollectionData.Set("collection_reward_dialog", kCollectionRewardLayout);
        m_Collection.m_Object = m_CollectionData;
        m_Item.m_ID = Symbol("ITEM_TEST");
        // The application's builders go in first and the action progress one is replaced
        // afterwards; the other way round, this call would overwrite the replacement.
        InstallDialogBuilders();
        // The person's action is the dialog's own business (its tests set a
        // live Zeb and an action up); here it is made from its layout alone.
        NotificationDirector::InstallActionProgressDialogBuilder([](const IMapObject*, const Symbol&, const IMapObject*) {
            return UILayoutFactory::CreateLayoutOfType<ActionProgressDialog>(CString(ActionProgressDialog::kLayout));
        });
    }
    void TearDown() override
    {
        // The dialogs go first, while the Zeb, the save and the placed objects they were made for
        // still exist.
        m_Director->RemoveAllNotifications();
        m_Zeb.reset();
        // An empty builder takes the place of the installed one. Some tests install lambdas that
        // capture their own locals by reference, and those must not stay behind for a later test
        // to call.
        NotificationDirector::InstallCompetitionDialogBuilders({});
        NotificationDirector::InstallCollectibleDialogBuilders({});
        NotificationDirector::InstallActionProgressDialogBuilder({});
        NotificationDirector::InstallAutocompleteDialogBuilder({});
        NotificationDirector::InstallTownProgressDialogBuilder({});
        NotificationDirector::InstallConstructionDialogBuilder({});
        NotificationDirector::InstallHouseOptionsDialogBuilder({});
        NotificationDirector::InstallAddHouseDialogBuilder({});
        NotificationDirector::InstallCloudsaveUpdateDialogBuilder({});
        NotificationDirector::InstallChangePetNameDialogBuilder({});
    }

    // Everything queued, oldest request first.
    std::vector<std::shared_ptr<NotificationWidget>> Queued() const
    {
        // The copies share ownership, so a dialog kept from this list stays alive after the
        // director has dropped it.
        return { m_Director->GetQueuedNotifications().begin(), m_Director->GetQueuedNotifications().end() };
    }
    // The layout a dialog was made from: the one whose marker node it holds.
    static std::string LayoutOf(NotificationWidget& dialog)
    {
        // The lookup creates no node, so asking for one name cannot plant the marker that a later
        // question would find.
        for (const char* name : kLayouts) {
            if (dialog.GetCastNodeNoCreate<scene2d_new::Node>(CString(name)))
                return name;
        }
        return "none";
    }

    MessageBoxTestApplication m_Application;
    std::shared_ptr<NotificationDirector> m_Director;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
    SaveGame::ZebRecordPointer m_Record;
    std::unique_ptr<EntryZeb> m_Zeb;
    // Must stand before m_CollectionData: members are initialised in the order of their
    // declaration, and that object is created from this database.
    serialization::Database m_Data;
    serialization::Object m_CollectionData = m_Data.CreateObject();
    Collection m_Collection;
    CollectibleItem m_Item;
    CollectibleItemSet m_Set;
    CompetitionResult m_Result;
    Goal m_Goal;
    // A fake type takes its ID and its parent type. The types stand before the placed objects that
    // point to them, and m_Business before m_SchoolBusiness, which takes its address as parent.
    test::FakeObjectType m_Workplace { Symbol(OBJECT_ABSTRACT_WORKPLACE), nullptr };
    test::FakeObjectType m_Business { Symbol(OBJECT_ABSTRACT_BUSINESS), nullptr };
    test::FakeObjectType m_SchoolBusiness { Symbol(OBJECT_MM_SCHOOL), &m_Business };
    test::FakeObjectType m_Social { Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL), nullptr };
    test::FakeObjectType m_PetType { Symbol("OBJECT_PET_DOG"), nullptr };
    test::FakePlacedObject m_Pet { &m_PetType };
    test::FakePlacedObject m_Office { &m_Workplace };
    test::FakePlacedObject m_Shop { &m_Business };
    test::FakePlacedObject m_School { &m_SchoolBusiness };
    test::FakePlacedObject m_Park { &m_Social };
};

// One row per entry point: what a call queues, as the game's dialogs
// declare their kinds, priorities and flags.
TEST_F(DialogEntryPointsTest, EachEntryPointQueuesItsDialogFromItsLayout)
{
    NotificationDirector& director = *m_Director;
    const Symbol competition("COMPETITION_TEST");
    // A message box keeps a HUD group on a tablet, whatever made it.
    const Platform* platform = Platform::GetPlatform();
    // Only the two loading notices use this value. On a tablet the extra bits are added to 0x55;
    // without a platform the plain value is expected.
    const uint16_t boxFlags = platform != nullptr && platform->IsTargetDeviceiPad()
                                  ? uint16_t(0x55 | MessageBoxDialog::kTabletFlags)
                                  : uint16_t(0x55);
    // One expected result per call. The call is stored and not made while the table is built, so
    // each row can start from an empty queue. The flags are compared as a whole, so an extra bit
    // fails as surely as a missing one.
    struct Row {
        const char* m_Call;
        std::function<void()> m_Add;
        const char* m_Layout;
        std::function<bool(const NotificationWidget&)> m_IsClass;
        NotificationType m_Type;
        NotificationPriority m_Priority;
        uint16_t m_Flags;
    };
    // Some rows differ in a single column. The welcome-back and town value dialogs share class,
    // type, priority and flags and differ in layout; the house options and add house dialogs share
    // everything but the class. The school row expects the business layout, which it can reach
    // only through its parent type.
    const Row rows[] = {
        { "AddCompetitionCompleteDialog", [&] { director.AddCompetitionCompleteDialog(m_Result); },
          "_world_competition_complete_screen", &Is<CompetitionCompleteDialog>, 36, 2, 0x168 },
        { "AddCompetitionInProgressDialog", [&] { director.AddCompetitionInProgressDialog(competition); },
          "_world_competing_now_screen", &Is<CompetitionInProgressDialog>, 35, 2, 0x168 },
        { "AddCompetitionStartDialog", [&] { director.AddCompetitionStartDialog(competition); },
          "_world_competition_screen", &Is<CompetitionStartDialog>, 34, 0, 0x168 },
        { "AddCollectionCompleteDialog", [&] { director.AddCollectionCompleteDialog(m_Collection); },
          kCollectionRewardLayout, &Is<CollectibleRewardDialog>, 33, 0, 0x168 },
        { "AddCollectibleSetCompleteDialog", [&] { director.AddCollectibleSetCompleteDialog(m_Collection, m_Set); },
          kCollectionRewardLayout, &Is<CollectibleRewardDialog>, 33, 0, 0x168 },
        { "AddFoundItemCollectibleDialog",
          [&] { director.AddFoundItemCollectibleDialog(m_Collection, m_Item, Collectibles::FOUND_IN_PLAY); },
          kCollectionRewardLayout, &Is<CollectibleRewardDialog>, 33, 0, 0x168 },
        { "AddFoundNewCollectibleDialog",
          [&] { director.AddFoundNewCollectibleDialog(m_Collection, m_Item, Collectibles::FOUND_IN_PLAY); },
          kCollectionRewardLayout, &Is<CollectibleRewardDialog>, 33, 0, 0x168 },
        { "AddChangePetNameDialog", [&] { director.AddChangePetNameDialog(&m_Pet); }, "hud_pet_change_name",
          &Is<ChangePetNameDialog>, 29, 0, 0x158 },
        { "AddCareerPromotionDialog", [&] { director.AddCareerPromotionDialog(&m_Pet, Symbol("CAREER_TEST")); },
          "test_career_promotion", &Is<CareerPromotionDialog>, 21, 2, 0x168 },
        { "AddCloudsaveUpdateDialog", [&] { director.AddCloudsaveUpdateDialog(); }, "hud_event_cloudsave_update",
          &Is<CloudsaveUpdateDialog>, 16, 0, 0x48 },
        { "AddWelcomeBackDialog", [&] { director.AddWelcomeBackDialog({}); }, "hud_event_welcome_back",
          &Is<TownValueRewardDialog>, 12, 2, 0x166 },
        { "AddTownValueRewardDialog", [&] { director.AddTownValueRewardDialog(40, 5); }, "hud_event_town_value",
          &Is<TownValueRewardDialog>, 12, 2, 0x166 },
        { "AddRelationshipMilestoneDialog (move in)",
          [&] { director.AddRelationshipMilestoneDialog(Symbol(ACTION_ASKTOMOVEIN), CString(), CString()); },
          "hud_event_housemates", &Is<RelationshipMilestoneDialog>, 20, 2, 0x168 },
        { "AddRelationshipMilestoneDialog (no flags)",
          [&] { director.AddRelationshipMilestoneDialog(Symbol("RELATIONSHIP_TEST"), CString(), CString()); },
          "hud_event_friends", &Is<RelationshipMilestoneDialog>, 20, 2, 0x168 },
        { "AddZebCountDialog", [&] { director.AddZebCountDialog(4); }, "hud_event_zeb_count", &Is<ZebCountDialog>,
          13, 2, 0x166 },
        { "AddDailyRewardDialog", [&] { director.AddDailyRewardDialog(); }, "hud_mail_zebcoins",
          &Is<DailyRewardDialog>, 14, 0, 0x68 },
        { "AddCupcakeRewardDialog", [&] { director.AddCupcakeRewardDialog(); }, "hud_events", &Is<RewardDialog>, 18,
          0, 0x168 },
        { "AddLevelUpRewardDialog", [&] { director.AddLevelUpRewardDialog(3); }, "hud_events_level_up",
          &Is<LevelUpRewardDialog>, 22, 2, 0x168 },
        { "AddTownProgressDialog", [&] { director.AddTownProgressDialog(&m_Office); }, "_hud_add_zeb_progress",
          &Is<TownProgressDialog>, 9, 0, 0x25A },
        { "AddHouseOptionsDialog", [&] { director.AddHouseOptionsDialog(&m_Office); }, "hud_store_house_main",
          &Is<HouseOptionsDialog>, 6, 0, 0x25A },
        { "AddHouseAddDialog", [&] { director.AddHouseAddDialog(&m_Office, 0); }, "hud_store_house_main",
          &Is<AddHouseDialog>, 6, 0, 0x25A },
        { "AddConstructionRequirementsDialog (workplace)",
          [&] { director.AddConstructionRequirementsDialog(&m_Office); }, "_hud_construct_building_build",
          &Is<ConstructionDialog>, 8, 0, 0x25A },
        { "AddConstructionRequirementsDialog (business)",
          [&] { director.AddConstructionRequirementsDialog(&m_Shop); }, "_hud_construct_building_build2",
          &Is<ConstructionDialog>, 8, 0, 0x25A },
        { "AddConstructionRequirementsDialog (school that is a business)",
          [&] { director.AddConstructionRequirementsDialog(&m_School); }, "_hud_construct_building_build2",
          &Is<ConstructionDialog>, 8, 0, 0x25A },
        { "AddConstructionRequirementsDialog (social building)",
          [&] { director.AddConstructionRequirementsDialog(&m_Park); }, "_hud_construct_building_build3",
          &Is<ConstructionDialog>, 8, 0, 0x25A },
        { "AddActionProgressDialog",
          [&] { director.AddActionProgressDialog(&m_Pet, Symbol("ACTION_TEST"), &m_Office); },
          "hud_action_progress_main", &Is<ActionProgressDialog>, 1, 0, 0x258 },
        { "AddTimedNotification", [&] { NotificationDirector::AddTimedNotification(kTimedLayout, 15000, {}); },
          kTimedLayout, &Is<TimedNotification>, 27, 1, 0x55 },
        { "ShowMTXLoadingDialog", [&] { NotificationDirector::ShowMTXLoadingDialog([](const UIButton*, uint32_t) {}); },
          "confirmation_mtx_load", &Is<MessageBoxDialog>, 5, 1, boxFlags },
        { "ShowMTXLoadingDialog (no handler)", [&] { NotificationDirector::ShowMTXLoadingDialog({}); },
          "confirmation_mtx_load_nocancel", &Is<MessageBoxDialog>, 5, 1, boxFlags },
        { "AddGoalStarted", [&] { director.AddGoalStarted(m_Goal, 0, false); }, "hud_goals_main_new",
          &Is<GoalNotification>, 4, 0, 0x68 },
        { "AddGoalCheck", [&] { director.AddGoalCheck(m_Goal, 0); }, "hud_goals_main_new", &Is<GoalNotification>, 4,
          0, 0x68 },
        { "AddGoalFinished", [&] { director.AddGoalFinished(m_Goal, 0); }, "hud_goals_main_complete",
          &Is<GoalNotification>, 3, 0, 0x68 },
        { "AddDialog<ScreenshotDialog>",
          [] { NotificationDirector::AddDialog<ScreenshotDialog>("screenshot_dialog"); }, "screenshot_dialog",
          &Is<ScreenshotDialog>, 17, 0, 0x68 },
        { "AddDialog<CareerChallengeDialog>",
          [] { NotificationDirector::AddDialog<CareerChallengeDialog>("hud_event_education_challenge"); },
          "hud_event_education_challenge", &Is<CareerChallengeDialog>, 20, 2, 0x168 },
        { "AddAutocompleteDialog", [&] { director.AddAutocompleteDialog(&m_Goal); }, "hud_autocomplete_progress",
          &Is<AutocompleteDialog>, 9, 0, 0x25A },
        { "AddDialogWithSetupVal<PartyBoatNotification, int>",
          [] { NotificationDirector::AddDialogWithSetupVal<PartyBoatNotification>("hud_event_neighbours_main", 3); },
          "hud_event_neighbours_main", &Is<PartyBoatNotification>, 19, 100, 0x25 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Call);
        // Without this the rows would affect one another: AddGoalCheck right after AddGoalStarted
        // would reuse the queued goal notice instead of making its own.
        m_Director->RemoveAllNotifications();
        row.m_Add();
        const auto queued = Queued();
        // A wrong count is noted and the row skipped, so the rows after it still run, and front is
        // not called on an empty list.
        if (queued.size() != 1u) {
            ADD_FAILURE() << queued.size() << " queued";
            continue;
        }
        NotificationWidget& dialog = *queued.front();
        EXPECT_EQ(LayoutOf(dialog), row.m_Layout);
        EXPECT_TRUE(row.m_IsClass(dialog)) << typeid(dialog).name();
        EXPECT_EQ(dialog.GetNotificationType(), row.m_Type);
        EXPECT_EQ(dialog.GetPriority(), row.m_Priority);
        EXPECT_EQ(dialog.GetFlags(), row.m_Flags);
    }
}

// A started goal or a check while a goal notice is queued sets that notice up
// for the new goal instead of queueing another; without one a check queues
// its own.
TEST_F(DialogEntryPointsTest, AGoalNoticeQueuedOrShownIsReusedForTheNextGoal)
{
    Goal second;
    second.m_ID = Symbol("GOAL_ENTRY_SECOND");
    m_Goal.m_ID = Symbol("GOAL_ENTRY_FIRST");
    // Covers both entry points that may reuse a notice, and both places where one can be found: in
    // the queue, and on screen after it has left the queue.
    const struct {
        const char* m_Name;
        bool m_Displayed;
        std::function<void()> m_Next;
    } cases[] = {
        { "started while queued", false, [&] { m_Director->AddGoalStarted(second, 1, true); } },
        { "check while queued", false, [&] { m_Director->AddGoalCheck(second, 1); } },
        { "started while shown", true, [&] { m_Director->AddGoalStarted(second, 1, false); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        // Nothing is queued at this point, so the check makes its own notice for the first goal.
        // The later call must find this one.
        m_Director->AddGoalCheck(m_Goal, 0);
        ASSERT_EQ(Queued().size(), 1u);
        // Held to the end of the case, so the goal can still be read from the notice after the
        // director has removed it.
        const auto first = std::dynamic_pointer_cast<GoalNotification>(Queued().front());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetGoalID(), m_Goal.m_ID);
        if (c.m_Displayed) {
            const auto layer = std::make_shared<NotificationLayer>(m_Director, NOTIFICATION_FLAG_GAME_LAYER);
            // The director must know that the layer is active before it is asked for a notice.
            // CheckForNotification then moves the notice from the queue to the display, which the
            // next assertion confirms.
            m_Director->OnLayerActive(NOTIFICATION_FLAG_GAME_LAYER);
            m_Director->CheckForNotification(layer.get());
            ASSERT_EQ(m_Director->GetDisplayedNotification(), first);
            c.m_Next();
            EXPECT_TRUE(Queued().empty());
            EXPECT_EQ(m_Director->GetDisplayedNotification(), first);
            // Cleared up in this order because the layer is local to the block: the shown notice
            // goes, the layer is reported inactive, and the director is told to forget it before
            // the pointer dies.
            m_Director->RemoveAllNotifications();
            m_Director->OnLayerInactive(NOTIFICATION_FLAG_GAME_LAYER);
            m_Director->OnLayerDestroyed(layer.get());
        } else {
            c.m_Next();
            ASSERT_EQ(Queued().size(), 1u);
            // Compares the pointers: an equal notice made anew would fail, only the same object
            // passes.
            EXPECT_EQ(Queued().front(), first);
        }
        // The same object with the second goal's ID shows that the notice was set up again and not
        // merely left in place.
        EXPECT_EQ(first->GetGoalID(), second.m_ID);
    }
}

// Only one action progress dialog is ever queued: the newer replaces the
// older, and it stands a quarter of the screen's width right of the centre.
TEST_F(DialogEntryPointsTest, ASecondActionProgressDialogReplacesTheFirst)
{
    m_Director->AddActionProgressDialog(&m_Pet, Symbol("ACTION_FIRST"), &m_Office);
    ASSERT_EQ(Queued().size(), 1u);
    // Keeping the first dialog alive gives the comparison below its meaning: the second cannot be
    // allocated at the address of one that still exists.
    const auto first = Queued().front();
    m_Director->AddActionProgressDialog(&m_Pet, Symbol("ACTION_SECOND"), &m_Office);
    ASSERT_EQ(Queued().size(), 1u);
    const auto second = Queued().front();
    EXPECT_NE(second, first);
    float x = 0.0f;
    float y = 0.0f;
    second->GetTranslation(x, y);
    // The quarter is a whole-number division, so a width of 1000 would give 250. The vertical
    // offset stays at zero.
    EXPECT_EQ(x, float(MessageBoxTestApplication::kWidth / 4));
    EXPECT_EQ(y, 0.0f);
}

// What a call that must queue nothing leaves behind: no dialog, and for the
// cloud save no layout made at all.
TEST_F(DialogEntryPointsTest, RefusedCallsQueueNothing)
{
    int cloudsaveBuilds = 0;
    // Replaces the installed builder with one that counts its calls. It captures a local by
    // reference, and TearDown empties it once the test is over.
    NotificationDirector::InstallCloudsaveUpdateDialogBuilder([&cloudsaveBuilds] {
        ++cloudsaveBuilds;
        return std::shared_ptr<NotificationWidget>();
    });
    test::FakeObjectType plainType(Symbol("OBJECT_TEST_PLAIN"), nullptr);
    test::FakePlacedObject plain(&plainType);
    test::FakeObjectType otherPetType(Symbol("OBJECT_PET_CAT"), nullptr);
    // Answers with an ID for which the save has no record, so the refusal comes from the missing
    // record and not from a null pet.
    struct OtherPet final : test::FakePlacedObject {
        using FakePlacedObject::FakePlacedObject;
        Symbol GetID() const override { return Symbol("OBJECT_TEST_UNRECORDED"); }
    } unrecorded(&otherPetType);
    // Each call fails for its own reason: a layout that cannot be found or has no widget class, a
    // save that says no, a missing pet, record or career, or a site whose type is none of the
    // building kinds.
    const struct {
        const char* m_Name;
        std::function<void()> m_Add;
    } cases[] = {
        { "a layout no dialog has", [] { NotificationDirector::AddDialog<ScreenshotDialog>("test_no_such_layout"); } },
        { "a root without a widget class",
          [] { NotificationDirector::AddDialogWithSetupVal<PartyBoatNotification>("test_entry_plain", 1); } },
        { "the cloud save when the save says no",
          [&] {
              // The dismissal comes first, so that the save already says no when the director asks
              // it.
              m_Save->GetCloud().CloudsaveUpdateDialogDismissed();
              m_Director->AddCloudsaveUpdateDialog();
          } },
        { "no pet", [&] { m_Director->AddChangePetNameDialog(nullptr); } },
        { "a pet without a record", [&] { m_Director->AddChangePetNameDialog(&unrecorded); } },
        { "the demotion of a Zeb without a career", [&] { m_Director->AddCareerDemotionDialog(&m_Pet); } },
        { "a site of no building kind", [&] { m_Director->AddConstructionRequirementsDialog(&plain); } },
        { "a timed notice without layout",
          [] { EXPECT_FALSE(NotificationDirector::AddTimedNotification("test_no_such_layout", 10, {})); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        c.m_Add();
        EXPECT_TRUE(Queued().empty());
    }
    // The empty queue alone would not prove this, since the counting builder returns no dialog and
    // would queue nothing even if called. The count shows that the director asked the save before
    // building.
    EXPECT_EQ(cloudsaveBuilds, 0);
}

// A found item's dialog shows the trophy button only for a find in play; a
// new find is shown as new whatever the method.
TEST_F(DialogEntryPointsTest, TheFindMethodDecidesTheFoundItemsDisplayFlags)
{
    std::vector<int> flags;
    NotificationDirector::CollectibleDialogBuilders builders;
    // Takes down the flags it is given and returns no dialog, so the test sees the director's
    // choice without a layout or a real dialog.
    builders.m_ItemFound = [&flags](const Collection&, const CollectibleItem&, int given) {
        flags.push_back(given);
        return std::shared_ptr<NotificationWidget>();
    };
    // Replaces the whole set of collectible builders. Only the found-item one is filled in, and
    // both entry points below go through it.
    NotificationDirector::InstallCollectibleDialogBuilders(std::move(builders));
    m_Director->AddFoundItemCollectibleDialog(m_Collection, m_Item, Collectibles::FOUND_IN_PLAY);
    m_Director->AddFoundItemCollectibleDialog(m_Collection, m_Item, Collectibles::FOUND_BY_RANDOM_UNLOCK);
    // The value 7 stands for neither of the two methods used above and is expected to give the
    // same flags as the random unlock.
    m_Director->AddFoundItemCollectibleDialog(m_Collection, m_Item, 7);
    m_Director->AddFoundNewCollectibleDialog(m_Collection, m_Item, Collectibles::FOUND_IN_PLAY);
    m_Director->AddFoundNewCollectibleDialog(m_Collection, m_Item, Collectibles::FOUND_BY_RANDOM_UNLOCK);
    // In the order of the calls: a found item gives 2 in play and 0 for the other two methods,
    // while a new find gives 1 for either method.
    EXPECT_EQ(flags, (std::vector<int> { 2, 0, 0, 1, 1 }));
}

// The store's loading notice: the cancel button runs the handler and closes
// the notice; without a handler the notice has no button to bind, and both
// come back to the caller as the queued notice.
TEST_F(DialogEntryPointsTest, TheStoresLoadingNoticeBindsItsCancelOnlyWithAHandler)
{
    int cancels = 0;
    // The returned pointer keeps the notice alive through the click, which takes it out of the
    // queue while its own button is still being handled.
    const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(
        NotificationDirector::ShowMTXLoadingDialog([&cancels](const UIButton*, uint32_t) { ++cancels; }));
    ASSERT_TRUE(box);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued().front(), box);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_CANCEL"));
    EXPECT_EQ(cancels, 1);
    // The handler only counts, so it is the notice's own cancel binding that removes it from the
    // queue.
    EXPECT_TRUE(Queued().empty());

    m_Director->RemoveAllNotifications();
    // An empty handler selects the layout without a cancel button. The notice still has to be
    // returned, because the caller has no other hold on it.
    const auto plain = NotificationDirector::ShowMTXLoadingDialog({});
    ASSERT_TRUE(plain);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued().front(), plain);
    EXPECT_EQ(LayoutOf(*plain), "confirmation_mtx_load_nocancel");
}

} // namespace
} // namespace qf::app
