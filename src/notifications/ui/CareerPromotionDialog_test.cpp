// The career promotion dialog over a career made in code: which unlock each
// group shows (the first fallback above 0 in the order town value, XP,
// lifestyle points, Zebcoins; nothing beyond the last level) and the unlock
// pack's name in lower case.
#include "notifications/ui/CareerPromotionDialog.h"

#include "InfoLogText.h"
#include "LayoutFactoryTestSupport.h"
#include "RecordingMessageBoxes.h"
#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/Career.h"
#include "savegame/ZebRecord.h"
#include "social/TwitterShare.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Builds small layouts and career data in memory, runs the real dialog over them and reads back
// what its nodes show or what its share texts say. The layouts are registered once for the whole
// process, while each test gets its own application and database. A test makes a career, creates
// the dialog from the layout named here, calls Setup and then compares. Setup has to come before
// the share texts, since they speak of the career and level it keeps.
constexpr const char* kPromotionTestLayout = "career_promotion_test";
const char* const kRewardBoxes[] = { "TV_REWARD", "XP_REWARD", "LP_REWARD", "ZEBCOINS_REWARD" };

void RegisterPromotionTestLayouts()
{
    // The static's initializer runs on the first call only, so the SetUp of later tests finds the
    // layouts already loaded and adds nothing twice.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        serialization::Object box = db.AddLayout("career_promotion_test_box");
        box.Set("widget_class", "TextBox");
        // The box's inner text node must be called TEXT, because Shown() looks it up by that name.
        db.AddEntity(box, "TEXT", db.MakeText("", "")).Set("visible", true);
        serialization::Object thumbnail = db.AddLayout("career_promotion_test_thumbnail");
        thumbnail.Set("widget_class", "Thumbnail");
        serialization::Object group = db.AddLayout("career_promotion_test_group");
        // All four boxes start visible, so one that the dialog fails to hide turns up in Shown()
        // and breaks the comparison.
        for (const char* name : kRewardBoxes)
            db.AddEntity(group, name, db.MakeSubLayout("career_promotion_test_box")).Set("visible", true);
        db.AddEntity(group, "THUMBNAIL", db.MakeSubLayout("career_promotion_test_thumbnail")).Set("visible", true);
        serialization::Object dialog = db.AddLayout(kPromotionTestLayout);
        dialog.Set("widget_class", "CareerPromotionDialog");
        // Both groups are built from the same sub-layout. Their nodes therefore have equal names,
        // and only the search inside each group keeps the reached level's boxes apart from the
        // next level's.
        for (const char* name : { "UNLOCKED", "UNLOCKED_NEXT" })
            db.AddEntity(dialog, name, db.MakeSubLayout("career_promotion_test_group")).Set("visible", true);
        db.AddEntity(dialog, "TEXT_STATUS", db.MakeText("", "")).Set("visible", true);
        // The layouts go through a saved file and the shared layout cache, which is where the
        // dialog's creation by name later finds them.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "career_promotion_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

class CareerPromotionDialogTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPromotionTestLayouts(); }

    // A career of the levels' fallbacks: town value, XP, lifestyle points,
    // Zebcoins.
    std::unique_ptr<Career> MakeCareer(std::initializer_list<std::array<int, 4>> levels)
    {
        // The entry belongs to the fixture's database, which outlives a career held in a test's
        // local variable.
        serialization::Object entry = m_Database->CreateObject();
        entry.Set("careerid", Symbol("CAREER_Test_Mixed"));
        serialization::Array array =
            entry.GetOrCreateArray("levels", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(levels.size()));
        int index = 0;
        for (const std::array<int, 4>& fallbacks : levels) {
            // The position in the list is the level index, so the first set of four numbers is
            // level 0.
            serialization::Object level = array.GetOrCreateObject(index++);
            level.Set<int32_t>("unlock_tv_fallback", fallbacks[0]);
            level.Set<int32_t>("unlock_xp_fallback", fallbacks[1]);
            level.Set<int32_t>("unlock_lp_fallback", fallbacks[2]);
            level.Set<int32_t>("unlock_zebcoins_fallback", fallbacks[3]);
        }
        return std::make_unique<Career>(entry, nullptr);
    }
    // The reward boxes the group shows, with their texts.
    static std::string Shown(const UnlockNodes& nodes)
    {
        // Gives one "NAME=text " piece for each visible box, with a space after every piece, so
        // "TV=5 " means that town value alone is shown and an empty string means no box is. Two
        // boxes visible at once would give two pieces and fail the comparison.
        std::string shown;
        const std::pair<const char*, std::shared_ptr<TextBox>> boxes[] = {
            { "TV", nodes.m_TownValueReward },
            { "XP", nodes.m_XPReward },
            { "LP", nodes.m_LifestylePointsReward },
            { "ZC", nodes.m_ZebcoinsReward },
        };
        for (const auto& [name, box] : boxes) {
            if (!box || !box->GetVisible())
                continue;
            const auto text = box->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"));
            // A visible box without a text node still counts and reads as an empty value, rather
            // than being left out.
            const String value = text ? text->GetText() : String();
            shown += std::string(name) + "=" + std::string(value.begin(), value.end()) + " ";
        }
        return shown;
    }

    // Maps the widget_class names used in the layouts to the functions that create them. The
    // dialog's own class is not in the list, as the tests name it as the template argument
    // instead.
    LayoutFactoryTestApplication m_Application { { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                                                 { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> },
                                                 { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> } };
    std::shared_ptr<serialization::Database> m_Database = std::make_shared<serialization::Database>();
};

TEST_F(CareerPromotionDialogTest, EachGroupShowsTheFirstFallbackOfItsLevelAndNothingPastTheLast)
{
    // Each level after the first has one more leading zero than the one before, which moves the
    // choice down the order by one step. Level 1 has all four numbers and must show only its town
    // value of 5; level 2 has no town value, so its XP of 40 wins over its 3 lifestyle points.
    const std::unique_ptr<Career> career =
        MakeCareer({ { 0, 0, 0, 0 }, { 5, 40, 3, 20 }, { 0, 40, 3, 0 }, { 0, 0, 3, 20 }, { 0, 0, 0, 1500 } });
    struct Case {
        int m_Level;
        const char* m_Reached;
        const char* m_Next;
    };
    const Case cases[] = {
        { 0, "", "TV=5 " },
        { 1, "TV=5 ", "XP=40 " },
        { 2, "XP=40 ", "LP=3 " },
        { 3, "LP=3 ", "ZC=1,500 " },
        // The last level: the next level is past the career's levels.
        { 4, "ZC=1,500 ", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Level);
        // A new dialog for each case keeps boxes shown for one level from being counted in the
        // next.
        const auto dialog = UILayoutFactory::CreateLayoutOfType<CareerPromotionDialog>(CString(kPromotionTestLayout));
        ASSERT_NE(dialog, nullptr);
        // Shown() skips missing boxes, so groups that were never found would pass as empty. This
        // stops the test first if either group's nodes were not set up.
        ASSERT_TRUE(dialog->GetUnlockNodes().m_Thumbnail && dialog->GetNextUnlockNodes().m_Thumbnail);
        dialog->Setup(career.get(), c.m_Level, nullptr);
        EXPECT_EQ(Shown(dialog->GetUnlockNodes()), c.m_Reached);
        EXPECT_EQ(Shown(dialog->GetNextUnlockNodes()), c.m_Next);
    }
}

TEST_F(CareerPromotionDialogTest, TheUnlockPackIsNamedByTheCareerInLowerCase)
{
    EXPECT_EQ(std::string(CareerPromotionDialog::UnlockPackName(Symbol("CAREER_Test_Mixed")).c_str()),
              "/published/texturepacks_thumbnails/unlocks_career_test_mixed.m3g");
}

// The shares' texts fill each placeholder once: the caption's {0} stays for
// the poster's own name, the level reads as its index plus 1, and braces in a
// Zeb's name are kept as typed. Without a short-message account the tweet
// shows the notice and nothing goes out.
TEST_F(CareerPromotionDialogTest, TheSharesNameTheLevelAsItsIndexPlusOneAndKeepANamesBraces)
{
    const std::string folder = zt::MakeTempDir("career-promotion-share");
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/career_promotion_share");
    const std::pair<const char*, const char*> texts[] = {
        { "STRING_LEVEL_NUM", "Level {0}" },
        { "STR_TEST_PROMOTION_CAPTION", "{0}|{1}|{2}|{3}|{4}|{5}" },
        { "STRING_ZEB_PROMOTION_SHARE_TWITTER_TEXT", "{0} {1} {2} {3} {4} {5}" },
        { "STR_TEST_PROMOTION_CAREER", "Chef" },
        { "STR_TEST_PROMOTION_WORKPLACE", "Bistro" },
        { "STR_TEST_PROMOTION_LEVEL_2", "Sous chef" },
    };
    serialization::Database strings;
    // Writes the texts as a string table of id and text pairs, then loads it from the mounted
    // temporary folder, so the lookups by id go through the same loader as a stored table.
    serialization::Array pairs = strings.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
        "stringpairs", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(std::size(texts)));
    for (size_t i = 0; i < std::size(texts); ++i) {
        pairs.GetOrCreateObject(int(i)).Set("stringid", texts[i].first);
        pairs.GetOrCreateObject(int(i)).Set("string", texts[i].second);
    }
    ASSERT_TRUE(strings.Save("/career_promotion_share/strings.sb"));
    StringHelper::GetInstance().LoadStringTable(CString("/career_promotion_share/strings.sb"));

    serialization::Object entry = m_Database->CreateObject();
    entry.Set("careerid", Symbol("CAREER_TEST_SHARE"));
    entry.Set("description", Symbol("STR_TEST_PROMOTION_CAREER"));
    entry.Set("workplace_description", Symbol("STR_TEST_PROMOTION_WORKPLACE"));
    entry.Set("facebook_share_caption", Symbol("STR_TEST_PROMOTION_CAPTION"));
    serialization::Array levels =
        entry.GetOrCreateArray("levels", serialization::FieldType(serialization::TYPE_OBJECT, 0), 2);
    // Only index 1 gets a description, so "Sous chef" in the result proves that the level was read
    // by its index, although it is displayed as "Level 2".
    levels.GetOrCreateObject(1).Set("description", Symbol("STR_TEST_PROMOTION_LEVEL_2"));
    const Career career(entry, nullptr);
    serialization::Object zeb = m_Database->CreateObject();
    zeb.Set("zebid", Symbol("ZEB_TEST_SHARE"));
    ZebRecord record(nullptr, m_Database, zeb);
    // The braces are a trap: if the filled-in name were scanned again, its {2} would turn into
    // "Sous chef".
    record.SetFirstName(String(L"Zo{2}"));

    const auto dialog = UILayoutFactory::CreateLayoutOfType<CareerPromotionDialog>(CString(kPromotionTestLayout));
    ASSERT_TRUE(dialog);
    dialog->Setup(&career, 1, &record);
    EXPECT_EQ(dialog->GetFacebookText(record), String(L"{0}|Zo{2}|Sous chef|Level 2|Chef|Bistro"));
    // Here {0} is filled with six X characters, while the other five placeholders take the same
    // values as in the caption.
    EXPECT_EQ(dialog->GetTwitterText(record), String(L"XXXXXX Zo{2} Sous chef Level 2 Chef Bistro"));

    // The checks below hold only when no tweet can be sent, so the test stops here otherwise.
    ASSERT_FALSE(CanShareTweet());
    // Both recorders exist before the shares are called, so that they catch the message box and
    // the log lines these cause.
    test::RecordingMessageBoxes boxes;
    test::InfoLogText lines;
    dialog->ShareTwitter(Symbol("ZEB_TEST_SHARE"));
    // Exactly one message box, of priority 3, is expected from the tweet.
    EXPECT_EQ(boxes.m_Priorities, std::vector<int32_t>{ 3 });
    // No save holds the Zeb: nothing is posted.
    dialog->ShareFacebook(Symbol("ZEB_TEST_SHARE"));
    EXPECT_EQ(lines.Count("share: "), 0u);
}

} // namespace
} // namespace qf::app
