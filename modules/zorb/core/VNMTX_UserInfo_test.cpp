/*
 * Checks the decoding of the older user info from both ends: a full archive whose fields must all
 * arrive, and inputs with nothing to read. The first test sends its sample through the archive
 * writer and reader before decoding, so it also depends on those keeping each value's kind. The
 * second covers the empty dictionary, which is accepted, and other kinds, which are refused.
 */
#include "zorb/core/VNMTX_UserInfo.h"

#include "zorb/core/ValueArchive.h"
#include "zorb/core/ValueJson.h"

#include <gtest/gtest.h>

namespace {

// Every key the older class archived, as an older products archive held it.
const char kLegacy[] = R"({"username":"zed","email":"zed@example.test","passcode":"hunter2","dob":631152000,
    "langCode":"fr","appVersion":"1.2","listUpdatedTime":1371299640,"itemsUpdatedTime":1371299700,
    "trackingData":{"k":"v"},"eventsCounter":{"10000":3},"country":"FR","bundle_Id":"com.example.game",
    "vnuid":"u77","pvqId":5,"appProdId":"61","appSellId":1234,"marketOpt":true,"registered":1,
    "userLoggingDisabled":false,"appLoggingDisabled":"1","disabledEvents":[60002],"messages":[{"id":1}],
    "excludedMessages":[4,5],"ruckusGamecode":"ZT","facebookAppId":"99"})";

TEST(ZorbLegacyUserInfo, AnOlderArchiveLoadsEveryFieldAndNoPasscode)
{
    zorb::Value legacy;
    ASSERT_TRUE(zorb::ParseJson(kLegacy, legacy));
    // JSON has no kind for raw bytes, so the token is added after parsing.
    legacy.Set("devToken", zorb::Value::MakeData({1, 2, 3}));
    const std::vector<uint8_t> bytes = zorb::ArchiveValue(legacy);
    zorb::Value archived;
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), archived));

    zorb::CoreUserInfo info;
    // Starts from a nonzero id, so that the 0 expected below proves the field was overwritten.
    info.m_iHWID = 4711;
    std::string passcode;
    ASSERT_TRUE(zorb::DecodeLegacyUserInfo(archived, info, &passcode));
    EXPECT_EQ(info.m_UserName, "zed");
    EXPECT_EQ(info.m_Email, "zed@example.test");
    EXPECT_EQ(info.m_DOB, 631152000);
    EXPECT_EQ(info.m_LangCode, "fr");
    EXPECT_EQ(info.m_AppVersion, "1.2");
    EXPECT_EQ(info.m_DeviceToken, (zorb::Value::Bytes{1, 2, 3}));
    EXPECT_EQ(info.m_ListLastUpdatedTime, 1371299640);
    EXPECT_EQ(info.m_ItemsLastUpdatedTime, 1371299700);
    EXPECT_EQ(info.m_TrackingData.TextOf("k"), "v");
    EXPECT_EQ(info.m_EventsCounter.Find("10000")->AsInt(), 3);
    EXPECT_EQ(info.m_Country, "FR");
    EXPECT_EQ(info.m_BundleId, "com.example.game");
    EXPECT_EQ(info.m_VNUID, "u77");
    EXPECT_EQ(info.m_iHWID, 0);
    EXPECT_EQ(info.m_iPVQId, 5);
    // Archived as the text "61", unlike the plain number of appSellId: both forms must give an
    // int.
    EXPECT_EQ(info.m_iAppProdId, 61);
    EXPECT_EQ(info.m_iAppSellId, 1234);
    EXPECT_TRUE(info.m_bMarketOpt);
    // The three forms of a flag are covered here: true for marketOpt, the number 1 for this one
    // and the text "1" for appLoggingDisabled.
    EXPECT_TRUE(info.m_bUserRegistered);
    EXPECT_FALSE(info.m_bUserLoggingDisabled);
    EXPECT_TRUE(info.m_bAppLoggingDisabled);
    EXPECT_EQ(info.m_DisabledEvents.Size(), 1u);
    EXPECT_EQ(info.m_Messages.Size(), 1u);
    EXPECT_EQ(info.m_ExcludedMessageIds.Size(), 2u);
    EXPECT_EQ(info.m_RuckusGameCode, "ZT");
    EXPECT_EQ(info.m_FacebookAppId, "99");
    // The old passcode goes to the caller for the key chain, and nowhere in
    // the user info.
    EXPECT_EQ(passcode, "hunter2");
}

TEST(ZorbLegacyUserInfo, MissingKeysGiveEmptyFieldsAndOtherShapesAreRefused)
{
    zorb::CoreUserInfo info;
    // Leaves out the passcode argument, which covers the null default as well.
    ASSERT_TRUE(zorb::DecodeLegacyUserInfo(zorb::Value::MakeDictionary(), info));
    EXPECT_TRUE(info.m_UserName.empty());
    EXPECT_EQ(info.m_iHWID, 0);
    EXPECT_FALSE(info.m_bMarketOpt);
    EXPECT_TRUE(info.m_Messages.IsNull());

    // A mark set after the successful decode: it survives the loop only if a refusal writes
    // nothing to `info`.
    info.m_VNUID = "kept";
    for (const zorb::Value& other : {zorb::Value(), zorb::Value::MakeText("x"), zorb::Value::MakeArray()}) {
        EXPECT_FALSE(zorb::DecodeLegacyUserInfo(other, info));
        EXPECT_EQ(info.m_VNUID, "kept");
    }
}

} // namespace
