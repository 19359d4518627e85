// The platform's alert answers at once when headless and blocks the main
// thread while a message box is up, so the alert is asked on a later turn of
// the main thread: until then it counts as on screen, and a pause in between
// closes it without an answer, as a pause does to a visible alert.
#include "zorb/wire/ServerMessageAlert.h"

#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/wire/LinkRouter.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"

namespace zorb {

namespace {

int AskThePlatform(const std::string& text, const std::vector<std::string>& buttons)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    if (!platform)
        return -1;
    std::vector<qf::String> labels;
    labels.reserve(buttons.size());
    for (const std::string& button : buttons)
        labels.push_back(qf::StringFromCString(button.c_str()));
    return platform->ShowMessage(qf::StringFromCString(text.c_str()), labels);
}

void LogMessageEvent(int event, int messageId)
{
    LogVNServer(event, kMessageIdKeyType, std::to_string(messageId), 0, std::string(),
                qf::MainThreadQueue::Get().Now());
}

} // namespace

ServerMessageAlert& ServerMessageAlert::Get()
{
    static ServerMessageAlert* alert = [] {
        auto* made = new ServerMessageAlert;
        SetZorbMessageAlert(made);
        return made;
    }();
    return *alert;
}

void ServerMessageAlert::SetPresenter(Presenter presenter)
{
    m_Presenter = std::move(presenter);
}

bool ServerMessageAlert::IsAlertVisible()
{
    return m_Shown.has_value();
}

void ServerMessageAlert::DismissAlert()
{
    ++m_Generation;
    m_Shown.reset();
    m_Buttons.clear();
}

void ServerMessageAlert::showMessages()
{
    if (std::optional<IAMessage> first = FirstMessage(mtxUserInfo()))
        show(*first);
}

void ServerMessageAlert::show(const IAMessage& message)
{
    LogMessageEvent(kMessageShownEvent, message.mID);
    SBSendGameEvent(Event_IAMWillAppear, -1, Value());
    DismissAlert();
    m_Shown = message;
    // The keep button (the third) is not offered: a kept message would only
    // come back at the next message request.
    m_Buttons = {message.mBut1Title};
    if (!message.mURL.empty())
        m_Buttons.push_back(message.mBut2Title);
    const unsigned generation = m_Generation;
    qf::MainThreadQueue::Get().AddTimer(0, false, [this, generation] { Present(generation); });
}

void ServerMessageAlert::Present(unsigned generation)
{
    if (generation != m_Generation || !m_Shown)
        return;
    std::string text = m_Shown->mTitle;
    if (!m_Shown->mMessage.empty())
        text += (text.empty() ? "" : "\n\n") + m_Shown->mMessage;
    const int answer = m_Presenter ? m_Presenter(text, m_Buttons) : AskThePlatform(text, m_Buttons);
    // A pause during a message box closed the alert meanwhile.
    if (generation == m_Generation)
        alertViewDidDismissWithButtonIndex(answer);
}

void ServerMessageAlert::alertViewDidDismissWithButtonIndex(int buttonIndex)
{
    if (!m_Shown)
        return;
    SBSendGameEvent(Event_IAMWillDisappear, -1, Value());
    if (sdkStartUpState().bRequiredToShowAlert)
        return;
    const IAMessage message = *m_Shown;
    const std::string pressed =
        buttonIndex >= 0 && static_cast<size_t>(buttonIndex) < m_Buttons.size() ? m_Buttons[buttonIndex] : std::string();
    DismissAlert();
    bool keep = false;
    if (buttonIndex == 1 && !message.mURL.empty() && pressed == message.mBut2Title) {
        LogMessageEvent(kMessageLinkOpenedEvent, message.mID);
        OpenServerLink(message.mURL);
    } else if (buttonIndex == 0 && pressed == message.mBut1Title) {
        LogMessageEvent(kMessageDismissedEvent, message.mID);
    } else if (buttonIndex == 2 && pressed == message.mBut3Title) {
        LogMessageEvent(kMessageKeptEvent, message.mID);
        keep = true;
    }
    // `messageFinished:keep:`: a kept message stays first in the queue.
    if (!keep)
        FinishMessage(mtxUserInfo(), message.mID);
}

} // namespace zorb
