// The game UI toolkit's string helper as the game's data and save code use
// it: the game's own text manager, holding its localised string tables and
// answering string ids with their texts, and the whole-number reading of a
// text.
#pragma once

#include "qf/String.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class StringHelper : public TextManager {
public:
    // The game's main string table, beside the header table.
    static constexpr const char* kHeaderTablePath = "/published/hdr.sb";
    static constexpr const char* kMainTablePath = "/published/strings.sb";

    // Made on first use: it starts with the engine text manager's tables
    // and then loads the header and main tables (a table that is not there
    // yet holds nothing until RefreshStringsWithDifferentVFS).
    static StringHelper& GetInstance();

    // True, with the text in `out`, when some table holds the id; false,
    // `out` untouched, otherwise.
    bool GetStringIfExists(const Symbol& id, String& out) const;
    // The text of the id; the empty text when no table holds it (or the
    // marked id when missing strings are shown).
    String GetLocalizedString(const Symbol& id) const;
    // Reads every table again from its path, after the mounts changed.
    void RefreshStringsWithDifferentVFS() { ReloadStringTables(); }

    // True, with the value in `out`, when `text` is a whole decimal number
    // (an optional sign, then digits only) within the 32-bit range; false,
    // `out` untouched, for anything else (empty, spaces, fractions, "1e3",
    // a number too large).
    static bool TryStringToInt(const char* text, int& out);

private:
    StringHelper();
};

} // namespace qf::app
