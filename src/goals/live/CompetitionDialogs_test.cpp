// The venue's three dialogs and the school challenge dialog over the
// competitions' real save and data: the rewards block, entering with the Zeb
// selection list and its refusals, a content update while the offer is open,
// the countdown that closes the competing-now dialog, the result's medal and
// amounts, the best student and a challenge timer that has no end.
#include "goals/live/CompetitionsTestSupport.h"

#include "data/Triggers.h"
#include "goals/ui/CareerChallengeDialog.h"
#include "goals/ui/CompetitionCompleteDialog.h"
#include "goals/ui/CompetitionDialogs.h"
#include "goals/ui/CompetitionInProgressDialog.h"
#include "goals/ui/CompetitionStartDialog.h"
#include "maz/MAZDescription.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/Tweaks.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"

namespace qf::app {
namespace {

using namespace competitionstest;
using scene2d_new::layouts::LayoutTestLayouts;

// The career that makes a Zeb eligible for the school challenge in the tests below. A Zeb in
// another career is passed over however high its level, as ZEB_WORKER at level 9 shows.
constexpr const char* CAREER_SCHOOL_STUDENT_ID = "CAREER_SCHOOL_STUDENT";

// The dialogs' layouts as small as the tests need them: the nodes the dialogs
// look up, with three reward blocks and three medals.
void RegisterCompetitionDialogLayouts()
{
    // A static initialiser runs once per process, so the layouts are built, saved and loaded by
    // the first test that gets here, and later calls find them already in the layout cache.
    static const bool s_Registered = [] {
        LayoutTestLayouts db;
        // Nodes start out visible, so a node that a test finds hidden was hidden by the dialog
        // itself.
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            db.AddEntity(parent, id, content).Set("visible", true);
        };
        const auto text = [&db, &shown](serialization::Object parent, const char* id) {
            shown(parent, id, db.MakeText("", ""));
        };
        // The widget_class decides which C++ class is created for a layout. It has to match the
        // casts in the dialogs and tests, such as the ZEBCOINS amount that is fetched as a
        // TextBox.
        db.AddLayout("test_competition_button").Set("widget_class", "UIButton");
        db.AddLayout("test_competition_list").Set("widget_class", "ZebSelectList");
        serialization::Object amount = db.AddLayout("test_competition_amount");
        amount.Set("widget_class", "TextBox");
        text(amount, "VALUE");
        serialization::Object bar = db.AddLayout("test_competition_bar");
        bar.Set("widget_class", "ProgressBar");
        text(bar, "LEVELSTAT_NUMBER");
        // One block shows one placing. It carries all three medals, of which the dialog leaves one
        // visible, and keeps icons apart from texts because an unpaid amount hides its icon while
        // its text still reads 0.
        serialization::Object reward = db.AddLayout("test_competition_reward");
        for (const char* id : { "MEDAL_0", "MEDAL_1", "MEDAL_2", "ZEBCOINS", "LIFEPOINTS", "XP" })
            shown(reward, id, db.MakeFillRect());
        for (const char* id : { "PLACE", "TEXT_ZEBCOINS", "TEXT_LP", "TEXT_XP" })
            text(reward, id);

        // The layouts are registered under each dialog's own kLayout, so the builders find these
        // small versions by the name they normally load.
        serialization::Object start = db.AddLayout(CompetitionStartDialog::kLayout);
        start.Set("widget_class", "CompetitionStartDialog");
        for (const char* id : { "REWARD_0", "REWARD_1", "REWARD_2" })
            shown(start, id, db.MakeSubLayout("test_competition_reward"));
        for (const char* id : { "BTN_BACK", "BTN_CLOSE", "BTN_ENTER" })
            shown(start, id, db.MakeSubLayout("test_competition_button"));
        for (const char* id : { "COMPETITION_TITLE", "COMPETITION_DESCRIPTION", "HEADER" })
            text(start, id);
        shown(start, "ZEB_SELECT", db.MakeSubLayout("test_competition_list"));

        serialization::Object now = db.AddLayout(CompetitionInProgressDialog::kLayout);
        now.Set("widget_class", "CompetitionInProgressDialog");
        for (const char* id : { "TIMER", "NAME", "COMPETITION_TITLE" })
            text(now, id);
        shown(now, "REWARD_0", db.MakeSubLayout("test_competition_reward"));

        serialization::Object complete = db.AddLayout(CompetitionCompleteDialog::kLayout);
        complete.Set("widget_class", "CompetitionCompleteDialog");
        for (const char* id : { "MEDAL_0", "MEDAL_1", "MEDAL_2", "GODRAY", "GODRAY_BG1", "GODRAY_BG2" })
            shown(complete, id, db.MakeFillRect());
        for (const char* id : { "ZEBCOINS", "XP", "LIFEPOINTS" })
            shown(complete, id, db.MakeSubLayout("test_competition_amount"));
        text(complete, "TEXT_STATUS");
        shown(complete, "BTN_CONTINUE", db.MakeSubLayout("test_competition_button"));

        serialization::Object challenge = db.AddLayout(CareerChallengeDialog::kLayout);
        challenge.Set("widget_class", "CareerChallengeDialog");
        for (const char* id : { "TIMER", "TEXT_PERCENT" })
            text(challenge, id);
        shown(challenge, "CAREER_PROGRESS", db.MakeSubLayout("test_competition_bar"));
        for (const char* id : { "PORTRAIT1" })
            shown(challenge, id, db.MakeFillRect());
        // The save's set-up cleared the file system since the test folder was
        // first shown.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                             "/layouttest");
        // The database goes through a saved file and not straight from memory, so the mount above
        // has to be in place before this load.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "competition_dialog_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// A person of the scene whose age and availability the test sets.
class Candidate final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    // These overrides answer from plain fields, so a test can change a Zeb's situation between two
    // calls of SelectZeb without setting up babies, jobs or actions.
    bool IsAdult() const override { return m_Adult; }
    bool IsBabysitting() const override { return m_Babysitting; }
    bool NeedsToTakeCareOfBabyInCot() const override { return m_Cot; }
    bool IsBusy() const override { return m_Busy; }
    void SetupBeingAtWorldRecordCenter() override {}
    // Milliseconds. The countdown of a running competition depends on it: once it is 0, the next
    // update closes the competing-now dialog.
    int64_t GetCurrentActionTimeLeftMS() override { return m_TimeLeft; }
    int64_t m_TimeLeft = 0;
    bool m_Adult = true;
    bool m_Babysitting = false;
    bool m_Cot = false;
    bool m_Busy = false;
};

// A node that does not exist counts as hidden, so an expectation of false holds for an absent node
// as well as for a hidden one.
bool Visible(LayoutWidget& widget, const char* node)
{
    const LayoutWidget::NodePtr found = widget.GetNode(CString(node));
    return found && found->GetVisible();
}

// The marker text keeps a missing node apart from an empty one and lets the comparison fail with a
// readable message where a null pointer would crash.
String TextOf(LayoutWidget& widget, const char* node)
{
    const auto found = widget.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
    return found ? found->GetText() : String(L"<missing>");
}

// Adds to the competitions fixture a household made only of the test's own Zebs. It replaces
// process-wide state, namely the object factory instance, the buildings tweak and the installed
// dialog builders, so whatever SetUp or a test changes there has to be put back in TearDown.
class CompetitionDialogsTest : public CompetitionsTest {
public:
    void SetUp() override
    {
        CompetitionsTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would carry on with a half-prepared game.
        ASSERT_FALSE(HasFatalFailure());
        RegisterCompetitionDialogLayouts();
        // One hour after the time at which the tests schedule their competition.
        SetNow(kNine + kHour);
        // The household's Zebs are those of the test, of these types, at
        // homes that are all unlocked.
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_TWEEN", "OBJECT_ABSTRACT_ZEB");
        // Written with m_Root in front but reloaded below without it, because the factory reads
        // through the game's file system and not by the real path.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/competition_zeb_types.sb", types.Image()));
        m_PreviousObjects = ObjectFactory::m_Instance;
        // The new factory loads its types before it becomes the global instance, so nothing can
        // look up a type in an empty database.
        m_Objects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/tmp/competition_zeb_types.sb"));
        ObjectFactory::m_Instance = m_Objects.get();
        m_PreviousAllBuildingsOn = Tweaks::ALL_BUILDINGS_ON;
        Tweaks::ALL_BUILDINGS_ON = true;
        // Empties the saved household and rebuilds the records from it, so only Zebs added with
        // AddZeb count. The tests for a missing Zeb and for the list's length depend on this.
        m_Game->GetRoot().GetArray("zebs").Resize(0);
        m_Game->CreateZebRecords(false);
    }
    void TearDown() override
    {
        // The builders are static and would outlive the test. The director test expects none to be
        // installed when it begins, whatever ran before it.
        NotificationDirector::InstallCompetitionDialogBuilders({});
        // The scene holds bare pointers to the candidates, so its entries go before the objects
        // they point to.
        m_Scene.m_Zebs.clear();
        m_Candidates.clear();
        Tweaks::ALL_BUILDINGS_ON = m_PreviousAllBuildingsOn;
        // The global pointer is switched back before the test's factory is destroyed, so it never
        // points to a freed object.
        ObjectFactory::m_Instance = m_PreviousObjects;
        m_Objects.reset();
        CompetitionsTest::TearDown();
    }

    // The competitions with placings of 100 coins and 5 XP, 50 coins and 10
    // LP, and nothing; COMPETITION_T also admits tweens.
    void Ship(Competitions& competitions)
    {
        // Each triple is coins, life points and XP, listed from place 0 upwards: { 50, 10, 0 } is
        // second place with 50 coins and 10 LP. The all-zero third place lets the tests check that
        // nothing paid means no icons.
        ShipData(competitions, { { "COMPETITION_A", 1, { { 100, 0, 5 }, { 50, 10, 0 }, { 0, 0, 0 } } },
                                 { "COMPETITION_T", 1, { { 1, 1, 1 } }, "", true } });
    }
    // A controllable Zeb of the household, in the scene unless `inScene` is
    // false.
    Candidate& AddZeb(const char* id, bool adult, bool inScene = true)
    {
        // The candidate receives only a bare pointer to this record, so the record has to stay
        // alive in m_Game for as long as the candidate is used.
        const SaveGame::ZebRecordPointer record =
            m_Game->CreateZebRecord(Symbol(id), Symbol(adult ? "OBJECT_ADULT" : "OBJECT_TWEEN"));
        MAZDescription look;
        // The age is given three times, as the record's type, in the look and in the candidate's
        // m_Adult. They have to agree, or a Zeb could pass as an adult by one and as a tween by
        // another.
        look.m_Age = adult ? MAZDescription::AgeAdult : MAZDescription::AgeTween;
        record->SetMAZDescription(look, MAZDescription::Default);
        // Held by unique_ptr so that the object stays where it is when the vector grows. The
        // scene's pointer and the reference returned to the test both rely on that.
        m_Candidates.push_back(std::make_unique<Candidate>(Symbol(id), record.get()));
        m_Candidates.back()->m_Adult = adult;
        // A Zeb kept out of the scene still belongs to the household, which is how the challenge
        // test gets a student who is away.
        if (inScene)
            m_Scene.m_Zebs.emplace_back(Symbol(id), m_Candidates.back().get());
        return *m_Candidates.back();
    }
    // The offer on the screen, as the notification layer shows it.
    static std::shared_ptr<CompetitionStartDialog> Start(const char* id)
    {
        // Yields null when no dialog is built or it is of another class, which is why the tests
        // assert the result first. NotificationDisplaying is called by hand because no
        // notification layer runs here.
        auto dialog = std::dynamic_pointer_cast<CompetitionStartDialog>(BuildCompetitionStartDialog(Symbol(id)));
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }

    // Owns the candidates in the order they were added; the best-student test picks one by its
    // index.
    std::vector<std::unique_ptr<Candidate>> m_Candidates;

private:
    std::unique_ptr<ObjectFactory> m_Objects;
    ObjectFactory* m_PreviousObjects = nullptr;
    bool m_PreviousAllBuildingsOn = false;
};

TEST_F(CompetitionDialogsTest, TheRewardsBlockShowsOneMedalAPlaceAndOnlyTheAmountsPaid)
{
    Competitions competitions;
    Ship(competitions);
    const std::shared_ptr<CompetitionStartDialog> dialog = Start("COMPETITION_A");
    ASSERT_TRUE(dialog);
    struct Row {
        int m_Place;
        const wchar_t* m_Coins;
        bool m_CoinIcon;
        bool m_LPIcon;
        bool m_XPIcon;
    };
    // An icon is expected only where the amount is above zero. Place 1 pays 50 coins, 10 LP and 0
    // XP, so the coin and LP icons show and the XP icon does not. Place 2 pays nothing, yet its
    // coin text is still "0".
    const Row rows[] = { { 0, L"100", true, false, true }, { 1, L"50", true, true, false }, { 2, L"0", false, false, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Place);
        const std::string name = "REWARD_" + std::to_string(row.m_Place);
        const auto reward = dialog->GetCastNodeNoCreate<LayoutWidget>(CString(name.c_str()));
        ASSERT_TRUE(reward);
        // Checks all three medals, so a block that showed the right medal together with a wrong
        // one would fail.
        for (int medal = 0; medal < 3; ++medal)
            EXPECT_EQ(Visible(*reward, ("MEDAL_" + std::to_string(medal)).c_str()), medal == row.m_Place) << medal;
        EXPECT_EQ(TextOf(*reward, "TEXT_ZEBCOINS"), String(row.m_Coins));
        EXPECT_EQ(Visible(*reward, "ZEBCOINS"), row.m_CoinIcon);
        EXPECT_EQ(Visible(*reward, "LIFEPOINTS"), row.m_LPIcon);
        EXPECT_EQ(Visible(*reward, "XP"), row.m_XPIcon);
        // Places count from 0 in the data but from 1 in the string keys: REWARD_0 reads
        // STRING_COMPETITION_PLACE_1.
        EXPECT_EQ(TextOf(*reward, "PLACE"), StringHelper::GetInstance().GetLocalizedString(Symbol(
                                                ("STRING_COMPETITION_PLACE_" + std::to_string(row.m_Place + 1)).c_str())));
    }
    EXPECT_EQ(dialog->GetMode(), CompetitionStartDialog::kModeOffer);
    EXPECT_TRUE(Visible(*dialog, "HEADER"));
    EXPECT_FALSE(Visible(*dialog, "ZEB_SELECT"));
}

TEST_F(CompetitionDialogsTest, WithoutAnEligibleZebTheOfferTellsWhoIsMissingAndCloses)
{
    Competitions competitions;
    Ship(competitions);
    struct Row {
        const char* m_Competition;
        const char* m_Title;
    };
    // No Zeb has been added, so both competitions lack an entrant. The title depends on who may
    // enter: COMPETITION_T admits tweens and asks for those, COMPETITION_A takes adults only.
    const Row rows[] = { { "COMPETITION_T", "STRING_NO_TWEENS_FOR_COMPETITION" },
                         { "COMPETITION_A", "STRING_NO_ADULTS_FOR_COMPETITION" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Competition);
        m_App.ClearBoxes();
        const std::shared_ptr<CompetitionStartDialog> dialog = Start(row.m_Competition);
        ASSERT_TRUE(dialog);
        dialog->SelectZeb();
        // Comparing the whole list also proves that exactly one box was opened; the boxes are
        // cleared for each row so that the previous row's does not count.
        EXPECT_EQ(BoxTitles(), std::vector<Symbol> { Symbol(row.m_Title) });
        EXPECT_TRUE(dialog->IsClosing());
    }
}

TEST_F(CompetitionDialogsTest, EnteringListsTheAdultAndRefusesAnUnavailableOneWithItsReason)
{
    Competitions competitions;
    Ship(competitions);
    // Scheduled first, so that each refusal can be seen to leave the state at scheduled and only
    // the accepted Zeb moves it to running.
    m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_A"), kNine);
    // A tween, who may not enter this one, and an adult.
    AddZeb("ZEB_TWEEN", false);
    Candidate& zeb = AddZeb("ZEB_ADULT", true);
    // Makes sure both Zebs are in the household, so that a list of one item later means the tween
    // was filtered out and not that it was never there.
    ASSERT_EQ(m_Game->GetControllableZebIds().size(), 2u);
    struct Row {
        const char* m_Name;
        bool m_Babysitting;
        bool m_Cot;
        bool m_Busy;
        const char* m_Title;
        const char* m_Body;
    };
    // Each row sets a single obstacle. The first two share a title and differ only in the body, so
    // both texts are compared.
    const Row rows[] = {
        { "babysitting", true, false, false, "STRING_BABYSITTER", "STRING_BABYSITTER_MSG" },
        { "a baby in its cot", false, true, false, "STRING_BABYSITTER", "STRING_BABYBUILDING_MSG" },
        { "busy", false, false, true, "STRING_ZEB_NOT_AVAILABLE_FOR_COMPETITION",
          "STRING_ZEB_NOT_AVAILABLE_FOR_COMPETITION_DESC" },
    };
    // One dialog serves all the rows. Every SelectZeb must therefore rebuild the list from the
    // Zeb's present state, and the count must stay at 1 and not grow with each call.
    const std::shared_ptr<CompetitionStartDialog> dialog = Start("COMPETITION_A");
    ASSERT_TRUE(dialog && dialog->GetZebSelectList());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        m_App.ClearBoxes();
        zeb.m_Babysitting = row.m_Babysitting;
        zeb.m_Cot = row.m_Cot;
        zeb.m_Busy = row.m_Busy;
        dialog->SelectZeb();
        EXPECT_EQ(dialog->GetMode(), CompetitionStartDialog::kModeSelection);
        EXPECT_FALSE(Visible(*dialog, "HEADER"));
        const ZebSelectList& list = *dialog->GetZebSelectList();
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetItem(0)->GetSingleAnimation(), Symbol("DISABLED"));
        // An unavailable Zeb is drawn as disabled but can still be selected: SelectItem succeeds,
        // and the choice is answered with the reason in a box while the dialog stays open.
        ASSERT_TRUE(list.SelectItem(0));
        ASSERT_EQ(m_App.Boxes().size(), 1u);
        EXPECT_EQ(MessageBoxTestApplication::TextID(*m_App.Boxes()[0], "TITLE"), Symbol(row.m_Title));
        EXPECT_EQ(MessageBoxTestApplication::Text(*m_App.Boxes()[0], "PROMPT"),
                  MessageBoxTestApplication::Localized(Symbol(row.m_Body)));
        EXPECT_FALSE(dialog->IsClosing());
        EXPECT_EQ(State().m_State, Competitions::kStateScheduled);
    }
    // The close button's way back to the offer, then a free Zeb enters.
    dialog->CloseZebSelection();
    EXPECT_EQ(dialog->GetMode(), CompetitionStartDialog::kModeOffer);
    EXPECT_TRUE(Visible(*dialog, "HEADER"));
    // The last row left only this flag set, so clearing it makes the Zeb available.
    zeb.m_Busy = false;
    m_App.ClearBoxes();
    dialog->SelectZeb();
    ASSERT_EQ(dialog->GetZebSelectList()->GetItemCount(), 1);
    EXPECT_EQ(dialog->GetZebSelectList()->GetItem(0)->GetSingleAnimation(), Symbol());
    // The same call that was refused above now starts the competition: no box opens, the offer
    // closes and the chosen Zeb is recorded in the state.
    ASSERT_TRUE(dialog->GetZebSelectList()->SelectItem(0));
    EXPECT_TRUE(m_App.Boxes().empty());
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_EQ(State().m_State, Competitions::kStateRunning);
    EXPECT_EQ(State().m_ZebId, Symbol("ZEB_ADULT"));
}

TEST_F(CompetitionDialogsTest, AContentUpdateThatDropsTheOfferedCompetitionClosesTheOffer)
{
    Competitions competitions;
    Ship(competitions);
    AddZeb("ZEB_ADULT", true);
    const std::shared_ptr<CompetitionStartDialog> dialog = Start("COMPETITION_A");
    ASSERT_TRUE(dialog);
    // An ordinary update with the competition still in the data keeps the offer open, so the
    // closing below can only come from the content update.
    dialog->OnUpdate(Timestep(16));
    EXPECT_FALSE(dialog->IsClosing());
    // The update replaces every definition: the old ones are freed.
    ShipData(competitions, { { "COMPETITION_B", 1, { { 7, 0, 0 } } } });
    // SelectZeb is called with no OnUpdate in between, as when the player taps before the next
    // frame. The dialog has to find by itself that its competition is gone, without touching the
    // freed definition.
    dialog->SelectZeb();
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_EQ(dialog->GetMode(), CompetitionStartDialog::kModeOffer) << "no list of a competition that is gone";
    EXPECT_EQ(dialog->GetZebSelectList()->GetItemCount(), 0);
    // An eligible adult is in the household and no box appears, so this is a quiet close, distinct
    // from the one that reports a missing adult.
    EXPECT_TRUE(m_App.Boxes().empty());
    EXPECT_EQ(State().m_State, Competitions::kStateNone);
}

TEST_F(CompetitionDialogsTest, TheCompetingNowDialogCountsDownAndClosesWhenTheTimeIsUp)
{
    Competitions competitions;
    Ship(competitions);
    m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_A"), kNine);
    Candidate& zeb = AddZeb("ZEB_ADULT", true);
    zeb.m_ActionID = Symbol(ACTION_GOTO_WORLD_RECORD_CENTER);
    // Three hours plus 999 ms leaves a remainder for the conversion to whole seconds to drop:
    // 10,800,999 / 1000 gives 10,800, where rounding up would give 10,801.
    zeb.m_TimeLeft = 3 * 3600 * 1000 + 999;
    competitions.StartCompetition(Symbol("COMPETITION_A"), Symbol("ZEB_ADULT"));
    ASSERT_EQ(State().m_State, Competitions::kStateRunning);
    const auto dialog = std::dynamic_pointer_cast<CompetitionInProgressDialog>(
        BuildCompetitionInProgressDialog(Symbol("COMPETITION_A")));
    ASSERT_TRUE(dialog);
    dialog->NotificationDisplaying();
    EXPECT_EQ(TextOf(*dialog, "NAME"), zeb.GetZebRecord()->GetName());
    // The expected text is built from the time the competitions report, with the same whole-second
    // division. The check that it is above zero keeps an already finished countdown from passing.
    const int64_t left = competitions.GetTimeToCompetitionEnd();
    ASSERT_GT(left, 0);
    EXPECT_EQ(TextOf(*dialog, "TIMER"),
              Format(StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_COMPETITION_TIME_LEFT")),
                     StringHelper::GetInstance().TimerStringSingleCharFormat(int(left / 1000))));
    EXPECT_FALSE(dialog->IsClosing());
    // The game clock is not moved. Only the Zeb's action runs out, and the next update has to
    // notice it.
    zeb.m_TimeLeft = 0;
    dialog->OnUpdate(Timestep(16));
    EXPECT_TRUE(dialog->IsClosing());
}

TEST_F(CompetitionDialogsTest, TheResultShowsThePlacesMedalAndOnlyTheAmountsPaid)
{
    Competitions competitions;
    Ship(competitions);
    struct Row {
        int m_Place;
        bool m_Coins;
        bool m_XP;
        bool m_LP;
    };
    // The columns run coins, XP, LP, unlike the coins, LP, XP of the shipped triples. Place 0 pays
    // { 100, 0, 5 }, hence true, true, false.
    const Row rows[] = { { 0, true, true, false }, { 1, true, false, true }, { 2, false, false, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Place);
        // The dialog is not displayed here, so the medal and the amounts must already be set when
        // the builder returns. The god ray is still hidden at that point, even for first place.
        const auto dialog = std::dynamic_pointer_cast<CompetitionCompleteDialog>(
            BuildCompetitionCompleteDialog(CompetitionResult { Symbol("COMPETITION_A"), row.m_Place }));
        ASSERT_TRUE(dialog);
        for (int medal = 0; medal < 3; ++medal)
            EXPECT_EQ(Visible(*dialog, ("MEDAL_" + std::to_string(medal)).c_str()), medal == row.m_Place) << medal;
        EXPECT_EQ(Visible(*dialog, "ZEBCOINS"), row.m_Coins);
        EXPECT_EQ(Visible(*dialog, "XP"), row.m_XP);
        EXPECT_EQ(Visible(*dialog, "LIFEPOINTS"), row.m_LP);
        EXPECT_FALSE(Visible(*dialog, "GODRAY"));
    }
    // The rows above check only visibility, so this one reads an amount: first place's 100 coins.
    const auto first = BuildCompetitionCompleteDialog(CompetitionResult { Symbol("COMPETITION_A"), 0 });
    const auto coins = first->GetCastNodeFromSymbolNoCreate<TextBox>(Symbol("ZEBCOINS"));
    ASSERT_TRUE(coins && coins->GetTextNode());
    EXPECT_EQ(coins->GetTextNode()->GetText(), String(L"100"));
    EXPECT_EQ(first->GetNotificationType(), 36);
    EXPECT_EQ(first->GetFlags(), 0x168);
}

TEST_F(CompetitionDialogsTest, TheDirectorQueuesTheBuiltDialogsOnlyOnceTheBuildersAreInstalled)
{
    Competitions competitions;
    Ship(competitions);
    NotificationDirector director;
    // Without builders the request is dropped and not kept for later, which is why the queue holds
    // three entries below and not four.
    director.AddCompetitionStartDialog(Symbol("COMPETITION_A"));
    EXPECT_TRUE(director.GetQueue().empty());
    InstallCompetitionDialogBuilders();
    director.AddCompetitionStartDialog(Symbol("COMPETITION_A"));
    director.AddCompetitionInProgressDialog(Symbol("COMPETITION_A"));
    director.AddCompetitionCompleteDialog(CompetitionResult { Symbol("COMPETITION_A"), 1 });
    ASSERT_EQ(director.GetQueue().size(), 3u);
    // Kind and request type in the order the dialogs were added, which the queue has to preserve.
    const std::pair<const char*, int> expected[] = { { "CompetitionStartDialog", 34 },
                                                     { "CompetitionInProgressDialog", 35 },
                                                     { "CompetitionCompleteDialog", 36 } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(director.GetQueue()[i].m_Kind, expected[i].first);
        EXPECT_EQ(NotificationDirector::GetRequestType(director.GetQueue()[i]), expected[i].second);
        EXPECT_EQ(director.GetQueue()[i].m_Flags, 0x168);
        EXPECT_EQ(director.GetQueue()[i].m_Notification->GetDisplaySound(), Symbol(SOUND_UI_GENERIC_RELATIONSHIPMS));
    }
}

TEST_F(CompetitionDialogsTest, TheChallengeShowsTheBestStudentOrHidesItsProgressWithoutOne)
{
    // Built while the scene is empty: the dialog must still come up, with its progress nodes
    // hidden, and not fail for want of a student.
    const std::shared_ptr<CareerChallengeDialog> none = BuildCareerChallengeDialog();
    ASSERT_TRUE(none);
    EXPECT_EQ(CareerChallengeDialog::PickAppropriateZeb(), nullptr);
    for (const char* node : { "CAREER_PROGRESS", "TEXT_PERCENT", "PORTRAIT1" })
        EXPECT_FALSE(Visible(*none, node)) << node;

    // Students by level and place in the household; one is away.
    struct Row {
        const char* m_Id;
        const char* m_Career;
        int m_Level;
        bool m_InScene;
    };
    // Each Zeb tests one rule. The worker has the highest level but the wrong career, the one away
    // is the highest student but not in the scene, and the remaining two tie at level 2, where the
    // earlier one wins.
    const Row rows[] = { { "ZEB_WORKER", "CAREER_TEST_OTHER", 9, true }, { "ZEB_FIRST", CAREER_SCHOOL_STUDENT_ID, 2, true },
                         { "ZEB_TIED", CAREER_SCHOOL_STUDENT_ID, 2, true }, { "ZEB_AWAY", CAREER_SCHOOL_STUDENT_ID, 5, false } };
    for (const Row& row : rows)
        AddZeb(row.m_Id, false, row.m_InScene).GetZebRecord()->SetCareer(Symbol(row.m_Career), row.m_Level, 0, true);
    const IZebObject* best = CareerChallengeDialog::PickAppropriateZeb();
    ASSERT_TRUE(best);
    EXPECT_EQ(best->GetZebRecord()->GetID(), Symbol("ZEB_FIRST")) << "the first of the highest in the scene";
    // Index 2 is ZEB_TIED, the third row added. At level 3 it beats ZEB_FIRST at 2, so household
    // order decides only between equal levels.
    m_Candidates[2]->GetZebRecord()->SetCareer(Symbol(CAREER_SCHOOL_STUDENT), 3, 0, true);
    ASSERT_TRUE(CareerChallengeDialog::PickAppropriateZeb());
    EXPECT_EQ(CareerChallengeDialog::PickAppropriateZeb()->GetZebRecord()->GetID(), Symbol("ZEB_TIED"));
}

TEST_F(CompetitionDialogsTest, TheChallengeShowsTheStudentsProgressAsAWholePercentTruncated)
{
    // A school of three levels.
    test::CareerDatabase careers;
    serialization::Object school = careers.Add(CAREER_SCHOOL_STUDENT_ID, "CAREER");
    // Levels count from 0, so level 2 is the top one in the rows below.
    for (int level = 0; level < 3; ++level)
        test::CareerDatabase::AddLevel(school, 0);
    ASSERT_TRUE(zt::WriteFile(m_DataDir + "/careers.sb", test::DatabaseImage(careers.GetDatabase())));
    CareerFactory factory;
    // The folder written as m_DataDir is reached here by its path in the game's file system.
    ASSERT_TRUE(factory.Reload(CString("/competitions-test/careers.sb")));
    ZebRecord* student = AddZeb("ZEB_STUDENT", false).GetZebRecord();
    ASSERT_TRUE(student);
    const String format = StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT));
    struct Row {
        const char* m_Name;
        int m_Level;
        float m_Progress;
        int m_Shown;
    };
    // The fraction is cut off and not rounded: 0.459 gives 45 and 0.999 gives 99, so 100 is not
    // shown early. At the top level the progress no longer matters, and 0.25 still shows 100.
    const Row rows[] = {
        { "45.9 %", 1, 0.459f, 45 },
        { "all but done", 0, 0.999f, 99 },
        { "the top level reached: full", 2, 0.25f, 100 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        // Setting the career first gives each row a fresh start, so progress does not add up
        // between rows: the second expects 99 from its own 0.999 alone.
        student->SetCareer(Symbol(CAREER_SCHOOL_STUDENT_ID), row.m_Level, 0, true);
        student->AdjustCareerLevelProgress(row.m_Progress);
        const std::shared_ptr<CareerChallengeDialog> dialog = BuildCareerChallengeDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(TextOf(*dialog, "TEXT_PERCENT"), Format(format, row.m_Shown));
    }
}

TEST_F(CompetitionDialogsTest, TheChallengeTimerNeverShowsANegativeTime)
{
    const StringHelper& strings = StringHelper::GetInstance();
    const String zero = strings.TimerStringLimitedHighestDenominations(0, 2);
    struct Row {
        const char* m_Name;
        int64_t m_End;
        int64_t m_Now;
        int m_Shown;
    };
    // Times are in seconds, and the text shows end minus now but at least 0. 4660 - 1000 leaves
    // 3660, while 1000 - 2000 would be -1000 and becomes 0. An end of -1 or 0 lies before any
    // current time used here and comes out as 0 too.
    const Row rows[] = {
        { "an hour and a minute left", 1000 + 3660, 1000, 3660 },
        { "ended", 1000, 2000, 0 },
        { "a timer without end", -1, kNine, 0 },
        { "no timer", 0, kNine, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        EXPECT_EQ(CareerChallengeDialog::TimeLeftText(row.m_End, row.m_Now),
                  strings.TimerStringLimitedHighestDenominations(row.m_Shown, 2));
    }

    // On screen, with the event's timer set without end.
    Triggers::Get().Add(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER), Symbol(), Triggers::Type::kLasting, 0, -1);
    const std::shared_ptr<CareerChallengeDialog> dialog = BuildCareerChallengeDialog();
    ASSERT_TRUE(dialog);
    // The timer text is read after an update, so this covers the path from the stored trigger to
    // the screen, where the rows above call only the static function.
    dialog->OnUpdate(Timestep(16));
    EXPECT_EQ(TextOf(*dialog, "TIMER"), zero);
}

} // namespace
} // namespace qf::app
