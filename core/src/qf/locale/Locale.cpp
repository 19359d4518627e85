// Locale table, language map and the saved choice of locale.
#include "qf/locale/Locale.h"

#include "qf/DataInputStream.h"
#include "qf/DataOutputStream.h"
#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

namespace qf {

const char* const kLocaleSavePath = "/var/locale";

// The language map and s_Current hold plain pointers into s_Locales, so growing or clearing the
// table invalidates both.
vnstl::vector<Locale> Locale::s_Locales;
vnstl::hash_map<CString, const Locale*, Locale::IdHash> Locale::s_Languages;
const Locale* Locale::s_Current = nullptr;
std::shared_ptr<serialization::Database> Locale::s_Database;

namespace {

// Off by default; turned on when choosing a locale needs explaining.
log::LogBuffer& LocaleLog()
{
    static log::LogBuffer s_Log("locale", &log::trace, false, false);
    return s_Log;
}

// A separator held as a character code in a numeric field. Anything else
// (absent, another kind, 0 or no character at all) keeps `builtIn`: a NUL or
// an invalid code would corrupt every formatted number.
int32_t ReadSeparator(const serialization::Object& record, const char* name, int32_t builtIn)
{
    if (!record.GetFieldType(name).IsNumeric())
        return builtIn;
    wchar_t code = 0;
    if (!record.Read(name, &code))
        return builtIn;
    // Widened to 64 bits so that the range check below works the same for a 16-bit or 32-bit
    // wchar_t, signed or not.
    const int64_t value = static_cast<int64_t>(code);
    // Accepts 1 to 0x10FFFF without the surrogates 0xD800 to 0xDFFF. The narrow space 0x202F
    // passes; 0 and 0xD800 give `builtIn`.
    if (value <= 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return builtIn;
    return static_cast<int32_t>(value);
}

CString ReadText(const serialization::Object& record, const char* name)
{
    CString text;
    record.Read(name, &text);
    return text;
}

} // namespace

Locale::Locale(const serialization::Object& record)
    : m_Id(ReadText(record, "localeid")),
      m_PlatformLanguage(ReadText(record, "zorb")),
      m_StringFolder(ReadText(record, "hal")),
      m_Record(record)
{
    record.Read("description", &m_Description);
    // A fresh object and not FormatOptions::Default, which may hold the separators of the locale
    // selected last.
    const FormatOptions builtIn;
    m_Options.m_DecimalSeparator = ReadSeparator(record, "decimal_separator", builtIn.m_DecimalSeparator);
    m_Options.m_GroupSeparator = ReadSeparator(record, "group_separator", builtIn.m_GroupSeparator);
    m_Options.m_HourMinuteSeparator = ReadSeparator(record, "hour_minute_separator", builtIn.m_HourMinuteSeparator);
    m_Options.m_MinuteSecondSeparator =
        ReadSeparator(record, "minute_second_separator", builtIn.m_MinuteSecondSeparator);
    m_Options.m_SecondMillisecondSeparator =
        ReadSeparator(record, "second_millisecond_separator", builtIn.m_SecondMillisecondSeparator);
    m_Options.m_GroupSize = 0;
    record.Read("group_size", &m_Options.m_GroupSize);
}

void Locale::Init(const CString& databasePath)
{
    // Makes a repeated Init start from nothing. Locale pointers obtained earlier are invalid from
    // here on.
    Shutdown();
    s_Database = std::make_shared<serialization::Database>(databasePath);
    if (s_Database->IsValid()) {
        const serialization::Object root = s_Database->GetRoot();
        const serialization::Array locales = root.GetArray("locales");
        for (int i = 0; i < locales.Size(); ++i) {
            const serialization::Object record = locales.GetObject(i);
            // An element that is no record cannot describe a locale.
            if (record.IsValid())
                s_Locales.emplace_back(record);
        }
        // The table is complete, so pointers into it stay put from here on.
        if (!s_Locales.empty()) {
            const serialization::Array languages = root.GetArray("languages");
            for (int i = 0; i < languages.Size(); ++i) {
                const serialization::Object entry = languages.GetObject(i);
                if (!entry.IsValid())
                    continue;
                // An entry naming an unknown locale is dropped, so the map holds no null pointers.
                // When a language occurs twice, the later entry wins.
                if (const Locale* locale = GetLocale(ReadText(entry, "localeid")))
                    s_Languages[ReadText(entry, "languageid")] = locale;
            }
        }
    }
    // Reached both for an unusable database and for one without a single valid record.
    if (s_Locales.empty()) {
        if (LocaleLog().IsEnabled())
            LocaleLog().GetStream() << "no locales in " << databasePath.c_str() << "; using the built-in locale\n";
        // InitDefault also releases the database just opened. Returning here means that the save
        // file is neither read nor written.
        InitDefault();
        return;
    }

    CString savedId;
    if (VFS* vfs = VFS::GetVFS()) {
        if (std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(kLocaleSavePath)) {
            DataInputStream data(*stream);
            String id;
            // A file too short for a whole string leaves savedId empty, which counts as nothing
            // saved.
            if (data.Read(id))
                savedId = StringToCString(id);
        }
    }
    // An empty saved id means nothing was saved, even if a record lacks an id.
    const Locale* chosen = savedId.empty() ? nullptr : GetLocale(savedId);
    if (!chosen)
        chosen = GetDefaultLocale();
    // The table isn't empty here, so `chosen` is not null. The choice is written to the save file
    // even when it came from the device's languages.
    SetLocale(chosen);
}

void Locale::InitDefault()
{
    Shutdown();
    Locale builtIn;
    builtIn.m_Id = "default";
    builtIn.m_StringFolder = "ENG_US";
    builtIn.m_Description = L"English";
    // Takes over whatever formatting defaults are in force, so a decimal comma set before the call
    // stays.
    builtIn.m_Options = FormatOptions::Default;
    s_Locales.push_back(builtIn);
    // Set directly and not through SetLocale, so the built-in id does not overwrite a saved
    // choice.
    s_Current = &s_Locales.front();
}

void Locale::Shutdown()
{
    // The pointers into the table go before the table, and the database goes last because the
    // locales hold records from it. FormatOptions::Default keeps the values of the last selected
    // locale.
    s_Current = nullptr;
    s_Languages.clear();
    s_Locales.clear();
    s_Database.reset();
}

const Locale* Locale::GetLocale()
{
    return s_Current;
}

const Locale* Locale::GetLocale(const CString& id)
{
    for (const Locale& locale : s_Locales)
        if (locale.m_Id == id)
            return &locale;
    return nullptr;
}

const vnstl::vector<Locale>& Locale::GetLocales()
{
    return s_Locales;
}

const Locale* Locale::GetDefaultLocale()
{
    if (const Platform* platform = Platform::GetPlatform()) {
        // Tried in order of preference: for "de" then "fr" with only "fr" mapped, the locale of
        // "fr" is returned.
        for (const String& language : platform->GetPreferredLanguages()) {
            auto found = s_Languages.find(StringToCString(language));
            if (found != s_Languages.end())
                return found->second;
        }
    }
    return s_Locales.empty() ? nullptr : &s_Locales.front();
}

void Locale::SetLocale(const Locale* locale)
{
    if (!locale)
        return;
    // Selected before anything is written, so the locale is current even if there is no file
    // system or the file can't be opened.
    SetLocaleNonPersistent(locale);
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    std::unique_ptr<IOutputStream> stream = vfs->OpenOutputStream(kLocaleSavePath);
    if (!stream)
        return;
    DataOutputStream data(*stream);
    // Written as a wide String because Init reads it back as one.
    data.Write(StringFromCString(locale->m_Id));
    stream->Close();
}

void Locale::SetLocaleNonPersistent(const Locale* locale)
{
    if (!locale)
        return;
    // The pointer is kept, not a copy, so the locale has to live until Shutdown or the next
    // selection. The options are copied.
    s_Current = locale;
    FormatOptions::Default = locale->m_Options;
}

} // namespace qf
