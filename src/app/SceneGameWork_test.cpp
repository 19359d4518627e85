// The game scene's work calls over the people test lot with the game's
// careers: the order of the go-to-work checks and their boxes, sending a
// person to work in and out of the lot with its finished-work alarm, a
// teacher's workplace, quitting a job and the end-of-work-day box.
#include "app/SceneGamePeopleTestLot.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"

#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "LayoutFactoryTestSupport.h"
#include "savegame/ZebRecord.h"
#include "game/Alarm.h"
#include "game/Random.h"
#include "qf/LocalNotification.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// A person whose babysitting, needs and queue the test sets; its work is its
// own, only counted where a test asks which person lost its job.
class WorkZeb final : public RecordingZebObject {
public:
    using RecordingZebObject::RecordingZebObject;

    bool IsBabysitting() const override { return m_Babysitting; }
    bool NeedsToTakeCareOfBabyInCot() const override { return m_BabyInCot; }
    bool IsHousebound() const override { return m_Housebound; }
    void DisplayActionProgressPanel() override { ++m_ProgressPanels; }
    // Counted, so that a test tells which live object lost the job.
    void LoseJob() override
    {
        ++m_JobsLost;
        RecordingZebObject::LoseJob();
    }
    bool IsActionInQueue(const Symbol& type) const override
    {
        return std::find(m_ActionsInQueue.begin(), m_ActionsInQueue.end(), type) != m_ActionsInQueue.end();
    }

    bool m_Babysitting = false;
    bool m_BabyInCot = false;
    bool m_Housebound = false;
    int m_ProgressPanels = 0;
    int m_JobsLost = 0;
    // The kinds of the current and waiting actions.
    std::vector<Symbol> m_ActionsInQueue;
};

class WorkScene final : public SceneGame {
public:
    using SceneGame::SceneGame;

    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new WorkZeb(this, std::move(record)));
    }
    WorkZeb* Zeb(const char* id) const { return static_cast<WorkZeb*>(GetZeb(Symbol(id))); }
    void SwitchPlayer(const Symbol& id, bool playSound) override
    {
        m_Switches.push_back(std::string(id.c_str()) + (playSound ? ":sound" : ":quiet"));
    }

    std::vector<std::string> m_Switches;

protected:
    void StartPreloadingZebModelsForNextHouse() override {}
};

// The people lot with the work scene in place of the lot's own, the game's
// careers, an empty alarm list and no notifications scheduled.
class SceneGameWorkTest : public SceneGamePeopleTest {
public:
    void SetUp() override
    {
        SceneGamePeopleTest::SetUp();
        // The careers data is read from the content the lot mounted.
        m_Careers = std::make_unique<CareerFactory>();
        ASSERT_TRUE(m_Careers->IsValid());
        m_HaxDuration = Tweaks::HAX_ALARM_DURATION;
        Tweaks::HAX_ALARM_DURATION = 0;
        // A game minute of a whole second, so that a shift's length shows in
        // its alarm's date to the second.
        m_TimeRatio = Tweaks::GAME_TIME_RATIO;
        Tweaks::GAME_TIME_RATIO = 1000;
        m_Scene.reset();
        m_Work = std::make_unique<WorkScene>(m_Engine.get());
        m_Work->SetZebWorld(m_World);
        m_House->SetScene(m_Work.get());
        m_Work->SetLocation(Symbol(kHome));
        m_Work->InitZebs();
        IPlacedObjectScene::SetCurrent(m_Work.get());
        m_Save->CancelAllAlarms();
        LocalNotification::CancelAllScheduledNotifications();
        LocalNotification::Flush();
    }

    void TearDown() override
    {
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        m_Work.reset();
        LocalNotification::CancelAllScheduledNotifications();
        LocalNotification::Flush();
        Tweaks::HAX_ALARM_DURATION = m_HaxDuration;
        Tweaks::GAME_TIME_RATIO = m_TimeRatio;
        m_Careers.reset();
        SceneGamePeopleTest::TearDown();
    }

    WorkZeb* Person(const char* id, const char* career)
    {
        WorkZeb* zeb = m_Work->Zeb(id);
        if (zeb != nullptr && career != nullptr)
            zeb->GetZebRecord()->SetCareer(Symbol(career), 0, -1, true);
        return zeb;
    }
    void EnterLot(WorkZeb* zeb)
    {
        zeb->m_InScene = true;
        m_Work->AddObject(zeb, false);
        m_Work->AddToActiveZebs(zeb);
    }
    // A placed object of the type, with the house flag when asked.
    MapObject* PlaceObject(const char* type, const char* id, bool house)
    {
        auto* object = new MapObject(Symbol(type), Symbol(id));
        m_Work->AddObject(object, false);
        if (house)
            object->SetObjectFlags(MapObject::House);
        return object;
    }
    std::vector<Alarm::AlarmData> SavedAlarms() const
    {
        vnstl::vector<Alarm::AlarmData> alarms;
        m_Save->GetAlarms(alarms);
        return std::vector<Alarm::AlarmData>(alarms.begin(), alarms.end());
    }
    // A queued box as the tests read it: its layout, title, shown body.
    struct BoxView {
        std::string m_Layout;
        Symbol m_Title;
        String m_Prompt;
        std::shared_ptr<MessageBoxDialog> m_Dialog;
    };
    std::vector<BoxView> Boxes() const
    {
        std::vector<BoxView> views;
        for (const auto& box : m_Boxes.Boxes())
            views.push_back({ MessageBoxTestApplication::LayoutOf(*box), MessageBoxTestApplication::TextID(*box, "TITLE"),
                              MessageBoxTestApplication::Text(*box, "PROMPT"), box });
        return views;
    }
    // Clicks yes or no of the queued box; the sounds heard are kept.
    bool AnswerBox(size_t index, bool yes)
    {
        const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = m_Boxes.Boxes();
        if (index >= boxes.size())
            return false;
        m_Heard = MessageBoxTestApplication::ClickAndHear(*boxes[index], yes ? "BTN_YES" : "BTN_NO");
        return true;
    }
    static String Shown(const Symbol& id) { return MessageBoxTestApplication::Localized(id); }
    static std::vector<std::string> Heard(const Symbol& sound)
    {
        if (sound == Symbol())
            return {};
        return { sound::GameSoundManager::EventPathOf(sound).c_str() };
    }
    MessageBoxTestApplication m_Boxes;
    std::vector<std::string> m_Heard;

    std::unique_ptr<CareerFactory> m_Careers;
    std::unique_ptr<WorkScene> m_Work;
    int m_HaxDuration = 0;
    int m_TimeRatio = 0;
};

TEST_F(SceneGameWorkTest, GoToWorkChecksTellTheFirstReasonInTheirOrder)
{
    const Career* chef = m_Careers->GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(chef, nullptr);
    const Symbol select(SOUND_UI_GENERIC_SELECTITEM);
    struct Case {
        const char* name;
        const char* career;
        bool babysitting, babyInCot, working, busy, housebound;
        bool allowed;
        // Empty title: no box.
        Symbol title, body, sound;
        int panels;
    };
    const Case cases[] = {
        { "babysitting and busy", "CAREER_CHEF", true, false, false, true, false, false, Symbol(STRING_BABYSITTER),
          Symbol(STRING_BABYSITTER_MSG), Symbol(), 0 },
        { "baby in a cot and at work", "CAREER_CHEF", false, true, true, false, false, false,
          Symbol(STRING_BABYSITTER), Symbol("STRING_BABYBUILDING_MSG"), Symbol(), 0 },
        { "already at work though busy", "CAREER_CHEF", false, false, true, true, true, true, Symbol(), Symbol(),
          Symbol(), 1 },
        { "busy and housebound", "CAREER_CHEF", false, false, false, true, true, false, chef->GetCannotWorkTitle(),
          chef->GetCannotWorkWhileBusyText(), select, 0 },
        { "housebound", "CAREER_CHEF", false, false, false, false, true, false, chef->GetCannotWorkTitle(),
          chef->GetCannotWorkLowNeedsText(), select, 0 },
        { "busy without a career", nullptr, false, false, false, true, false, false, Symbol(), Symbol(), Symbol(), 0 },
        { "housebound without a career", nullptr, false, false, false, false, true, false, Symbol(), Symbol(),
          Symbol(), 0 },
        { "free without a career", nullptr, false, false, false, false, false, true, Symbol(), Symbol(), Symbol(), 0 },
        { "free with a career", "CAREER_CHEF", false, false, false, false, false, true, Symbol(), Symbol(), Symbol(),
          0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Boxes.ClearBoxes();
        WorkZeb* zeb = Person(c.career ? "ANN" : "BOB", c.career);
        zeb->m_Babysitting = c.babysitting;
        zeb->m_BabyInCot = c.babyInCot;
        zeb->GetZebRecord()->SetMapLocation(Symbol(c.working ? "WORK" : kHome));
        zeb->SetBusy(c.busy);
        zeb->m_Housebound = c.housebound;
        zeb->m_ProgressPanels = 0;
        EXPECT_EQ(m_Work->CheckGoToWorkConditions(zeb), c.allowed);
        EXPECT_EQ(zeb->m_ProgressPanels, c.panels);
        if (c.title == Symbol()) {
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].m_Layout, MessageBox::kOkLayout);
        EXPECT_EQ(Boxes()[0].m_Title, c.title);
        EXPECT_EQ(Boxes()[0].m_Prompt, Shown(c.body));
        EXPECT_EQ(MessageBoxTestApplication::ClickAndHear(*Boxes()[0].m_Dialog, "BTN_DISMISS"), Heard(c.sound));
    }
    EXPECT_FALSE(m_Work->CheckGoToWorkConditions(nullptr));
}

TEST_F(SceneGameWorkTest, GotoWorkLeavesByAnExitInTheLotOrIsAtWorkAtOnceWithTheShiftsAlarm)
{
    // The lot's exit object, which the house finds.
    MapObject* door = PlaceObject("OBJECT_TOWN", "DOOR", false);
    m_House->SpawnExitObject();
    ASSERT_EQ(m_House->GetExits(), std::vector<MapObject*> { door });
    struct Case {
        const char* name;
        const char* id;
        const char* career;
        bool inLot;
        bool refused;
        const char* action;
        // Where the person is afterwards: set up at work at once, or not.
        bool atWork;
        bool alarm;
        // The shift of the career's first level, in game minutes.
        int64_t shiftMinutes;
    };
    const Case cases[] = {
        // The chef's first level works from 9 to 17, the teacher's from 8 to 15.
        { "in the lot with a career", "ANN", "CAREER_CHEF", true, false, "ACTION_GOTOWORK", false, true, 480 },
        { "in the lot without a career", "BOB", nullptr, true, false, "ACTION_GOTOWORK", false, false, 0 },
        { "away with a career", "ROAMER", "CAREER_TEACHER", false, false, nullptr, true, true, 420 },
        { "away without a career stays where it is", "VIS", nullptr, false, false, nullptr, false, false, 0 },
        { "refused", "VIS", "CAREER_CHEF", false, true, nullptr, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Save->CancelAllAlarms();
        WorkZeb* zeb = Person(c.id, c.career);
        ASSERT_NE(zeb, nullptr);
        if (c.inLot)
            EnterLot(zeb);
        zeb->SetBusy(c.refused);
        const int64_t before = VN::StdC::DateTime(VN::StdC::DateTime::kTimeFrameUTC).GetSeconds();
        m_Work->GotoWork(zeb);
        const int64_t after = VN::StdC::DateTime(VN::StdC::DateTime::kTimeFrameUTC).GetSeconds();

        if (c.action) {
            ASSERT_EQ(zeb->GetQueuedCalls().size(), 1u);
            const RecordingZebObject::QueuedCall& queued = zeb->GetQueuedCalls()[0];
            EXPECT_EQ(queued.m_Action, Symbol(c.action));
            EXPECT_EQ(queued.m_Arg1.get(), door);
            EXPECT_EQ(queued.m_ArgTile, Tile::NotSet);
            EXPECT_EQ(queued.m_Arg4, Symbol());
            EXPECT_EQ(queued.m_Arg6, -1);
        } else {
            EXPECT_TRUE(zeb->GetQueuedCalls().empty());
        }
        EXPECT_EQ(zeb->IsWorking(), c.atWork);
        if (c.atWork) {
            EXPECT_NE(zeb->GetZebRecord()->GetLastTimeWorked(), 0);
            EXPECT_TRUE(zeb->GetZebRecord()->IsPersistentStateValid()) << "saved as at work";
        }

        const std::vector<Alarm::AlarmData> alarms = SavedAlarms();
        if (!c.alarm) {
            EXPECT_TRUE(alarms.empty());
            continue;
        }
        ASSERT_EQ(alarms.size(), 1u);
        // The person's own shift length in game time.
        const int64_t shift = c.shiftMinutes * Tweaks::GAME_TIME_RATIO / 1000;
        EXPECT_EQ(alarms[0].m_Type, Symbol("ALARM_ENDWORK"));
        EXPECT_EQ(alarms[0].m_ZebId, Symbol(c.id));
        // The shift's whole seconds plus the alarms' 10 s.
        EXPECT_GE(alarms[0].m_Date.GetSeconds(), before + shift + 10);
        EXPECT_LE(alarms[0].m_Date.GetSeconds(), after + shift + 10);
    }
}

TEST_F(SceneGameWorkTest, TeachersWorkInAHouseWithChildrenThatIsNotThePlayersHome)
{
    const Career* teacher = m_Careers->GetCareer(Symbol(CAREER_TEACHER));
    const Career* chef = m_Careers->GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(teacher, nullptr);
    ASSERT_NE(chef, nullptr);
    // A household with a toddler elsewhere in town.
    AddZeb(*m_Save, "KID", "OBJECT_TODDLER", "HOUSE_FAMILY", MAZDescription::AgeToddler);
    ASSERT_NE(m_Work->InitZeb(m_Save->GetZebRecord(Symbol("KID"))), nullptr);
    m_World->AddTownHouse({ Symbol(kHome), Symbol("OBJECT_TEST_HOME_BUILDING"), nullptr, m_House });
    m_World->AddTownHouse({ Symbol("HOUSE_OTHER"), Symbol("OBJECT_TEST_OTHER_BUILDING"), nullptr, nullptr });
    m_World->AddTownHouse({ Symbol("HOUSE_FAMILY"), Symbol("OBJECT_TEST_FAMILY_BUILDING"), nullptr, nullptr });

    EXPECT_EQ(m_Work->FindCareerRabbitHole(teacher), nullptr) << "no houses at all";
    EXPECT_EQ(m_Work->FindCareerRabbitHole(nullptr), nullptr);

    // The player's home has children too, but is never chosen.
    MapObject* home = PlaceObject("OBJECT_TEST_HOME_BUILDING", "HOME", true);
    EXPECT_EQ(m_Work->FindCareerRabbitHole(teacher), nullptr) << "only the player's home";
    MapObject* other = PlaceObject("OBJECT_TEST_OTHER_BUILDING", "OTHER", true);
    PlaceObject("OBJECT_TEST_OTHER_BUILDING", "OTHER_UNFLAGGED", false);
    for (int draw = 0; draw < 20; ++draw)
        EXPECT_EQ(m_Work->FindCareerRabbitHole(teacher), other) << "no house with children: any other house";
    MapObject* family = PlaceObject("OBJECT_TEST_FAMILY_BUILDING", "FAMILY", true);
    for (int draw = 0; draw < 20; ++draw)
        EXPECT_EQ(m_Work->FindCareerRabbitHole(teacher), family) << "the house with children";
    MapObject* family2 = PlaceObject("OBJECT_TEST_FAMILY_BUILDING", "FAMILY2", true);
    std::map<const MapObject*, int> counts;
    Random::Seed(7);
    for (int draw = 0; draw < 400; ++draw)
        ++counts[m_Work->FindCareerRabbitHole(teacher)];
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[family], 150);
    EXPECT_GT(counts[family2], 150);
    EXPECT_EQ(counts.count(home), 0u);

    EXPECT_EQ(m_Work->FindCareerRabbitHole(chef), nullptr) << "other careers never fall back on houses";
    // A placed school wins over every house.
    MapObject* school = PlaceObject(teacher->GetWorkplaceObjectType().c_str(), "SCHOOL", false);
    EXPECT_EQ(m_Work->FindCareerRabbitHole(teacher), school);
}

TEST_F(SceneGameWorkTest, QuittingOnTheWayToWorkIsRefusedByTheConfirmationAndAgainByItsYes)
{
    const Career* chef = m_Careers->GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(chef, nullptr);
    WorkZeb* ann = Person("ANN", "CAREER_CHEF");
    const Symbol select(SOUND_UI_GENERIC_SELECTITEM);
    const Symbol cancel(SOUND_UI_GENERIC_CANCELITEM);

    m_Work->ShowQuitJob(ann);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_Layout, MessageBox::kYesNoLayout);
    EXPECT_EQ(Boxes()[0].m_Title, chef->GetQuitConfirmTitle());
    EXPECT_EQ(Boxes()[0].m_Prompt, m_Work->CreateQuitMessage(ann, chef->GetQuitConfirmationText()));

    // Sent to work while the question is open: the yes refuses too.
    ann->m_ActionsInQueue = { Symbol(ACTION_GOTOWORK) };
    ASSERT_TRUE(AnswerBox(0, true));
    EXPECT_EQ(m_Heard, Heard(select));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].m_Title, Symbol("STRING_ACTION_QUITJOB"));
    EXPECT_EQ(Boxes()[1].m_Prompt, Shown(Symbol("STRING_ACTION_QUITJOB_FAILED")));
    EXPECT_EQ(MessageBoxTestApplication::ClickAndHear(*Boxes()[1].m_Dialog, "BTN_DISMISS"), Heard(select));
    EXPECT_EQ(ann->GetZebRecord()->GetCareerID(), Symbol("CAREER_CHEF"));

    // Asking again on the way to work: the failure box at once.
    m_Work->ShowQuitJob(ann);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].m_Prompt, Shown(Symbol("STRING_ACTION_QUITJOB_FAILED")));
    EXPECT_EQ(ann->GetZebRecord()->GetCareerID(), Symbol("CAREER_CHEF"));

    // At home again: yes ends the job after telling so.
    ann->m_ActionsInQueue.clear();
    m_Boxes.ClearBoxes();
    m_Work->ShowQuitJob(ann);
    // Told while the job is still there: it names the workplace.
    const String told = m_Work->CreateQuitMessage(ann, chef->GetQuitConfirmedText());
    EXPECT_FALSE(told.empty());
    ASSERT_TRUE(AnswerBox(0, true));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].m_Layout, MessageBox::kOkLayout);
    EXPECT_EQ(Boxes()[1].m_Title, chef->GetQuitConfirmTitle());
    EXPECT_EQ(Boxes()[1].m_Prompt, told);
    EXPECT_EQ(ann->GetZebRecord()->GetCareerID(), Symbol(CAREER_NONE));
    EXPECT_EQ(ann->GetZebRecord()->GetCareerLevelAttained(Symbol("CAREER_CHEF")), 0) << "the level left is kept";

    // No career: no dialog; a yes still ends what job there is.
    m_Boxes.ClearBoxes();
    WorkZeb* bob = Person("BOB", nullptr);
    m_Work->ShowQuitJob(bob);
    EXPECT_TRUE(Boxes().empty());
    m_Work->QuitJobYes(bob);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(bob->GetZebRecord()->GetCareerID(), Symbol(CAREER_NONE));
    m_Work->ShowQuitJob(nullptr);
    m_Work->QuitJobYes(nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SceneGameWorkTest, QuitAnswerReachesThePersonTheSceneHoldsWhenTheAnswerComes)
{
    WorkZeb* before = Person("ANN", "CAREER_CHEF");
    // Kept alive here only so that the test can read it after the scene
    // released it.
    qf::Ref<ZebObject> released(before);
    m_Work->ShowQuitJob(before);
    ASSERT_EQ(Boxes().size(), 1u);
    // The person's live object is made anew while the question is open.
    ASSERT_NE(m_Work->InitZeb(before->GetRecordPointer()), nullptr);
    WorkZeb* after = m_Work->Zeb("ANN");
    ASSERT_NE(after, before);
    ASSERT_TRUE(AnswerBox(0, true));
    EXPECT_EQ(after->m_JobsLost, 1);
    EXPECT_EQ(before->m_JobsLost, 0);
    EXPECT_EQ(after->GetZebRecord()->GetCareerID(), Symbol(CAREER_NONE));
}

TEST_F(SceneGameWorkTest, QuitMessageNamesThePersonAndIsEmptyWithoutACareer)
{
    WorkZeb* ann = Person("ANN", "CAREER_CHEF");
    // A text of the game's tables with a {0} and a {1}: the person's name and
    // the chef's workplace.
    const String workplace = Shown(m_Careers->GetCareer(Symbol("CAREER_CHEF"))->GetWorkplaceDescription());
    EXPECT_FALSE(workplace.empty());
    const String text = m_Work->CreateQuitMessage(ann, Symbol("STRING_WORKHOURS_FORMAT"));
    EXPECT_EQ(text, ann->GetZebRecord()->GetName() + String(L" - ") + workplace);
    EXPECT_EQ(m_Work->CreateQuitMessage(Person("BOB", nullptr), Symbol("STRING_WORKHOURS_FORMAT")), String());
    EXPECT_EQ(m_Work->CreateQuitMessage(nullptr, Symbol("STRING_WORKHOURS_FORMAT")), String());
}

TEST_F(SceneGameWorkTest, PayBoxIsOnTheGameLayerAndItsYesSwitchesToThePersonQuietly)
{
    const Career* chef = m_Careers->GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(chef, nullptr);
    WorkZeb* bob = Person("BOB", "CAREER_CHEF");
    m_Work->PostPayMessageBox(bob, 120, 35);
    ASSERT_EQ(Boxes().size(), 1u);
    const BoxView box = Boxes()[0];
    EXPECT_EQ(box.m_Layout, MessageBox::kYesNoLayout);
    EXPECT_EQ(box.m_Title, chef->GetFinishedWorkDayTitle());
    // Only on the game layer's notification layer.
    EXPECT_EQ(box.m_Dialog->GetFlags() & 0x0C, 0x08);
    ASSERT_TRUE(AnswerBox(0, false));
    EXPECT_EQ(m_Heard, Heard(Symbol(SOUND_UI_GENERIC_CANCELITEM)));
    EXPECT_TRUE(m_Work->m_Switches.empty());
    ASSERT_TRUE(AnswerBox(0, true));
    EXPECT_EQ(m_Heard, Heard(Symbol(SOUND_UI_GENERIC_SELECTITEM)));
    EXPECT_EQ(m_Work->m_Switches, std::vector<std::string> { "BOB:quiet" });

    m_Boxes.ClearBoxes();
    m_Work->PostPayMessageBox(Person("ANN", nullptr), 120, 35);
    m_Work->PostPayMessageBox(nullptr, 120, 35);
    EXPECT_TRUE(Boxes().empty()) << "no career, no box";
}

TEST_F(SceneGameWorkTest, HouseboundBoxTellsAPersonInTheSceneOrOffersAVisitHome)
{
    // The factory reaches the scene and the save through the registered
    // host.
    TestAppEngine canvas;
    canvas.SetSceneGame(m_Work.get());
    canvas.SetSaveGame(m_Save);
    WorkZeb* ann = Person("ANN", nullptr);
    ASSERT_NE(ann, nullptr);
    const Symbol back(SOUND_UI_GENERIC_BACKBUTTON);
    const String name = ann->GetZebRecord()->GetName();
    const auto named = [&name](const char* id) {
        String text = MessageBoxTestApplication::Localized(Symbol(id));
        qf::internal::Replace(FormatOptions::Default, text, 0, name);
        return text;
    };

    // Away from the lot: a yes/no whose quiet yes fades to the home lot.
    ASSERT_FALSE(ann->IsActive());
    ASSERT_TRUE(MessageBox::CreateMessageGoToHouseboundZeb(Symbol("ANN")));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_Layout, MessageBox::kYesNoLayout);
    EXPECT_EQ(Boxes()[0].m_Title, Symbol(STRING_HOUSEBOUND_HEADER));
    EXPECT_EQ(Boxes()[0].m_Prompt, named("STRING_HELP_POPUP_HOUSEBOUND"));
    EXPECT_FALSE(named("STRING_HELP_POPUP_HOUSEBOUND").empty());
    ASSERT_TRUE(AnswerBox(0, true));
    EXPECT_TRUE(m_Heard.empty());
    EXPECT_EQ(m_Work->GetNextSceneRequest().m_Location, ann->GetZebRecord()->GetHome());
    EXPECT_EQ(ann->GetZebRecord()->GetMapLocation(), ann->GetZebRecord()->GetHome());

    // In the lot: one button, with the back sound.
    m_Boxes.ClearBoxes();
    ann->Activate(Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f), 0, nullptr);
    ASSERT_TRUE(ann->IsActive());
    ASSERT_TRUE(MessageBox::CreateMessageGoToHouseboundZeb(Symbol("ANN")));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_Layout, MessageBox::kOkLayout);
    EXPECT_EQ(Boxes()[0].m_Prompt, named("STRING_HELP_POPUP_HOUSEBOUND_ZEBINSCENE"));
    EXPECT_EQ(MessageBoxTestApplication::ClickAndHear(*Boxes()[0].m_Dialog, "BTN_DISMISS"), Heard(back));

    // No person or no record of that id: nothing.
    m_Boxes.ClearBoxes();
    EXPECT_FALSE(MessageBox::CreateMessageGoToHouseboundZeb(Symbol("NOBODY")));
    canvas.SetSaveGame(nullptr);
    EXPECT_FALSE(MessageBox::CreateMessageGoToHouseboundZeb(Symbol("ANN")));
    EXPECT_TRUE(Boxes().empty());
    ann->Deactivate();
}

} // namespace
} // namespace qf::app::test
