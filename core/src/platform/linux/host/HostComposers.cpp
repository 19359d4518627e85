// The mail and text-message composers: a message box, or the command line's
// answer.
#include "platform/linux/host/HostComposers.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <sstream>

namespace qf {

// Turns a mail or text message into a shown text and a log line, gets one result for it, and hands
// that result to the caller's callback on the main thread. Both composers build their own two
// texts and then share Answer, which picks the result and records the line, and Finish, which
// delivers it. The preset result is atomic and the record has its own mutex, so they can be used
// from different threads.
std::atomic<ui::ComposeResult> HostComposers::s_Result{ui::ComposeResult::Sent};
std::mutex HostComposers::s_Lock;
std::vector<std::string> HostComposers::s_Composed;

namespace {

// Joins with ", " between entries, so two recipients become "a, b" and an empty list gives an
// empty string.
std::string Recipients(const std::vector<CString>& recipients)
{
    std::string joined;
    for (const CString& r : recipients)
        joined += (joined.empty() ? "" : ", ") + std::string(r.c_str());
    return joined;
}

String RecipientsText(const std::vector<CString>& recipients)
{
    return StringFromCString(CString(Recipients(recipients).c_str()));
}

// Without a callback the result is dropped, but by then Answer has already shown and recorded the
// message.
void Finish(std::function<void(ui::ComposeResult)> done, ui::ComposeResult result)
{
    if (!done)
        return;
    // The controllers hear their answers on the main thread.
    Platform::RunOnMainThread([done = std::move(done), result] { done(result); }, false);
}

} // namespace

void HostComposers::SetHeadlessResult(ui::ComposeResult result)
{
    s_Result.store(result);
}

ui::ComposeResult HostComposers::GetHeadlessResult()
{
    return s_Result.load();
}

void HostComposers::Install()
{
    ui::MailComposer::install(std::make_shared<HostMailComposer>());
    ui::MessageComposer::install(std::make_shared<HostMessageComposer>());
}

std::vector<std::string> HostComposers::Composed()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Composed;
}

void HostComposers::ClearComposed()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Composed.clear();
}

// The preset result stands unless there is both a window and a message box function to ask with.
ui::ComposeResult HostComposers::Answer(const char* what, const String& shown, const std::string& line)
{
    const PlatformSettings& settings = PlatformSettings::Get();
    ui::ComposeResult result = s_Result.load();
    if (!settings.m_Headless && settings.m_ShowMessageBox) {
        // Buttons are numbered from 0 in the order listed, so only Send counts as sent; any other
        // value is a cancellation.
        const int32_t pressed = settings.m_ShowMessageBox(shown, {String(L"Send"), String(L"Cancel")});
        result = pressed == 0 ? ui::ComposeResult::Sent : ui::ComposeResult::Cancelled;
    }
    const std::string entry = std::string(what) + " composer: " + line + " " + ui::ComposeResultName(result);
    log::info.GetStream() << entry.c_str() << "\n";
    // The lock is taken only for the append, so an open message box never blocks Composed or
    // ClearComposed.
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Composed.push_back(entry);
    return result;
}

// The log names no recipient (addresses and numbers are the player's
// friends' own) and gives a message's length, not its words.
void HostMailComposer::compose(const ui::MailMessage& message, std::function<void(ui::ComposeResult)> done)
{
    std::ostringstream line;
    line << message.recipients.size() << " recipients, subject \"" << StringToCString(message.subject).c_str()
         << "\", " << message.body.size() << " characters" << (message.isHTML ? " of HTML" : "");
    // Recipients and body go only into the text for the box; the log line is built separately from
    // counts and the subject.
    const String shown = RecipientsText(message.recipients) + L"\n" + message.subject + L"\n" + message.body;
    Finish(std::move(done), HostComposers::Answer("Mail", shown, line.str()));
}

void HostMessageComposer::compose(const ui::TextMessage& message, std::function<void(ui::ComposeResult)> done)
{
    std::ostringstream line;
    line << message.recipients.size() << " recipients, " << message.body.size() << " characters";
    const String shown = RecipientsText(message.recipients) + L"\n" + message.body;
    Finish(std::move(done), HostComposers::Answer("Message", shown, line.str()));
}

} // namespace qf
