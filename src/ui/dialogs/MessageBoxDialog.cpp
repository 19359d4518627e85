// The message box widget's queueing settings, texts and button bindings.
#include "ui/dialogs/MessageBoxDialog.h"

#include "qf/Event.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "sound/GameSoundManager.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

// The device is read at construction, so a box keeps the flags of the device it was made on. A
// tablet gives 0x55 | 0x240 = 0x255 (bit 0x40 is in both); a phone, or no platform at all, gives
// 0x55.
uint16_t MessageBoxDialogFlags()
{
    const Platform* platform = Platform::GetPlatform();
    const bool tablet = platform != nullptr && platform->IsTargetDeviceiPad();
    return tablet ? uint16_t(MessageBoxDialog::kFlags | MessageBoxDialog::kTabletFlags) : MessageBoxDialog::kFlags;
}

} // namespace

MessageBoxDialog::MessageBoxDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kType, kPriority, MessageBoxDialogFlags())
{
}

MessageBoxDialog::~MessageBoxDialog() = default;

void MessageBoxDialog::SetToGameLayerOnly()
{
    // Both layer bits are cleared before the game one is set, so the box leaves the application
    // layer and its other flags stay: 0x55 becomes 0x59, and 0x255 becomes 0x259.
    SetFlags(uint16_t((GetFlags() & ~(NOTIFICATION_FLAG_APP_LAYER | NOTIFICATION_FLAG_GAME_LAYER)) | NOTIFICATION_FLAG_GAME_LAYER));
}

void MessageBoxDialog::SetTitleAndBodyID(const Symbol& title, const Symbol& body)
{
    const String text = StringHelper::GetInstance().GetLocalizedString(body);
    m_TitleID = title;
    SetStringID("TITLE", title);
    SetStringValue("PROMPT", text);
}

void MessageBoxDialog::SetTitleAndBodyString(const Symbol& title, const String& body)
{
    m_TitleID = title;
    SetStringID("TITLE", title);
    SetStringValue("PROMPT", body);
}

void MessageBoxDialog::SetCloseOnlyButtonWithSFX(const char* button, const Symbol& sound)
{
    BindByName(button, [this](const UIButton*, uint32_t) { CloseNotification(); }, sound);
}

void MessageBoxDialog::SetHandlerWithCloseAndSFX(const char* button, const ButtonMethod& handler, const Symbol& sound)
{
    // The lambda keeps its own copy of the handler, so the caller's may go away, but it holds the
    // box by plain pointer.
    BindByName(button, [this, handler](const UIButton*, uint32_t) { CallHandlerThenClose(handler); }, sound);
}

void MessageBoxDialog::SetHandlerWithClose(const Symbol& button, const ButtonMethod& handler)
{
    SetMethodForButtonWithSymbol(
        button, [this, handler](const UIButton*, uint32_t) { CallHandlerThenClose(handler); }, Symbol());
}

void MessageBoxDialog::CallHandlerThenClose(const ButtonMethod& handler)
{
    // Closed first, so that a handler that asks for another box finds this
    // one already leaving.
    CloseNotification();
    // An empty handler is a valid argument and leaves a button that only closes; calling an empty
    // std::function would throw.
    if (handler)
        handler(nullptr, 0xFFFFFFFFu);
}

void MessageBoxDialog::BindByName(const char* button, const ButtonMethod& action, const Symbol& sound)
{
    const std::shared_ptr<UIButton> found = GetCastNode<UIButton>(CString(button));
    if (!found)
        return;
    // SetHandler must come before AddHandler. It replaces what this box bound to the button
    // earlier, action and sound alike, so a rebound button ends with two handlers again and not
    // four.
    found->SetHandler(this, action, UIButton::ButtonEventClick);
    // Added for every sound, the empty one too: it names no sound event, so
    // nothing is heard.
    found->AddHandler(
        this, [sound](const UIButton*, uint32_t) { sound::GameSoundManager::GetInstance().PlaySound2D(sound); },
        UIButton::ButtonEventClick);
}

void MessageBoxDialog::NotificationDisplaying()
{
    NotificationWidget::NotificationDisplaying();
    log::info.GetStream() << "MessageBox: showing \"" << (m_TitleID != Symbol() ? m_TitleID.c_str() : "")
                          << "\"\n";
}

void MessageBoxDialog::SetTransitionState(TransitionState state)
{
    // The old state has to be read before the base class takes the new one. Only a change into the
    // shown state counts, so setting it twice logs once.
    const bool stands = state == TRANSITION_STATE_SHOWN && GetTransitionState() != TRANSITION_STATE_SHOWN;
    NotificationWidget::SetTransitionState(state);
    if (stands)
        log::info.GetStream() << "MessageBox: takes taps\n";
}

bool MessageBoxDialog::OnEvent(const Event& event)
{
    // The function is tested for being set before it is called, and a box already closing is not
    // asked again. The base class still gets the event in either case.
    if (event.m_Type == EventRefresh && m_Validity && !IsClosing() && !m_Validity())
        CloseNotification();
    return NotificationWidget::OnEvent(event);
}

} // namespace qf::app
