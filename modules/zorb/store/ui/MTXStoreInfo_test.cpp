// The store info's keyed coding: the fixture set's store through the SDK's
// keyed archive and back, values of the wrong kinds, and a decoded info that
// leaves the saved item states alone.
#include "zorb/store/ui/MTXStoreInfo.h"

#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/ui/MTXStoreFixture.h"
#include "zorb/store/ui/MTXStoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;

// The fixture's store as an open store holds it, without reading the saved
// states (the test sets them).
std::unique_ptr<zorb::MTXStoreInfo> FixtureInfo(const zorb::test::StoreFixture& fixture)
{
    // Built plain so that releasing it at the end of a test does not write the fixture's states to
    // the saved file.
    auto info = std::make_unique<zorb::MTXStoreInfo>(zorb::MTXStoreInfo::Plain{});
    info->mtxItemState = fixture.states;
    info->mtxItemVersion = fixture.versions;
    info->mtxItemsList = fixture.items;
    info->mtxCatsList = fixture.categories;
    // The thumbnail and the banner come from different fixture entries, which lets the checks tell
    // the two keys apart.
    info->mtxThumbsList = {fixture.banners[1]};
    info->mtxTickerList = fixture.tickers;
    info->mtxBanner = fixture.banners[0];
    // Not the default "en": a language lost on the way would come back as "en" and fail the check.
    info->m_LangCode = "fr";
    info->m_CurrCat = "8";
    info->m_VisitedCats = {"New", "3", "MyStuff"};
    return info;
}

// Takes the info through every stage, from record to value to bytes and back, and compares both as
// whole archives and field by field.
TEST(MTXStoreInfo, TheFixturesStoreComesBackThroughTheKeyedArchive)
{
    zorb::test::StoreScreens s;
    zorb::test::StoreFixture fixture;
    ASSERT_TRUE(fixture.Load(ZT_STORE_FIXTURE));
    const std::unique_ptr<zorb::MTXStoreInfo> info = FixtureInfo(fixture);
    const Value encoded = zorb::EncodeMTXStoreInfo(*info);
    // Going through bytes, not just the value tree, also covers what ArchiveValue and
    // UnarchiveValue make of the nested records.
    const std::vector<uint8_t> bytes = zorb::ArchiveValue(encoded);
    ASSERT_FALSE(bytes.empty());
    Value read;
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), read));
    const std::unique_ptr<zorb::MTXStoreInfo> back = zorb::DecodeMTXStoreInfo(read);
    ASSERT_NE(back, nullptr);
    // Re-encoding compares all archived keys at once. It cannot notice a field that both encoder
    // and decoder leave out, since the two archives would still match; the checks by field below
    // cover that.
    EXPECT_EQ(zorb::EncodeMTXStoreInfo(*back), encoded);
    // What each list holds, by a field of its own.
    EXPECT_EQ(back->mtxItemState, fixture.states);
    // at() throws on a missing key, where [] would quietly add an empty version.
    EXPECT_EQ(back->mtxItemVersion.at("1105"), "1.0");
    // Asserted, not just expected, because the following lines dereference the list and index into
    // it.
    ASSERT_TRUE(back->mtxItemsList);
    ASSERT_EQ(back->mtxItemsList->size(), 9u);
    EXPECT_EQ((*back->mtxItemsList)[4].m_Version, "1.1");
    EXPECT_TRUE((*back->mtxItemsList)[2].m_bConsumable);
    ASSERT_EQ(back->mtxCatsList.size(), 6u);
    EXPECT_EQ(back->mtxCatsList[5].m_Title, "Boats");
    EXPECT_EQ(back->mtxCatsList[5].m_RegImgData, fixture.categories[5].m_RegImgData);
    ASSERT_EQ(back->mtxTickerList.size(), 3u);
    EXPECT_EQ(back->mtxTickerList[1].m_Message, "Puppies are here.");
    ASSERT_EQ(back->mtxThumbsList.size(), 1u);
    EXPECT_EQ(back->mtxThumbsList[0].m_URL, "https://example.test/zebcoins");
    ASSERT_TRUE(back->mtxBanner);
    EXPECT_EQ(back->mtxBanner->m_ImgData, fixture.banners[0].m_ImgData);
    EXPECT_EQ(back->m_LangCode, "fr");
    EXPECT_EQ(back->m_CurrCat, "8");
    EXPECT_EQ(back->m_VisitedCats, (std::vector<std::string>{"New", "3", "MyStuff"}));
}

// Each case replaces one key of a good archive and checks the field it feeds, then checks that an
// unrelated key still came through. This pins down that damage stays local to its key.
TEST(MTXStoreInfo, KeysOfTheWrongKindAreLeftAtTheirDefaults)
{
    zorb::test::StoreScreens s;
    zorb::test::StoreFixture fixture;
    ASSERT_TRUE(fixture.Load(ZT_STORE_FIXTURE));
    const Value whole = zorb::EncodeMTXStoreInfo(*FixtureInfo(fixture));
    using Check = bool (*)(const zorb::MTXStoreInfo&);
    // The checks are lambdas without captures, so they convert to the plain function pointer type
    // Check. A key may appear more than once: "mtxItemsList" is tried as a number, which leaves
    // the list absent, and as an array of bad elements, which leaves it present but empty.
    const struct {
        const char* key;
        Value value;
        Check holds;
    } cases[] = {
        {"mtxItemState", Value::MakeText("3"), [](const zorb::MTXStoreInfo& i) { return i.mtxItemState.empty(); }},
        {"mtxItemsList", Value::MakeNumber(9), [](const zorb::MTXStoreInfo& i) { return !i.mtxItemsList; }},
        // Elements that are no records of their kind are dropped.
        {"mtxItemsList", [] { Value v = Value::MakeArray(); v.Append(Value::MakeText("item")); v.Append(Value::MakeDictionary()); return v; }(),
         [](const zorb::MTXStoreInfo& i) { return i.mtxItemsList && i.mtxItemsList->empty(); }},
        {"mtxCatsList", [] { Value v = Value::MakeArray(); v.Append(Value::MakeNumber(3)); return v; }(),
         [](const zorb::MTXStoreInfo& i) { return i.mtxCatsList.empty(); }},
        {"mtxTickerList", [] { Value v = Value::MakeArray(); v.Append(Value::MakeText("news")); return v; }(),
         [](const zorb::MTXStoreInfo& i) { return i.mtxTickerList.empty(); }},
        {"mtxThumbsList", Value::MakeDictionary(), [](const zorb::MTXStoreInfo& i) { return i.mtxThumbsList.empty(); }},
        {"mtxBanner", Value::MakeText("banner"), [](const zorb::MTXStoreInfo& i) { return !i.mtxBanner; }},
        {"m_LangCode", Value::MakeNumber(1), [](const zorb::MTXStoreInfo& i) { return i.m_LangCode == "en"; }},
        {"m_VisitedCats", [] { Value v = Value::MakeArray(); v.Append(Value::MakeNumber(3)); v.Append(Value::MakeText("New")); return v; }(),
         [](const zorb::MTXStoreInfo& i) { return i.m_VisitedCats == std::vector<std::string>{"New"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh copy for each case, so one case's damage does not carry over into the next.
        Value damaged = whole;
        damaged.Set(c.key, c.value);
        const std::unique_ptr<zorb::MTXStoreInfo> info = zorb::DecodeMTXStoreInfo(damaged);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(c.holds(*info));
        // The other keys still read.
        EXPECT_EQ(info->m_CurrCat, "8");
    }
    // An empty value, a text and an array are all refused at the root. The array matters because
    // the saved state file does have an array root, and must not pass for an archived info.
    for (const Value& none : {Value(), Value::MakeText("info"), Value::MakeArray()})
        EXPECT_EQ(zorb::DecodeMTXStoreInfo(none), nullptr);
}

// Guards the Plain constructor's promise: releasing a decoded info must not touch the file.
TEST(MTXStoreInfo, ADecodedInfoLeavesTheSavedStatesAlone)
{
    zorb::test::StoreScreens s;
    zorb::test::StoreFixture fixture;
    ASSERT_TRUE(fixture.Load(ZT_STORE_FIXTURE));
    // Puts known states in the file before the decoded info exists, so that any later change can
    // only come from this test.
    ASSERT_TRUE(fixture.WriteItemState());
    Value archived = zorb::EncodeMTXStoreInfo(*FixtureInfo(fixture));
    // Just one entry, 1101 as installed. If the decoded info saved itself, the file would hold
    // this single state in place of the fixture's.
    Value stale = Value::MakeDictionary();
    stale.SetText("1101", "3");
    archived.Set("mtxItemState", stale);
    {
        // The inner scope matters: the decoded info's destructor, where a save would happen, has
        // to run before the file is read again below.
        const std::unique_ptr<zorb::MTXStoreInfo> decoded = zorb::DecodeMTXStoreInfo(archived);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->mtxItemState, (std::map<std::string, std::string>{{"1101", "3"}}));
    }
    // The default constructor loads the file, so this shows what is really stored.
    const zorb::MTXStoreInfo saved;
    EXPECT_EQ(saved.mtxItemState, fixture.states);
}

} // namespace
