// The records go through the SDK's archive bytes and come back whole: keys,
// forms, list order, missing keys as empty fields, the keyless item form.
#include "zorb/wire/ContentRecordArchive.h"

#include "zorb/core/ValueArchive.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;

// Through the archive's bytes, as a cache stores and reads a record.
Value ThroughBytes(const Value& archived)
{
    const std::vector<uint8_t> bytes = zorb::ArchiveValue(archived);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the test goes on with whatever `back` holds.
    EXPECT_FALSE(bytes.empty());
    Value back;
    EXPECT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), back));
    return back;
}

// Builds an item whose texts depend on the id, so mixed-up items show. The actor, category,
// message and some other texts stay empty, which also sends empty texts through the archive.
zorb::NewsFeed_Content FeedItem(const std::string& id, int links)
{
    zorb::NewsFeed_Content item;
    item.m_newsFeedId = id;
    // The two integers sit side by side in the archive order and differ, so swapping them would be
    // noticed.
    item.m_productId = 7;
    item.m_sellId = 1234;
    item.m_owner = "owner-" + id;
    item.m_displayname = "Display " + id;
    item.m_createdDate = 1700000000;
    item.m_challengeable = true;
    for (int i = 0; i < links; ++i)
        item.m_actionLinks.push_back({i + 1, "action" + std::to_string(i), "https://links.test/" + id});
    return item;
}

// Compares the fields FeedItem fills in; one it leaves empty has to be added here before a test
// can rely on it.
void ExpectSameItem(const zorb::NewsFeed_Content& a, const zorb::NewsFeed_Content& b)
{
    EXPECT_EQ(a.m_newsFeedId, b.m_newsFeedId);
    EXPECT_EQ(a.m_productId, b.m_productId);
    EXPECT_EQ(a.m_sellId, b.m_sellId);
    EXPECT_EQ(a.m_owner, b.m_owner);
    EXPECT_EQ(a.m_displayname, b.m_displayname);
    EXPECT_EQ(a.m_createdDate, b.m_createdDate);
    EXPECT_EQ(a.m_challengeable, b.m_challengeable);
    // Must stop here on a difference, since the loop indexes both lists by the size of the first.
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(a.m_actionLinks.size(), b.m_actionLinks.size());
    for (size_t i = 0; i < a.m_actionLinks.size(); ++i) {
        EXPECT_EQ(a.m_actionLinks[i].m_actionId, b.m_actionLinks[i].m_actionId);
        EXPECT_EQ(a.m_actionLinks[i].m_action, b.m_actionLinks[i].m_action);
        EXPECT_EQ(a.m_actionLinks[i].m_link, b.m_actionLinks[i].m_link);
    }
}

TEST(ContentRecordArchive, GameInfoKeepsEveryFieldUnderItsKeyAndForm)
{
    zorb::GameInfo game;
    // The three integers differ from each other, so a value stored under another's key fails the
    // test.
    game.m_sellId = 2001;
    game.m_tarnixPVQId = 3;
    game.m_productId = 44;
    game.m_bundleId = "town.bundle";
    game.m_bundleIdentifier = "town.bundle.id";
    game.m_title = "Town";
    game.m_imageUrl = "https://img.test/i.png";
    game.m_gameUrl = "zebtown://";
    game.m_storeUrl = "https://store.test/t";
    game.m_isChallengeable = true;

    const Value archived = zorb::ArchiveGameInfo(game);
    // Keyed ints are numbers, the flag a boolean, texts texts.
    ASSERT_NE(archived.Find("m_sellId"), nullptr);
    // The raw form is checked before the round trip, because a reader and writer that changed
    // together would still agree with each other.
    EXPECT_TRUE(archived.Find("m_sellId")->IsNumber());
    EXPECT_EQ(archived.Find("m_isChallengeable")->GetKind(), Value::Kind::Bool);
    EXPECT_EQ(archived.TextOf("m_storeUrl"), "https://store.test/t");

    const zorb::GameInfo back = zorb::UnarchiveGameInfo(ThroughBytes(archived));
    EXPECT_EQ(back.m_sellId, 2001);
    EXPECT_EQ(back.m_tarnixPVQId, 3);
    EXPECT_EQ(back.m_productId, 44);
    EXPECT_EQ(back.m_bundleIdentifier, "town.bundle.id");
    EXPECT_EQ(back.m_imageUrl, "https://img.test/i.png");
    EXPECT_EQ(back.m_gameUrl, "zebtown://");
    EXPECT_TRUE(back.m_isChallengeable);
    EXPECT_EQ(zorb::DescribeGameInfo(back), "GameInfo sellId(2001) bundleId(town.bundle) title(Town)");
}

TEST(ContentRecordArchive, MissingKeysLeaveFieldsEmpty)
{
    Value archived = Value::MakeDictionary();
    // The one key present shows that the read took place, so the defaults below come from missing
    // keys and not from a refused archive.
    archived.SetNumber("m_sellId", 9);
    const zorb::GameInfo game = zorb::UnarchiveGameInfo(archived);
    EXPECT_EQ(game.m_sellId, 9);
    EXPECT_FALSE(game.m_isChallengeable);
    EXPECT_TRUE(game.m_title.empty());

    // Not a dictionary at all: a fresh record.
    const zorb::Ticker ticker = zorb::UnarchiveTicker(Value::MakeText("junk"));
    EXPECT_EQ(ticker.m_iTickerId, 0);
    EXPECT_TRUE(ticker.m_Type.empty());
}

TEST(ContentRecordArchive, DecimalTextFieldsAndTickerKeys)
{
    // Aggregate initialisation follows the struct's own order, where the type precedes the
    // message. The archive order has them the other way round.
    zorb::Ticker ticker{77, "Title", "https://t.test", "news", "Hello"};
    const Value archived = zorb::ArchiveTicker(ticker);
    // The id must be stored as text and not as a number, a difference the round trip alone would
    // hide because the reader takes both.
    EXPECT_EQ(archived.TextOf("tickerId"), "77");
    EXPECT_EQ(archived.TextOf("type"), "news");
    const zorb::Ticker back = zorb::UnarchiveTicker(ThroughBytes(archived));
    EXPECT_EQ(back.m_iTickerId, 77);
    EXPECT_EQ(back.m_Title, "Title");
    EXPECT_EQ(back.m_URL, "https://t.test");
    EXPECT_EQ(back.m_Message, "Hello");
    EXPECT_EQ(back.m_Type, "news");

    zorb::LogoMessage logo;
    logo.m_messageId = 5;
    logo.m_requiredLoginStatusToView = 2;
    logo.m_buttonTitle = "Go";
    const Value logoArchived = zorb::ArchiveLogoMessage(logo);
    EXPECT_EQ(logoArchived.TextOf("m_messageId"), "5");
    const zorb::LogoMessage logoBack = zorb::UnarchiveLogoMessage(ThroughBytes(logoArchived));
    EXPECT_EQ(logoBack.m_messageId, 5);
    EXPECT_EQ(logoBack.m_requiredLoginStatusToView, 2);
    EXPECT_EQ(logoBack.m_buttonTitle, "Go");

    // The four integers 3, 1, 2 and 4 are all different, so crossed keys cannot pass.
    zorb::OptionalRegistrationField field{3, 1, "Age", "How old?", 2, 4};
    const zorb::OptionalRegistrationField fieldBack =
        zorb::UnarchiveOptionalRegistrationField(ThroughBytes(zorb::ArchiveOptionalRegistrationField(field)));
    EXPECT_EQ(fieldBack.m_fieldId, 3);
    EXPECT_EQ(fieldBack.m_fieldType, 1);
    EXPECT_EQ(fieldBack.m_textMsg, "How old?");
    EXPECT_EQ(fieldBack.m_position, 2);
    EXPECT_EQ(fieldBack.m_screenType, 4);

    zorb::RegistrationMessage message{8, "T", "M", "https://r.test", 6};
    const Value messageArchived = zorb::ArchiveRegistrationMessage(message);
    EXPECT_EQ(messageArchived.TextOf("m_URL"), "https://r.test");
    const zorb::RegistrationMessage messageBack = zorb::UnarchiveRegistrationMessage(ThroughBytes(messageArchived));
    EXPECT_EQ(messageBack.m_messageId, 8);
    EXPECT_EQ(messageBack.m_type, 6);
    EXPECT_EQ(messageBack.m_message, "M");
}

TEST(ContentRecordArchive, NewsFeedKeepsItemsAndLinksInOrder)
{
    zorb::NewsFeed feed;
    // The ids are deliberately out of alphabetical order, so sorting would show, and the link
    // counts 2, 0 and 3 include an item with an empty list.
    feed.m_newsFeed = {FeedItem("c", 2), FeedItem("a", 0), FeedItem("b", 3)};
    const zorb::NewsFeed back = zorb::UnarchiveNewsFeed(ThroughBytes(zorb::ArchiveNewsFeed(feed)));
    ASSERT_EQ(back.m_newsFeed.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        ExpectSameItem(back.m_newsFeed[i], feed.m_newsFeed[i]);
    // 1700000000 seconds after 1970 is 22:13:20 UTC on 14 November 2023. The category and message
    // come out empty because FeedItem does not set them.
    EXPECT_EQ(zorb::DescribeNewsFeedContent(back.m_newsFeed[0]),
              "newsFeedId(c) productId(7) sellId(1234) createdDate(2023-11-14 22:13:20 +0000) owner(owner-c) "
              "display(Display c) cat() msg()");
}

TEST(ContentRecordArchive, KeylessItemUsesTypeCodesAndReadsBack)
{
    const zorb::NewsFeed_Content item = FeedItem("k", 2);
    const Value keyless = zorb::ArchiveNewsFeedContentKeyless(item);
    ASSERT_TRUE(keyless.IsArray());
    // One entry per field of the item's walk, so this number changes with the format.
    ASSERT_EQ(keyless.Size(), 15u);
    // Table order: the id, then the two integers as "i", the flag last as "B".
    EXPECT_EQ(keyless.At(0)->At(0)->AsText(), "@");
    EXPECT_EQ(keyless.At(1)->At(0)->AsText(), "i");
    EXPECT_EQ(keyless.At(2)->At(0)->AsText(), "i");
    EXPECT_EQ(keyless.At(14)->At(0)->AsText(), "B");

    zorb::NewsFeed_Content back;
    ASSERT_TRUE(zorb::UnarchiveNewsFeedContentKeyless(ThroughBytes(keyless), back));
    // Includes the two links, which are read by a nested reader from the list entry.
    ExpectSameItem(back, item);

    zorb::NewsFeed feed;
    feed.m_newsFeed = {item};
    const Value feedKeyless = zorb::ArchiveNewsFeedKeyless(feed);
    ASSERT_EQ(feedKeyless.Size(), 1u);
    // The path goes from the feed's only entry to its value, the item list, and then to the first
    // item, which must equal the item archived on its own.
    EXPECT_EQ(*feedKeyless.At(0)->At(1)->At(0), keyless);
    // A link has three fields, hence three entries.
    EXPECT_EQ(zorb::ArchiveNewsFeedActionLinkKeyless(item.m_actionLinks[0]).Size(), 3u);
}

TEST(ContentRecordArchive, DamagedKeylessFormIsRefused)
{
    const Value good = zorb::ArchiveNewsFeedContentKeyless(FeedItem("d", 1));
    Value wrongCode = good;
    *wrongCode.At(1)->At(0) = Value::MakeText("B");
    Value truncated = Value::MakeArray();
    // Only the first of fifteen entries: the id reads well and the second field finds nothing.
    truncated.Append(*good.At(0));
    Value extra = good;
    // Fifteen good entries and a sixteenth. Each field reads well, and only the final count
    // refuses it.
    extra.Append(*good.At(0));
    // The first value claims a flag where the product id belongs. The last two are not arrays, so
    // they fail at the first field.
    for (const Value& bad : {wrongCode, truncated, extra, Value::MakeDictionary(), Value::MakeNumber(1)}) {
        zorb::NewsFeed_Content out;
        EXPECT_FALSE(zorb::UnarchiveNewsFeedContentKeyless(bad, out));
    }
}

} // namespace
