// The social overlay's localised texts by key, from its own string table in
// the published content (the language's copy, as the game mounts it). The
// overlay's screens replace this reader with theirs.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qf {
class StringTable;
}

namespace zorb {

class KOTAN_StringManager {
public:
    // Where the overlay's table is published; the mounted language folder
    // provides its translation.
    static constexpr const char* kTablePath = "/published/kotan.sb";

    static KOTAN_StringManager* getSharedInstance();

    // The key's text in UTF-8; empty when the table has none (or no table
    // could be read). Main thread only.
    std::string getStringWithKey(const std::string& key);
    // The same by the overlay's key number; a number without a text id
    // gives an empty text.
    std::string getStringWithKey(int key);
    // The key's text with every occurrence of `placeholder` replaced by
    // `value` (none counts as empty); unchanged without the placeholder.
    std::string getStringWithKeyAndData(int key, const std::string& placeholder,
                                        const std::optional<std::string>& value);
    // The text id of an overlay key number; empty for a number not used.
    static const char* stringIdOfKey(int key);
    // The language changed: the table is read again at the next look-up.
    void resetLanguage();

    KOTAN_StringManager();
    ~KOTAN_StringManager();
    KOTAN_StringManager(const KOTAN_StringManager&) = delete;
    KOTAN_StringManager& operator=(const KOTAN_StringManager&) = delete;

private:
    std::unique_ptr<qf::StringTable> m_Table;
};

} // namespace zorb
