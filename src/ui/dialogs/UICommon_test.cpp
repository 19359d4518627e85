// The shared interface pieces: the icon and rating an object type shows, the
// add-house and add-Zeb explanations by requirement code, the next Zeb's
// level text, and the ad callbacks as the ad network's views fire them.
#include "RecordingNotificationDirector.h"
#include "ui/dialogs/UICommon.h"

#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/TimedNotification.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/sound/SoundManager.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "burstly/BurstlyQueues.h"
#include "burstly/IBurstlyView.h"
#include "burstly/LocalAdNetwork.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutWidget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::String;
using qf::StringFromCString;
using qf::app::LayoutWidget;
using qf::app::MessageBox;
using qf::app::MessageBoxDialog;
using qf::app::MessageBoxTestApplication;
using qf::app::NotificationDirector;
using qf::app::RecordingNotificationDirector;
using qf::app::ObjectType;
using qf::app::SaveGame;
using qf::app::SaveGameBuildings;
using qf::app::Symbol;
using qf::app::TimedNotification;
using qf::app::UIButton;
using qf::app::UICommon;

// The strings whose placeholders these tests read, in a table of their own
// that the process's string helper loads once.
void LoadUICommonStrings()
{
    // The lambda runs on the first call only, since a function-local static is initialised once.
    // Each later SetUp merely checks the remembered result, so the strings are not mounted or
    // loaded again for every test.
    static const bool s_Loaded = [] {
        const std::string root = zt::MakeTempDir("uicommon-strings");
        qf::serialization::Database database;
        const std::pair<const char*, const char*> pairs[] = {
            { "STRING_HOUSECAP_PROMPT", "A new house needs level {0}." },
            { "STRING_ZEBCAP_REMOVEPROMPT", "A new Zeb needs level {0}." },
            { "STRING_LEVEL_NUM", "Level {0}" },
            { "STRING_ZEB_CAP_REACHED", "The town is full." },
        };
        // The array is created with one object slot per pair, four here, so the loop below fills
        // indexes 0 to 3 and none stays empty.
        qf::serialization::Array array =
            database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
                "stringpairs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), int(std::size(pairs)));
        for (size_t i = 0; i < std::size(pairs); ++i) {
            qf::serialization::Object pair = array.GetOrCreateObject(int(i));
            pair.Set("stringid", CString(pairs[i].first));
            pair.Set("string", CString(pairs[i].second));
        }
        // The string helper takes a path in the virtual file system, so the table is first saved
        // into memory, then written out as a real file and mounted.
        qf::MemoryBuffer buffer;
        qf::MemoryBufferStream stream(buffer);
        if (!database.Save(stream))
            return false;
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before the string table is loaded from it.
        std::ofstream(root + "/strings.sb", std::ios::binary)
            .write(reinterpret_cast<const char*>(buffer.GetData()), std::streamsize(buffer.GetSize()));
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), CString(root.c_str()), "/uicommon");
        qf::app::StringHelper::GetInstance().LoadStringTable(CString("/uicommon/strings.sb"));
        return true;
    }();
    ASSERT_TRUE(s_Loaded);
}

// The store's loading notice, registered with the process's layout cache once.
void RegisterLoadingNoticeLayout()
{
    // The layout cache is shared by the whole process, so the layout goes in once, however many ad
    // tests run.
    static const bool s_Registered = [] {
        qf::scene2d_new::layouts::LayoutTestLayouts db;
        // The widget class decides what the notice is created as. Notices() finds it again by
        // casting to TimedNotification, so another class here would make the tests see no notice.
        db.AddLayout(UICommon::kLoadingNoticeLayout).Set("widget_class", "TimedNotification");
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            qf::scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "uicommon_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// A rating node that notes the clips it is asked to play.
class RecordingRating final : public qf::scene2d_new::Node {
public:
    bool SetAnimation(qf::Symbol name, float time, bool reversed, float speed) override
    {
        // A clip started at time 0, forwards and at speed 1 is noted by its bare name, any other
        // start with a question mark added. THREE at speed 2 would be noted as "THREE?", so
        // comparing names also checks how the clip was started.
        m_Played.push_back(std::string(name.c_str()) + (time == 0.0f && !reversed && speed == 1.0f ? "" : "?"));
        return true;
    }
    std::vector<std::string> m_Played;
};

// Holds an icon widget with eleven named children, a recording rating and four actions that differ
// only in their motive. The tests build their own object types from these and look at what stays
// visible.
class UICommonIconTest : public testing::Test {
protected:
    void SetUp() override
    {
        using Builder = qf::app::test::ActionDatabaseBuilder;
        // Two motives have a child of the same name in the icon widget, one has none, and the last
        // action has a phase without a motive.
        for (const auto& [id, motive] : { std::pair { "ACTION_UICOMMON_FUN", "MOTIVE_FUN" },
                                          std::pair { "ACTION_UICOMMON_HUNGER", "MOTIVE_HUNGER" },
                                          std::pair { "ACTION_UICOMMON_ODD", "MOTIVE_UICOMMON_ODD" },
                                          std::pair { "ACTION_UICOMMON_NONE", "" } }) {
            qf::serialization::Object phase = Builder::AddPhase(m_Actions.Add(id), "PHASE_UICOMMON");
            // An empty string leaves the key out altogether, so ACTION_UICOMMON_NONE has a phase
            // with no motive rather than one with an empty motive.
            if (*motive)
                phase.Set("motive", motive);
        }
        // The tests fetch their actions from the factory by symbol, so the definitions have to be
        // complete and applied before that.
        ASSERT_TRUE(m_Factory.ApplyDatabase(m_Actions.Get()));
        // The first five names answer to icon types, the other six to motives. No case expects
        // BLADDER, ENERGY, HYGIENE or SOCIAL; they are there to be hidden, and one left visible
        // would show up in ShownIcons().
        for (const char* name : { "CAT", "DOG", "GHOST", "CAREER_SCHOOL_STUDENT", "CHRISTMAS", "BLADDER", "ENERGY",
                                  "FUN", "HUNGER", "HYGIENE", "SOCIAL" }) {
            auto child = std::make_shared<LayoutWidget>();
            child->SetIdentifier(qf::Symbol(name));
            m_Icon->AppendChild(child);
        }
    }

    // The names of the icon's shown children.
    std::vector<std::string> ShownIcons() const
    {
        std::vector<std::string> shown;
        m_Icon->ForEach([&shown](const std::shared_ptr<qf::scene2d_new::Node>& child) {
            if (child->GetVisible())
                shown.push_back(child->GetIdentifier().c_str());
        });
        return shown;
    }
    // Puts everything into the shown state and forgets the clips played. Whatever a test then
    // finds hidden was hidden by the call under test, not by the case before it.
    void ShowEverything()
    {
        m_Icon->SetVisible(true);
        m_Icon->ForEach([](const std::shared_ptr<qf::scene2d_new::Node>& child) { child->SetVisible(true); });
        m_Rating->SetVisible(true);
        m_Rating->m_Played.clear();
    }

    qf::app::test::ActionDatabaseBuilder m_Actions;
    qf::app::ActionFactory m_Factory;
    // The database in which the cases create their types' extra records. As a member of the
    // fixture it outlives the object type of each case.
    qf::serialization::Database m_Records;
    std::shared_ptr<LayoutWidget> m_Icon = std::make_shared<LayoutWidget>();
    std::shared_ptr<RecordingRating> m_Rating = std::make_shared<RecordingRating>();
};

// The icon type wins over the motive: a dog toy whose action gives fun shows DOG, not FUN. The
// rating follows other rules. It needs an action with a known motive, a quality from 1 to 5 and no
// NoStarRating flag, so the Christmas tree without an action has an icon but no stars.
TEST_F(UICommonIconTest, IconByIconTypeElseMotiveAndRatingByQuality)
{
    struct Case {
        const char* m_Name;
        const char* m_IconType;  // null: the type has no record
        const char* m_Action;    // null: the type has no action
        int32_t m_Quality;
        bool m_NoStarRating;
        const char* m_Icon;  // the one child shown; null: none, and the widget hidden
        const char* m_Clip;  // null: the rating hidden
    };
    // Quality 0 and 6 lie just outside the five clips and hide the rating while the icon stays. An
    // unknown icon type falls back to the motive, but an unknown motive has nothing to fall back
    // to and hides both widgets.
    const Case cases[] = {
        { "a dog toy for fun", "PET_TYPE_DOG", "ACTION_UICOMMON_FUN", 3, false, "DOG", "THREE" },
        { "a cat bed", "PET_TYPE_CAT", "ACTION_UICOMMON_HUNGER", 1, false, "CAT", "ONE" },
        { "a spooky thing", "ICON_TYPE_SPOOKY", "ACTION_UICOMMON_FUN", 5, false, "GHOST", "FIVE" },
        { "a school desk", "ICON_TYPE_EDUCATION", "ACTION_UICOMMON_FUN", 2, false, "CAREER_SCHOOL_STUDENT", "TWO" },
        { "a tree without action", "ICON_TYPE_CHRISTMAS", nullptr, 3, false, "CHRISTMAS", nullptr },
        { "an icon type whose action has no motive", "PET_TYPE_DOG", "ACTION_UICOMMON_NONE", 3, false, "DOG",
          nullptr },
        { "an unknown icon type falls back to the motive", "ICON_TYPE_UICOMMON_ODD", "ACTION_UICOMMON_FUN", 4, false,
          "FUN", "FOUR" },
        { "no record reads as no icon type", nullptr, "ACTION_UICOMMON_HUNGER", 2, false, "HUNGER", "TWO" },
        { "a motive outside the table", "", "ACTION_UICOMMON_ODD", 3, false, nullptr, nullptr },
        { "no action and no icon type", "", nullptr, 3, false, nullptr, nullptr },
        { "quality 0", "", "ACTION_UICOMMON_FUN", 0, false, "FUN", nullptr },
        { "quality 6", "", "ACTION_UICOMMON_FUN", 6, false, "FUN", nullptr },
        { "NoStarRating", "", "ACTION_UICOMMON_FUN", 4, true, "FUN", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ObjectType type;
        // Three inputs are told apart here: null leaves the type without a record, an empty string
        // gives it a record without the icon_type key, and other text sets the key. The first two
        // must both lead to the motive.
        if (c.m_IconType) {
            type.m_Extra = m_Records.CreateObject();
            if (*c.m_IconType)
                type.m_Extra.Set("icon_type", c.m_IconType);
        }
        // At most one action is added, so it is also the first one, whose motive counts.
        if (c.m_Action)
            type.m_Actions.push_back(m_Factory.GetAction(Symbol(c.m_Action)));
        type.m_Quality = c.m_Quality;
        // The Object flag is set in every case, so only the NoStarRating bit differs between the
        // last case and the others.
        type.m_Flags = ObjectType::Object | (c.m_NoStarRating ? ObjectType::NoStarRating : 0u);
        // The widgets are shared by all cases and the previous one has hidden most of them, so
        // they are reset right before the call.
        ShowEverything();

        UICommon::SetMotiveIconAndRating(&type, m_Icon, m_Rating);

        // Comparing the whole list demands exactly one visible child, or none where no icon
        // applies. Checking only the expected child would miss a second icon left on.
        EXPECT_EQ(ShownIcons(), c.m_Icon ? std::vector<std::string> { c.m_Icon } : std::vector<std::string> {});
        EXPECT_EQ(m_Icon->GetVisible(), c.m_Icon != nullptr);
        EXPECT_EQ(m_Rating->GetVisible(), c.m_Clip != nullptr);
        // The list must hold the clip once and nothing more. For a hidden rating it must be empty,
        // so no clip may be started on a node that is then hidden.
        EXPECT_EQ(m_Rating->m_Played, c.m_Clip ? std::vector<std::string> { c.m_Clip } : std::vector<std::string> {});
    }
}

TEST_F(UICommonIconTest, ANullTypeChangesNothingAndMissingWidgetsAreSkipped)
{
    ShowEverything();
    // The rating starts hidden and the icon shown, so a call that turned either one around for a
    // null type would be noticed.
    m_Rating->SetVisible(false);
    UICommon::SetMotiveIconAndRating(nullptr, m_Icon, m_Rating);
    EXPECT_TRUE(m_Icon->GetVisible());
    // All eleven children are still visible, which shows that the call did not begin by hiding
    // them.
    EXPECT_EQ(ShownIcons().size(), 11u);
    EXPECT_FALSE(m_Rating->GetVisible());

    // Each of the two is drawn without the other.
    ObjectType type;
    type.m_Actions.push_back(m_Factory.GetAction(Symbol("ACTION_UICOMMON_HUNGER")));
    type.m_Quality = 2;
    // All the children are still visible from ShowEverything(), so this call has to hide ten of
    // them even though there is no rating to draw.
    UICommon::SetMotiveIconAndRating(&type, m_Icon, nullptr);
    EXPECT_EQ(ShownIcons(), std::vector<std::string> { "HUNGER" });
    UICommon::SetMotiveIconAndRating(&type, nullptr, m_Rating);
    // A single TWO, for quality 2: the call before had no rating node, and this one plays the clip
    // although there is no icon widget.
    EXPECT_EQ(m_Rating->m_Played, std::vector<std::string> { "TWO" });
}

// Gives the messages what they read: the string table with its placeholders and a save game, from
// which the price of the offer comes.
class UICommonMessageTest : public testing::Test {
protected:
    void SetUp() override
    {
        LoadUICommonStrings();
        // The engine is how the code under test reaches the save game, so it must be set before a
        // message is shown.
        m_Engine.SetSaveGame(m_Save);
    }

    MessageBoxTestApplication m_Application { true, true };
    qf::app::TestAppEngine m_Engine;
    // Created without its usual set-up, so it holds no lot data. The test of the next unlock level
    // depends on that.
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<qf::serialization::Database>(), SaveGame::WithoutInit {});
};

// Both kinds read a code from 1 to 127 as the missing level and offer to buy it, so code 12
// becomes "A new Zeb needs level 12.". Codes above that range are reasons of their own and differ
// by kind: 129 explains something for a house but nothing for a Zeb, and 130 the other way round.
TEST_F(UICommonMessageTest, AddHouseAndAddZebExplanationsByCode)
{
    enum Kind { House, Zeb };
    struct Case {
        Kind m_Kind;
        int m_Code;
        const char* m_Title;  // null: nothing is shown
        const char* m_Body;   // a message's body id; null for the buy offer
        const char* m_Offer;  // the buy offer's text
    };
    // The cases sit on the edges of the ranges: 0 and 1, 127 and 128, and the codes next to those
    // that have a message. The negative code makes sure that it is not taken for a level.
    const Case cases[] = {
        { House, 0, nullptr, nullptr, nullptr },
        { House, -1, nullptr, nullptr, nullptr },
        { House, 128, nullptr, nullptr, nullptr },
        { House, 129, "STRING_ADD_HOUSE_TITLE", "STRING_WAITFORBUILDING", nullptr },
        { House, 130, nullptr, nullptr, nullptr },
        { House, 1, "STRING_ADD_HOUSE_TITLE", nullptr, "A new house needs level 1." },
        { House, 127, "STRING_ADD_HOUSE_TITLE", nullptr, "A new house needs level 127." },
        { Zeb, 0, nullptr, nullptr, nullptr },
        { Zeb, 128, nullptr, nullptr, nullptr },
        { Zeb, 129, nullptr, nullptr, nullptr },
        { Zeb, 130, "STRING_ADDZEB_TITLE", "STRING_ZEB_TOWN_COUNT_MAX", nullptr },
        { Zeb, 131, "STRING_ADDZEB_TITLE", "STRING_ALREADY_UNDER_CONSTRUCTION", nullptr },
        { Zeb, 132, nullptr, nullptr, nullptr },
        { Zeb, 12, "STRING_ADDZEB_TITLE", nullptr, "A new Zeb needs level 12." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.m_Kind == House ? "house " : "zeb ") + std::to_string(c.m_Code));
        // Boxes from the case before would otherwise count towards this one, and the cases that
        // expect nothing would fail.
        m_Application.ClearBoxes();
        int bought = 0;
        const MessageBox::Handler buy = [&bought](const UIButton*, uint32_t) { ++bought; };
        if (c.m_Kind == House)
            UICommon::ShowAddHouseErrorMessage(SaveGameBuildings::AddHouseRequirementEnum(c.m_Code), buy);
        else
            UICommon::ShowAddZebErrorMessage(SaveGameBuildings::AddZebRequirementEnum(c.m_Code), buy);
        const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = m_Application.Boxes();
        if (!c.m_Title) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        // An assertion that stops the test, because the next line takes the first box and may not
        // do so on an empty list.
        ASSERT_EQ(boxes.size(), 1u);
        MessageBoxDialog& box = *boxes.front();
        // The title is compared by its string id, so it needs no entry in the table loaded for
        // these tests.
        EXPECT_EQ(MessageBoxTestApplication::TextID(box, "TITLE"), Symbol(c.m_Title));
        std::vector<std::string> heard;
        if (c.m_Body) {
            EXPECT_EQ(MessageBoxTestApplication::LayoutOf(box), MessageBox::kOkLayout);
            // The body strings are not in that table either, so the expected text is the one
            // Missing() gives for the id.
            EXPECT_EQ(MessageBoxTestApplication::Text(box, "PROMPT"), MessageBoxTestApplication::Missing(c.m_Body));
            heard = MessageBoxTestApplication::ClickAndHear(box, "BTN_DISMISS");
            EXPECT_EQ(heard, std::vector<std::string> { "sound/ui/generic/selectitem" });
            continue;
        }
        EXPECT_EQ(MessageBoxTestApplication::LayoutOf(box), MessageBox::kZebUnlockLayout);
        EXPECT_EQ(MessageBoxTestApplication::Text(box, "PROMPT"), StringFromCString(c.m_Offer));
        // The expected price is asked of the same save game, by kind. A house message showing the
        // price of a Zeb fails wherever the two prices differ.
        const int cost = c.m_Kind == House
                             ? m_Save->GetBuildings().GetLifestylePointsRequiredToAddBuilding(qf::app::kLotTypeHouse)
                             : m_Save->GetBuildings().GetLifestylePointsRequiredToAddZeb();
        // Without this check a price of 0 on both sides would pass as a match.
        EXPECT_GT(cost, 0);
        EXPECT_EQ(MessageBoxTestApplication::Text(box, "AMOUNT"), StringFromCString(std::to_string(cost).c_str()));
        heard = MessageBoxTestApplication::ClickAndHear(box, "BTN_BUY_LIFEPOINTS");
        // The handler handed in by the caller is what the buy button runs, once per click.
        EXPECT_EQ(bought, 1);
        EXPECT_EQ(heard, std::vector<std::string> { "sound/ui/generic/selectitem" });
        heard = MessageBoxTestApplication::ClickAndHear(box, "BTN_DISMISS");
        // Dismissing the offer must not buy, so the count stays at 1. It also plays the cancel
        // sound, unlike the dismiss button of a plain message, which plays the select sound.
        EXPECT_EQ(bought, 1);
        EXPECT_EQ(heard, std::vector<std::string> { "sound/ui/generic/cancelitem" });
    }
}

TEST_F(UICommonMessageTest, WithoutAFurtherUnlockLevelTheTownIsFull)
{
    // No lot data: no level unlocks another Zeb.
    EXPECT_EQ(UICommon::GetNextZebUnlockLevelString(), StringFromCString("The town is full."));
    // With no save game at all there is no town to ask, and the same text is expected instead of a
    // failure.
    m_Engine.SetSaveGame(nullptr);
    EXPECT_EQ(UICommon::GetNextZebUnlockLevelString(), StringFromCString("The town is full."));
}

// The ad callbacks, registered with a square ad view as the ad widgets do
// and run by the local ad network's clicks and full-screen changes.
class UICommonAdTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The layout must be in the cache before the first click, because the notice is created
        // from it.
        RegisterLoadingNoticeLayout();
        // A volume other than full, so that restoring the player's setting (0.25) can be told from
        // the 1.0 used when there are no settings.
        m_Settings.SetMusicVolume(0.25f);
        // The setter hands the music its volume; the tests count from here.
        m_Music.m_VolumeCalls.clear();
        m_Engine.SetSettings(&m_Settings);
        qf::Platform::GetPlatform();
        m_View = qf::burstly::IBurstlyView::CreateBurstlyVNSquaredView();
        // The zone is the name by which Click() and FullScreen() address this view, so it must
        // match their default argument.
        m_View->SetZoneID("uicommon");
        // The callbacks are plain functions without an instance, so they are registered with a
        // null context.
        m_View->SetAdPressedCallback(&UICommon::ShowBurstlyLoadingNotification, nullptr);
        m_View->SetPresentFullScreenCallback(&UICommon::OnBurstlyFullScreenShown, nullptr);
        m_View->SetDismissFullScreenCallback(&UICommon::OnBurstlyFullScreenHidden, nullptr);
        m_View->Show();
        // Muting goes to the sound layer's master category: the silent output's.
        ASSERT_TRUE(qf::sound::SoundManager::GetSoundManager()->Initialize(0, 32));
    }
    void TearDown() override
    {
        // The view goes first, then the queue is emptied while the application and the engine
        // still exist. Events left over would otherwise run in a later test.
        m_View->HideAndDestroy();
        qf::burstly::GetGameThreadQueue().Flush();
        // The sound manager is shared by the process, so a test that ends while muted must not
        // leave the next one silent.
        qf::sound::SoundManager::GetSoundManager()->SetMute(false);
    }

    // The network's events for a zone, and the game thread's turn after.
    static void Click(const char* zone = "uicommon")
    {
        ASSERT_TRUE(qf::burstly::LocalAdNetwork::Get().ClickAd(zone));
        // The callbacks run during this flush, so their effects can be checked as soon as Click()
        // returns.
        qf::burstly::GetGameThreadQueue().Flush();
    }
    static void FullScreen(bool shown, const char* zone = "uicommon")
    {
        ASSERT_TRUE(shown ? qf::burstly::LocalAdNetwork::Get().PresentFullScreen(zone)
                          : qf::burstly::LocalAdNetwork::Get().DismissFullScreen(zone));
        qf::burstly::GetGameThreadQueue().Flush();
    }

    // The queued loading notices.
    std::vector<std::shared_ptr<TimedNotification>> Notices() const
    {
        std::vector<std::shared_ptr<TimedNotification>> notices;
        // Reads the queue of the fixture's own director and keeps only the timed notifications, so
        // an ordinary dialog in the same queue is not counted.
        for (const RecordingNotificationDirector::Request& request : Recorded(m_Application.GetNotificationDirector()).GetQueue())
            if (auto notice = std::dynamic_pointer_cast<TimedNotification>(request.m_Notification))
                notices.push_back(notice);
        return notices;
    }

    MessageBoxTestApplication m_Application { true, true };
    qf::app::TestAppEngine m_Engine;
    qf::app::AppSettings m_Settings;
    qf::app::sound::RecordingMusicManager m_Music;
    std::shared_ptr<qf::burstly::IBurstlyView> m_View;
};

// Checks both sides of the limit: the notice is still open after 14999 ms and closes on the one
// millisecond that completes 15000.
TEST_F(UICommonAdTest, TheLoadingNoticeGivesUpWithAnErrorAfterFifteenSeconds)
{
    Click();
    std::vector<std::shared_ptr<TimedNotification>> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    const std::shared_ptr<TimedNotification> notice = notices.front();
    EXPECT_EQ(notice->GetNotificationType(), UICommon::kLoadingNoticeType);
    // The type matters as well as the presence, since a full-screen ad finds the notice to close
    // by its type.
    EXPECT_TRUE(m_Application.GetNotificationDirector()->IsDisplayingNotificationOfType(UICommon::kLoadingNoticeType));

    notice->OnUpdate(qf::Timestep(14999));
    EXPECT_FALSE(notice->IsClosing());
    EXPECT_TRUE(m_Application.Boxes().empty());
    notice->OnUpdate(qf::Timestep(1));
    EXPECT_TRUE(notice->IsClosing());
    // The error box appears in the same update in which the notice begins to close.
    const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = m_Application.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes.front(), "TITLE"), Symbol(qf::app::STRING_MTX_ERROR_TITLE));
    EXPECT_EQ(MessageBoxTestApplication::Text(*boxes.front(), "PROMPT"), MessageBoxTestApplication::Missing("STRING_MTX_ERROR"));
    // It gives up once.
    notice->OnUpdate(qf::Timestep(20000));
    // The notice is updated again after it has given up, for longer than the whole limit, and must
    // not open a second error box.
    EXPECT_EQ(m_Application.Boxes().size(), 1u);
}

TEST_F(UICommonAdTest, AFullScreenAdSilencesTheGameClosesTheNoticeAndGivesTheMusicBack)
{
    Click();
    ASSERT_EQ(Notices().size(), 1u);
    // A dialog of another type joins the queue, so the test can tell closing the notice from
    // clearing everything.
    Recorded(m_Application.GetNotificationDirector()).AddDialog(RecordingNotificationDirector::kTypeDialog, "other_dialog");

    FullScreen(true);
    EXPECT_TRUE(qf::sound::SoundManager::GetSoundManager()->IsMuted());
    // The music is silenced by a single call, apart from muting the sound manager.
    EXPECT_EQ(m_Music.m_VolumeCalls, std::vector<std::string> { "quiet" });
    EXPECT_TRUE(Notices().empty()) << "the ad closes the loading notice";
    // The one request left is the other dialog.
    EXPECT_EQ(Recorded(m_Application.GetNotificationDirector()).GetQueue().size(), 1u) << "and nothing else";

    FullScreen(false);
    EXPECT_FALSE(qf::sound::SoundManager::GetSoundManager()->IsMuted());
    // The list keeps both calls in order: quiet for the ad, then the volume from the settings,
    // which to_string writes as 0.250000.
    EXPECT_EQ(m_Music.m_VolumeCalls, (std::vector<std::string> { "quiet", std::to_string(0.25f) }));

    // A banner takes no screen over.
    const std::shared_ptr<qf::burstly::IBurstlyView> banner = qf::burstly::IBurstlyView::CreateBurstlyBannerView();
    // The banner has a zone of its own and no callbacks registered, so a full-screen event for
    // that zone must leave the sound alone.
    banner->SetZoneID("uicommon_banner");
    banner->Show();
    FullScreen(true, "uicommon_banner");
    EXPECT_FALSE(qf::sound::SoundManager::GetSoundManager()->IsMuted());
}

TEST_F(UICommonAdTest, WithoutADirectorOrSettingsTheCallbacksStillRestoreSound)
{
    m_Engine.SetSettings(nullptr);
    {
        // Lives only for this block and is built without a notification director, so the callbacks
        // run with none to queue a notice in or close one.
        MessageBoxTestApplication withoutDirector(false, true);
        UICommon::ShowBurstlyLoadingNotification(nullptr);
        // Notices() still looks at the fixture's director, so this shows that the notice was not
        // queued there instead.
        EXPECT_TRUE(Notices().empty());
        FullScreen(true);
        // Muting must not depend on a director being there to close the notice.
        EXPECT_TRUE(qf::sound::SoundManager::GetSoundManager()->IsMuted());
    }
    FullScreen(false);
    EXPECT_FALSE(qf::sound::SoundManager::GetSoundManager()->IsMuted());
    // Without settings the music returns at full volume, 1.000000, and not at the 0.25 given to
    // the fixture's settings, which the engine no longer has.
    EXPECT_EQ(m_Music.m_VolumeCalls, (std::vector<std::string> { "quiet", std::to_string(1.0f) }));
}

} // namespace
