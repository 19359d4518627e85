// The screens' small text and link utilities: how long ago a user last
// logged in, full names, dates, the more-games links and the button a game
// entry offers. They send no request and keep no state.
#include "zorb/social/KOTAN_DataManager.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/wire/ContentRecordArchive.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace zorb {

namespace {

// Turns dates, users and product ids into display text and links, and picks the action code for a
// game entry. Dates pass a range check before they are converted to calendar time, and the
// last-login text then chooses its string by whole elapsed days. Links start from the MoreGamesURL
// property and get their product id filled in last. An absent date, user or base URL gives an
// empty string.
constexpr double kDataSecondsPerDay = 86400;
// Dates this many seconds or more from 1970 (and those that are not
// numbers) give no text.
constexpr double kTextReadableSeconds = 1e11;

// Converting a double to time_t is only defined for values that fit, so NaN and 1e300 have to be
// stopped here first.
bool DataReadable(double date) { return std::isfinite(date) && std::fabs(date) < kTextReadableSeconds; }

std::string DataFormatted(double date, const char* pattern)
{
    if (!DataReadable(date))
        return {};
    const std::time_t seconds = static_cast<std::time_t>(date);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    char text[64];
    const size_t length = std::strftime(text, sizeof text, pattern, &local);
    // strftime returns 0 and leaves the buffer unspecified when the text does not fit, so the
    // returned length decides what is copied.
    return std::string(text, length);
}

// The calendar day of `date` and of `now`, both read in the zone's offset at
// `date`.
bool DataSameDayInZoneOf(double date, double now)
{
    const std::time_t at = static_cast<std::time_t>(date);
    std::tm local{};
    if (!localtime_r(&at, &local))
        return false;
    const long offset = local.tm_gmtoff;
    auto day = [offset](double seconds, std::tm& out) {
        // Adding one fixed offset and reading the sum as UTC gives local calendar fields for both
        // dates, so a clock change between them cannot shift only one. With offset 32400, 16:00
        // UTC reads as 01:00 of the next day.
        const std::time_t shifted = static_cast<std::time_t>(seconds) + offset;
        return gmtime_r(&shifted, &out) != nullptr;
    };
    std::tm a{};
    std::tm b{};
    if (!day(date, a) || !day(now, b))
        return false;
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

std::string DataReplacedProductId(const std::string& link, int productId)
{
    std::string text = link;
    const std::string placeholder = "%prodid%";
    const std::string id = std::to_string(productId);
    // The search resumes after the inserted id, so repeated placeholders are all filled and the
    // new text is not scanned again.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + id.size()))
        text.replace(at, placeholder.size(), id);
    return text;
}

} // namespace

std::string KOTAN_DataManager::getLastLoginString(std::optional<double> date)
{
    const double now = mSdk->Now();
    if (!date || !DataReadable(*date) || !DataReadable(now) || *date > now)
        return {};
    KOTAN_StringManager* strings = KOTAN_StringManager::getSharedInstance();
    // The cast drops the fraction: 13 days and an hour count as 13 and keep the one-week text.
    const long days = static_cast<long>((now - *date) * (1 / kDataSecondsPerDay));
    if (days == 0) {
        // Less than 24 hours can still cross midnight: a login at 23:00 seen at 12:00 is 0 whole
        // days old, yet gets the one-day text.
        if (DataSameDayInZoneOf(*date, now))
            return strings->getStringWithKeyAndData(346, "%DATE%", DataFormatted(*date, "%H:%M"));
        return strings->getStringWithKey(347);
    }
    if (days == 1)
        return strings->getStringWithKey(347);
    if (days <= 6)
        return strings->getStringWithKeyAndData(348, "%DAYS%", std::to_string(days));
    if (days <= 13)
        return strings->getStringWithKey(349);
    if (days <= 27)
        return strings->getStringWithKeyAndData(350, "%WEEKS%", std::to_string(days / 7));
    if (days <= 59)
        return strings->getStringWithKey(351);
    // Months are blocks of 30 days. Starting at 60 keeps the number at 2 or more, and 89 days
    // still give 2.
    return strings->getStringWithKeyAndData(368, "%MONTHS%", std::to_string(days / 30));
}

std::string KOTAN_DataManager::getStringFromDate(std::optional<double> date)
{
    if (!date)
        return {};
    return DataFormatted(*date, "%m/%d/%y %H:%M");
}

std::string KOTAN_DataManager::getFullnameString(const SocialUser* user)
{
    if (!user)
        return {};
    if (!user->firstName.empty() && !user->lastName.empty())
        return user->firstName + " " + user->lastName;
    return !user->firstName.empty() ? user->firstName : user->lastName;
}

std::string KOTAN_DataManager::getProductLink(int productId)
{
    const std::string host = mSdk->Property("MoreGamesURL");
    if (host.empty())
        return {};
    return DataReplacedProductId(host + "?ep=mg&p=%prodid%&mc=VELORA_CH_NowPlaying&u1=Velora_NowPlaying", productId);
}

std::string KOTAN_DataManager::getMoreGamesLink()
{
    const std::string host = mSdk->Property("MoreGamesURL");
    if (host.empty())
        return {};
    const std::optional<Value> game = mSdk->GameInfoImmediate(mSdk->AppSellId());
    const int productId = game ? UnarchiveGameInfo(*game).m_productId : 0;
    return DataReplacedProductId(host + "?p=%prodid%&mc=VELORA-CH-P1", productId);
}

int KOTAN_DataManager::getGameActionType(int sellId, int productId, int context)
{
    const bool launchable = mSdk->IsAppLaunchableOnDevice(sellId, productId);
    if (launchable) {
        const std::optional<Value> game = mSdk->GameInfoImmediate(sellId);
        const bool challengeable = game && UnarchiveGameInfo(*game).m_isChallengeable;
        // Decided before the current-app check, so a challengeable game that is itself running
        // still gives 2 outside context 0.
        if (context != 0 && challengeable)
            return 2;
        return mSdk->IsCurrentApp(sellId, productId) ? 0 : 1;
    }
    if (context == 0)
        return 0;
    std::optional<SocialUser> user = mSdk->CurrentUser();
    const int owned = user ? user->ownsSellId(sellId) : SocialFlagUnknown;
    // Only a definite yes counts as owned: no current user or an unknown answer gives 4, just as
    // not owned does.
    if (owned != SocialFlagYes)
        return 4;
    if (context == 1)
        return 0;
    return 3;
}

} // namespace zorb
