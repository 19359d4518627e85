// The social overlay's texts by string key: a key is an index into the fixed
// table of 438 key names, looked up in the string table of the overlay's
// language, the one the game last gave the SDK. One table is loaded at a
// time; it changes only when another language id is set.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qf {
class StringTable;
}

namespace zorb {

class KOTAN_StringManager {
public:
    static constexpr int kKeyCount = 438;
    // Where each language's table is published.
    static constexpr const char* kEnglishTablePath = "/published/strings/en/kotan.sb";
    static constexpr const char* kFrenchTablePath = "/published/strings/fr/kotan.sb";

    // Made on first use (language 0, no table), which then sets the language
    // of the SDK's current code. Main thread only, like every operation.
    static KOTAN_StringManager* getSharedInstance();
    // Sets the language of the SDK's current code; nothing before the
    // instance exists. The SDK calls it with every new code and the overlay
    // each time it opens.
    static void resetLanguage();
    // The language id of a code: exact, case-sensitive, whole codes ("fr" 3,
    // "pt" 11); any other code 2 (English).
    static int languageIdOfCode(std::string_view code);
    // The table resource of a language id ("French Text"); "English Text"
    // for every id outside 1-11.
    static const char* tableNameOfLanguage(int id);
    // The key's name; null for a key outside 0-437.
    static const char* keyName(int key);

    // Loads the id's table unless it is the id loaded already. English is
    // read for 0, for an id outside 1-11 and for a language this game ships
    // no table of; the id itself is recorded. A table that cannot be read
    // gives English's, else none.
    void setLanguage(int id);
    int getLanguage() const { return mCurrentLanguage; }

    // The key's text; empty when the table has none (or the key is outside
    // 0-437, which is logged once per call as an error).
    std::string getStringWithKey(int key);
    // The key's text with every occurrence of `placeholder` replaced by
    // `value` (none counts as empty, with a debug line); the text unchanged
    // without the placeholder; none when the table has no entry for the key.
    std::optional<std::string> getStringWithKeyAndData(int key, const std::string& placeholder,
                                                       const std::optional<std::string>& value);
    // The text of a key name outside the key table (the logo's own texts);
    // empty when the table has none.
    std::string getStringWithKeyName(const std::string& name);

    KOTAN_StringManager();
    ~KOTAN_StringManager();
    KOTAN_StringManager(const KOTAN_StringManager&) = delete;
    KOTAN_StringManager& operator=(const KOTAN_StringManager&) = delete;

private:
    // The entry of `name`: none when the table (or the entry) is missing.
    std::optional<std::string> lookUp(const char* name) const;

    int mCurrentLanguage = 0;
    std::unique_ptr<qf::StringTable> mLanguageDic;
};

} // namespace zorb
