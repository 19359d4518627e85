// The reward dialogs' shares: each dialog's texts, picture and context, the
// single texts of a count of 1, the fixed move-in texts, names that hold
// placeholders, and the short message's notice when none can go out.
#include "notifications/ui/LevelUpRewardDialog.h"
#include "notifications/ui/RewardShare.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/VFS.h"
#include "savegame/RelationshipData.h"
#include "savegame/RelationshipTestSupport.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRecordTestSupport.h"
#include "social/TwitterShare.h"
#include "ui/StringHelper.h"

#include "InfoLogText.h"
#include "TestSupport.h"
#include "RecordingMessageBoxes.h"

#include "RewardTestLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using StringPairs = std::vector<std::pair<const char*, const char*>>;

// Tables are searched in the order of their paths: this one sorts before
// the published tables, so that its texts are the ones found. It lives in
// the test's own root, as "/published" is the build's content tree.
constexpr const char* kShareFolder = "/a_share";
// The path lies below the mounted folder, so saving and loading through the virtual file system
// both end up in the temporary directory.
constexpr const char* kShareStrings = "/a_share/strings.sb";

void LoadShareStrings(const StringPairs& pairs)
{
    // The mount has to come before the save, which writes to a path that exists only through it.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(zt::MakeTempDir("share-strings").c_str()),
                         kShareFolder);
    serialization::Database database;
    // The table has the shape the string loader reads: an object "stringdata" with an array
    // "stringpairs", whose entries hold an id and its text.
    serialization::Array array = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
        "stringpairs", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
        array.GetOrCreateObject(int(i)).Set("stringid", pairs[i].first);
        array.GetOrCreateObject(int(i)).Set("string", pairs[i].second);
    }
    // A failed save ends this function before the load. The assertion needs a function that
    // returns void.
    ASSERT_TRUE(database.Save(kShareStrings));
    StringHelper::GetInstance().LoadStringTable(CString(kShareStrings));
}

// Gives the shares known texts and known relationship data, so that each expected post can be
// written out in full. SetUp loads the string table, describes one ordinary state and one
// misleading move-in entry, and then installs the data where ForMilestone looks for it. TearDown
// takes it away again and restores the files that other tests rely on.
class RewardShareTest : public test::ZebRecordTest {
protected:
    void SetUp() override
    {
        // The base goes first: Zeb creates its records in the game that the base prepares.
        test::ZebRecordTest::SetUp();
        LoadShareStrings({
            { "STRING_LEVEL_NUM", "Level {0}" },
            { "STRING_NUMBER_FORMAT", "{0:n}" },
            { "STRING_LEVEL_UP_SHARE_TWITTER_TEXT", "{0} I reached {1}!" },
            { "STRING_LEVEL_UP_SHARE_FACEBOOK_CAPTION", "{0:n} reached {1}" },
            { "STRING_TOWNVALUE_SHARE_TWITTER_TEXT", "{0} town worth {1}" },
            { "STRING_TOWNVALUE_SHARE_FACEBOOK_CAPTION", "{0} town worth {1}" },
            { "STRING_ZEBCOUNT_SHARE_TWITTER_TEXT", "{0} {1} Zebs" },
            { "STRING_ZEBCOUNT_SHARE_TWITTER_TEXT_SINGLE", "{0} one Zeb" },
            { "STRING_ZEBCOUNT_SHARE_FACEBOOK_CAPTION", "{0} has {1} Zebs" },
            { "STRING_ZEBCOUNT_SHARE_FACEBOOK_CAPTION_SINGLE", "{0} has a Zeb" },
            { "STRING_TOREL_MOVEIN_SHARE_TWITTER_TEXT", "{0} {1} moved in with {2}" },
            { "STRING_TOREL_MOVEIN_SHARE_FACEBOOK_CAPTION", "{0}: {1} lives with {2}" },
            { "STR_FRIEND_TWEET", "{0} {1} befriended {2}" },
            { "STR_FRIEND_CAPTION", "{0}: {2} and {1} are friends" },
        });
        serialization::Object state = m_Relationships.AddState("RELATIONSHIP_FRIEND");
        state.Set("transition_share_twitter_text", Symbol("STR_FRIEND_TWEET"));
        state.Set("transition_share_facebook_caption", Symbol("STR_FRIEND_CAPTION"));
        state.Set("transition_share_facebook_icon", "relationship_states/friend.png");
        // A move-in whatever the data says of it.
        serialization::Object moveIn = m_Relationships.AddState("ACTION_ASKTOMOVEIN");
        // These values are wrong on purpose: if ForMilestone read them for a move-in, the post
        // would carry the friends' text and wrong.png.
        moveIn.Set("transition_share_twitter_text", Symbol("STR_FRIEND_TWEET"));
        moveIn.Set("transition_share_facebook_icon", "wrong.png");
        // The states are all added before the data is built from the database, and the data exists
        // before it is installed.
        m_Data = std::make_unique<RelationshipData>(m_Relationships.Get());
        m_Scoped = std::make_unique<test::ScopedRelationshipData>(m_Data.get());
    }
    void TearDown() override
    {
        // The installed data is withdrawn before it is destroyed, so the shared instance never
        // points to a deleted object.
        m_Scoped.reset();
        m_Data.reset();
        test::ZebRecordTest::TearDown();
        test::RestoreRewardTestFiles();
    }
    std::unique_ptr<ZebRecord> Zeb(const char* id, const wchar_t* firstName)
    {
        // The record belongs to the caller, who keeps it alive while shares are made from it.
        auto record = std::make_unique<ZebRecord>(&Game(), Game().GetDatabasePointer(), NewZeb(id));
        record->SetFirstName(String(firstName));
        return record;
    }

    // The database is declared first and so outlives the data built from it, even when TearDown
    // has not reset the members.
    test::RelationshipDatabaseBuilder m_Relationships;
    std::unique_ptr<RelationshipData> m_Data;
    std::unique_ptr<test::ScopedRelationshipData> m_Scoped;
};

TEST_F(RewardShareTest, EachRewardPostsItsTextsPictureAndContext)
{
    const auto ann = Zeb("ANN", L"Ann");
    const auto bob = Zeb("BOB", L"Bob");
    struct Case {
        const char* name;
        RewardShare share;
        const wchar_t* tweet;
        const wchar_t* caption;
        const char* image;
        const char* context;
    };
    // The shares are made while the table is being filled, after SetUp has loaded the strings they
    // need. Both Zebs are present, so the milestone shares can be dereferenced directly. A count
    // of 0 stands beside 1 to show that only 1 has texts of its own.
    const Case cases[] = {
        { "level 12", RewardShare::ForLevel(12), L"XXXXXX I reached Level 12!", L"{0} reached Level 12",
          "levels/12.png", "level_up" },
        { "town value", RewardShare::ForTownValue(1234567), L"XXXXXX town worth 1,234,567",
          L"{0} town worth 1,234,567", "townvalue.png", "town_value" },
        { "12 Zebs", RewardShare::ForZebCount(12), L"XXXXXX 12 Zebs", L"{0} has 12 Zebs", "zebs/12.png", "zeb_count" },
        { "1 Zeb", RewardShare::ForZebCount(1), L"XXXXXX one Zeb", L"{0} has a Zeb", "zebs/1.png", "zeb_count" },
        { "0 Zebs", RewardShare::ForZebCount(0), L"XXXXXX 0 Zebs", L"{0} has 0 Zebs", "zebs/0.png", "zeb_count" },
        { "move-in", *RewardShare::ForMilestone(Symbol("ACTION_ASKTOMOVEIN"), ann.get(), bob.get()),
          L"XXXXXX Ann moved in with Bob", L"{0}: Ann lives with Bob", "relationship_states/movein.png",
          "relationship" },
        { "friends", *RewardShare::ForMilestone(Symbol("RELATIONSHIP_FRIEND"), ann.get(), bob.get()),
          L"XXXXXX Ann befriended Bob", L"{0}: Bob and Ann are friends", "relationship_states/friend.png",
          "relationship" },
    };
    for (const Case& c : cases) {
        // In "{0} {1} befriended {2}" the mark replaces {0}, and the names follow in the order
        // they were passed.
        EXPECT_EQ(c.share.GetTwitterText(), String(c.tweet)) << c.name;
        // The level caption is stored with {0:n} and still comes out with a plain {0}. The
        // friends' caption names {2} before {1}, so Bob comes first: the text decides the order.
        EXPECT_EQ(c.share.GetFacebookText(), String(c.caption)) << c.name;
        EXPECT_STREQ(c.share.m_ImageName.c_str(), c.image) << c.name;
        EXPECT_STREQ(c.share.m_Context.c_str(), c.context) << c.name;
    }
}

TEST_F(RewardShareTest, FirstNamesHoldingPlaceholdersArePostedAsTyped)
{
    // The first name holds the placeholder of the second, and the second holds {1}. Replacing one
    // placeholder after another would expand them inside the names; filling the text once leaves
    // both as typed.
    const auto first = Zeb("ANN", L"{2}{0}");
    const auto second = Zeb("BOB", L"{1}");
    const auto share = RewardShare::ForMilestone(Symbol("ACTION_ASKTOMOVEIN"), first.get(), second.get());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->GetTwitterText(), String(L"XXXXXX {2}{0} moved in with {1}"));
    EXPECT_EQ(share->GetFacebookText(), String(L"{0}: {2}{0} lives with {1}"));
}

TEST_F(RewardShareTest, AMilestoneWithAZebGoneSharesNothing)
{
    const auto ann = Zeb("ANN", L"Ann");
    // One call leaves out the second Zeb of a move-in, the other the first Zeb of an ordinary
    // state, so both positions and both sources of texts are covered.
    EXPECT_FALSE(RewardShare::ForMilestone(Symbol("ACTION_ASKTOMOVEIN"), ann.get(), nullptr));
    EXPECT_FALSE(RewardShare::ForMilestone(Symbol("RELATIONSHIP_FRIEND"), nullptr, ann.get()));
}

TEST_F(RewardShareTest, WithoutAShortMessageAccountTheNoticeShowsAndOnlyTheFeedPosts)
{
    // The test depends on an environment that cannot send a short message; with one that could, no
    // notice would appear.
    ASSERT_FALSE(CanShareTweet());
    // Both recorders are in place before the first share, so they catch every notice and log line
    // that follows.
    test::RecordingMessageBoxes boxes;
    test::InfoLogText lines;
    auto dialog = std::make_shared<LevelUpRewardDialog>(nullptr);
    ASSERT_FALSE(dialog->IsShareRequested());
    dialog->ShareTwitter(7);
    // The share was asked for even though no message went out.
    EXPECT_TRUE(dialog->IsShareRequested());
    // Exactly one notice was opened, with the expected priority.
    EXPECT_EQ(boxes.m_Priorities, std::vector<int32_t>{ 3 });
    // The log shows that no post of either kind went out.
    EXPECT_EQ(lines.Count("share: "), 0u);

    // A second dialog is used because the first has already been asked to share and could not show
    // that the feed button sets the mark too.
    auto other = std::make_shared<LevelUpRewardDialog>(nullptr);
    other->ShareFacebook(7);
    EXPECT_TRUE(other->IsShareRequested());
    EXPECT_EQ(lines.Count("share: "), 1u);
    // The logged caption still carries {0}, while {1} has become "Level 7" and the picture name
    // holds the same level.
    EXPECT_NE(lines.m_Text.find("share: facebook \"{0} reached Level 7\" image \"levels/7.png\"\n"),
              std::string::npos);
    // The count is still the one from the short message: posting to the feed opened no notice.
    EXPECT_EQ(boxes.m_Priorities.size(), 1u);
}

} // namespace
} // namespace qf::app
