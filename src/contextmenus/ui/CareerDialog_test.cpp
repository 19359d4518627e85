// The career dialog over a save made in code: which offers a Zeb gets (one
// per shift, the current job, locked workplaces, the tween's layout, careers
// without levels left out), the level offered, what an offer shows, the
// presses (start at once, change after the box, quit through the scene) and
// one order of the list whatever the order the offers came in.
#include "contextmenus/ui/CareerDialog.h"
#include "contextmenus/ui/CareerGoToWorkButton.h"
#include "contextmenus/ui/CareerIconButton.h"
#include "contextmenus/ui/CareerItem.h"
#include "contextmenus/ui/CareerListItem.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "PickListTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerLevel.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The lot on which every Zeb of these tests is placed.
constexpr const char* kCareerTestLot = "HOUSE_PLAYER_HOME";
// Two days are enough to tell the day text apart from one made of the whole flags value, which
// SetUp gives one bit more.
constexpr int32_t kWeekdays = CareerLevel::Mon | CareerLevel::Wed;

// The dialog and its two offer layouts with the nodes they are looked up
// by; only the tween's carries "TWEEN_LOOK".
void RegisterCareerTestLayouts()
{
    // A function-local static runs its initialiser once per process, so the layouts go into the
    // shared cache with the first test and the later SetUp calls skip the work.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        // Adds a node and switches it on. As every node starts visible, one that a row test finds
        // hidden was hidden by the widget and not by the layout.
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            serialization::Object node = db.AddEntity(parent, id, content);
            node.Set("visible", true);
            return node;
        };
        // The helper layouts below are nested in the dialog, the offers and the rows. The widget
        // class each of them names has to be in the table given to m_Application, or the typed
        // look-ups have no widget to find.
        serialization::Object button = db.AddLayout("career_test_button");
        button.Set("widget_class", "UIButton");
        button.Set("default_size", db.MakeSize(40, 20));
        // Both offer layouts get the same nodes, so an offer behaves alike in either and only the
        // marker node tells which was used.
        for (const char* name : { CareerDialog::kAdultItemLayout, CareerDialog::kTweenItemLayout }) {
            serialization::Object item = db.AddLayout(name);
            item.Set("widget_class", "CareerListItem");
            item.Set("default_size", db.MakeSize(120, 160));
            for (const char* text : { "TEXT_CAREER", "SALARY", "XP", "WHERE", "TEXT_DAYS", "TEXT_HOURS" })
                shown(item, text, db.MakeText("", ""));
            for (const char* press : { "BTN_YES", "BTN_QUIT_JOB" })
                shown(item, press, db.MakeSubLayout("career_test_button"));
            // The constant is wrapped in a string to compare the characters; two plain char
            // pointers would compare addresses.
            if (name == std::string(CareerDialog::kTweenItemLayout))
                shown(item, "TWEEN_LOOK", serialization::Object());
            // Only the clip names matter here: each clip spans frames 0 to 1 with nothing animated
            // in it.
            for (const char* clip : { "IDLE", "ACTIVE" })
                db.AddClip(item, clip, 60.0f, 0, 1);
        }
        // A career row with every node it looks up.
        serialization::Object bar = db.AddLayout("career_test_bar");
        bar.Set("widget_class", "ProgressBar");
        shown(bar, "LEVELSTAT_NUMBER", db.MakeText("", ""));
        serialization::Object box = db.AddLayout("career_test_box");
        box.Set("widget_class", "TextBox");
        shown(box, "TEXT", db.MakeText("", ""));
        serialization::Object icon = db.AddLayout("career_test_icon_button");
        icon.Set("widget_class", "CareerIconButton");
        serialization::Object work = db.AddLayout("career_test_work_button");
        work.Set("widget_class", "CareerGoToWorkButton");
        serialization::Object row = db.AddLayout("career_test_row");
        row.Set("widget_class", "CareerItem");
        for (const char* text : { "TEXT_NAME", "TEXT_CAREER", "TEXT_WORKHOURS", "TEXT_UNEMPLOYED", "TEXT_PERCENT" })
            shown(row, text, db.MakeText("", ""));
        shown(row, "CAREER_PROGRESS", db.MakeSubLayout("career_test_bar"));
        shown(row, "XP", db.MakeSubLayout("career_test_box"));
        shown(row, "ZEBCOINS", db.MakeSubLayout("career_test_box"));
        shown(row, "BTN_CAREER", db.MakeSubLayout("career_test_icon_button"));
        shown(row, "BUTTON_WORK", db.MakeSubLayout("career_test_work_button"));
        shown(row, "REMOVE", db.MakeSubLayout("career_test_button"));
        for (const char* clip : { "IDLE", "ACTIVE" })
            db.AddClip(row, clip, 60.0f, 0, 1);
        serialization::Object dialog = db.AddLayout(CareerDialog::kLayout);
        dialog.Set("widget_class", "CareerDialog");
        dialog.Set("default_size", db.MakeSize(480, 320));
        shown(dialog, "HEADER", db.MakeText("", ""));
        shown(dialog, "BTN_CLOSE", db.MakeSubLayout("career_test_button"));
        for (const char* clip : { "TRANSITION_IN", "TRANSITION_OUT" })
            db.AddClip(dialog, clip, 60.0f, 0, 4);
        // Loads the finished database from a saved file into the process-wide cache, so this has
        // to stay after the last AddLayout and AddClip.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "career_dialog_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// The scene: whose quitting it was asked to confirm.
class CareerTestScene final : public ISceneGame {
public:
    // The scene interface demands these overrides; the dialog tests need no effect from them, so
    // they do nothing.
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // Records the request instead of showing a confirmation, so a test can count how often
    // quitting was asked for.
    void ShowQuitJob(ZebObject* zeb) override { m_QuitAsked.push_back(zeb); }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    bool IsMapMode() const override { return m_MapMode; }
    std::vector<ZebObject*> m_QuitAsked;
    // Not owned. A test that points this at a local Zeb sets it back to null before that Zeb goes
    // out of scope.
    IZebObject* m_Player = nullptr;
    bool m_MapMode = false;
};

// A live Zeb that is grown up or not, as the test says.
class CareerTestZeb final : public test::FakeZebObject {
public:
    // The record is borrowed and may be null, which is how a test makes a Zeb without one. Age is
    // fixed here, while m_Working stays open for a test to flip between two rows.
    CareerTestZeb(const Symbol& id, ZebRecord* record, bool adult) : FakeZebObject(id, record), m_Adult(adult) {}
    bool IsAdult() const override { return m_Adult; }
    bool IsWorking() const override { return m_Working; }
    bool m_Working = false;

private:
    bool m_Adult;
};

class CareerDialogTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        // The base comes first because the steps below use what it prepares: the test root folder
        // and the save behind Game().
        SaveGameZebsTest::SetUp();
        MountPickListTestLayouts();
        RegisterCareerTestLayouts();

        test::CareerDatabase data;
        // Three shifts from six, two and ten o'clock; the middle level is
        // started at; the flags hold a bit that is no weekday.
        serialization::Object shifts = data.Add("CAREER_TEST_SHIFTS", "CAREER");
        // The adult careers use two spellings of the age, OBJECT_ADULT_ZEB here and OBJECT_ADULT
        // in the others. The expected lists hold both kinds for an adult Zeb, so both have to
        // match.
        shifts.Set("target_age", Symbol("OBJECT_ADULT_ZEB"));
        shifts.Set("workplace_object_type", Symbol("OBJECT_TEST_OFFICE"));
        // Levels count from 0, so 1 is the middle of three. The jobless Zeb is offered L1 for this
        // reason, while the worker, who attained level 2, is offered L2.
        shifts.Set<int32_t>("starting_level", 1);
        shifts.Set("ui_select_career_heading", Symbol("STRING_TEST_PICK_A_JOB"));
        shifts.Set("ui_change_career_header", Symbol("STRING_TEST_CHANGE_TITLE"));
        shifts.Set("ui_change_career_confirmation", Symbol("STRING_TEST_CHANGE_TEXT"));
        // Experience is a tenth of the pay: 10, 120 and 300. The level hours of 900 to 1700 differ
        // from all three shifts, so an offer that showed the level's hours instead of its shift's
        // would fail the hours check.
        for (int32_t income : { 100, 1200, 3000 }) {
            serialization::Object level = test::CareerDatabase::AddLevel(shifts, income, 900, 1700);
            level.Set<int32_t>("xp", income / 10);
            level.Set<int32_t>("flags", kWeekdays | CareerLevel::DiscountedMeals);
        }
        // Each record is one shift, and its index ends up in the offer's id: index 1 becomes
        // CAREER_TEST_SHIFTS_1. The hours are written as hour times 100, so 1400 is 14:00, and the
        // last shift runs past midnight.
        serialization::Array times = test::MakeRecords(shifts, "times", 3);
        const int32_t hours[][2] = { { 600, 1400 }, { 1400, 2200 }, { 2200, 600 } };
        for (int i = 0; i < 3; ++i) {
            times.GetOrCreateObject(i).Set<int32_t>("start", hours[i][0]);
            times.GetOrCreateObject(i).Set<int32_t>("end", hours[i][1]);
        }
        // Only the middle shift has a text of its own, which the test of an offer's content
        // expects as the career name.
        times.GetOrCreateObject(1).Set("description", Symbol("STRING_TEST_LATE_SHIFT"));
        // A career without shifts is offered once, under its plain id with no number added. Its
        // start is then the level's 900, which puts it between the shifts of 600 and 1400.
        serialization::Object plain = data.Add("CAREER_TEST_PLAIN", "CAREER");
        plain.Set("target_age", Symbol("OBJECT_ADULT"));
        plain.Set("workplace_object_type", Symbol("OBJECT_TEST_OFFICE"));
        plain.Set("description", Symbol("STRING_TEST_PLAIN"));
        test::CareerDatabase::AddLevel(plain, 50, 900, 1700);
        test::CareerDatabase::AddLevel(plain, 80, 900, 1700);
        // Starts at 500, earlier than any other adult career of the test, so its place at the end
        // of the list can only come from being locked.
        serialization::Object locked = data.Add("CAREER_TEST_LOCKED", "CAREER");
        locked.Set("target_age", Symbol("OBJECT_ADULT"));
        locked.Set("workplace_object_type", Symbol("OBJECT_TEST_LAB"));
        test::CareerDatabase::AddLevel(locked, 70, 500, 1300);
        // No levels: nothing to offer.
        serialization::Object empty = data.Add("CAREER_TEST_EMPTY", "CAREER");
        empty.Set("target_age", Symbol("OBJECT_ADULT"));
        empty.Set("workplace_object_type", Symbol("OBJECT_TEST_OFFICE"));
        // The one test career for a tween. It shares the unlocked office with the adult careers,
        // so age alone decides who is offered it.
        serialization::Object school = data.Add("CAREER_TEST_SCHOOL", "CAREER");
        school.Set("target_age", Symbol("OBJECT_TWEEN"));
        school.Set("workplace_object_type", Symbol("OBJECT_TEST_OFFICE"));
        test::CareerDatabase::AddLevel(school, 0, 800, 1500);
        // Written to disk under the test root, then read back by the path without that root. A
        // failed write ends SetUp here, before anything relies on the careers.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/careers.sb", test::DatabaseImage(data.GetDatabase())));
        m_Careers = std::make_unique<CareerFactory>();
        ASSERT_TRUE(m_Careers->Reload("/tmp/careers.sb"));

        SaveGame& game = Game();
        // Clears the save's own Zebs, leaving just those added below.
        RemoveAllZebs(game);
        // The two houses decide the offers' state: the unlocked office makes its careers
        // available, and the vacant lab leaves CAREER_TEST_LOCKED locked. The unlocks are cached
        // after both are added, so that the cache covers them.
        AddHouse(game, "HOUSE_TEST_OFFICE", "OBJECT_TEST_OFFICE", kUnlocked);
        AddHouse(game, "HOUSE_TEST_LAB", "OBJECT_TEST_LAB", kVacant);
        game.CacheBuildingUnlocks();
        m_Worker = AddZeb(game, "ZEB_WORKER", "OBJECT_ADULT", kCareerTestLot, MAZDescription::AgeAdult);
        // Level 2 in shift 1, which makes CAREER_TEST_SHIFTS_1 the current job. The attained level
        // is set separately, and it is what the other shifts are offered at.
        m_Worker->SetCareer(Symbol("CAREER_TEST_SHIFTS"), 2, 1, true);
        m_Worker->SetCareerLevelAttained(Symbol("CAREER_TEST_SHIFTS"), 2);
        m_Jobless = AddZeb(game, "ZEB_JOBLESS", "OBJECT_ADULT", kCareerTestLot, MAZDescription::AgeAdult);
        // No career, with -1 for the shift because 0 would already name the first one.
        m_Jobless->SetCareer(Symbol(CAREER_NONE), 0, -1, true);
        m_Tween = AddZeb(game, "ZEB_TWEEN", "OBJECT_TWEEN", kCareerTestLot, MAZDescription::AgeTween);
        // An aliasing pointer with an empty owner: it refers to the save without owning it, so
        // releasing it deletes nothing. The save must therefore outlive its use by the engine,
        // which TearDown ends before the base tears the save down.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game));
        m_Engine.SetSceneGame(&m_Scene);
    }
    void TearDown() override
    {
        // The engine lets go of the scene and the save first, as it holds both without owning them
        // and neither outlasts the fixture.
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        m_Careers.reset();
        SaveGameZebsTest::TearDown();
        // The save's tear-down clears the mounts; the tests after these read
        // their layouts from the test folder again.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
        // Nor do they read the game's texts, which the offers looked up.
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    }

    // Builds the dialog, gives it the Zeb and sends it the displaying notification by hand, since
    // no screen does so here. The result is null if the layout cannot be made, so callers check it
    // before use.
    std::shared_ptr<CareerDialog> Open(IZebObject& zeb)
    {
        auto dialog = UILayoutFactory::CreateLayoutOfType<CareerDialog>(CString(CareerDialog::kLayout));
        if (dialog) {
            dialog->Setup(&zeb);
            dialog->NotificationDisplaying();
        }
        return dialog;
    }
    // Returns the offers in list order, skipping children of other types. The vector shares
    // ownership, so a caller can press an item that closes the dialog while still looping over the
    // result.
    static std::vector<std::shared_ptr<CareerListItem>> Items(const CareerDialog& dialog)
    {
        std::vector<std::shared_ptr<CareerListItem>> items;
        for (const auto& child : dialog.GetList()->GetChildren())
            if (auto item = std::dynamic_pointer_cast<CareerListItem>(child))
                items.push_back(item);
        return items;
    }
    // Packs id, state, level and layout into one line, such as "CAREER_TEST_SHIFTS_1 current L2",
    // so that a whole list can be compared at once and a mismatch reads well.
    static std::string Describe(CareerListItem& item)
    {
        // Indexed by the item's state value, so the words must keep the order of the enum: locked
        // 0, available 1, current 2. A new or moved state needs a change here too.
        static const char* const kStates[] = { "locked", "available", "current" };
        std::string line = std::string(item.GetIdentifier().c_str()) + " " + kStates[item.GetState()] + " L" +
                           std::to_string(item.GetLevelIndex());
        // The marker node exists in the tween layout only, so finding it proves which layout the
        // dialog chose.
        if (item.GetNode(CString("TWEEN_LOOK")))
            line += " tween";
        return line;
    }
    // A missing node or one of another type reads as empty text, so comparing it with real text
    // fails the check instead of crashing the test.
    static String Shown(CareerListItem& item, const char* node)
    {
        const auto text = item.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        return text ? text->GetText() : String();
    }
    // Calls the click handler directly, without any touch input. True means only that the button
    // was found; what the press did has to be checked by the caller.
    static bool Press(CareerListItem& item, const char* button)
    {
        const auto found = item.GetCastNodeNoCreate<UIButton>(CString(button));
        if (!found)
            return false;
        found->OnClick();
        return true;
    }

    // Maps the class names in the nested layouts to their widgets and keeps the message boxes
    // opened during a test. Declared first among the members, it is destroyed last of them.
    MessageBoxTestApplication m_Application {
        { { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
          { "ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar> },
          { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
          { "CareerIconButton", &UILayoutFactory::CreateWidgetOfType<CareerIconButton> },
          { "CareerGoToWorkButton", &UILayoutFactory::CreateWidgetOfType<CareerGoToWorkButton> } },
        true
    };
    TestAppEngine m_Engine;
    CareerTestScene m_Scene;
    // Owns the test careers. Pointers obtained from it, as in the sorting test, are valid only
    // until TearDown resets it.
    std::unique_ptr<CareerFactory> m_Careers;
    std::shared_ptr<ZebRecord> m_Worker;
    std::shared_ptr<ZebRecord> m_Jobless;
    std::shared_ptr<ZebRecord> m_Tween;
};

TEST_F(CareerDialogTest, EachZebIsOfferedItsCareersShiftsAndLevelsInOneOrder)
{
    CareerTestZeb worker(Symbol("ZEB_WORKER"), m_Worker.get(), true);
    CareerTestZeb jobless(Symbol("ZEB_JOBLESS"), m_Jobless.get(), true);
    CareerTestZeb tween(Symbol("ZEB_TWEEN"), m_Tween.get(), false);
    struct Case {
        const char* m_Name;
        IZebObject* m_Zeb;
        // Compared as a whole, so order counts. Starts of 600, 900, 1400 and 2200 give SHIFTS_0,
        // PLAIN, SHIFTS_1 and SHIFTS_2; LOCKED starts at 500 and still comes last.
        // CAREER_TEST_EMPTY appears in no list because it has no levels.
        std::vector<std::string> m_Offers;
    };
    // Unlocked first, each group by the start of work, then by career id.
    const Case cases[] = {
        { "the worker's own shift is its job, the others change to; its attained level everywhere",
          &worker,
          { "CAREER_TEST_SHIFTS_0 available L2", "CAREER_TEST_PLAIN available L0",
            "CAREER_TEST_SHIFTS_1 current L2", "CAREER_TEST_SHIFTS_2 available L2",
            "CAREER_TEST_LOCKED locked L0" } },
        { "never attained: the starting level",
          &jobless,
          { "CAREER_TEST_SHIFTS_0 available L1", "CAREER_TEST_PLAIN available L0",
            "CAREER_TEST_SHIFTS_1 available L1", "CAREER_TEST_SHIFTS_2 available L1",
            "CAREER_TEST_LOCKED locked L0" } },
        { "a tween: its own careers in its own layout", &tween, { "CAREER_TEST_SCHOOL available L0 tween" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A fresh dialog for each Zeb, so no offers carry over from the case before.
        const std::shared_ptr<CareerDialog> dialog = Open(*c.m_Zeb);
        ASSERT_NE(dialog, nullptr);
        // The fixture's file system also holds the game's careers; only the
        // test's are looked at.
        std::vector<std::string> offers;
        // A reverse search limited to position 0 finds the text only at the start, so this is a
        // prefix test.
        for (const auto& item : Items(*dialog))
            if (std::string(item->GetIdentifier().c_str()).rfind("CAREER_TEST_", 0) == 0)
                offers.push_back(Describe(*item));
        EXPECT_EQ(offers, c.m_Offers);
        EXPECT_TRUE(dialog->HasCareers());
    }
    // The last career with a heading names the dialog.
    const std::shared_ptr<CareerDialog> dialog = Open(worker);
    // Of the test's careers only CAREER_TEST_SHIFTS sets a heading, so its text has to survive the
    // careers that have none.
    const auto header = dialog->GetCastNodeNoCreate<scene2d_new::Text>(CString("HEADER"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetText(), StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_TEST_PICK_A_JOB")));
}

TEST_F(CareerDialogTest, AZebWithoutCareersGetsNoOffers)
{
    // Two ways to have no career: a record whose type no career is meant for, and no record at
    // all. The second also shows that the dialog copes with a null record.
    const std::shared_ptr<ZebRecord> pet = AddZeb(Game(), "CAT", "OBJECT_CAT", kCareerTestLot, Symbol());
    CareerTestZeb cat(Symbol("CAT"), pet.get(), false);
    CareerTestZeb noRecord(Symbol("ZEB_NOBODY"), nullptr, true);
    for (IZebObject* zeb : { static_cast<IZebObject*>(&cat), static_cast<IZebObject*>(&noRecord) }) {
        const std::shared_ptr<CareerDialog> dialog = Open(*zeb);
        ASSERT_NE(dialog, nullptr);
        // Asks the dialog itself instead of filtering by the test prefix, so an offer from the
        // game's own careers would fail this as well.
        EXPECT_FALSE(dialog->HasCareers());
    }
}

TEST_F(CareerDialogTest, AnOfferShowsItsLevelsPayDaysAndItsShiftsHours)
{
    CareerTestZeb worker(Symbol("ZEB_WORKER"), m_Worker.get(), true);
    const std::shared_ptr<CareerDialog> dialog = Open(worker);
    ASSERT_NE(dialog, nullptr);
    const StringHelper& strings = StringHelper::GetInstance();
    // The worker's current shift is the one examined, since it has its own description and sits at
    // level 2, the last row of the pay table.
    std::shared_ptr<CareerListItem> late;
    for (const auto& item : Items(*dialog))
        if (item->GetIdentifier() == Symbol("CAREER_TEST_SHIFTS_1").GetSymbol())
            late = item;
    // Stops here if the offer is missing, because the checks below dereference it.
    ASSERT_NE(late, nullptr);
    // The pay of level 2 is 3000 and its experience 3000 / 10 = 300, both formatted with the same
    // number pattern as the offer uses.
    EXPECT_EQ(Shown(*late, "SALARY"), Format(String(L"{0:n}"), 3000));
    EXPECT_EQ(Shown(*late, "XP"), Format(String(L"{0:n}"), 300));
    // The weekdays only: the cheaper meals' bit names no day.
    EXPECT_EQ(Shown(*late, "TEXT_DAYS"), strings.DayFlagsToString(kWeekdays, false));
    // The text helper takes minutes: 1400 becomes 14 * 60 = 840 and 2200 becomes 22 * 60 = 1320.
    // These are the shift's hours, not the 900 to 1700 of its level.
    EXPECT_EQ(Shown(*late, "TEXT_HOURS"), strings.WorkHoursToString(14 * 60, 22 * 60));
    EXPECT_EQ(Shown(*late, "TEXT_CAREER"), strings.GetLocalizedString(Symbol("STRING_TEST_LATE_SHIFT")));
    // The office type is no object type of the test's: no name.
    EXPECT_EQ(Shown(*late, "WHERE"), strings.GetLocalizedString(Symbol("STRING_NULL")));
}

TEST_F(CareerDialogTest, AJoblessZebStartsAtOnceAndAWorkerChangesOnlyAfterSayingYes)
{
    CareerTestZeb worker(Symbol("ZEB_WORKER"), m_Worker.get(), true);
    CareerTestZeb jobless(Symbol("ZEB_JOBLESS"), m_Jobless.get(), true);
    // Finds an offer by id and presses one of its buttons. It returns false if either is missing,
    // so the assertions around it catch a wrong name before the effects are checked.
    const auto press = [this](CareerDialog& dialog, const char* offer, const char* button) {
        for (const auto& item : Items(dialog))
            if (item->GetIdentifier() == Symbol(offer).GetSymbol())
                return Press(*item, button);
        return false;
    };

    // With no job to give up there is nothing to confirm: the press changes the career directly,
    // at starting level 1 and with shift index 2 taken from the offer.
    const std::shared_ptr<CareerDialog> start = Open(jobless);
    ASSERT_TRUE(press(*start, "CAREER_TEST_SHIFTS_2", "BTN_YES"));
    ASSERT_EQ(jobless.m_CareerChanges.size(), 1u);
    EXPECT_EQ(jobless.m_CareerChanges[0].m_Career, Symbol("CAREER_TEST_SHIFTS"));
    EXPECT_EQ(jobless.m_CareerChanges[0].m_Level, 1);
    EXPECT_EQ(jobless.m_CareerChanges[0].m_OptionalStartTimeIndex, 2);
    EXPECT_TRUE(start->IsClosing());
    // The application collects boxes over the whole test, and the worker's part below expects
    // exactly one, so none may come from this press.
    EXPECT_TRUE(m_Application.Boxes().empty());

    // The worker's change takes two steps. The press closes the dialog and opens a box but changes
    // nothing; the career changes only when the box is answered with yes.
    const std::shared_ptr<CareerDialog> change = Open(worker);
    ASSERT_TRUE(press(*change, "CAREER_TEST_SHIFTS_0", "BTN_YES"));
    EXPECT_TRUE(change->IsClosing()) << "the dialog closes before the answer";
    EXPECT_TRUE(worker.m_CareerChanges.empty());
    ASSERT_EQ(m_Application.Boxes().size(), 1u);
    // Shares ownership of the box, which keeps it alive through its own click.
    const std::shared_ptr<MessageBoxDialog> box = m_Application.Boxes()[0];
    // The title comes from the career that was pressed, through its ui_change_career_header.
    EXPECT_EQ(MessageBoxTestApplication::TextID(*box, "TITLE"), Symbol("STRING_TEST_CHANGE_TITLE"));
    ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));
    ASSERT_EQ(worker.m_CareerChanges.size(), 1u);
    // Another shift of the same career keeps the attained level: the shift goes from 1 to 0 and
    // the level stays 2.
    EXPECT_EQ(worker.m_CareerChanges[0].m_OptionalStartTimeIndex, 0);
    EXPECT_EQ(worker.m_CareerChanges[0].m_Level, 2);

    // Quitting goes through the scene's own confirmation.
    const std::shared_ptr<CareerDialog> quit = Open(worker);
    // Only the current job is asked to quit. The fake scene just notes the request, so the
    // worker's career itself is untouched by this press.
    ASSERT_TRUE(press(*quit, "CAREER_TEST_SHIFTS_1", "BTN_QUIT_JOB"));
    EXPECT_TRUE(quit->IsClosing());
    EXPECT_EQ(m_Scene.m_QuitAsked.size(), 1u);
    // A locked offer answers no press.
    const std::shared_ptr<CareerDialog> locked = Open(worker);
    for (const auto& item : Items(*locked)) {
        if (item->GetState() == CareerListItem::Locked) {
            EXPECT_FALSE(item->IsEnabled());
        }
    }
}

TEST_F(CareerDialogTest, OffersAddedInAnyOrderComeOutInOneOrder)
{
    // The items are built straight from the careers, without a dialog, so the comparison function
    // is tested on its own.
    const Career* shifts = m_Careers->GetCareer(Symbol("CAREER_TEST_SHIFTS"));
    const Career* plain = m_Careers->GetCareer(Symbol("CAREER_TEST_PLAIN"));
    const Career* locked = m_Careers->GetCareer(Symbol("CAREER_TEST_LOCKED"));
    ASSERT_TRUE(shifts && plain && locked);
    // A shift of -1 stands for a career without shifts, whose start is taken from its level.
    struct Offer {
        const char* m_ID;
        const Career* m_Career;
        int m_Shift;
        CareerListItem::CareerItemState m_State;
    };
    // The last entry repeats shift 0 of the first one but is locked. The two start at the same 600
    // and still land in different groups, which shows that the lock is compared before the hour.
    const std::vector<Offer> offers = {
        { "CAREER_TEST_SHIFTS_0", shifts, 0, CareerListItem::Available },
        { "CAREER_TEST_SHIFTS_1", shifts, 1, CareerListItem::CurrentJob },
        { "CAREER_TEST_SHIFTS_2", shifts, 2, CareerListItem::Available },
        { "CAREER_TEST_PLAIN", plain, -1, CareerListItem::Available },
        { "CAREER_TEST_LOCKED", locked, -1, CareerListItem::Locked },
        { "CAREER_TEST_SHIFTS_LOCKED", shifts, 0, CareerListItem::Locked },
    };
    std::vector<std::string> first;
    // A fixed seed gives the same shuffles on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        std::vector<Offer> shuffled = offers;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // A new list each round, with the sort function set before the first item goes in, so no
        // item is added without it.
        UIList list { Symbol() };
        list.SetSortFunction(&CareerDialog::CareerCompare);
        for (const Offer& offer : shuffled) {
            auto item = UILayoutFactory::CreateLayoutOfType<CareerListItem>(Symbol(offer.m_ID),
                                                                           CString(CareerDialog::kAdultItemLayout));
            ASSERT_NE(item, nullptr);
            // Setup has to come before AddListItem, because the comparison reads the career, shift
            // and state that Setup stores in the item.
            item->Setup(offer.m_Career, 0, offer.m_Shift, offer.m_State, {});
            list.AddListItem(item);
        }
        std::vector<std::string> order;
        for (const auto& child : list.GetChildren())
            order.push_back(child->GetIdentifier().c_str());
        // The first round serves as the reference for the others. A comparison that is not a
        // strict order shows up as rounds that differ, while a consistent but wrong order is
        // caught by the expected list after the loop.
        if (round == 0)
            first = order;
        EXPECT_EQ(order, first) << "round " << round;
    }
    // Starts of the open offers are 600, 900, 1400 and 2200, followed by the locked ones at 500
    // and 600.
    const std::vector<std::string> expected = { "CAREER_TEST_SHIFTS_0", "CAREER_TEST_PLAIN", "CAREER_TEST_SHIFTS_1",
                                                "CAREER_TEST_SHIFTS_2", "CAREER_TEST_LOCKED",
                                                "CAREER_TEST_SHIFTS_LOCKED" };
    EXPECT_EQ(first, expected);
}

// A career row reads its clip through the button's state table.
class CareerTestRow final : public CareerItem {
public:
    using CareerItem::CareerItem;
    // The idle entry is the one the tests compare: ACTIVE for the player's own row, IDLE for the
    // rest.
    std::string Clip() { return m_StateAnimations[UIButton::ButtonStateIdle].c_str(); }
};

TEST_F(CareerDialogTest, ACareerRowShowsTheJobOrHobbyAsFarAsTheZebHasOne)
{
    // A second tween that never gets a hobby, for the row without one; the fixture's tween serves
    // as the one without a school.
    const std::shared_ptr<ZebRecord> knitter = AddZeb(Game(), "ZEB_KNITTER", "OBJECT_TWEEN", kCareerTestLot,
                                                     MAZDescription::AgeTween);
    CareerTestZeb worker(Symbol("ZEB_WORKER"), m_Worker.get(), true);
    CareerTestZeb tween(Symbol("ZEB_TWEEN"), m_Tween.get(), false);
    const StringHelper& strings = StringHelper::GetInstance();
    // Builds a row and sets it up for a Zeb. The setup object passed in decides whether the row is
    // about the career or the hobby. Each call gives a new row, so a change to the Zeb shows only
    // in rows opened after it.
    const auto open = [](const ICareerItemSetup& setup, IZebObject* zeb) {
        auto row = UILayoutFactory::CreateLayoutOfType<CareerTestRow>(Symbol("ZEB_ROW"), CString("career_test_row"));
        if (row)
            row->Setup(setup, zeb);
        return row;
    };
    // True only for a node that exists and is switched on, so a node missing from the layout
    // counts as hidden.
    const auto visible = [](LayoutWidget& row, const char* node) {
        const auto found = row.GetNode(CString(node));
        return found && found->GetVisible();
    };
    const auto text = [](LayoutWidget& row, const char* node) {
        const auto found = row.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        return found ? found->GetText() : String();
    };

    // At its career's last level: a full bar, 100 % and the last level's text.
    const auto maxed = open(CareerItem::s_ItemSetupForCareer, &worker);
    ASSERT_NE(maxed, nullptr);
    const auto bar = maxed->GetCastNodeNoCreate<ProgressBar>(CString("CAREER_PROGRESS"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 1.0f);
    EXPECT_EQ(text(*maxed, "TEXT_PERCENT"),
              Format(strings.GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT)), 100));
    for (const char* node : { "TEXT_WORKHOURS", "XP", "ZEBCOINS", "BUTTON_WORK", "REMOVE", "BTN_CAREER" })
        EXPECT_TRUE(visible(*maxed, node)) << node;
    EXPECT_FALSE(visible(*maxed, "TEXT_UNEMPLOYED"));

    // A working Zeb cannot quit from the row.
    worker.m_Working = true;
    EXPECT_FALSE(visible(*open(CareerItem::s_ItemSetupForCareer, &worker), "REMOVE"));
    worker.m_Working = false;

    // A studying Zeb's preview never passes a full bar.
    m_Jobless->SetCareer(Symbol("CAREER_TEST_PLAIN"), 0, -1, true);
    // With 0.9 of level 0 done there is room for just 0.1 more, and the action being learned is
    // set to complete at 1.0. The sum shown in the preview must still stop at 1.
    m_Jobless->AdjustCareerLevelProgress(0.9f);
    CareerTestZeb learner(Symbol("ZEB_JOBLESS"), m_Jobless.get(), true);
    learner.m_Learning = true;
    learner.m_Completion = 1.0f;
    const auto studying = open(CareerItem::s_ItemSetupForCareer, &learner);
    EXPECT_LE(studying->GetCastNodeNoCreate<ProgressBar>(CString("CAREER_PROGRESS"))->GetProgress(), 1.0f);

    // Without a career or hobby: only the row's own unemployed text.
    struct Case {
        const char* m_Name;
        // A reference, so each case uses the shared setup object itself and not a copy.
        const ICareerItemSetup& m_Setup;
        IZebObject* m_Zeb;
        const char* m_Text;
    };
    CareerTestZeb noHobby(Symbol("ZEB_KNITTER"), knitter.get(), false);
    const Case cases[] = {
        { "a tween without school", CareerItem::s_ItemSetupForCareer, &tween, "STRING_CAREER_NOT_ENROLLED_SCHOOL" },
        { "a tween without a hobby", CareerItem::s_ItemSetupForHobby, &noHobby, "STRING_TWEEN_NO_HOBBY" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const auto row = open(c.m_Setup, c.m_Zeb);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(visible(*row, "TEXT_UNEMPLOYED"));
        EXPECT_EQ(text(*row, "TEXT_UNEMPLOYED"), strings.GetLocalizedString(Symbol(c.m_Text)));
        // The nodes that describe a job must all be hidden, otherwise they would show next to the
        // unemployed text.
        for (const char* node : { "BTN_CAREER", "CAREER_PROGRESS", "TEXT_CAREER", "REMOVE", "TEXT_PERCENT" })
            EXPECT_FALSE(visible(*row, node)) << node;
    }
}

TEST_F(CareerDialogTest, AHobbyRowHasNoWorkAndOnlyThePlayersRowOffTheMapIsActive)
{
    // The tween's hobby is read through its career definition.
    m_Tween->AddHobby(Symbol("CAREER_TEST_PLAIN"));
    // The hobby is added first and made current second. It names an ordinary test career, from
    // which the row takes its data.
    m_Tween->SetCurrentHobby(Symbol("CAREER_TEST_PLAIN"));
    CareerTestZeb tween(Symbol("ZEB_TWEEN"), m_Tween.get(), false);
    CareerTestZeb worker(Symbol("ZEB_WORKER"), m_Worker.get(), true);
    struct Case {
        const char* m_Name;
        IZebObject* m_Player;
        bool m_MapMode;
        // The clip expected in the idle state. Being the player's row is not enough for ACTIVE:
        // the second case differs from the first only in the map mode.
        const char* m_Clip;
    };
    const Case cases[] = {
        { "the player's row", &tween, false, "ACTIVE" },
        { "the player's row on the town map", &tween, true, "IDLE" },
        { "another Zeb's row", &worker, false, "IDLE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Player and map mode go into the scene before the row is set up, because Setup is where
        // the row picks its clip.
        m_Scene.m_Player = c.m_Player;
        m_Scene.m_MapMode = c.m_MapMode;
        // The row carries the tween's id in all three cases, so only the scene's player and mode
        // change between them.
        auto row = UILayoutFactory::CreateLayoutOfType<CareerTestRow>(Symbol("ZEB_TWEEN"), CString("career_test_row"));
        ASSERT_NE(row, nullptr);
        row->Setup(CareerItem::s_ItemSetupForHobby, &tween);
        EXPECT_EQ(row->Clip(), c.m_Clip);
        // These belong to work and not to a hobby. Unlike the helper in the test above, a missing
        // node fails here: it must exist and be hidden.
        for (const char* node : { "TEXT_WORKHOURS", "XP", "ZEBCOINS", "BUTTON_WORK" }) {
            const auto found = row->GetNode(CString(node));
            EXPECT_TRUE(found && !found->GetVisible()) << node;
        }
    }
    // The scene is a member of the fixture and outlives the Zebs of this test, so it must not keep
    // a pointer to one of them.
    m_Scene.m_Player = nullptr;
    m_Scene.m_MapMode = false;
}

} // namespace
} // namespace qf::app
