// The social login's token at rest: a plain token found in a save is sealed
// by loading, so that neither the next generation's bytes nor a reader of the
// save file see it; it opens again under this device's key, nowhere else.
#include "savegame/SaveGameLoginToken.h"
#include "savegame/SaveGameTestSupport.h"

#include "qf/SealedText.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace qf::app::test {
namespace {

// The text is plain ASCII, which HoldsToken relies on when it widens each character by adding zero
// bytes.
const char kLoginToken[] = "EAAB-known-social-token-7f3a9c";
// A whole number this size is held exactly by a double, so the tests can compare the expiry with
// EXPECT_EQ after a save and a load.
const double kLoginExpiration = 1.7e9;

// The token as a database may store text: UTF-8, UTF-16 or UTF-32.
bool HoldsToken(const std::string& bytes)
{
    const std::string narrow = kLoginToken;
    std::string utf16;
    std::string utf32;
    // Builds the little-endian wide forms: 'E' becomes the bytes 45 00 in UTF-16 and 45 00 00 00
    // in UTF-32. The braces give std::string a list of characters, so the zero bytes count as
    // content and do not end the text.
    for (char c : narrow) {
        utf16 += std::string { c, '\0' };
        utf32 += std::string { c, '\0', '\0', '\0' };
    }
    // Each form needs its own search, because the zero bytes between the characters of a wide text
    // keep the narrow form from matching it.
    for (const std::string& form : { narrow, utf16, utf32 }) {
        if (bytes.find(form) != std::string::npos)
            return true;
    }
    return false;
}

serialization::Object LoginExtra(SaveGame& game)
{
    return game.GetCloud().GetLoginData().GetObject("facebook").GetObject("extra");
}

// A save as an older release wrote it, with the token in the clear.
void WriteLogin(SaveGame& game, const String& token)
{
    serialization::Object facebook = game.GetCloud().GetLoginData().GetOrCreateObject("facebook");
    facebook.Set("logged_in", true);
    serialization::Object extra = facebook.GetOrCreateObject("extra");
    extra.Set("accessToken", token);
    extra.Set("expirationDate", kLoginExpiration);
}

// Appends exactly the number of bytes each read returned, so zero bytes inside the save survive
// and the wide forms can still be found.
std::string ReadAll(IInputStream& stream)
{
    std::string bytes;
    char buffer[4096];
    int got = 0;
    while ((got = stream.Read(buffer, int(sizeof(buffer)))) > 0)
        bytes.append(buffer, size_t(got));
    return bytes;
}

class SaveGameLoginTokenTest : public SaveGameTest {
protected:
    void TearDown() override
    {
        // The key source is static state shared by the whole test program; resetting it here keeps
        // a source set by one test from reaching the next.
        SealedText::SetKeySource(nullptr);
        SaveGameTest::TearDown();
    }

    // The generation the last save completed, as its file holds it.
    std::string NewestGenerationBytes() const
    {
        // The generation number is also the file's name: generation 3 is read from "content/3". It
        // is asked for on each call, so a later save makes the same call read another file.
        const int generation = SaveGame::GetSafeSaveFile().GetCurrentGeneration();
        return zt::ReadFile(Folder("content") + "/" + std::to_string(generation));
    }
};

TEST_F(SaveGameLoginTokenTest, PlainTokenIsSealedByLoadingAndNeverWrittenAgain)
{
    WriteGeneration([](SaveGame& game) { WriteLogin(game, StringFromCString(kLoginToken)); });
    // Without this check the later EXPECT_FALSE would prove little: it shows that the search does
    // find a plain token in the bytes of a file.
    ASSERT_TRUE(HoldsToken(NewestGenerationBytes())) << "the old save holds it in the clear";

    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->Save());
    EXPECT_FALSE(HoldsToken(NewestGenerationBytes()));
    {
        // Looks at the same save through the reader, as the check above covers only the file's raw
        // bytes. The inner scope ends the reader before the save file is reopened below.
        std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
        ASSERT_NE(reader, nullptr);
        EXPECT_FALSE(HoldsToken(ReadAll(*reader)));
    }

    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    const std::shared_ptr<SaveGame> again = LoadOne();
    ASSERT_NE(again, nullptr);
    const serialization::Object extra = LoginExtra(*again);
    const CString stored = StringToCString(extra.Get<String>("accessToken"));
    EXPECT_TRUE(SealedText::IsSealed(stored)) << stored;
    // Open returns an optional, and an empty one never equals a value, so a text that fails to
    // open fails here too.
    EXPECT_EQ(SealedText::Open(stored), CString(kLoginToken));
    // Not secret: the expiry stays as it was, and so does the login.
    EXPECT_EQ(extra.Get<double>("expirationDate"), kLoginExpiration);
    EXPECT_TRUE(again->GetCloud().GetLoginData().GetObject("facebook").Get<bool>("logged_in"));
}

TEST_F(SaveGameLoginTokenTest, TokenSealedUnderAnotherKeyOpensToNothingAndTheSaveLoads)
{
    SealedText::Key otherKey;
    otherKey.fill(0x5a);
    // Sealed with an explicit key and not through the key source, so the device's own key plays no
    // part in making this value.
    const CString sealed = *SealedText::Seal(otherKey, kLoginToken);
    WriteGeneration([&sealed](SaveGame& game) { WriteLogin(game, StringFromCString(sealed)); });

    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    const CString stored = StringToCString(LoginExtra(*loaded).Get<String>("accessToken"));
    EXPECT_EQ(stored, sealed) << "a sealed value is never sealed twice";
    // The two checks belong together: the same stored text opens under the key that sealed it, so
    // the empty result here comes from the differing key and not from a damaged text.
    EXPECT_EQ(SealedText::Open(stored), std::nullopt);
    EXPECT_EQ(SealedText::Open(otherKey, stored), CString(kLoginToken));
}

TEST_F(SaveGameLoginTokenTest, WithoutAKeyThePlainTokenIsDroppedNotKept)
{
    WriteGeneration([](SaveGame& game) { WriteLogin(game, StringFromCString(kLoginToken)); });
    // Set before the load, because loading is what seals. The source answers with an empty
    // optional, so Seal yields nothing and SealPlainAccessToken takes its branch that removes the
    // field.
    SealedText::SetKeySource([] { return std::optional<SealedText::Key>(); });

    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    const serialization::Object extra = LoginExtra(*loaded);
    // The field itself is gone, which shows that Unset succeeded and that the fallback of storing
    // an empty text was not used.
    EXPECT_FALSE(extra.HasField("accessToken"));
    EXPECT_EQ(extra.Get<double>("expirationDate"), kLoginExpiration);
    ASSERT_TRUE(loaded->Save());
    EXPECT_FALSE(HoldsToken(NewestGenerationBytes()));
}

TEST_F(SaveGameLoginTokenTest, SaveWithoutLoginDataGainsNone)
{
    // With the field removed, the first lookup in LoginTokenHolder gives an invalid handle, which
    // is passed on as it is; the token then reads as empty and nothing is written.
    WriteGeneration([](SaveGame& game) { game.GetRoot().Unset("login_data"); });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->GetRoot().HasField("login_data"));
}

// The view alone, over a database that holds nothing but the login fields: it
// seals a plain text token in its current place only; the older place is the
// migration's to move, and a sealed or non-text value is never rewritten.
TEST(SaveGameLoginToken, SealsOnlyAPlainTextTokenInItsCurrentPlace)
{
    SealedText::Key key {};
    key.fill(0x3c);
    // The lambda holds its own copy of the key, since the source is called later, each time a text
    // is sealed or opened without an explicit key.
    SealedText::SetKeySource([key] { return std::optional<SealedText::Key>(key); });
    const CString alreadySealed = *SealedText::Seal(key, "already-sealed");
    enum Place { kCurrent, kOlder };
    struct Case {
        const char* m_Name;
        Place m_Place;
        std::function<void(serialization::Object&)> m_Write;
        // What HoldsPlainAccessToken must answer before sealing; m_StillPlain is its expected
        // answer afterwards.
        bool m_HeldPlain;
        bool m_StillPlain;
    };
    // The second case stays plain because HoldsPlainAccessToken looks in both places while
    // SealPlainAccessToken writes to one. The last two are false from the start: a sealed text and
    // a number both count as no plain token.
    const Case cases[] = {
        { "plain text", kCurrent, [](serialization::Object& o) { o.Set("accessToken", StringFromCString(kLoginToken)); },
          true, false },
        { "plain in the older place", kOlder,
          [](serialization::Object& o) { o.Set("accessToken", StringFromCString(kLoginToken)); }, true, true },
        { "sealed", kCurrent, [&](serialization::Object& o) { o.Set("accessToken", StringFromCString(alreadySealed)); },
          false, false },
        { "a number", kCurrent, [](serialization::Object& o) { o.Set<int32_t>("accessToken", 7); }, false, false },
    };
    for (const Case& c : cases) {
        // A new database for each case, so that no field written by one case is found by the next.
        serialization::Database database;
        serialization::Object root = database.GetRoot();
        serialization::Object holder = c.m_Place == kCurrent ? root.GetOrCreateObject("login_data")
                                                                   .GetOrCreateObject("facebook")
                                                                   .GetOrCreateObject("extra")
                                                             : root.GetOrCreateObject("facebook_data");
        c.m_Write(holder);
        const serialization::FieldType typeBefore = holder.GetFieldType("accessToken");
        // The number case has no text to read; its value is compared as an integer further down.
        const CString before = typeBefore.m_Type == serialization::TYPE_INT32
                                   ? CString()
                                   : StringToCString(holder.Get<String>("accessToken"));

        SaveGameLoginToken token(database);
        EXPECT_EQ(token.HoldsPlainAccessToken(), c.m_HeldPlain) << c.m_Name;
        token.SealPlainAccessToken();
        EXPECT_EQ(token.HoldsPlainAccessToken(), c.m_StillPlain) << c.m_Name;

        EXPECT_EQ(holder.GetFieldType("accessToken").m_Type, typeBefore.m_Type) << c.m_Name;
        if (typeBefore.m_Type == serialization::TYPE_INT32) {
            EXPECT_EQ(holder.Get<int32_t>("accessToken", 0), 7) << c.m_Name;
            continue;
        }
        const CString after = StringToCString(holder.Get<String>("accessToken"));
        // Only the first case gets in here; the older place and the sealed value must come out
        // exactly as they went in.
        if (c.m_HeldPlain && !c.m_StillPlain) {
            EXPECT_TRUE(SealedText::IsSealed(after)) << c.m_Name;
            EXPECT_EQ(SealedText::Open(after), std::optional<CString>(kLoginToken)) << c.m_Name;
        } else {
            EXPECT_EQ(after, before) << c.m_Name;
        }
    }
    // This test has no fixture to reset the key source for it. The loop uses only EXPECT checks,
    // so a failed one still leads here.
    SealedText::SetKeySource(nullptr);
}

} // namespace
} // namespace qf::app::test
