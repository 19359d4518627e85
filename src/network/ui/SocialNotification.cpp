// The online action's notice: its buttons, texts and its life in the
// notification queue, tied to the state of the action it was made for.
#include "network/ui/SocialNotification.h"

#include "network/live/LiveOnlineManager.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

// Fills a notice's layout with texts and buttons, and closes it once the online state no longer
// equals m_Snapshot. Init finds the nodes and hides them, so it must run before the setters, which
// skip nodes they do not have. A click runs the button's function and closes the notice; apart
// from clicks, CloseIfStateChanged decides, called from the queue, at spawning and on update. The
// names below must follow the order of the Button enum, because the same index selects the entry
// in m_Buttons.
constexpr const char* kButtonNodes[SocialNotification::Button_Count] = {
    "BTN_BACK", "BTN_CANCEL", "BTN_OK", "BTN_1", "BTN_2",
};

Symbol ButtonSound(int button)
{
    switch (button) {
    case SocialNotification::Button_Back:
        return Symbol(SOUND_UI_GENERIC_BACKBUTTON);
    case SocialNotification::Button_Cancel:
        return Symbol(SOUND_UI_GENERIC_CANCELITEM);
    default:
        return Symbol(SOUND_UI_GENERIC_SELECTITEM);
    }
}

String NoticeText(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

} // namespace

SocialNotification::SocialNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kType, kPriority, kFlags)
{
}

SocialNotification::~SocialNotification() = default;

void SocialNotification::Init()
{
    NotificationWidget::Init();
    m_Header = GetNode(CString("HEADER"));
    if (m_Header)
        m_Header->SetVisible(false);
    m_Title = GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE"));
    if (m_Title)
        m_Title->SetVisible(false);
    m_Message = GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT_MESSAGE"));
    for (int index = 0; index < Button_Count; ++index) {
        ActionButton& button = m_Buttons[index];
        button.m_Node = GetCastNodeNoCreate<UIButton>(CString(kButtonNodes[index]));
        // A layout may lack a button. Its node then stays null, and ShowButton stores the function
        // but shows nothing.
        if (!button.m_Node)
            continue;
        button.m_Node->SetVisible(false);
        // The function is read at the click: ShowButton may set it later.
        SetMethodForButton(
            button.m_Node, [this, index](const UIButton*, uint32_t) { OnActionButtonClicked(m_Buttons[index].m_Function); },
            ButtonSound(index));
        // Null when the button has no TEXT node; a label given later is then dropped.
        button.m_Label =
            std::dynamic_pointer_cast<scene2d_new::Text>(FindNodeInNodeFromSymbol(Symbol("TEXT"), button.m_Node));
    }
}

// An empty id, as GetActionHeader gives for a type without a header, leaves everything as it was:
// hidden after Init, but not hidden again if a header was shown before.
void SocialNotification::SetHeader(const Symbol& id)
{
    if (id == Symbol())
        return;
    if (m_Header)
        m_Header->SetVisible(true);
    if (m_Title) {
        m_Title->SetVisible(true);
        m_Title->SetText(NoticeText(id));
    }
}

void SocialNotification::SetMessage(const Symbol& id)
{
    if (m_Message)
        m_Message->SetText(NoticeText(id));
}

// Leaves the label alone, so the button keeps the text it already has.
void SocialNotification::ShowButton(Button button, Function function)
{
    ActionButton& shown = m_Buttons[button];
    shown.m_Function = std::move(function);
    if (shown.m_Node)
        shown.m_Node->SetVisible(true);
}

void SocialNotification::ShowButton(Button button, const std::wstring& label, Function function)
{
    ShowButton(button, std::move(function));
    if (m_Buttons[button].m_Label)
        m_Buttons[button].m_Label->SetText(String(label.c_str()));
}

void SocialNotification::ShowOtherButton(Function function)
{
    ShowButton(Button_Other, std::move(function));
}

void SocialNotification::ShowOtherButton(const Symbol& label, Function function)
{
    const String text = NoticeText(label);
    ShowButton(Button_Other, std::wstring(text.c_str(), text.size()), std::move(function));
}

void SocialNotification::ShowCancelButton(Function function)
{
    ShowButton(Button_Cancel, std::move(function));
}

namespace {

// The function holds its own reference, so the action stays alive as long as the button can call
// it. The manager is looked up at the click, and without one the click only closes the notice.
SocialNotification::Function CancelAction(const Ref<OnlineAction>& action)
{
    return [action] {
        if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
            manager->CancelAndInvokeCallback(action.get());
    };
}

} // namespace

// The action is taken from m_Snapshot now, so the snapshot must be set first; a later change to it
// does not reach the button.
void SocialNotification::EnableCancelButton()
{
    ShowCancelButton(CancelAction(m_Snapshot.m_Action));
}

void SocialNotification::EnableBackButton()
{
    ShowButton(Button_Back, CancelAction(m_Snapshot.m_Action));
}

void SocialNotification::OnActionButtonClicked(const Function& function)
{
    // Clicks while the notice comes in or goes out are dropped, so a button cannot act on a notice
    // that is already closing.
    if (GetTransitionState() != TRANSITION_STATE_SHOWN)
        return;
    // A copy: what it calls may replace this notice's buttons.
    const Function call = function;
    if (call)
        call();
    // Runs even without a function. If the call has already closed the notice, this second close
    // does nothing.
    CloseNotification();
}

// Returns true when the state has changed, even if the close is only put off to the next check.
bool SocialNotification::CloseIfStateChanged(bool fromUpdate)
{
    const OnlineUISnapshot now = TakeOnlineUISnapshot();
    if (now == m_Snapshot)
        return false;
    if (fromUpdate && m_HoldOpen && !m_ClosePending) {
        // Closed on the next check: an automatic retry within this frame
        // takes the state back first.
        m_ClosePending = true;
        return true;
    }
    CloseNotification();
    // The callback runs only if the notice's own action is still the current one and has ended; an
    // action that has taken its place is left alone.
    if (now.m_Action.get() == m_Snapshot.m_Action.get() && now.HasEnded())
        if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
            manager->InvokeActionCallback(now.m_Action.get());
    return true;
}

// Takes back a close that was put off. It refuses once the notice is going out, and for a snapshot
// other than its own; true means that the notice stays.
bool SocialNotification::CancelCloseIfSnapshotsMatch(const OnlineUISnapshot& snapshot)
{
    if (!m_HoldOpen || GetTransitionState() == TRANSITION_STATE_OUT || snapshot != m_Snapshot)
        return false;
    m_ClosePending = false;
    return true;
}

// A minimum display time skips the check, so such a notice spawns even if the state has changed.
bool SocialNotification::ReadyToSpawn()
{
    // A notice whose action changed while it waited closes without showing.
    return m_MinimumDisplayTime > 0.0f || !CloseIfStateChanged(false);
}

void SocialNotification::OnUpdateInQueue(int32_t /*milliseconds*/)
{
    CloseIfStateChanged(false);
}

void SocialNotification::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    if (m_MinimumDisplayTime > 0.0f) {
        // The time is in seconds and the step in milliseconds. From 0.02, a 16 ms step leaves
        // 0.004 and returns; the next gives -0.012 and goes on to the state check in the same
        // update.
        m_MinimumDisplayTime -= float(timestep.GetMilliseconds()) * 0.001f;
        if (m_MinimumDisplayTime > 0.0f)
            return;
    }
    // A change during the way in is not acted on until the notice is fully shown.
    if (GetTransitionState() == TRANSITION_STATE_SHOWN)
        CloseIfStateChanged(true);
}

// What a close does depends on the transition state; a notice already going out ignores it, so
// repeated calls do no harm.
void SocialNotification::CloseNotification()
{
    switch (GetTransitionState()) {
    case TRANSITION_STATE_IN:
    case TRANSITION_STATE_SHOWN:
        NotificationWidget::CloseNotification();
        break;
    case TRANSITION_STATE_NONE:
        // Never shown: the director drops it from its queue.
        SetTransitionState(TRANSITION_STATE_OUT);
        break;
    default:
        break;
    }
}

} // namespace qf::app
