// The cloud-save pages' shared helpers: the upload's question and success
// boxes, the restart from the downloaded copy, and an upload time told as
// the time since it.
#pragma once

#include "qf/String.h"
#include "toolkit/LayoutWidget.h"

#include <cstdint>

namespace qf::app::CloudSaveUtils {

// "Upload your save?": `yes` uploads, `no` leaves the question.
void AddUploadConfirmation(const ButtonMethod& yes, const ButtonMethod& no);
// "Your save is uploaded", whose OK runs `ok`.
void AddUploadSuccessNotificationWithCallback(const ButtonMethod& ok);
// Clears the notices and alarms of the running game and reloads it from the
// downloaded copy, behind the fade. The running save is replaced only
// through the game's own swap: it stays readable until the downloaded copy
// has loaded, and the copy's first save keeps it as an older generation.
void ResetWithDownloadedSave();
// How long ago `unixTime` was, by the server-corrected clock, in bands from
// less than a minute to weeks. A time ahead of the clock (another device's
// clock) reads as less than a minute.
String RelativeTime(int32_t unixTime);

} // namespace qf::app::CloudSaveUtils
