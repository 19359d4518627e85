// ChangePetNameDialog: set-up from the pet's record, the field's predicates,
// accepting and cancelling, the keyboard focus by event and frame, and its
// builder for the director.
#include "maz/ui/ChangePetNameDialog.h"

#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "savegame/ZebRecord.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/UILayoutFactory.h"

#include <utility>

namespace qf::app {

// Lets the player rename a pet through a text field in a notification dialog. The builder
// registered with the director creates the dialog from its layout and calls Setup, which ties the
// field's callbacks to this object. From then on m_FocusState steers the input: events set it to
// wanted or kept away, OnUpdate turns wanted into focused once the dialog is shown, and the done
// key is accepted in the focused state alone. Accepting stores the text and closes; cancelling
// closes with the record untouched.
ChangePetNameDialog::ChangePetNameDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_PET_NAME, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED | NOTIFICATION_FLAG_HIDE_HUD |
                             NOTIFICATION_FLAG_HIDE_WORLD_ICONS)
{
}

ChangePetNameDialog::~ChangePetNameDialog() = default;

void ChangePetNameDialog::Setup(std::shared_ptr<ZebRecord> pet)
{
    // Bound before the early return below, so the back button still closes a dialog that lacks its
    // field or its pet.
    SetMethodForButton("BTN_BACK", [this](const UIButton*, uint32_t) { OnCancelChange(); },
                       Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    m_TextInput = GetCastNodeNoCreate<TextInputWidget>(CString("INPUT_NAME"));
    m_Pet = std::move(pet);
    if (!m_TextInput || !m_Pet)
        return;
    m_TextInput->Setup(m_Pet->GetFirstName(), kMaxNameLength);
    // The name stands in the field itself, not only as its prompt: done
    // without typing keeps it.
    m_TextInput->SetText(m_Pet->GetFirstName());
    m_TextInput->m_AcceptCallback = [this](const TextInputWidget* input, const String& name) {
        OnAcceptName(input, name);
    };
    m_TextInput->m_ShouldShowCallback = [this]() { return ShouldTextInputShow(); };
    m_TextInput->m_CanAcceptCallback = [this]() { return CanAccept(); };
}

bool ChangePetNameDialog::CanAccept() const
{
    return m_FocusState == FocusStateFocused;
}

bool ChangePetNameDialog::ShouldTextInputShow() const
{
    IGameApplication* application = GetApplication();
    const NotificationDirector* director =
        application != nullptr ? application->GetNotificationDirector().get() : nullptr;
    // Without an application or a director the field stays hidden, as it does during the opening
    // and closing transitions.
    return director != nullptr && director->IsDisplayingNotificationOfType(NOTIFICATION_PET_NAME) &&
           m_TransitionState == TRANSITION_STATE_SHOWN;
}

void ChangePetNameDialog::OnAcceptName(const TextInputWidget* input, const String& name)
{
    (void)input;
    if (m_TextInput)
        m_TextInput->Unfocus();
    // An empty name is stored as well: the player chose it.
    if (m_Pet)
        m_Pet->SetFirstName(name);
    CloseNotification();
}

void ChangePetNameDialog::OnCancelChange()
{
    // Empties the field only; the pet's record is not written on this path.
    if (m_TextInput)
        m_TextInput->ClearText();
    CloseNotification();
}

bool ChangePetNameDialog::OnEvent(const Event& event)
{
    const bool result = NotificationWidget::OnEvent(event);
    // An allow event returns to wanted even from focused, so accepting is refused until the next
    // update has focused the field again.
    if (event.m_Type == EventForceHideNativeViews)
        m_FocusState = FocusStateKeptAway;
    else if (event.m_Type == EventAllowUnhideNativeViews)
        m_FocusState = FocusStateWanted;
    return result;
}

void ChangePetNameDialog::OnUpdate(const Timestep& timestep)
{
    if (m_TransitionState == TRANSITION_STATE_SHOWN && m_FocusState == FocusStateWanted && m_TextInput) {
        m_TextInput->Focus();
        // Leaving the wanted state makes the focus call happen once, not on every frame.
        m_FocusState = FocusStateFocused;
    }
    NotificationWidget::OnUpdate(timestep);
}

void ChangePetNameDialog::OnNotificationRemoved()
{
    // Back to the initial state, so that a dialog shown again would take the focus anew.
    m_FocusState = FocusStateWanted;
    if (m_TextInput) {
        m_TextInput->NotifyNoLongerVisible();
        m_TextInput->Unfocus();
    }
    NotificationWidget::OnNotificationRemoved();
}

namespace {

std::shared_ptr<NotificationWidget> BuildChangePetNameDialog(const std::shared_ptr<ZebRecord>& record)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ChangePetNameDialog>(CString(ChangePetNameDialog::kLayout));
    // If the layout gives no dialog, set-up is skipped and the null pointer goes back to the
    // caller.
    if (dialog)
        dialog->Setup(record);
    return dialog;
}

} // namespace

void InstallChangePetNameDialogBuilder()
{
    NotificationDirector::InstallChangePetNameDialogBuilder(&BuildChangePetNameDialog);
}

} // namespace qf::app
