// The short-message composer: a message box, or the command line's answer.
#include "platform/linux/host/HostTweetComposer.h"

#include "qf/LogBuffer.h"
#include "qf/PlatformSettings.h"

#include <utility>

namespace qf {

// Turns a message into one result, from the button pressed in a message box or from the preset
// headless answer, then logs it and passes it to `done` before returning.
void HostTweetComposer::Show(const String& text, const CString& link,
                             const std::shared_ptr<const PlatformImage>& image, std::function<void(int result)> done)
{
    const PlatformSettings& settings = PlatformSettings::Get();
    int result = kFailedResult;
    // Without an installed box function the headless answer is used, even when not running
    // headless.
    if (!settings.m_Headless && settings.m_ShowMessageBox) {
        String message = text;
        // The link gets a line of its own, or the first line when there is no text.
        if (!link.empty())
            message += (message.empty() ? String() : String(L"\n")) + StringFromCString(link);
        const int32_t pressed = settings.m_ShowMessageBox(message, { String(L"Send"), String(L"Cancel") });
        // Only button 0, Send, counts as sent; every other value is a cancellation.
        result = pressed == 0 ? twitter::kComposeDone : twitter::kComposeCancelled;
    } else {
        switch (m_HeadlessResult.load()) {
        case HeadlessResult::Done:
            result = twitter::kComposeDone;
            break;
        case HeadlessResult::Cancel:
            result = twitter::kComposeCancelled;
            break;
        case HeadlessResult::Fail:
            result = kFailedResult;
            break;
        }
    }
    const char* answer =
        result == twitter::kComposeDone ? "sent" : result == twitter::kComposeCancelled ? "cancelled" : "failed";
    log::info.GetStream() << "Tweet composer: \"" << text << "\" link \"" << link << "\"" << (image ? " with a picture" : "")
                          << " " << answer << "\n";
    if (done)
        done(result);
}

} // namespace qf
