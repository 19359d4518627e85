// The string helper's tables, look-ups, language switch, number reading and
// the formatting of numbers, clock times, weekdays and durations.
#include "ui/StringHelper.h"

#include "game/IGameApplication.h"
#include "qf/Format.h"
#include "qf/SystemShutdownItem.h"
#include "qf/locale/Locale.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/Widget.h"
#include "zorb/SetLanguage.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>

namespace qf::app {

namespace {

constexpr int kStringSecondsPerMinute = 60;
constexpr int kStringSecondsPerHour = 3600;
constexpr int kStringSecondsPerDay = 86400;

// Null until InstallDaySymbolFunction stores a function; DayFlagsToString checks for null before
// calling it.
std::atomic<StringHelper::DaySymbolFunction> s_DaySymbolFunction { nullptr };

// Returns by value, so the helper starts from the engine manager's state at the time of the call,
// or from a default-constructed manager when the engine has none.
TextManager EngineTextManagerCopy()
{
    const TextManager* engine = TextManager::GetInstance();
    return engine ? *engine : TextManager();
}

void TellPlatformLanguage()
{
    if (const Locale* locale = Locale::GetLocale())
        zorb::SetLanguage(locale->GetPlatformLanguage().c_str());
}

// Takes the text by value, so the caller's pattern keeps its placeholder. TimerStringComplete
// depends on this, as it fills the same pattern once per unit.
template <class T>
String ReplacePlaceholder(String text, int index, const T& value)
{
    qf::internal::Replace(FormatOptions::Default, text, index, value);
    return text;
}

// Appends `unit`, after one space when the text is not empty.
void AppendSpacedUnit(String& text, const String& unit)
{
    if (!text.empty())
        text += L' ';
    text += unit;
}

} // namespace

StringHelper::StringHelper() : TextManager(EngineTextManagerCopy())
{
    // The locale database must be initialised before TellPlatformLanguage asks for the current
    // locale; with no locale that call does nothing.
    Locale::Init(kLocaleDatabasePath);
    TellPlatformLanguage();
    LoadStringTable(kHeaderTablePath);
    LoadStringTable(kMainTablePath);
}

StringHelper& StringHelper::GetInstance()
{
    // Built on the first call, so that call also pays for the locale set-up and the loading of
    // both tables.
    static SystemShutdownPointer<StringHelper> s_StringHelper(new StringHelper());
    return *s_StringHelper.Get();
}

void StringHelper::InstallDaySymbolFunction(DaySymbolFunction function)
{
    s_DaySymbolFunction.store(function);
}

bool StringHelper::GetStringIfExists(const Symbol& id, String& out) const
{
    // The qualified name picks the base class look-up, which takes the raw symbol, instead of
    // calling this overload again.
    return TextManager::GetStringIfExists(id.GetSymbol(), out);
}

String StringHelper::GetLocalizedString(const Symbol& id) const
{
    return GetString(id.GetSymbol());
}

void StringHelper::LocalizeWidget(const std::shared_ptr<scene2d_new::layouts::Widget>& widget) const
{
    if (widget)
        widget->SendEvent(scene2d_new::layouts::LocalizeLayoutEvent(this));
}

void StringHelper::SetTextNodeString(const std::shared_ptr<scene2d_new::Text>& node, const Symbol& id) const
{
    if (!node)
        return;
    // The id goes in before the event is sent, so the node already holds it when it is told to
    // localize with this helper.
    node->SetLocalizedText(id.GetSymbol());
    node->SendEvent(scene2d_new::layouts::LocalizeLayoutEvent(this));
}

// An id without a locale changes nothing. Otherwise the locale is switched first and the
// application remounts afterwards, so the mounts are set up with the new locale already current.
void StringHelper::SetLocale(const CString& localeId, bool persist)
{
    const Locale* locale = Locale::GetLocale(localeId);
    if (!locale)
        return;
    if (persist) {
        Locale::SetLocale(locale);
        TellPlatformLanguage();
    } else {
        // This path does not call TellPlatformLanguage, so the platform keeps the language it was
        // last told.
        Locale::SetLocaleNonPersistent(locale);
    }
    // The application mounts the new language's content and reloads the tables.
    if (IGameApplication* application = GetApplication())
        application->SetupVFSMounts();
}

// Reads from the last character to the first, adding each digit times its place value; a "-"
// negates the sum of what stands to its right. "-42" goes 2, 42, -42. Any other character, a
// leading "+" or a space included, fails the read. An empty text succeeds with 0.
bool StringHelper::TryStringToInt(const char* text, int& out)
{
    // Cleared before any check, so a caller that ignores a false result reads 0 and not a stale
    // value.
    out = 0;
    if (!text)
        return false;
    size_t length = 0;
    while (text[length] != '\0')
        ++length;

    // A digit from position 10 on is worth at least 10^10; the places that a
    // "-" turns against it lie below that "-", so together they are worth
    // less than a tenth of it, and the value cannot come back into int's
    // range. Only the lower places are summed; a higher digit marks the
    // text as out of range.
    constexpr size_t kLargestSummedPosition = 9;
    // Ten digits sum to at most 9999999999, which overflows an int but not 64 bits, so the range
    // check can wait until the end.
    int64_t value = 0;
    int64_t placeValue = 1;
    bool outOfRange = false;
    for (size_t position = 0; position < length; ++position) {
        const char c = text[length - 1 - position];
        if (c == '-') {
            value = -value;
        } else if (c >= '0' && c <= '9') {
            // Zeros in the higher places are accepted, so "00000000042" still reads as 42.
            if (position <= kLargestSummedPosition)
                value += int64_t(c - '0') * placeValue;
            else if (c != '0')
                outOfRange = true;
        } else {
            return false;
        }
        // Stops growing at 10^9, the place value of position 9, so a long text cannot overflow it.
        if (position < kLargestSummedPosition)
            placeValue *= 10;
    }
    // "-2147483648" passes and "2147483648" is refused.
    if (outOfRange || value < INT_MIN || value > INT_MAX)
        return false;
    out = int(value);
    return true;
}

String StringHelper::FormatInt(const char* id, int value) const
{
    // The number replaces placeholder 0 of the text found under the id; the percent, signed and
    // timer methods all build on this.
    return ReplacePlaceholder(GetLocalizedString(Symbol(id)), 0, value);
}

String StringHelper::IntToString(int value, const Symbol& format) const
{
    return ReplacePlaceholder(GetLocalizedString(format), 0, value);
}

String StringHelper::IntToSignedString(int value) const
{
    if (value == INT_MIN) {
        // Its magnitude does not fit an int.
        return ReplacePlaceholder(GetLocalizedString(Symbol("STRING_FORMAT_NEGATIVE")), 0, String(L"2147483648"));
    }
    // The magnitude is passed without its sign, as the negative format supplies that: -4200 goes
    // in as 4200. Zero takes the positive format.
    if (value < 0)
        return FormatInt("STRING_FORMAT_NEGATIVE", -value);
    return FormatInt("STRING_FORMAT_POSITIVE", value);
}

String StringHelper::FloatToPercentString(float fraction) const
{
    int percent = 0;
    // NaN fails both range comparisons, and converting it to int is undefined, so it is caught
    // here and shown as 0.
    if (std::isnan(fraction) || fraction < 0.0f)
        percent = 0;
    else if (fraction > 1.0f)
        percent = 100;
    else
        percent = int(fraction * 100.0f);
    return FormatInt("STRING_PERCENT_FORMAT", percent);
}

String StringHelper::TimeToString(int hour, int minute) const
{
    // Hour 24 wraps to 0, which lets a closing time of midnight through. Hours 0 and 12 both show
    // as 12, with the AM and PM suffix respectively; 13 shows as 1 PM.
    const int h = hour % 24;
    const String suffix = GetLocalizedString(Symbol(h < 12 ? "STRING_TIME_AM" : "STRING_TIME_PM"));
    const int twelveHour = h % 12 == 0 ? 12 : h % 12;
    String text = GetLocalizedString(Symbol("STRING_TIME_FORMAT"));
    qf::internal::Replace(FormatOptions::Default, text, 0, twelveHour);
    qf::internal::Replace(FormatOptions::Default, text, 1, minute);
    qf::internal::Replace(FormatOptions::Default, text, 2, suffix);
    return text;
}

// Both arguments are minutes since midnight: 540 becomes 9:00 AM and 1050 becomes 17 h 30 min, so
// 5:30 PM.
String StringHelper::WorkHoursToString(int start, int end) const
{
    String text = GetLocalizedString(Symbol("STRING_WORKHOURS_FORMAT"));
    qf::internal::Replace(FormatOptions::Default, text, 0, TimeToString(start / 60, start % 60));
    qf::internal::Replace(FormatOptions::Default, text, 1, TimeToString(end / 60, end % 60));
    return text;
}

String StringHelper::DayFlagsToString(int dayMask, bool shortNames) const
{
    String text;
    // Refusing negative masks also keeps the right shift in the loop from running on sign bits.
    if (dayMask <= 0)
        return text;
    // Loaded once, so one call names all its days through the same function even if another is
    // installed meanwhile.
    const DaySymbolFunction daySymbol = s_DaySymbolFunction.load();
    const char* key = shortNames ? "short_description" : "description";
    // Ends as soon as no higher bit is set; the bound of 31 keeps 1 << bit within an int.
    for (int bit = 0; bit < 31 && (dayMask >> bit) != 0; ++bit) {
        if ((dayMask & (1 << bit)) == 0)
            continue;
        // The separator goes by the bit's number, not by whether a name
        // came before it.
        if (bit >= 1)
            text += GetLocalizedString(Symbol("STRING_SPACE"));
        // The function receives the flag's value, not its number: bit 2 is passed as 4.
        text += GetLocalizedString(daySymbol ? daySymbol(key, 1 << bit) : Symbol());
    }
    return text;
}

// Names a duration by a single unit, testing from the largest down and dropping the remainder:
// 7199 seconds is one hour. In the long form 90000 seconds is 25 hours, as the hours do not divide
// into whole days; the short form says one day.
String StringHelper::TimerStringOfForm(int seconds, bool shortForm) const
{
    // These are totals over the whole duration, not remainders within the next larger unit.
    const int days = seconds / kStringSecondsPerDay;
    const int hours = seconds / kStringSecondsPerHour;
    const int minutes = seconds / kStringSecondsPerMinute;
    // The long form names whole days only when there is no hour part.
    const bool wholeDays = shortForm || hours % 24 == 0;
    if (seconds >= kStringSecondsPerDay && seconds < 2 * kStringSecondsPerDay && wholeDays)
        return GetLocalizedString(Symbol(shortForm ? "STRING_TIMER_DAY_SHORT" : "STRING_TIMER_DAY"));
    if (seconds >= 2 * kStringSecondsPerDay && wholeDays)
        return FormatInt(shortForm ? "STRING_TIMER_DAYS_SHORT" : "STRING_TIMER_DAYS", days);
    if (seconds >= kStringSecondsPerHour && seconds < 2 * kStringSecondsPerHour)
        return GetLocalizedString(Symbol(shortForm ? "STRING_TIMER_HOUR_SHORT" : "STRING_TIMER_HOUR"));
    if (seconds >= 2 * kStringSecondsPerHour)
        return FormatInt(shortForm ? "STRING_TIMER_HOURS_SHORT" : "STRING_TIMER_HOURS", hours);
    if (seconds >= kStringSecondsPerMinute && seconds < 2 * kStringSecondsPerMinute)
        return GetLocalizedString(Symbol(shortForm ? "STRING_TIMER_MINUTE_SHORT" : "STRING_TIMER_MINUTE"));
    if (seconds == 1)
        return GetLocalizedString(Symbol(shortForm ? "STRING_TIMER_SECOND_SHORT" : "STRING_TIMER_SECOND"));
    // Zero and negative durations end up here as well; what passes is 120 to 3599 seconds, named
    // in minutes below.
    if (seconds < kStringSecondsPerMinute)
        return FormatInt(shortForm ? "STRING_TIMER_SECONDS_SHORT" : "STRING_TIMER_SECONDS", seconds);
    return FormatInt(shortForm ? "STRING_TIMER_MINUTES_SHORT" : "STRING_TIMER_MINUTES", minutes);
}

String StringHelper::TimerString(int seconds) const
{
    return TimerStringOfForm(seconds, false);
}

String StringHelper::TimerStringShort(int seconds) const
{
    return TimerStringOfForm(seconds, true);
}

String StringHelper::TimerStringSingleCharFormat(int seconds) const
{
    const int hours = seconds / kStringSecondsPerHour;
    // Total minutes less those in whole hours: 3723 seconds gives 62 - 60 = 2, with 1 hour and 3
    // seconds beside it. Hours are not split into days.
    const int minutesInHour = seconds / kStringSecondsPerMinute - 60 * hours;
    const int secondsInMinute = seconds % kStringSecondsPerMinute;
    if (seconds >= kStringSecondsPerHour) {
        String text = GetLocalizedString(Symbol("STRING_TIMER_SINGLECHAR_H"));
        qf::internal::Replace(FormatOptions::Default, text, 0, hours);
        qf::internal::Replace(FormatOptions::Default, text, 1, minutesInHour);
        qf::internal::Replace(FormatOptions::Default, text, 2, secondsInMinute);
        return text;
    }
    if (minutesInHour < 1)
        return FormatInt("STRING_TIMER_SINGLECHAR_S", secondsInMinute);
    String text = GetLocalizedString(Symbol("STRING_TIMER_SINGLECHAR_M"));
    qf::internal::Replace(FormatOptions::Default, text, 0, minutesInHour);
    qf::internal::Replace(FormatOptions::Default, text, 1, secondsInMinute);
    return text;
}

// Peels off days, then hours, then minutes, each followed by a space. 93784 seconds gives 1 day, 2
// hours and 3 minutes; the last 4 seconds are dropped because larger units are present. 125
// seconds gives 2 minutes and 5 seconds, and 0 gives an empty text.
String StringHelper::TimerStringComplete(int seconds) const
{
    const String pattern = L"{0} ";
    String text;
    int rest = seconds;
    bool largerUnits = false;
    if (rest > kStringSecondsPerDay - 1) {
        const int days = rest / kStringSecondsPerDay;
        // The count is multiplied back into seconds because TimerStringShort takes a duration; an
        // exact multiple loses nothing when it is named by one unit.
        text += ReplacePlaceholder(pattern, 0, TimerStringShort(days * kStringSecondsPerDay));
        rest -= days * kStringSecondsPerDay;
        largerUnits = true;
    }
    if (rest >= kStringSecondsPerHour) {
        const int hours = rest / kStringSecondsPerHour;
        text += ReplacePlaceholder(pattern, 0, TimerStringShort(hours * kStringSecondsPerHour));
        rest -= hours * kStringSecondsPerHour;
        largerUnits = true;
    }
    const int secondsPart = rest % kStringSecondsPerMinute;
    int minutes = 0;
    if (rest >= kStringSecondsPerMinute) {
        // From ten minutes on, half a minute or more counts as a whole one.
        minutes = rest / kStringSecondsPerMinute + (rest >= 600 && secondsPart >= 30 ? 1 : 0);
        text += ReplacePlaceholder(pattern, 0, TimerStringShort(minutes * kStringSecondsPerMinute));
    }
    // Seconds are left out after days or hours, from ten minutes on, where they were rounded into
    // the minutes (645 seconds became 11), and when there are none.
    if (minutes > 9 || largerUnits || secondsPart == 0)
        return text;
    text += ReplacePlaceholder(pattern, 0, TimerStringShort(secondsPart));
    return text;
}

String StringHelper::TimerStringHMS(int seconds, int dayLimit) const
{
    const int days = seconds / kStringSecondsPerDay;
    // At the limit the clock form gives way to the largest unit alone: with a limit of 2, 172800
    // seconds shows as 2 days.
    if (days >= dayLimit)
        return TimerStringLimitedHighestDenominations(seconds, 1);
    String text = GetLocalizedString(Symbol("STRING_TIME_FORMAT_HMS"));
    const int hoursInDay = (seconds / kStringSecondsPerHour) % 24;
    // Days are folded into the hours, so 90061 seconds under a limit of 2 fills in 25, 1 and 1.
    qf::internal::Replace(FormatOptions::Default, text, 0, 24 * days + hoursInDay);
    qf::internal::Replace(FormatOptions::Default, text, 1, (seconds / kStringSecondsPerMinute) % 60);
    qf::internal::Replace(FormatOptions::Default, text, 2, seconds % kStringSecondsPerMinute);
    return text;
}

// Writes units from the largest down until the budget is spent. 93784 seconds with 2 units gives 1
// day and 2 hours; a third unit adds 3 minutes.
String StringHelper::TimerStringLimitedHighestDenominations(int seconds, int units) const
{
    // A budget that starts at 0 or below never runs out, as counting down
    // never reaches 0; it is then left alone rather than counted past int.
    String text;
    const int restOfDay = seconds % kStringSecondsPerDay;
    if (seconds >= kStringSecondsPerDay) {
        AppendSpacedUnit(text, TimerStringShort((seconds / kStringSecondsPerDay) * kStringSecondsPerDay));
        if (units > 0 && --units == 0)
            return text;
    }
    // From one day on, the hours take a place even when they are 0, so they also use up a unit.
    if (restOfDay >= kStringSecondsPerHour || seconds >= kStringSecondsPerDay) {
        const int hours = restOfDay / kStringSecondsPerHour;
        // Whole days without an hour part: the hours place says 0 hours
        // rather than falling through to the seconds of a zero duration.
        AppendSpacedUnit(text, hours == 0 ? FormatInt("STRING_TIMER_HOURS_SHORT", 0)
                                          : TimerStringShort(hours * kStringSecondsPerHour));
        if (units > 0 && --units == 0)
            return text;
    }
    // Minutes are written whenever the budget reaches them, also as 0: 45 seconds with 2 units
    // gives 0 minutes and 45 seconds.
    AppendSpacedUnit(text, FormatInt("STRING_TIMER_MINUTES", (seconds / kStringSecondsPerMinute) % 60));
    // One unit left on arrival was spent on the minutes; a budget that began at 0 or below goes on
    // to the seconds.
    if (units == 1)
        return text;
    AppendSpacedUnit(text, TimerStringShort(seconds % kStringSecondsPerMinute));
    return text;
}

} // namespace qf::app
