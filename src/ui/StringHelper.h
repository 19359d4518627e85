// The game's single source of interface text: its own text manager holding
// the localised string tables, the localisation of layout widgets and text
// nodes, the switch of the game's language, and the localised text of
// numbers, clock times, weekday sets and durations. Game thread only.
#pragma once

#include "qf/String.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new {
class Text;
namespace layouts {
class Widget;
}
} // namespace qf::scene2d_new

namespace qf::app {

class StringHelper : public TextManager {
public:
    static constexpr const char* kLocaleDatabasePath = "/published/data/locales.sb";
    // The game's main string table, beside the header table.
    static constexpr const char* kHeaderTablePath = "/published/hdr.sb";
    static constexpr const char* kMainTablePath = "/published/strings.sb";

    // The identifier of a weekday's text: the weekday table's field `key`
    // ("description" or "short_description") of the day whose flag is
    // among `dayFlags`; empty when none.
    using DaySymbolFunction = Symbol (*)(const char* key, int dayFlags);

    // Made on first use and released by the ordered system shutdown (or at
    // process exit); not to be asked for after that shutdown.
    static StringHelper& GetInstance();

    // The game definitions install the weekday look-up (null removes it;
    // without one every weekday has the empty identifier).
    static void InstallDaySymbolFunction(DaySymbolFunction function);

    // True, with the text in `out`, when some table holds the id; false,
    // `out` untouched, otherwise.
    bool GetStringIfExists(const Symbol& id, String& out) const;
    // The text of the id; the empty text when no table holds it (or the
    // marked id when missing strings are shown).
    String GetLocalizedString(const Symbol& id) const;

    // Sends the widget the localise event carrying this instance, so that it
    // and its children resolve their string identifiers here.
    void LocalizeWidget(const std::shared_ptr<scene2d_new::layouts::Widget>& widget) const;
    // Gives the text node the identifier and resolves it at once.
    void SetTextNodeString(const std::shared_ptr<scene2d_new::Text>& node, const Symbol& id) const;

    // Switches the game language to the locale of that id: made current and
    // saved (and the platform SDK told) with `persist`, only made current
    // without; then the application mounts the language's content and
    // reloads these tables. An unknown id changes nothing.
    void SetLocale(const CString& localeId, bool persist);
    // Reads every table again from its path, after the mounts changed.
    void RefreshStringsWithDifferentVFS() { ReloadStringTables(); }

    // Reads the text from its end: a digit at position p (counting every
    // character from the end) adds digit * 10^p, a "-" negates what has been
    // read so far, anything else fails. True, with the value in `out`, when
    // every character was a digit or "-" and the value lies in int's range
    // (the empty text is 0); false and 0 otherwise, however long the text.
    static bool TryStringToInt(const char* text, int& out);

    // The text of `format` with "{0}" the value.
    String IntToString(int value, const Symbol& format) const;
    // The positive format with the value, or the negative one with its
    // magnitude.
    String IntToSignedString(int value) const;
    // The fraction as a whole percentage, 0 to 100 (not a number gives 0).
    String FloatToPercentString(float fraction) const;
    // The clock time in 12-hour form with its AM or PM text.
    String TimeToString(int hour, int minute) const;
    // A shift between two clock times given in minutes since midnight.
    String WorkHoursToString(int start, int end) const;
    // The weekday names of the set bits, lowest first, each after the
    // separator text except the name of bit 0.
    String DayFlagsToString(int dayMask, bool shortNames) const;

    // Durations in whole seconds: the largest unit that fits (whole days
    // only when the hour part is 0), in long or short form.
    String TimerString(int seconds) const;
    String TimerStringShort(int seconds) const;
    // Hours, minutes and seconds in one format when at least an hour, else
    // minutes and seconds, else seconds.
    String TimerStringSingleCharFormat(int seconds) const;
    // Every non-zero unit down to the minute (seconds too below ten minutes
    // when there are no days or hours), each followed by a space.
    String TimerStringComplete(int seconds) const;
    // Hours (days folded in), minutes and seconds; from `dayLimit` days on,
    // the largest unit only.
    String TimerStringHMS(int seconds, int dayLimit) const;
    // The largest units, at most `units` of them, separated by spaces.
    String TimerStringLimitedHighestDenominations(int seconds, int units) const;

protected:
    // Copies the engine text manager's tables, initialises the locales,
    // tells the platform SDK the language and loads the header and main
    // tables, in this order.
    StringHelper();

private:
    String TimerStringOfForm(int seconds, bool shortForm) const;
    // The text of `id` with "{0}" the value.
    String FormatInt(const char* id, int value) const;
};

} // namespace qf::app
