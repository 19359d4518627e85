// The player's language and region: the table of locales from the locale
// database, the mapping of the device's languages onto it, and the choice
// kept in a small save file. Selecting a locale makes its separators the
// defaults of all text formatting.
#pragma once

#include "qf/Format.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "qf/serialization/Object.h"

#include <memory>
#include <string_view>

namespace qf {

namespace serialization {
class Database;
}

// Where the chosen locale's id is kept (a virtual path).
extern const char* const kLocaleSavePath;

class Locale {
public:
    Locale() = default;
    // Reads a record of the locale database. Absent strings are empty and an
    // absent group size is 0; an absent (or unusable) separator keeps the
    // built-in value of the formatting options, so no NUL reaches text.
    explicit Locale(const serialization::Object& record);

    // Loads the locale database at `databasePath`, builds the table and the
    // language map, and selects the saved locale or the device's default.
    // Without a usable database (or without locales) it is InitDefault.
    static void Init(const CString& databasePath);
    // A table of one built-in English locale, made current.
    static void InitDefault();
    // Empties the table and the language map and releases the database.
    static void Shutdown();

    // The current locale; null before Init.
    static const Locale* GetLocale();
    // The first locale of the table with exactly this id, or null.
    static const Locale* GetLocale(const CString& id);
    static const vnstl::vector<Locale>& GetLocales();
    // The locale of the device's most preferred language that the database
    // maps, else the first of the table (null for an empty table).
    static const Locale* GetDefaultLocale();
    // Makes `locale` current, makes its options the formatting defaults and
    // saves its id (a failed write is ignored). Null changes nothing.
    static void SetLocale(const Locale* locale);
    // The same without saving.
    static void SetLocaleNonPersistent(const Locale* locale);

    const CString& GetId() const { return m_Id; }
    const CString& GetPlatformLanguage() const { return m_PlatformLanguage; }
    const CString& GetStringFolder() const { return m_StringFolder; }
    const String& GetDescription() const { return m_Description; }
    const FormatOptions& GetOptions() const { return m_Options; }
    // Valid only while the locale database is loaded; empty for the built-in locale.
    const serialization::Object& GetRecord() const { return m_Record; }

private:
    struct IdHash {
        size_t operator()(const CString& id) const { return std::hash<std::string_view>()(std::string_view(id)); }
    };

    CString m_Id;
    CString m_PlatformLanguage;
    CString m_StringFolder;
    String m_Description;
    FormatOptions m_Options;
    serialization::Object m_Record;

    static vnstl::vector<Locale> s_Locales;
    static vnstl::hash_map<CString, const Locale*, IdHash> s_Languages;
    static const Locale* s_Current;
    static std::shared_ptr<serialization::Database> s_Database;
};

} // namespace qf
