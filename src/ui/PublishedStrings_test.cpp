// The published locale table and string tables as the game reads them:
// every text that start-up shows resolves in each language with the number
// of placeholders its callers fill, numbers and clock times follow each
// locale's separators, and the English copies answer at the root.
#include "ui/StringHelper.h"

#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Format.h"
#include "qf/Path.h"
#include "qf/VFS.h"
#include "qf/locale/Locale.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>

// A test sets the process's preferred languages (LANGUAGE).
ZT_EACH_TEST_ALONE(PublishedStringsTest);

namespace {

const char* const kPublishedLocalesPath = "/published/data/locales.sb";
// French stands in as English with this marker until it is translated.
const char* const kUntranslatedMarker = "[fr] ";

// The start-up ids and their placeholder counts, from the content contract
// (rows of "ID": {"placeholders": count, "used_by": ...} under "strings").
std::map<std::string, int> ReadStartupContract()
{
    const std::string text = zt::ReadFile(std::string(ZT_CONTENT_SOURCE_DIR) + "/contracts/strings.json");
    std::map<std::string, int> rows;
    const std::regex row("\"([A-Z][A-Z0-9_]*)\"\\s*:\\s*\\{\\s*\"placeholders\"\\s*:\\s*([0-9]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        rows[(*it)[1].str()] = std::stoi((*it)[2].str());
    return rows;
}

// How many of the indices 0-9 the text has a placeholder for, as the
// formatter finds them.
int CountPlaceholders(const qf::String& text)
{
    int count = 0;
    for (int index = 0; index <= 9; ++index) {
        if (qf::internal::GetReplacePosition(text, index, 0).m_Position >= 0)
            ++count;
    }
    return count;
}

// True when the text has a letter outside its placeholders: such texts say
// something in a language, the others (formats, separators) do not.
bool HasWords(const qf::String& text)
{
    const std::wregex placeholder(L"\\{[0-9](:[^}]*)?\\}");
    const std::wstring words = std::regex_replace(std::wstring(text.c_str()), placeholder, L"");
    for (wchar_t c : words) {
        if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))
            return true;
    }
    return false;
}

class PublishedStringsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Contract = ReadStartupContract();
        ASSERT_FALSE(m_Contract.empty()) << "no rows in the strings contract";
        MountLanguage("");
        qf::Locale::Init(kPublishedLocalesPath);
    }

    void TearDown() override
    {
        qf::Locale::Shutdown();
        qf::FormatOptions::Default = qf::FormatOptions();
        qf::VFS::GetVFS()->Clear();
        qf::app::StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    }

    // The published tree, then the string folder of one language over it,
    // as the game mounts them; no folder for "".
    static void MountLanguage(const std::string& stringFolder)
    {
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto files = std::make_shared<qf::PosixFileSystem>();
        vfs->Clear();
        vfs->Mount(files, ZT_PUBLISHED_CONTENT_DIR, "/published");
        if (!stringFolder.empty()) {
            const std::string folder = std::string(ZT_PUBLISHED_CONTENT_DIR) + "/strings/" + stringFolder;
            vfs->Mount(files, qf::CString(folder.c_str()), "/published");
        }
        qf::app::StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    }

    // Every start-up text of the language whose string folder is mounted.
    std::map<std::string, qf::String> ReadStartupTexts() const
    {
        std::map<std::string, qf::String> texts;
        for (const auto& [id, count] : m_Contract) {
            qf::String text;
            if (qf::app::StringHelper::GetInstance().GetStringIfExists(qf::app::Symbol(id.c_str()), text))
                texts[id] = text;
        }
        return texts;
    }

    static const qf::Locale* FindLocale(const char* id)
    {
        const qf::Locale* locale = qf::Locale::GetLocale(qf::CString(id));
        EXPECT_NE(locale, nullptr) << "no locale " << id;
        return locale;
    }

    std::map<std::string, int> m_Contract;
};

TEST_F(PublishedStringsTest, EveryStartupIdResolvesInEachLanguageWithItsPlaceholders)
{
    ASSERT_EQ(qf::Locale::GetLocales().size(), 2u);
    std::map<std::string, qf::String> english;
    for (const qf::Locale& locale : qf::Locale::GetLocales()) {
        const std::string folder = locale.GetStringFolder().c_str();
        SCOPED_TRACE("locale " + std::string(locale.GetId().c_str()) + ", folder " + folder);
        MountLanguage(folder);
        const std::map<std::string, qf::String> texts = ReadStartupTexts();
        for (const auto& [id, count] : m_Contract) {
            const auto found = texts.find(id);
            if (found == texts.end()) {
                ADD_FAILURE() << id << " is missing";
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << id;
            EXPECT_EQ(CountPlaceholders(found->second), count) << id;
        }
        if (locale.GetId() == qf::CString("en")) {
            english = texts;
            continue;
        }
        // Until translated, a text in words is the English one behind the
        // marker; a text without words is the English one unchanged.
        for (const auto& [id, text] : texts) {
            const qf::String& source = english[id];
            const qf::String expected =
                HasWords(source) ? qf::StringFromCString(kUntranslatedMarker) + source : source;
            EXPECT_EQ(text, expected) << id;
        }
    }
    EXPECT_FALSE(english.empty()) << "the English locale comes first";
}

TEST_F(PublishedStringsTest, TheRootCopiesAnswerInEnglishBeforeALanguageIsMounted)
{
    // Start-up reads its tables before it mounts a language's folder: the
    // published root holds the English tables for that time.
    MountLanguage("");
    const std::map<std::string, qf::String> root = ReadStartupTexts();
    MountLanguage("en");
    const std::map<std::string, qf::String> english = ReadStartupTexts();
    EXPECT_EQ(english.size(), m_Contract.size());
    EXPECT_EQ(root.size(), english.size());
    for (const auto& [id, text] : english) {
        const auto found = root.find(id);
        if (found == root.end())
            ADD_FAILURE() << id << " has no root copy";
        else
            EXPECT_TRUE(found->second == text) << id << " differs from its English text";
    }
}

TEST_F(PublishedStringsTest, NumbersAndClockTimesFollowEachLocalesSeparators)
{
    struct Case {
        const char* m_Locale;
        const wchar_t* m_Number;     // 1234567 through the number format
        const wchar_t* m_Signed;     // -4200 through the negative format
        const wchar_t* m_Time;       // 9:05 in the morning
        const wchar_t* m_Countdown;  // 1 h 2 min 3 s as one-letter units
        const wchar_t* m_Percent;    // 42 through the percent format
        wchar_t m_Decimal;
    };
    const Case cases[] = {
        { "en", L"1,234,567", L"-4,200", L"9:05 AM", L"1h 02m 03s", L"42%", L'.' },
        { "fr", L"1\u00a0234\u00a0567", L"-4\u00a0200", L"9:05 [fr] AM", L"[fr] 1h 02m 03s", L"42%", L',' },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Locale);
        const qf::Locale* locale = FindLocale(c.m_Locale);
        ASSERT_NE(locale, nullptr);
        qf::Locale::SetLocaleNonPersistent(locale);
        MountLanguage(locale->GetStringFolder().c_str());
        const qf::app::StringHelper& strings = qf::app::StringHelper::GetInstance();
        auto text = [&strings](const char* id) { return strings.GetLocalizedString(qf::app::Symbol(id)); };

        EXPECT_EQ(locale->GetOptions().m_DecimalSeparator, static_cast<int32_t>(c.m_Decimal));
        EXPECT_EQ(qf::Format(text("STRING_NUMBER_FORMAT"), 1234567), qf::String(c.m_Number));
        EXPECT_EQ(qf::Format(text("STRING_FORMAT_NEGATIVE"), 4200), qf::String(c.m_Signed));
        EXPECT_EQ(qf::Format(text("STRING_TIME_FORMAT"), 9, 5, text("STRING_TIME_AM")), qf::String(c.m_Time));
        EXPECT_EQ(qf::Format(text("STRING_TIMER_SINGLECHAR_H"), 1, 2, 3), qf::String(c.m_Countdown));
        EXPECT_EQ(qf::Format(text("STRING_PERCENT_FORMAT"), 42), qf::String(c.m_Percent));
    }
}

TEST_F(PublishedStringsTest, ThePlatformsLanguagesChooseTheirLocale)
{
    struct Case {
        const char* m_Preferred;  // the user's languages, first preferred
        const char* m_Locale;
        const wchar_t* m_Description;  // as the language menu shows it
    };
    const Case cases[] = {
        { "fr_CA.UTF-8", "fr", L"Fran\u00e7ais" },
        { "de:fr_BE", "fr", L"Fran\u00e7ais" },
        { "en_GB:fr", "en", L"English" },
        { "pt_BR", "en", L"English" },  // no locale for it: the table's first
    };
    const char* const saved = std::getenv("LANGUAGE");
    const std::string savedLanguage = saved ? saved : "";
    for (const Case& c : cases) {
        setenv("LANGUAGE", c.m_Preferred, 1);
        const qf::Locale* chosen = qf::Locale::GetDefaultLocale();
        ASSERT_NE(chosen, nullptr) << c.m_Preferred;
        EXPECT_EQ(chosen->GetId(), qf::CString(c.m_Locale)) << c.m_Preferred;
        // The locale's own string folder and platform code go with it.
        EXPECT_EQ(chosen->GetStringFolder(), qf::CString(c.m_Locale)) << c.m_Preferred;
        EXPECT_EQ(chosen->GetPlatformLanguage(), qf::CString(c.m_Locale)) << c.m_Preferred;
        EXPECT_EQ(chosen->GetDescription(), qf::String(c.m_Description)) << c.m_Preferred;
    }
    if (saved)
        setenv("LANGUAGE", savedLanguage.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

} // namespace
