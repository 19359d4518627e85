/*
 * Checks that user info survives being turned into an archive value and back, and that the message
 * list inside it queues and excludes messages correctly. A filled record is encoded, in one test
 * also passed through archive bytes, decoded into a fresh record and compared field by field.
 * Other tests pin the stored text forms, feed in an archive of the older format, and follow a
 * message from queued to answered to refused. The records live in memory and are passed by
 * reference, so the tests share no user info.
 */
#include "zorb/wire/CoreUserInfoStore.h"

#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using zorb::Value;

// gtest builds a new fixture object and runs SetUp for each test, so the preference folders point
// at the test's own root before its body runs.
class CoreUserInfoStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("user-info");
        zorb::SetPreferenceFolders(m_Root + "/Documents", m_Root + "/Caches");
    }
    std::string ArchiveFile(const char* name) const { return m_Root + "/Documents/" + name; }
    std::string m_Root;
};

// The title is derived from the id, so Message(8) carries "Title 8" and a test can tell from the
// title which message came back.
zorb::IAMessage Message(int id, std::string url = {})
{
    zorb::IAMessage message;
    message.mID = id;
    message.mTitle = "Title " + std::to_string(id);
    message.mMessage = "Text";
    message.mURL = std::move(url);
    message.mBut1Title = "Close";
    message.mBut2Title = "Open";
    return message;
}

// Gives the fields recognisable values, so that one the archive drops or mixes up fails its own
// comparison. A field added to CoreUserInfo needs a value here and a line in
// ExpectSameButHardwareId, or the round trip does not cover it.
zorb::CoreUserInfo FilledInfo()
{
    zorb::CoreUserInfo info;
    // Must not be 0: the reader is expected to give 0, and only a different value here proves that
    // the id was left behind.
    info.m_iHWID = 4242;
    info.m_iAppProdId = 12;
    info.m_iAppSellId = 55;
    info.m_iPVQId = 7;
    info.m_bMarketOpt = true;
    info.m_bUserRegistered = true;
    info.m_VNUID = "900123";
    info.m_BundleId = "com.example.town";
    info.m_Email = "zeb@example.com";
    info.m_Password = "hunter2";
    info.m_DOB = 631152000;
    info.m_LangCode = "fr";
    info.m_AppVersion = "1.2.3";
    info.m_DeviceToken = {1, 2, 3};
    info.m_ItemsLastUpdatedTime = 1700000000;
    info.m_ListLastUpdatedTime = 1700000100;
    info.m_UserName = "zeb";
    info.m_Country = "FR";
    // Dictionaries and arrays are filled as well as plain fields, so the round trip also covers
    // nested values.
    info.m_TrackingData = Value::MakeDictionary();
    info.m_TrackingData.SetText("1", "event");
    info.m_EventsCounter = Value::MakeDictionary();
    info.m_EventsCounter.SetText("40001", "3");
    // The two logging flags differ on purpose; equal values would hide a mix-up between them.
    info.m_bAppLoggingDisabled = true;
    info.m_bUserLoggingDisabled = false;
    info.m_DisabledEvents = Value::MakeArray();
    info.m_DisabledEvents.Append(Value::MakeText("40002"));
    info.m_Messages = Value::MakeArray();
    // Queued through AddMessage rather than built by hand, so the list holds the message in the
    // form the queue itself stores.
    zorb::AddMessage(info, Message(5, "https://example.com/news"));
    info.m_ExcludedMessageIds = Value::MakeArray();
    info.m_ExcludedMessageIds.Append(Value::MakeNumber(3));
    info.m_RuckusGameCode = "zebtown";
    info.m_FacebookAppId = "fb1";
    info.m_DeviceId = "DEV-1";
    return info;
}

// Compares field by field with EXPECT rather than ASSERT, so one run reports each field that
// differs and names it.
void ExpectSameButHardwareId(const zorb::CoreUserInfo& read, const zorb::CoreUserInfo& written)
{
    zorb::CoreUserInfo expected = written;
    expected.m_iHWID = 0;
    EXPECT_EQ(read.m_iAppProdId, expected.m_iAppProdId);
    EXPECT_EQ(read.m_iAppSellId, expected.m_iAppSellId);
    EXPECT_EQ(read.m_iPVQId, expected.m_iPVQId);
    EXPECT_EQ(read.m_iHWID, 0);
    EXPECT_EQ(read.m_bMarketOpt, expected.m_bMarketOpt);
    EXPECT_EQ(read.m_bUserRegistered, expected.m_bUserRegistered);
    EXPECT_EQ(read.m_VNUID, expected.m_VNUID);
    EXPECT_EQ(read.m_BundleId, expected.m_BundleId);
    EXPECT_EQ(read.m_Email, expected.m_Email);
    EXPECT_EQ(read.m_Password, expected.m_Password);
    EXPECT_EQ(read.m_DOB, expected.m_DOB);
    EXPECT_EQ(read.m_LangCode, expected.m_LangCode);
    EXPECT_EQ(read.m_AppVersion, expected.m_AppVersion);
    EXPECT_EQ(read.m_DeviceToken, expected.m_DeviceToken);
    EXPECT_EQ(read.m_ItemsLastUpdatedTime, expected.m_ItemsLastUpdatedTime);
    EXPECT_EQ(read.m_ListLastUpdatedTime, expected.m_ListLastUpdatedTime);
    EXPECT_EQ(read.m_UserName, expected.m_UserName);
    EXPECT_EQ(read.m_Country, expected.m_Country);
    EXPECT_EQ(read.m_TrackingData, expected.m_TrackingData);
    EXPECT_EQ(read.m_EventsCounter, expected.m_EventsCounter);
    EXPECT_EQ(read.m_bAppLoggingDisabled, expected.m_bAppLoggingDisabled);
    EXPECT_EQ(read.m_bUserLoggingDisabled, expected.m_bUserLoggingDisabled);
    EXPECT_EQ(read.m_DisabledEvents, expected.m_DisabledEvents);
    EXPECT_EQ(read.m_Messages, expected.m_Messages);
    EXPECT_EQ(read.m_ExcludedMessageIds, expected.m_ExcludedMessageIds);
    EXPECT_EQ(read.m_RuckusGameCode, expected.m_RuckusGameCode);
    EXPECT_EQ(read.m_FacebookAppId, expected.m_FacebookAppId);
    EXPECT_EQ(read.m_DeviceId, expected.m_DeviceId);
}

// The record goes through encode, bytes, unarchive and decode. The hardware id goes in as 4242 and
// comes out as 0, although the encoder does write it, as the next test shows.
TEST_F(CoreUserInfoStore, TheArchiveKeepsEveryFieldButTheHardwareId)
{
    const zorb::CoreUserInfo written = FilledInfo();
    // Through the bytes the store's cache file is made of.
    const std::vector<uint8_t> bytes = zorb::ArchiveValue(zorb::EncodeCoreUserInfo(written));
    Value archived;
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), archived));
    zorb::CoreUserInfo read;
    ASSERT_TRUE(zorb::DecodeCoreUserInfo(archived, read));
    ExpectSameButHardwareId(read, written);
}

// Pins the stored format: 55 becomes "55", true becomes "1" and false becomes "0". The reader has
// to understand these forms, so changing one affects archives already saved.
TEST_F(CoreUserInfoStore, NumbersAndFlagsAreDecimalTextAndThePasswordIsSealed)
{
    const Value archived = zorb::EncodeCoreUserInfo(FilledInfo());
    EXPECT_EQ(archived.TextOf("hwid"), "4242");
    EXPECT_EQ(archived.TextOf("appSellId"), "55");
    EXPECT_EQ(archived.TextOf("marketOpt"), "1");
    EXPECT_EQ(archived.TextOf("userLoggingDisabled"), "0");
    EXPECT_EQ(archived.TextOf(zorb::kArchiveClassKey), zorb::kCoreUserInfoClass);
    const std::string& passcode = archived.TextOf("passcode");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the passcode is printed when it fails.
    EXPECT_EQ(passcode.rfind("sealed:", 0), 0u) << passcode;
    EXPECT_EQ(passcode.find("hunter2"), std::string::npos);
}

TEST_F(CoreUserInfoStore, OlderClassesReadBackAsTheBaseClasses)
{
    // What an older version wrote: its own class names, numbers and truth
    // values where decimal texts are written now, the password in the clear.
    Value archived = Value::MakeDictionary();
    archived.SetText(zorb::kArchiveClassKey, zorb::kLegacyUserInfoClass);
    archived.SetText("vnuid", "77");
    // Has no "sealed:" prefix, and has to be read back exactly as it stands.
    archived.SetText("passcode", "old-secret");
    // A number where the encoder now writes the text "55"; the decoder has to accept both.
    archived.SetNumber("appSellId", 55);
    // Present on purpose: the 0 expected below shows that a stored id is ignored, not that it was
    // absent.
    archived.SetText("hwid", "9");
    archived.Set("registered", Value::MakeBool(true));
    Value message = zorb::ArchiveIAMessage(Message(8));
    // Archived in the present form and then given the old class name, so the class is the one
    // thing that differs from a current message.
    message.SetText(zorb::kArchiveClassKey, zorb::kLegacyMessageClass);
    Value messages = Value::MakeArray();
    messages.Append(message);
    archived.Set("messages", messages);

    zorb::CoreUserInfo info;
    ASSERT_TRUE(zorb::DecodeCoreUserInfo(archived, info));
    EXPECT_EQ(info.m_VNUID, "77");
    EXPECT_EQ(info.m_Password, "old-secret");
    EXPECT_EQ(info.m_iAppSellId, 55);
    EXPECT_EQ(info.m_iHWID, 0);
    EXPECT_TRUE(info.m_bUserRegistered);
    // ASSERT, because the next lines dereference the first message and an empty list would give
    // them nothing to read.
    ASSERT_EQ(info.m_Messages.Size(), 1u);
    // Decoding also renames the class of the messages inside the list, not just that of the
    // record.
    EXPECT_EQ(info.m_Messages.At(0)->TextOf(zorb::kArchiveClassKey), zorb::kIAMessageClass);
    EXPECT_EQ(zorb::FirstMessage(info)->mTitle, "Title 8");
    // Written again, it is the base class.
    EXPECT_EQ(zorb::EncodeCoreUserInfo(info).TextOf(zorb::kArchiveClassKey), zorb::kCoreUserInfoClass);

    // A value of the wrong type is refused before the record is changed, so the id read earlier is
    // still "77".
    EXPECT_FALSE(zorb::DecodeCoreUserInfo(Value::MakeText("not a dictionary"), info));
    EXPECT_EQ(info.m_VNUID, "77");
}

TEST_F(CoreUserInfoStore, AMessageIsQueuedOnceAndNeverAgainOnceAnswered)
{
    zorb::CoreUserInfo info;
    EXPECT_TRUE(zorb::AddMessage(info, Message(1)));
    EXPECT_TRUE(zorb::AddMessage(info, Message(2)));
    EXPECT_FALSE(zorb::AddMessage(info, Message(1))) << "already queued";
    EXPECT_EQ(info.m_Messages.Size(), 2u);

    // Finishing takes message 1 off the queue and remembers its id. The refusal below therefore
    // comes from the exclusion list, since only message 2 is still queued.
    zorb::FinishMessage(info, 1);
    EXPECT_EQ(zorb::FirstMessage(info)->mID, 2);
    EXPECT_FALSE(zorb::AddMessage(info, Message(1))) << "excluded";

    // The exclusion survives a restart.
    zorb::CoreUserInfo restored;
    ASSERT_TRUE(zorb::DecodeCoreUserInfo(zorb::EncodeCoreUserInfo(info), restored));
    EXPECT_FALSE(zorb::AddMessage(restored, Message(1)));
    // Message 2 alone came through; the refused message 1 added nothing.
    EXPECT_EQ(restored.m_Messages.Size(), 1u);
}

// The id is kept as text whatever type the value has, and an empty Value becomes "(null)" rather
// than an empty string. The seven-digit case catches a conversion with default stream precision,
// which would give 1.23457e+06.
TEST_F(CoreUserInfoStore, ASignedOutIdTakesTheValuesTextForm)
{
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {Value::MakeNumber(1234567), "1234567"},
        {Value::MakeText("signed-out"), "signed-out"},
        {Value::MakeNumber(-5), "-5"},
        {Value(), "(null)"},
    };
    for (const auto& c : cases) {
        zorb::CoreUserInfo info;
        zorb::assignSignedOutVNID(info, c.value);
        EXPECT_EQ(info.m_VNUID, c.text);
    }
}

} // namespace
