// The cloud-save pages' shared helpers.
#include "network/ui/CloudSaveUtils.h"

#include "game/IGameApplication.h"
#include "game/Time.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

namespace qf::app::CloudSaveUtils {

// Puts the upload's question and success notice to the player, restarts the game from a downloaded
// save and words how long ago an upload was. The two box helpers pass their handlers to the
// current message boxes, or run one at once when there are none, so the caller's flow goes on
// either way. The restart works through the application, and the age is picked from rising time
// bands.
void AddUploadConfirmation(const ButtonMethod& yes, const ButtonMethod& no)
{
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (!boxes) {
        // Without a box the question can never be answered: the page the
        // question hid comes back.
        if (no)
            no(nullptr, 0);
        return;
    }
    boxes->ShowYesNo(Symbol("STRING_ONLINE_HEADER_UPLOAD_SAVE"), Symbol("STRING_ONLINE_MSG_UPLOAD_CONFIRM"), yes, no,
                     Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void AddUploadSuccessNotificationWithCallback(const ButtonMethod& ok)
{
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (!boxes) {
        // With no box there is no OK to press, so the follow-up runs right away; otherwise the
        // caller would wait for good.
        if (ok)
            ok(nullptr, 0);
        return;
    }
    boxes->ShowMessageWithHandler(Symbol("STRING_ONLINE_HEADER_UPLOAD_SAVE"),
                                  Symbol("STRING_ONLINE_MSG_SUCCESS_UPLOAD_SAVE"), ok,
                                  Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

void ResetWithDownloadedSave()
{
    IGameApplication* application = GetApplication();
    if (!application)
        return;
    // Notices and alarms are cleared ahead of LoadGame, while the game they belong to is still the
    // running one.
    if (const std::shared_ptr<NotificationDirector>& director = application->GetNotificationDirector())
        director->RemoveAllNotifications();
    application->CancelAllOutstandingAlarms();
    // The load writes the copy's confirmation marker and reloads from it;
    // the save file itself is not touched until the copy has loaded.
    if (!application->LoadGame(false, true))
        log::error.GetStream() << "CloudSaveUtils: the game did not reload from the downloaded save\n";
    // Reached after a failed load as well, so the fade layer gets the same call in both cases.
    if (const std::shared_ptr<FadeLayer>& fade = application->GetFadeLayer())
        fade->FadeOut();
}

String RelativeTime(int32_t unixTime)
{
    // Both clocks are 32-bit seconds: their difference is taken in 64 bits.
    const int64_t s = int64_t(Time::Get().NowUnix_unsafe()) - int64_t(unixTime);
    const StringHelper& strings = StringHelper::GetInstance();
    const auto text = [&strings](const char* id) { return strings.GetLocalizedString(Symbol(id)); };
    const auto count = [&text](const char* id, int64_t n) { return Format(text(id), int(n)); };
    constexpr int64_t kMinute = 60;
    constexpr int64_t kHour = 3600;
    constexpr int64_t kDay = 86400;
    constexpr int64_t kWeek = 604800;
    // The bands are tested in rising order, each relying on the earlier ones having returned. A
    // negative age ends here too.
    if (s < kMinute)
        return text("STRING_ONLINE_TIME_LESSMINUTE");
    if (s < 2 * kMinute)
        return text("STRING_ONLINE_TIME_1MINUTE");
    // Units are cut, not rounded: 179 s gives 179 / 60 = 2 minutes.
    if (s < kHour)
        return count("STRING_ONLINE_TIME_MINUTES", s / kMinute);
    if (s < 2 * kHour)
        return text("STRING_ONLINE_TIME_1HOUR");
    if (s < kDay)
        return count("STRING_ONLINE_TIME_HOURS", s / kHour);
    if (s < 2 * kDay)
        return text("STRING_ONLINE_TIME_1DAY");
    if (s < kWeek)
        return count("STRING_ONLINE_TIME_DAYS", s / kDay);
    // 13 days are 1123200 s, below 1209600, and read as one week; 14 days go to the count below as
    // 2.
    if (s < 2 * kWeek)
        return text("STRING_ONLINE_TIME_1WEEK");
    return count("STRING_ONLINE_TIME_WEEKS", s / kWeek);
}

} // namespace qf::app::CloudSaveUtils
