// The social login's token at rest: a plain token found in a save is sealed
// by loading, so that neither the next generation's bytes nor a reader of the
// save file see it; it opens again under this device's key, nowhere else.
#include "savegame/SaveGameTestSupport.h"

#include "qf/SealedText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qf::app::test {
namespace {

const char kLoginToken[] = "EAAB-known-social-token-7f3a9c";
const double kLoginExpiration = 1.7e9;

// The token as a database may store text: UTF-8, UTF-16 or UTF-32.
bool HoldsToken(const std::string& bytes)
{
    const std::string narrow = kLoginToken;
    std::string utf16;
    std::string utf32;
    for (char c : narrow) {
        utf16 += std::string { c, '\0' };
        utf32 += std::string { c, '\0', '\0', '\0' };
    }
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
        SealedText::SetKeySource(nullptr);
        SaveGameTest::TearDown();
    }

    // The generation the last save completed, as its file holds it.
    std::string NewestGenerationBytes() const
    {
        const int generation = SaveGame::GetSafeSaveFile().GetCurrentGeneration();
        return zt::ReadFile(Folder("content") + "/" + std::to_string(generation));
    }
};

TEST_F(SaveGameLoginTokenTest, PlainTokenIsSealedByLoadingAndNeverWrittenAgain)
{
    WriteGeneration([](SaveGame& game) { WriteLogin(game, StringFromCString(kLoginToken)); });
    ASSERT_TRUE(HoldsToken(NewestGenerationBytes())) << "the old save holds it in the clear";

    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->Save());
    EXPECT_FALSE(HoldsToken(NewestGenerationBytes()));
    {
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
    EXPECT_EQ(SealedText::Open(stored), CString(kLoginToken));
    // Not secret: the expiry stays as it was, and so does the login.
    EXPECT_EQ(extra.Get<double>("expirationDate"), kLoginExpiration);
    EXPECT_TRUE(again->GetCloud().GetLoginData().GetObject("facebook").Get<bool>("logged_in"));
}

TEST_F(SaveGameLoginTokenTest, TokenSealedUnderAnotherKeyOpensToNothingAndTheSaveLoads)
{
    SealedText::Key otherKey;
    otherKey.fill(0x5a);
    const CString sealed = *SealedText::Seal(otherKey, kLoginToken);
    WriteGeneration([&sealed](SaveGame& game) { WriteLogin(game, StringFromCString(sealed)); });

    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    const CString stored = StringToCString(LoginExtra(*loaded).Get<String>("accessToken"));
    EXPECT_EQ(stored, sealed) << "a sealed value is never sealed twice";
    EXPECT_EQ(SealedText::Open(stored), std::nullopt);
    EXPECT_EQ(SealedText::Open(otherKey, stored), CString(kLoginToken));
}

TEST_F(SaveGameLoginTokenTest, WithoutAKeyThePlainTokenIsDroppedNotKept)
{
    WriteGeneration([](SaveGame& game) { WriteLogin(game, StringFromCString(kLoginToken)); });
    SealedText::SetKeySource([] { return std::optional<SealedText::Key>(); });

    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    const serialization::Object extra = LoginExtra(*loaded);
    EXPECT_FALSE(extra.HasField("accessToken"));
    EXPECT_EQ(extra.Get<double>("expirationDate"), kLoginExpiration);
    ASSERT_TRUE(loaded->Save());
    EXPECT_FALSE(HoldsToken(NewestGenerationBytes()));
}

TEST_F(SaveGameLoginTokenTest, SaveWithoutLoginDataGainsNone)
{
    WriteGeneration([](SaveGame& game) { game.GetRoot().Unset("login_data"); });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->GetRoot().HasField("login_data"));
}

} // namespace
} // namespace qf::app::test
