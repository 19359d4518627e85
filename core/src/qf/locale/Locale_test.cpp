// Locale table, language choice, saved choice and separators, with locale
// databases made by the test and mounted through the virtual file system.
#include "qf/locale/Locale.h"

#include "qf/DataInputStream.h"
#include "qf/Format.h"
#include "qf/IInputStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

#include "platform/posix/PosixFileSystem.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The fixture sets the process's language variables.
ZT_EACH_TEST_ALONE(LocaleTest);

namespace {

using qf::CString;
using qf::String;
using qf::serialization::FieldType;

const char* const kDatabasePath = "/published/data/locales.sb";

// A separator of 0 is written to the database as a real value, unlike -1, which lets a test store
// a NUL.
struct Record {
    const char* id;
    // Separators as character codes; -1 leaves the field out.
    int decimal = -1;
    int group = -1;
    int groupSize = -1;
};

struct Language {
    const char* language;
    const char* locale;
};

class LocaleTest : public testing::Test {
protected:
    // The directory and the mounts are made once for the suite; SetUp then only has to remove the
    // files inside them.
    static void SetUpTestSuite()
    {
        s_Root = zt::MakeTempDir("locale");
        std::filesystem::create_directories(s_Root + "/published/data");
        std::filesystem::create_directories(s_Root + "/var");
        auto files = std::make_shared<qf::PosixFileSystem>();
        qf::VFS::GetVFS()->Mount(files, (s_Root + "/published").c_str(), "/published");
        qf::VFS::GetVFS()->Mount(files, (s_Root + "/var").c_str(), "/var");
    }

    // Tests that run a table of cases call this again for each case, so it must work repeatedly.
    // Removing a file that isn't there is no error.
    void SetUp() override
    {
        std::filesystem::remove(s_Root + "/var/locale");
        std::filesystem::remove(s_Root + "/published/data/locales.sb");
        // Cleared so that the preferred languages come from LANGUAGE alone and not from the
        // machine that runs the test.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        setenv("LANGUAGE", "de:fr", 1);
        qf::FormatOptions::Default = qf::FormatOptions();
    }

    void TearDown() override
    {
        qf::Locale::Shutdown();
        // Locale::Shutdown leaves the formatting defaults as the last selected locale set them, so
        // they are put back here.
        qf::FormatOptions::Default = qf::FormatOptions();
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failed save ends only this
    // helper, and the calling test goes on.
    static void WriteDatabase(const std::vector<Record>& records, const std::vector<Language>& languages)
    {
        qf::serialization::Database database;
        qf::serialization::Object root = database.GetRoot();
        // The array is sized by the records given, so an empty list makes a valid database whose
        // locale table has no elements.
        qf::serialization::Array locales =
            root.GetOrCreateArray("locales", FieldType(qf::serialization::TYPE_OBJECT, 0), int(records.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            qf::serialization::Object record = locales.GetOrCreateObject(int(i));
            const Record& r = records[i];
            record.Set("localeid", CString(r.id));
            // Each text field gets a different value made from the id, so that mixed-up fields
            // show: "FRE_FR" gives "FR" here and "FRE_FR_strings" below.
            record.Set("zorb", CString(r.id).substr(0, 2));
            record.Set("hal", CString(r.id) + "_strings");
            record.Set("description", String(L"Name \u00e9 ") + qf::StringFromCString(r.id));
            if (r.decimal >= 0)
                record.Set("decimal_separator", r.decimal);
            if (r.group >= 0)
                record.Set("group_separator", r.group);
            if (r.groupSize >= 0)
                record.Set("group_size", r.groupSize);
        }
        qf::serialization::Array map =
            root.GetOrCreateArray("languages", FieldType(qf::serialization::TYPE_OBJECT, 0), int(languages.size()));
        for (size_t i = 0; i < languages.size(); ++i) {
            qf::serialization::Object entry = map.GetOrCreateObject(int(i));
            entry.Set("languageid", CString(languages[i].language));
            entry.Set("localeid", CString(languages[i].locale));
        }
        ASSERT_TRUE(database.Save(CString(kDatabasePath)));
    }

    static std::string SaveFile() { return zt::ReadFile(s_Root + "/var/locale"); }

    // The saved id as the locale reads it back: the data stream's wide-string read.
    static String ReadSavedId()
    {
        std::unique_ptr<qf::IInputStream> stream = qf::VFS::GetVFS()->OpenInputStream(qf::kLocaleSavePath);
        // The two marker texts tell a missing file from a truncated one in the message of a failed
        // comparison.
        if (!stream)
            return L"<none>";
        qf::DataInputStream data(*stream);
        String id;
        return data.Read(id) ? id : String(L"<short>");
    }

    // The expected bytes of a save file: the length in two bytes, low byte first, then the
    // characters. "ENG_US" gives 06 00 and six letters. This holds for plain ASCII ids, where each
    // character takes one byte.
    static std::string SaveBytes(const std::string& id)
    {
        std::string bytes;
        bytes += char(id.size() & 0xFF);
        bytes += char(id.size() >> 8);
        return bytes + id;
    }

    static std::string s_Root;
};

std::string LocaleTest::s_Root;

TEST_F(LocaleTest, ChoosesSavedThenPreferredThenFirstLocale)
{
    struct Case {
        const char* name;
        const char* preferred;     // LANGUAGE
        const char* saved;         // save file contents, null for none
        std::vector<Language> map;
        const char* expected;
    };
    // With "de:fr" and only "fr" mapped, "de" finds nothing and "fr" decides. ITA_IT is not in the
    // table, so its entry doesn't reach the map and the first locale, ENG_US, is chosen.
    const std::vector<Case> cases = {
        {"second preferred language maps", "de:fr", nullptr, {{"fr", "FRE_FR"}}, "FRE_FR"},
        {"first preferred language wins", "fr:de", nullptr, {{"de", "GER_DE"}, {"fr", "FRE_FR"}}, "FRE_FR"},
        {"later entry replaces earlier", "fr", nullptr, {{"fr", "FRE_FR"}, {"fr", "GER_DE"}}, "GER_DE"},
        {"entry naming no locale is skipped", "fr", nullptr, {{"fr", "ITA_IT"}}, "ENG_US"},
        {"no language matches", "ja:ko", nullptr, {{"fr", "FRE_FR"}}, "ENG_US"},
        {"saved id beats languages", "fr", "GER_DE", {{"fr", "FRE_FR"}}, "GER_DE"},
        {"unknown saved id", "fr", "XXX_XX", {{"fr", "FRE_FR"}}, "FRE_FR"},
        {"short save file", "fr", "", {{"fr", "FRE_FR"}}, "FRE_FR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the save file that the previous case's Init wrote, which would otherwise decide
        // this case. The old table needs no care, since Init empties it first.
        SetUp();
        setenv("LANGUAGE", c.preferred, 1);
        WriteDatabase({{"ENG_US"}, {"FRE_FR"}, {"GER_DE"}}, c.map);
        if (c.saved) {
            // The short file holds a single byte, less than the two-byte length that starts a
            // saved id. The read fails and the languages decide, as if nothing were saved.
            ASSERT_TRUE(zt::WriteFile(s_Root + "/var/locale",
                                      *c.saved ? SaveBytes(c.saved) : std::string("\x09", 1)));
        }
        qf::Locale::Init(kDatabasePath);
        // Three locales show that the database was really loaded; the built-in fallback would give
        // one.
        ASSERT_EQ(qf::Locale::GetLocales().size(), 3u);
        ASSERT_NE(qf::Locale::GetLocale(), nullptr);
        EXPECT_EQ(qf::Locale::GetLocale()->GetId(), CString(c.expected));
        // The choice is written back whatever its source.
        EXPECT_EQ(SaveFile(), SaveBytes(c.expected));
        // Checked both as raw bytes and through the data stream, so that a matching mistake in
        // writing and reading would still show.
        EXPECT_EQ(ReadSavedId(), qf::StringFromCString(c.expected));
    }
}

TEST_F(LocaleTest, ReadsRecordFields)
{
    // ENG_US comes first and no language is mapped, so Init selects and saves ENG_US. The check of
    // the save file further down relies on that.
    WriteDatabase({{"ENG_US"}, {"FRE_FR", ',', 0x202F, 3}}, {});
    qf::Locale::Init(kDatabasePath);
    const qf::Locale* french = qf::Locale::GetLocale("FRE_FR");
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->GetPlatformLanguage(), CString("FR"));
    EXPECT_EQ(french->GetStringFolder(), CString("FRE_FR_strings"));
    EXPECT_EQ(french->GetDescription(), String(L"Name \u00e9 FRE_FR"));
    EXPECT_TRUE(french->GetRecord().IsValid());
    EXPECT_EQ(french->GetOptions().m_DecimalSeparator, ',');
    // The code is larger than a byte, so this also shows that separators are not cut down to a
    // char.
    EXPECT_EQ(french->GetOptions().m_GroupSeparator, 0x202F);
    EXPECT_EQ(french->GetOptions().m_GroupSize, 3);
    // Ids are matched exactly: neither another case nor a mere prefix finds the locale.
    EXPECT_EQ(qf::Locale::GetLocale("fre_fr"), nullptr);
    EXPECT_EQ(qf::Locale::GetLocale("FRE"), nullptr);

    qf::Locale::SetLocaleNonPersistent(french);
    // The same object, not an equal copy: the current locale is a pointer into the table.
    EXPECT_EQ(qf::Locale::GetLocale(), french);
    EXPECT_EQ(qf::FormatOptions::Default.m_DecimalSeparator, ',');
    EXPECT_EQ(SaveFile(), SaveBytes("ENG_US")); // untouched by the non-persistent choice
    qf::Locale::SetLocale(french);
    EXPECT_EQ(SaveFile(), SaveBytes("FRE_FR"));
}

TEST_F(LocaleTest, MissingOrUnusableSeparatorsKeepBuiltInValues)
{
    // Separators absent, 0, or of a non-numeric kind must not reach number
    // text as NUL; the group size alone defaults to 0 (no grouping).
    WriteDatabase({{"ENG_US"}, {"ZERO", 0, 0, 4}}, {});
    {
        // A separator stored as text is a field of another kind: absent.
        qf::serialization::Database database(CString(kDatabasePath), qf::serialization::Database::kLoadCopy);
        // Changes the file just written. The inner block closes this database before Init opens
        // the same path.
        ASSERT_TRUE(database.IsValid());
        // Element 0 is ENG_US, the first record given to WriteDatabase.
        qf::serialization::Object record = database.GetRoot().GetArray("locales").GetObject(0);
        record.Set("hour_minute_separator", CString("h"));
        ASSERT_TRUE(database.Save(CString(kDatabasePath)));
    }
    qf::Locale::Init(kDatabasePath);
    const qf::FormatOptions builtIn;
    struct Case {
        const char* id;
        int32_t decimal;
        int32_t group;
        int32_t groupSize;
    };
    // ENG_US lacks both fields and ZERO holds 0 in them, and the two must end up the same. The
    // group size 4 shows that a usable number in the same record is still read.
    const Case cases[] = {
        {"ENG_US", builtIn.m_DecimalSeparator, builtIn.m_GroupSeparator, 0},
        {"ZERO", builtIn.m_DecimalSeparator, builtIn.m_GroupSeparator, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const qf::Locale* locale = qf::Locale::GetLocale(c.id);
        ASSERT_NE(locale, nullptr);
        const qf::FormatOptions& options = locale->GetOptions();
        EXPECT_EQ(options.m_DecimalSeparator, c.decimal);
        EXPECT_EQ(options.m_GroupSeparator, c.group);
        EXPECT_EQ(options.m_GroupSize, c.groupSize);
        // For ENG_US this is the field stored as the text "h" above; for ZERO it is simply absent.
        EXPECT_EQ(options.m_HourMinuteSeparator, builtIn.m_HourMinuteSeparator);
        EXPECT_EQ(options.m_MinuteSecondSeparator, builtIn.m_MinuteSecondSeparator);
        EXPECT_EQ(options.m_SecondMillisecondSeparator, builtIn.m_SecondMillisecondSeparator);
    }
    // Selecting the locale copies its options into the formatting defaults, which the Format call
    // below uses because it is given none.
    qf::Locale::SetLocale(qf::Locale::GetLocale("ENG_US"));
    const CString text = qf::Format(CString("{0:f2}"), 1234.5f);
    EXPECT_EQ(text.find('\0'), CString::npos);
    // The group size of ENG_US is 0, so the thousands are not separated: "1234.50".
    EXPECT_EQ(text, CString("1234.50"));
}

TEST_F(LocaleTest, FallsBackToBuiltInLocale)
{
    struct Case {
        const char* name;
        const char* fileBytes; // null: no database file
    };
    const Case cases[] = {
        {"no database", nullptr},
        {"not a database", "garbage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.fileBytes) {
            ASSERT_TRUE(zt::WriteFile(s_Root + "/published/data/locales.sb", c.fileBytes));
        }
        // Set after SetUp has reset the defaults. The built-in locale copies the defaults in
        // force, so the comma must turn up in its options below.
        qf::FormatOptions::Default.m_DecimalSeparator = ',';
        qf::Locale::Init(kDatabasePath);
        // Exactly one locale, also in the second round, because Init clears the table left by the
        // first.
        ASSERT_EQ(qf::Locale::GetLocales().size(), 1u);
        const qf::Locale* locale = qf::Locale::GetLocale();
        ASSERT_NE(locale, nullptr);
        EXPECT_EQ(locale->GetId(), CString("default"));
        EXPECT_EQ(locale->GetStringFolder(), CString("ENG_US"));
        EXPECT_EQ(locale->GetDescription(), String(L"English"));
        EXPECT_EQ(locale->GetOptions().m_DecimalSeparator, ',');
        // The built-in locale was not read from a database, so it has no record behind it.
        EXPECT_FALSE(locale->GetRecord().IsValid());
    }
    // A database without locales is no better than none.
    WriteDatabase({}, {{"fr", "FRE_FR"}});
    // The language entry can't help: with an empty table Init doesn't even read the map and goes
    // straight to the built-in locale.
    qf::Locale::Init(kDatabasePath);
    ASSERT_NE(qf::Locale::GetLocale(), nullptr);
    EXPECT_EQ(qf::Locale::GetLocale()->GetId(), CString("default"));

    qf::Locale::Shutdown();
    // Shutdown leaves no locale selected, not even the built-in one, so the current locale has to
    // be checked for null after it.
    EXPECT_EQ(qf::Locale::GetLocale(), nullptr);
    EXPECT_TRUE(qf::Locale::GetLocales().empty());
}

} // namespace
