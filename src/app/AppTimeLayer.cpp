// The waiting screen of the server-synchronised clock.
#include "app/AppTimeLayer.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "game/Time.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "zorb/LogTelemetry.h"
#include "zorb/Network.h"

namespace qf::app {

namespace {

// A string literal cannot be a template argument, so the event names are arrays with static
// storage that BaseEvent can refer to.
constexpr wchar_t kAppTimeForceHideName[] = L"ForceHideNativeViews";
constexpr wchar_t kAppTimeAllowUnhideName[] = L"AllowUnhideNativeViews";

// Both carry nothing but their identifier.
using AppTimeForceHideEvent = BaseEvent<EventForceHideNativeViews, kAppTimeForceHideName>;
using AppTimeAllowUnhideEvent = BaseEvent<EventAllowUnhideNativeViews, kAppTimeAllowUnhideName>;

// AppTimeLayer_test.cpp compares the logged record with these two numbers, so a change here has to
// be made there too.
constexpr int32_t kAppTimeTelemetryEvent = 90000;
constexpr int32_t kAppTimeTelemetryKeyType = 15;

} // namespace

AppTimeLayer::AppTimeLayer() : LayoutLayer("AppTimeLayer")
{
    Layer::SetVisible(false);
    SendNativeViewsEvent(false);
}

AppTimeLayer::~AppTimeLayer() = default;

// The parameter tells whether this screen is shown, which is the reverse of what happens to the
// native views: true hides them. Without a stack there is nobody to tell and the call does
// nothing.
void AppTimeLayer::SendNativeViewsEvent(bool shown)
{
    LayerStack* stack = GetStack();
    if (!stack)
        return;
    if (shown)
        stack->OnEvent(AppTimeForceHideEvent());
    else
        stack->OnEvent(AppTimeAllowUnhideEvent());
}

void AppTimeLayer::Rebuild()
{
    // Showing the screen again while it is up comes through here too. Without clearing first, a
    // second background and dialog would be added over the old ones.
    ClearScene();
    AddBackground();
    AddLoadingDialog();
}

void AppTimeLayer::SetVisible(bool visible)
{
    Layer::SetVisible(visible);
    if (visible)
        Rebuild();
    SendNativeViewsEvent(visible);
}

void AppTimeLayer::OnTimeUpdateSuccess()
{
    // Only stored here and acted on by the next OnUpdate. There is one slot, so the later of two
    // reports in a frame replaces the earlier.
    m_PendingResult = kPendingSuccess;
}

void AppTimeLayer::OnTimeUpdateFailure()
{
    m_PendingResult = kPendingFailure;
    // Logged at the report and not in OnUpdate, so a failure that a success replaces before the
    // next frame is still recorded.
    zorb::LogTelemetry(kAppTimeTelemetryEvent, kAppTimeTelemetryKeyType, L"Time Update failed", 0, L"");
}

void AppTimeLayer::UpdateNow()
{
    // A step of 0 ms applies a stored result at once, without letting time pass for the layouts.
    OnUpdate(Timestep(0));
}

void AppTimeLayer::Centre(MessageBoxDialog& dialog)
{
    // Half of the space left over goes to each side: a dialog 400 wide on a screen of 1024 gets
    // its left edge at (1024 - 400) / 2 = 312.
    const float width = dialog.GetRight() - dialog.GetLeft();
    const float height = dialog.GetBottom() - dialog.GetTop();
    dialog.SetBoxPosition((float(GetWidth()) - width) / 2.0f, (float(GetHeight()) - height) / 2.0f, true);
}

void AppTimeLayer::AddBackground()
{
    m_Background = UILayoutFactory::CreateLayout(CString("maz_background_loop"));
    if (!m_Background)
        return;
    m_Background->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
    AddLayoutChild(m_Background);
}

void AppTimeLayer::AddLoadingDialog()
{
    m_LoadingDialog = UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>(CString("confirmation_mtx_load"));
    if (!m_LoadingDialog)
        return;
    if (std::shared_ptr<UIButton> cancel = GetCastNode<UIButton>(m_LoadingDialog, CString("BTN_CANCEL")))
        cancel->SetVisible(false);
    m_LoadingDialog->SetStringID("TEXT", Symbol("STRING_LOADINGTIME"));
    Centre(*m_LoadingDialog);
    AddLayoutChild(m_LoadingDialog);
}

void AppTimeLayer::AddRetryDialog()
{
    m_RetryDialog = UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>(CString("confirmation_ok"));
    if (!m_RetryDialog)
        return;
    m_RetryDialog->SetTitleAndBodyID(Symbol("STRING_UNABLETOCONNECT_TITLE"), Symbol("STRING_UNABLETOCONNECT"));
    std::shared_ptr<UIButton> dismiss = GetCastNode<UIButton>(m_RetryDialog, CString("BTN_DISMISS"));
    // A retry message without its button would leave the player stuck.
    if (!dismiss)
        return;
    dismiss->SetStringID("TEXT_OK", Symbol("STRING_UNABLETOCONNECT_RETRY"));
    // The click rebuilds the scene from inside this handler. m_RetryDialog still holds the dialog
    // then, so the button is not destroyed while its handler runs.
    dismiss->SetHandler(
        this, [this](const UIButton*, uint32_t) { OnRetryClicked(); }, UIButton::ButtonEventClick);
    Centre(*m_RetryDialog);
    AddLayoutChild(m_RetryDialog);
}

void AppTimeLayer::OnRetryClicked()
{
    // The connection is retried before the time is requested, so that the request can make use of
    // it. Rebuild then swaps the retry message for the loading message.
    zorb::RetryConnection();
    Time::Get().RequestUpdateFromServer();
    Rebuild();
}

bool AppTimeLayer::OnUpdate(const Timestep& timestep)
{
    const bool result = LayoutLayer::OnUpdate(timestep);
    switch (m_PendingResult) {
    case kPendingFailure:
        if (m_LoadingDialog)
            RemoveLayoutChild(m_LoadingDialog);
        AddRetryDialog();
        break;
    case kPendingSuccess:
        SetVisible(false);
        // SetVisible only rebuilds when showing, so the layouts have to be removed separately when
        // hiding.
        ClearScene();
        break;
    default:
        break;
    }
    // Each report acts once. If the value stayed, a failure would add another retry dialog with
    // every frame.
    m_PendingResult = kPendingNothing;
    return result;
}

bool AppTimeLayer::OnEvent(const Event& event)
{
    // The layouts get the event first, or the retry button could not be clicked. Touch, wheel and
    // back events then count as handled whatever the layouts answered, which keeps them from the
    // layers below.
    const bool handled = LayoutLayer::OnEvent(event);
    switch (event.m_Type) {
    case EventPointerPress:
    case EventPointerMove:
    case EventPointerRelease:
    case EventPointerCancel:
    case EventWheel:
    case EventBack:
        return true;
    default:
        return handled;
    }
}

} // namespace qf::app
