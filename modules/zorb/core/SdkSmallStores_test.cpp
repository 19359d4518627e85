// The SDK's small stores: the keychain's three places, cache entries in
// both archive forms, and the cross-promotion tags across runs.
#include "zorb/core/CoreStates.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/VNDPTargetedCrossPromotion.h"
#include "zorb/core/VNDPTargetedCrossPromotionImpl.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ZORBCacheEntry.h"
#include "zorb/core/ZORBKeyChain.h"
#include "zorb/core/ZorbEvents.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using zorb::Value;

// Drives three small stores through their public calls and then looks at the files or bytes they
// leave. Each test gets a fresh temporary root, named as the SDK's folders before the keychain and
// tag singletons are dropped, so the objects a test creates work on that root. Tests plant older
// data with Write, check what was saved with Read, and play a restart by dropping the singleton
// and asking for it again. Cache entries touch no file: they go through archive bytes and back in
// memory.
class SdkSmallStores : public ::testing::Test {
protected:
    std::string m_Documents;

    void SetUp() override
    {
        const std::string root = zt::MakeTempDir("zorb-small-stores");
        m_Documents = root + "/Documents";
        zorb::SetPreferenceFolders(m_Documents, root + "/Caches");
        zorb::ZORBKeyChain::destroyInstance();
        zorb::VNDPTargetedCrossPromotion::releaseComponent();
    }
    // Dropped here too, so that a test outside this fixture does not meet a component holding this
    // test's tags.
    void TearDown() override { zorb::VNDPTargetedCrossPromotion::releaseComponent(); }

    std::string Read(const char* name) const
    {
        // A missing file is no error here: nothing is read and the result is an empty string, the
        // same as for an empty file. A test that must tell the two apart asks the file system
        // instead.
        std::ifstream file(m_Documents + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void Write(const char* name, const std::string& text) const
    {
        // The folder may not exist yet when a test plants a file before any store has saved one.
        // The unnamed stream replaces old content and closes at the end of its statement, so the
        // text is on disk before the next call.
        std::filesystem::create_directories(m_Documents);
        std::ofstream(m_Documents + "/" + name, std::ios::binary) << text;
    }
};

TEST_F(SdkSmallStores, TheKeychainKeepsTheIdInTheFirstPlaceThatHoldsOrTakesIt)
{
    zorb::ZORBKeyChain& keychain = zorb::ZORBKeyChain::getInstance();
    EXPECT_EQ(keychain.getDeviceId(), std::nullopt);
    EXPECT_FALSE(keychain.removeDeviceId());

    // An id of an earlier build in the application's own place comes back;
    // a new one goes to the first shared group.
    Write("keychain-deviceid-app", "OLD-ID");
    EXPECT_EQ(keychain.getDeviceId(), "OLD-ID");
    ASSERT_TRUE(keychain.storeDeviceId("ID-1"));
    EXPECT_EQ(Read("keychain-deviceid"), "ID-1");
    // The application's file still holds OLD-ID; the shared group is looked at first and hides it.
    EXPECT_EQ(keychain.getDeviceId(), "ID-1");
    ASSERT_TRUE(keychain.storeDeviceId("ID-2"));
    EXPECT_EQ(Read("keychain-deviceid"), "ID-2") << "updated where it is";
    // An add does not overwrite the id a group already holds, and an update does not create one in
    // a group that has none. At this point the first group holds ID-2 and the second is empty, so
    // both calls answer false.
    EXPECT_FALSE(keychain.addDataInKeychain("ID-3", std::string(zorb::ZORBKeyChain::kNAAccessGroup)));
    EXPECT_FALSE(keychain.updateDataInKeychain("ID-3", std::string(zorb::ZORBKeyChain::kROWAccessGroup)));

    // Removal takes the first place that goes, one a call.
    EXPECT_TRUE(keychain.removeDeviceId());
    // With ID-2 gone from the first group, the older id behind it shows again, so forgetting a
    // device id completely can take several calls.
    EXPECT_EQ(keychain.getDeviceId(), "OLD-ID");
    EXPECT_TRUE(keychain.removeDeviceId());
    EXPECT_EQ(keychain.getDeviceId(), std::nullopt);

    // The second group is updated in place of adding a copy to the first.
    Write("keychain-deviceid-row", "ROW-ID");
    ASSERT_TRUE(keychain.storeDeviceId("ID-4"));
    EXPECT_EQ(Read("keychain-deviceid-row"), "ID-4");
    EXPECT_FALSE(std::filesystem::exists(m_Documents + "/keychain-deviceid"));

    // Kept across a new instance, and never before the folders are named.
    zorb::ZORBKeyChain::destroyInstance();
    EXPECT_EQ(zorb::ZORBKeyChain::getInstance().getDeviceId(), "ID-4");
    // The file with ID-4 is still on disk, but with empty folder names the keychain neither writes
    // nor finds anything.
    zorb::SetPreferenceFolders("", "");
    EXPECT_FALSE(zorb::ZORBKeyChain::getInstance().storeDeviceId("ID-5"));
    EXPECT_EQ(zorb::ZORBKeyChain::getInstance().getDeviceId(), std::nullopt);
}

TEST_F(SdkSmallStores, ACacheEntryKeepsItsTimeAndValueInBothArchiveForms)
{
    Value data = Value::MakeDictionary();
    data.SetText("ruckusId", "r1");
    data.Set("bytes", Value::MakeData({0, 1, 255}));
    // The rows cover both fields set, each one alone, and neither. The half second in the first
    // stamp would show a form that cuts times to whole seconds, and the bytes 0 and 255 would show
    // data treated as text.
    const struct {
        std::optional<double> stamp;
        std::optional<Value> data;
    } rows[] = {{1735566300.5, data}, {std::nullopt, Value::MakeBool(true)}, {42, std::nullopt}, {}};
    for (const auto& row : rows) {
        zorb::ZORBCacheEntry entry;
        entry.setMUpdateTimeStamp(row.stamp);
        entry.setMData(row.data);
        // The flag picks the form that is written, but initWithCoder is not told which it was and
        // has to recognise it from the archived value.
        for (bool keyed : {true, false}) {
            const std::vector<uint8_t> bytes = zorb::ArchiveValue(entry.encodeWithCoder(keyed));
            Value archived;
            ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), archived));
            const zorb::ZORBCacheEntry back = zorb::ZORBCacheEntry::initWithCoder(archived);
            EXPECT_EQ(back.getMUpdateTimeStamp(), row.stamp) << keyed;
            EXPECT_EQ(back.getMData(), row.data) << keyed;
        }
    }
    zorb::ZORBCacheEntry entry;
    EXPECT_EQ(entry.description(), "TimeStamp((null)) Data((null))");
    entry.setMUpdateTimeStamp(1735566300);
    entry.setMData(Value::MakeText("x"));
    // The stamp is printed in UTC: 1735566300 lies 49500 seconds into 30 December 2024, which is
    // 13:45:00.
    EXPECT_EQ(entry.description(), "TimeStamp(20241230_134500) Data(x)");
    EXPECT_EQ(entry.encodeWithCoder(true).Find("updateTimeStamp")->AsNumber(), 1735566300);
    EXPECT_EQ(entry.encodeWithCoder(true).TextOf("data"), "x");
    // Anything else reads as unset.
    for (const Value& other : {Value::MakeText("x"), Value::MakeArray(), Value()}) {
        const zorb::ZORBCacheEntry back = zorb::ZORBCacheEntry::initWithCoder(other);
        EXPECT_FALSE(back.mUpdateTimeStamp || back.mData);
    }
}

TEST_F(SdkSmallStores, TheTagsStartAtNoAndAGrantedPurchaseMarksTheSpenderForGood)
{
    zorb::VNDPTargetedCrossPromotion& tags = zorb::VNDPTargetedCrossPromotion::getComponent();
    EXPECT_EQ(tags.getTargetingFlag(), "FB=\"N\"&OM=\"N\"&SP=\"N\"");
    EXPECT_EQ(Read("VNDPTargetedCrossPromotion"), "{\"FB\":\"N\",\"OM\":\"N\",\"SP\":\"N\"}") << "the defaults are saved";
    // With three tags counted from 0, index 3 is just past the end and gives an empty name.
    EXPECT_EQ(zorb::VNDPTargetedCrossPromotion::getTagName(3), "");

    Value refused = Value::MakeDictionary();
    // The answer carries the grant as text here and as a truth value further down; "0" must count
    // as refused.
    refused.SetText("granted", "0");
    zorb::MTX_Events_Send(zorb::Event_PurchaseItemDone, 5, refused);
    EXPECT_EQ(tags.getTargetingTags().TextOf("SP"), "N");
    Value granted = Value::MakeDictionary();
    granted.Set("granted", Value::MakeBool(true));
    zorb::MTX_Events_Send(zorb::Event_PurchaseItemDone, 6, granted);
    zorb::MTX_Events_Send(zorb::Event_FBLoginDone, 7, Value());
    EXPECT_EQ(tags.getTargetingTags().TextOf("SP"), "Y");

    // Dropping the component forces the next one to read the saved file, which shows that both
    // events were stored and not just held in memory.
    zorb::VNDPTargetedCrossPromotion::releaseComponent();
    EXPECT_EQ(zorb::VNDPTargetedCrossPromotion::getComponent().getTargetingFlag(), "FB=\"Y\"&OM=\"N\"&SP=\"Y\"")
        << "after a restart";
}

TEST_F(SdkSmallStores, StoredTagsThatAreNotAnObjectGiveWayToTheDefaults)
{
    // An array, plain text, a bare string and an object cut short: the first and third are valid
    // JSON, so parsing alone does not decide whether the tags are accepted.
    for (const char* stored : {"[\"SP\",\"Y\"]", "not json", "\"Y\"", "{\"SP\":"}) {
        Write("VNDPTargetedCrossPromotion", stored);
        // The file is read when the component is created, so the old one has to go after the write
        // for the new text to be seen.
        zorb::VNDPTargetedCrossPromotion::releaseComponent();
        zorb::VNDPTargetedCrossPromotion& tags = zorb::VNDPTargetedCrossPromotion::getComponent();
        EXPECT_EQ(tags.getTargetingFlag(), "FB=\"N\"&OM=\"N\"&SP=\"N\"") << stored;
        EXPECT_EQ(Read("VNDPTargetedCrossPromotion"), "{\"FB\":\"N\",\"OM\":\"N\",\"SP\":\"N\"}") << stored;
        tags.updateTag(zorb::VNDPTargetedCrossPromotion::kIdentityAccountTag, "Y");
        EXPECT_EQ(Read("VNDPTargetedCrossPromotion"), "{\"FB\":\"N\",\"OM\":\"Y\",\"SP\":\"N\"}") << stored;
    }
    // A stored object is kept as it stands.
    Write("VNDPTargetedCrossPromotion", "{\"SP\":\"Y\"}");
    zorb::VNDPTargetedCrossPromotion::releaseComponent();
    // Absent tags are not filled in with defaults, so a stored object with one tag gives a flag
    // with one pair.
    EXPECT_EQ(zorb::VNDPTargetedCrossPromotion::getComponent().getTargetingFlag(), "SP=\"Y\"");
}

} // namespace
