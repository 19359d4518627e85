// The promotion dialog of a career or hobby: which layout it uses by what the
// level reached and the next one unlock (object types, appearance items and
// fallback rewards), the unlock a promotion leaves for the rest of the game,
// and the choice of a career, which a person at work answers with its
// progress panel.
#include "RecordingNotificationDirector.h"
#include "people/live/ZebObject.h"

#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/Triggers.h"
#include "definitions/ActionFactory.h"
#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "notifications/ui/CareerPromotionDialog.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/PeopleTestLot.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Struct.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/DefinitionsTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::PeopleTestActions;

// The application side: the appearance items and the dialogs' queue.
class CareerPromotionApp final : public IGameApplication {
public:
    // Construction registers this object's own address and destruction hands the same address
    // back. Copying is deleted below for that reason: a copy would never have registered itself,
    // yet its destructor would still deregister.
    CareerPromotionApp() { RegisterApplication(this); }
    ~CareerPromotionApp() { DeregisterApplication(this); }
    CareerPromotionApp(const CareerPromotionApp&) = delete;
    CareerPromotionApp& operator=(const CareerPromotionApp&) = delete;

    // Gives out the address of a member, so the factory lives exactly as long as this application
    // object. ShipAppearances fills the same member directly, which is how the hat reaches code
    // that asks the application for its appearances.
    MAZModelFactory* GetMAZModelFactory() override { return &m_Appearances; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }

    MAZModelFactory m_Appearances;
    // Held as the base type because GetNotificationDirector returns a reference to this very
    // pointer. The object behind it is the recording kind, and QueuedLayouts gets back to that
    // side through Recorded().
    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<RecordingNotificationDirector>();
};

class CareerPromotionScene final : public test::PeopleSceneBase {};

// What each level of the test career gives: an object type to buy, an item
// to wear, or one of the four fallbacks.
struct CareerPromotionLevel {
    // Written as the level's unlock_event. ShipCareers looks at the first character and skips a
    // blank string, so such a level lacks the field altogether instead of holding a blank one.
    const char* m_Event;
    // The name of the data field that m_Amount is stored under, not a value. The amount is ignored
    // when this string is blank.
    const char* m_Fallback;
    int32_t m_Amount;
};
// A row's position is its level number: level 1 gives the ovens, level 3 the hat, and levels 4 to
// 7 the amounts 10, 20, 30 and 40. Levels 0, 2 and 8 give nothing, so the table has neighbours
// with and without an unlock. The tests address levels by number, so a row inserted in the middle
// shifts their expectations.
const CareerPromotionLevel kCareerPromotionLevels[] = {
    {"", "", 0},
    {"EVENT_TEST_OVEN", "", 0},
    {"", "", 0},
    {"EVENT_TEST_HAT", "", 0},
    {"", "unlock_xp_fallback", 10},
    {"", "unlock_tv_fallback", 20},
    {"", "unlock_lp_fallback", 30},
    {"", "unlock_zebcoins_fallback", 40},
    {"", "", 0},
};
// Index of the last of the nine rows above, so it has to move when the table grows. The tests use
// 8 as the level without a successor and 9 as the first one out of range.
constexpr int kCareerPromotionTop = 8;

class CareerPromotion : public test::DefinitionTablesTest {
protected:
    // The tables are shipped before the CareerFactory is built, because the fixture makes no later
    // call that would load them into it. The save game, the scene and the actions follow, so they
    // are in place before a test creates its first person.
    void SetUp() override
    {
        test::DefinitionTablesTest::SetUp();
        ShipCareers();
        ShipAppearances();
        LoadObjectTypes();
        m_Careers = std::make_unique<CareerFactory>();
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        // The current scene is a static setting that outlives this test, so the former pointer is
        // kept for TearDown to put back.
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_GOTOWORK"), "PHASE_WORK");
        m_Actions.Install(m_Factory);
    }
    // The person goes first, while the scene it was created with and the save game are still
    // installed. Its queue is emptied before the reference to it is dropped. The base class comes
    // last, mirroring its place at the start of SetUp.
    void TearDown() override
    {
        if (m_Person)
            m_Person->m_ActionQueue.clear();
        m_Person = nullptr;
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        m_Careers.reset();
        test::DefinitionTablesTest::TearDown();
    }

    // The prefix makes the names of a career and a hobby differ. With "hobby_",
    // promotion_next_unlock becomes "hobby_next", so one expected string in the layout test shows
    // both which of the four cases applied and whose data supplied it.
    static void SetLayouts(serialization::Object entry, const std::string& prefix)
    {
        entry.Set("promotion_no_unlocks", CString((prefix + "plain").c_str()));
        entry.Set("promotion_new_unlock", CString((prefix + "unlock").c_str()));
        entry.Set("promotion_next_unlock", CString((prefix + "next").c_str()));
        entry.Set("promotion_new_unlock_and_next", CString((prefix + "unlock_and_next").c_str()));
    }

    // The career of the levels above, and a hobby whose second level pays
    // Zebcoins.
    void ShipCareers()
    {
        test::CareerDatabase data;
        serialization::Object career = data.Add("CAREER_TEST_UNLOCKS", "CAREER");
        SetLayouts(career, "");
        for (const CareerPromotionLevel& given : kCareerPromotionLevels) {
            // Pay and hours are the same for the whole career, so its levels differ in nothing but
            // their unlocks.
            serialization::Object level = test::CareerDatabase::AddLevel(career, 100, 900, 1700);
            if (*given.m_Event)
                level.Set("unlock_event", Symbol(given.m_Event));
            if (*given.m_Fallback)
                level.Set<int32_t>(given.m_Fallback, given.m_Amount);
        }
        serialization::Object hobby = data.Add("HOBBY_TEST_KNIT", "HOBBY");
        SetLayouts(hobby, "hobby_");
        test::CareerDatabase::AddLevel(hobby, 0);
        // The middle one of three levels pays, which is enough for three layouts: level 0 has a
        // gift ahead, level 1 has one now and none ahead, and level 2 is the top.
        test::CareerDatabase::AddLevel(hobby, 0).Set<int32_t>("unlock_zebcoins_fallback", 5);
        test::CareerDatabase::AddLevel(hobby, 0);
        Ship("careers", data.GetDatabase());
    }

    // A chef's hat in one colour that the hat's event unlocks.
    void ShipAppearances()
    {
        const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
        serialization::Database database;
        serialization::Struct head = database.CreateStruct("Head");
        head.AddField("basemodel", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        head.AddField("name", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        head.AddField("unlock_event", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        head.AddField("colors", objects);
        serialization::Object hat = database.CreateObject(head);
        hat.Set("basemodel", Symbol("adult_female"));
        hat.Set("name", Symbol("chef_hat"));
        // Must equal the unlock_event of level 3 in the career table. This shared id is what
        // connects the level to the hat.
        hat.Set("unlock_event", Symbol("EVENT_TEST_HAT"));
        serialization::Object white = database.CreateObject();
        white.Set("name", Symbol("white"));
        white.Set("thumbnail", CString("chef_hat_white.png"));
        white.Set("description", Symbol("STRING_TEST_CHEF_HAT"));
        hat.GetOrCreateArray("colors", objects, 1).Set(0, white);
        database.GetRoot().GetOrCreateArray("parts", objects, 1).Set(0, hat);
        Ship("maz_adult_female", database);
        // Has to follow Ship, which puts the hat's table in place. The factory belongs to m_App
        // and not to this function, so the hat stays loaded for the test body.
        m_App.m_Appearances.AddDatabases();
        m_App.m_Appearances.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }

    // The person, and two ovens that the oven's event unlocks.
    void LoadObjectTypes()
    {
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ADULT");
        // Two types share one event, so a single career level has to yield two images. They are
        // expected in the order added here, each icon path being the type's name plus ".png".
        for (const char* oven : {"OBJECT_TEST_OVEN", "OBJECT_TEST_OVEN_DELUXE"}) {
            serialization::Object type = types.AddType(oven);
            type.Set("unlock_event", Symbol("EVENT_TEST_OVEN"));
            type.Set("inventory_icon_path", CString((std::string(oven) + ".png").c_str()));
        }
        const std::string folder = zt::MakeTempDir("career-promotion-types");
        // A failed ASSERT returns from the enclosing function, which therefore has to return void;
        // this is why the loading stands in a helper of its own type.
        ASSERT_TRUE(zt::WriteFile(folder + "/objects.sb", types.Image()));
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + folder + "/objects.sb").c_str())));
    }

    // A person at the career's level (no career for a null id), with the
    // hobby at the level when that is not negative.
    ZebObject& Person(const char* career, int level, int hobbyLevel = -1)
    {
        // Each call builds a new record and a new person, so levels and hobbies from an earlier
        // case don't leak into the next. The former person's queue is emptied before m_Person is
        // pointed elsewhere, and a reference returned earlier should not be used after that.
        if (m_Person)
            m_Person->m_ActionQueue.clear();
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol("ZEB_TEST_RISER"));
        zeb.Set("object_record", m_Records->CreateObject());
        zeb.Set("home", Symbol("HOUSE_TEST_HOME"));
        auto record = std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
        // The level is set on the record and not through ZebObject::SetCareer, so reaching the
        // starting level queues no promotion dialog. The promotion test relies on this when it
        // counts its dialogs.
        if (career)
            record->SetCareer(Symbol(career), level, -1, true);
        if (hobbyLevel >= 0) {
            const Symbol knit("HOBBY_TEST_KNIT");
            record->AddHobby(knit);
            // AddHobby only takes the hobby up; the wanted level is then imposed as a state,
            // without playing through the levels below it.
            record->GetHobby(knit).ApplyState({knit, hobbyLevel, 0.0f, false});
        }
        m_Person = new ZebObject(&m_Scene, record);
        m_Person->Init(Symbol("ZEB_TEST_RISER"), Symbol("OBJECT_ADULT"));
        // Whatever Init may have queued is dropped, so a test starts from an empty queue and adds
        // the actions it needs.
        m_Person->m_ActionQueue.clear();
        m_Person->SetRecord(ObjectRecord(record->GetObjectRecordObject()));
        return *m_Person;
    }

    static std::string Layout(const ZebObject& person, const char* careerOrHobby)
    {
        return person.GetCareerPromotionLayout(Symbol(careerOrHobby)).c_str();
    }
    // Joins kind and layout with a colon, in queue order, so one comparison checks the number of
    // requests, their order and their contents. A request with a blank layout ends in the bare
    // colon.
    std::vector<std::string> QueuedLayouts() const
    {
        std::vector<std::string> layouts;
        for (const RecordingNotificationDirector::Request& request : Recorded(m_App.m_Director).GetQueue())
            layouts.push_back(request.m_Kind + ":" + request.m_Layout);
        return layouts;
    }

    // Members are built in this order and destroyed in reverse, so the application is registered
    // before the other members exist and is deregistered after they are gone.
    CareerPromotionApp m_App;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
    CareerPromotionScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    std::unique_ptr<CareerFactory> m_Careers;
    ObjectFactory m_Types;
    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    qf::Ref<ZebObject> m_Person;
};

TEST_F(CareerPromotion, TheLayoutFollowsWhatTheLevelAndTheNextOneUnlock)
{
    // career, level and hobbyLevel describe the person, with -1 for no hobby, while careerOrHobby
    // is the id that is asked about. Keeping them apart allows questions about a career or hobby
    // that the person does not have.
    struct Case {
        const char* what;
        const char* career;
        int level;
        int hobbyLevel;
        const char* careerOrHobby;
        const char* layout;
    };
    // The expected name combines two looks at the table: the level itself and the one after it. At
    // level 3 the hat is given and level 4 holds 10 experience, hence "unlock_and_next"; at level
    // 1 the ovens are given but level 2 is bare, hence "unlock".
    const Case cases[] = {
        {"only the next level buys an oven", "CAREER_TEST_UNLOCKS", 0, -1, "CAREER_TEST_UNLOCKS", "next"},
        {"the level buys an oven, the next nothing", "CAREER_TEST_UNLOCKS", 1, -1, "CAREER_TEST_UNLOCKS", "unlock"},
        {"the next level's hat to wear", "CAREER_TEST_UNLOCKS", 2, -1, "CAREER_TEST_UNLOCKS", "next"},
        {"the hat, then experience", "CAREER_TEST_UNLOCKS", 3, -1, "CAREER_TEST_UNLOCKS", "unlock_and_next"},
        {"experience, then town value", "CAREER_TEST_UNLOCKS", 4, -1, "CAREER_TEST_UNLOCKS", "unlock_and_next"},
        {"town value, then lifestyle points", "CAREER_TEST_UNLOCKS", 5, -1, "CAREER_TEST_UNLOCKS",
         "unlock_and_next"},
        {"lifestyle points, then Zebcoins", "CAREER_TEST_UNLOCKS", 6, -1, "CAREER_TEST_UNLOCKS", "unlock_and_next"},
        {"Zebcoins, then nothing", "CAREER_TEST_UNLOCKS", 7, -1, "CAREER_TEST_UNLOCKS", "unlock"},
        {"the top level has no next one", "CAREER_TEST_UNLOCKS", kCareerPromotionTop, -1, "CAREER_TEST_UNLOCKS",
         "plain"},
        {"the hobby's own levels, not the career's", "CAREER_TEST_UNLOCKS", 3, 0, "HOBBY_TEST_KNIT", "hobby_next"},
        {"the hobby's level pays", nullptr, 0, 1, "HOBBY_TEST_KNIT", "hobby_unlock"},
        {"the hobby's top level", nullptr, 0, 2, "HOBBY_TEST_KNIT", "hobby_plain"},
        {"no career", nullptr, 0, -1, "CAREER_TEST_UNLOCKS", ""},
        {"another career than the person's", "CAREER_TEST_UNLOCKS", 1, -1, "CAREER_TEST_OTHER", ""},
        {"a hobby the person has not taken up", "CAREER_TEST_UNLOCKS", 1, -1, "HOBBY_TEST_KNIT", ""},
        {"a career the data lacks", "CAREER_TEST_GONE", 1, -1, "CAREER_TEST_GONE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Layout(Person(c.career, c.level, c.hobbyLevel), c.careerOrHobby), c.layout);
    }
}

TEST_F(CareerPromotion, AnUnlockAlreadySetListsNoObjectTypesButStillItsAppearanceItems)
{
    const Career* career = m_Careers->GetCareer(Symbol("CAREER_TEST_UNLOCKS"));
    ASSERT_NE(career, nullptr);
    struct Case {
        const char* what;
        int level;
        bool triggered;
        std::vector<std::string> images;
        std::vector<std::string> thumbnails;
        int xp;
        int townValue;
        int lifestylePoints;
        int zebcoins;
    };
    // The oven images vanish once their event is set, while the hat's thumbnail stays. Levels 4 to
    // 7 fill one amount apiece and leave the other three at 0. Levels 9 and -1 lie outside the
    // table on either side and must give empty lists and zeros.
    const Case cases[] = {
        {"ovens to buy", 1, false, {"OBJECT_TEST_OVEN.png", "OBJECT_TEST_OVEN_DELUXE.png"}, {}, 0, 0, 0, 0},
        {"ovens already unlocked", 1, true, {}, {}, 0, 0, 0, 0},
        {"a hat to wear", 3, false, {}, {"chef_hat_white.png:STRING_TEST_CHEF_HAT"}, 0, 0, 0, 0},
        {"a hat already unlocked", 3, true, {}, {"chef_hat_white.png:STRING_TEST_CHEF_HAT"}, 0, 0, 0, 0},
        {"experience", 4, false, {}, {}, 10, 0, 0, 0},
        {"town value", 5, false, {}, {}, 0, 20, 0, 0},
        {"lifestyle points", 6, false, {}, {}, 0, 0, 30, 0},
        {"Zebcoins", 7, false, {}, {}, 0, 0, 0, 40},
        {"past the top level", kCareerPromotionTop + 1, false, {}, {}, 0, 0, 0, 0},
        {"below the first level", -1, false, {}, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both events are removed before being set again, because a permanent trigger from one
        // case would otherwise still hold in the next. The second case sets the oven's event, for
        // instance, and the third expects neither to be set.
        for (const char* event : {"EVENT_TEST_OVEN", "EVENT_TEST_HAT"}) {
            Triggers::Get().Remove(Symbol(event));
            if (c.triggered)
                Triggers::Get().AddPermanent(Symbol(event));
        }
        // Whatever the lists held before is replaced.
        vnstl::vector<CString> images{CString("stale.png")};
        vnstl::vector<CareerPromotionDialog::MAZThumbnail> thumbnails{{CString("stale.png"), Symbol()}};
        // No case expects -1, so an amount that GetUnlocks failed to write would show up as a
        // mismatch, even where 0 is expected.
        int xp = -1;
        int townValue = -1;
        int lifestylePoints = -1;
        int zebcoins = -1;
        CareerPromotionDialog::GetUnlocks(career, c.level, images, thumbnails, xp, townValue, lifestylePoints,
                                          zebcoins);
        std::vector<std::string> imageNames;
        for (const CString& image : images)
            imageNames.push_back(image.c_str());
        std::vector<std::string> thumbnailNames;
        for (const auto& [path, text] : thumbnails)
            thumbnailNames.push_back(std::string(path.c_str()) + ":" + text.c_str());
        EXPECT_EQ(imageNames, c.images);
        EXPECT_EQ(thumbnailNames, c.thumbnails);
        EXPECT_EQ(xp, c.xp);
        EXPECT_EQ(townValue, c.townValue);
        EXPECT_EQ(lifestylePoints, c.lifestylePoints);
        EXPECT_EQ(zebcoins, c.zebcoins);
    }
    // Asking consumed nothing: a one-shot unlock is still there.
    Triggers::Get().Remove(Symbol("EVENT_TEST_OVEN"));
    // The permanent trigger is replaced by a one-shot one, the kind that a consuming query could
    // use up.
    Triggers::Get().Add(Symbol("EVENT_TEST_OVEN"), Symbol(), ISaveGame::TriggerData::kOneShot, 0, -1);
    vnstl::vector<CString> images;
    vnstl::vector<CareerPromotionDialog::MAZThumbnail> thumbnails;
    int xp = 0;
    int townValue = 0;
    int lifestylePoints = 0;
    int zebcoins = 0;
    CareerPromotionDialog::GetUnlocks(career, 1, images, thumbnails, xp, townValue, lifestylePoints, zebcoins);
    // The two checks belong together: the empty list shows that the one-shot trigger was noticed,
    // and finding its key in the save game afterwards shows that noticing it did not remove it.
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(m_Save->GetTrigger(Symbol("EVENT_TEST_OVEN")).m_Key, Symbol("EVENT_TEST_OVEN"));
}

TEST_F(CareerPromotion, APromotionShowsItsUnlockOnceAndTheRestOfTheGameSeesItUnlocked)
{
    ZebObject& zeb = Person("CAREER_TEST_UNLOCKS", 0);
    // Goes through the person this time, so the step from 0 to 1 queues the dialog and leaves the
    // ovens' event active.
    zeb.SetCareer(Symbol("CAREER_TEST_UNLOCKS"), 1, -1);
    Symbol value;
    EXPECT_TRUE(Triggers::Get().IsActive(Symbol("EVENT_TEST_OVEN"), value)) << "the ovens are for sale";

    // Back down and up again: the ovens are no news any more.
    zeb.SetCareer(Symbol("CAREER_TEST_UNLOCKS"), 0, -1);
    zeb.SetCareer(Symbol("CAREER_TEST_UNLOCKS"), 1, -1);
    const std::string kind = "CareerPromotionDialog ZEB_TEST_RISER CAREER_TEST_UNLOCKS";
    // Three changes of level give two dialogs, as the step down queues none. The second climb
    // finds the event already active and level 2 is bare, so neither side of the choice has news
    // and the layout is "plain".
    EXPECT_EQ(QueuedLayouts(), (std::vector<std::string>{kind + ":unlock", kind + ":plain"}));
}

TEST_F(CareerPromotion, ChoosingACareerAtWorkOpensTheProgressPanelInstead)
{
    for (const bool atWork : {true, false}) {
        SCOPED_TRACE(atWork ? "at work" : "at home");
        // The director is shared by both passes, so the panel opened at work has to be closed
        // before the pass at home can expect an empty queue.
        m_App.m_Director->CloseNotificationOfType(RecordingNotificationDirector::kTypeActionProgress);
        ZebObject& zeb = Person(nullptr, 0);
        if (atWork)
            zeb.GetZebRecord()->SetMapLocation(Symbol(WORK));
        // Both passes queue the same action with the same length, so the person's location alone
        // decides whether the panel opens.
        zeb.m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol(ACTION_GOTOWORK))));
        zeb.m_ActionLength = 60000;
        ZebObject::StartCareerSelection(&zeb);
        // At home the career list offers nothing yet, so nothing is queued.
        EXPECT_EQ(QueuedLayouts(), atWork ? std::vector<std::string>{"ActionProgressDialog ZEB_TEST_RISER "
                                                                     "ACTION_GOTOWORK :"}
                                          : std::vector<std::string>{});
    }
    // A null person is accepted and queues nothing. The queue is already empty here because the
    // pass at home came last.
    ZebObject::StartCareerSelection(nullptr);
    EXPECT_TRUE(QueuedLayouts().empty());
}

} // namespace
} // namespace qf::app
