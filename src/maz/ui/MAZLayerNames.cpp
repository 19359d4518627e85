// The character-creation screen's two name fields: suggested names shown as
// prompts, typed names taking their place, a baby's fixed last name, and no
// fields at all when only clothes change.
#include "maz/ui/MAZLayer.h"

#include "game/IGameApplication.h"
#include "maz/MAZEditorUI.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "savegame/ZebRecord.h"
#include "toolkit/TextInputWidget.h"

namespace qf::app {

// Chooses what the two name fields show and which name is read back. The prompts hold the
// suggested names: setup hands them to the fields, and RandomizeNamePrompt replaces them and has
// ShowNamePrompts pass them on. GetNameFromWidget prefers typed text and falls back on the prompt.
// Null fields are skipped throughout, so the prompts still serve when there are no fields.
void MAZLayer::SetupTextInputWidgets(const std::shared_ptr<TextInputWidget>& first,
                                     const std::shared_ptr<TextInputWidget>& last)
{
    if ((m_Mode & kModeClothesOnly) != 0) {
        if (first)
            first->RemoveSafely();
        if (last)
            last->RemoveSafely();
        m_FirstNameField.reset();
        m_LastNameField.reset();
        return;
    }
    m_FirstNameField = first;
    m_LastNameField = last;
    if (m_FirstNameField) {
        m_FirstNameField->Setup(m_FirstNamePrompt, kNameLength);
        m_FirstNameField->m_ShouldShowCallback = [this]() { return ShouldTextInputShow(); };
    }
    if (m_LastNameField) {
        m_LastNameField->Setup(m_LastNamePrompt, kNameLength);
        m_LastNameField->m_ShouldShowCallback = [this]() { return ShouldTextInputShow(); };
        m_LastNameField->SetEnabled(!IsCurrentZebInfant());
    }
}

// Only a displayed tutorial notification hides the fields; with no application, director or
// notification they show.
bool MAZLayer::ShouldTextInputShow() const
{
    IGameApplication* application = GetApplication();
    if (!application)
        return true;
    const std::shared_ptr<NotificationDirector>& director = application->GetNotificationDirector();
    const std::shared_ptr<NotificationWidget> shown = director ? director->GetDisplayedNotification() : nullptr;
    return !shown || shown->GetNotificationType() != NOTIFICATION_TUTORIAL;
}

void MAZLayer::RandomizeNamePrompt()
{
    // Without an editor the sex is an empty Symbol, and a name is still asked for.
    const Symbol sex = m_Editor ? m_Editor->GetMAZDescription().m_Sex : Symbol();
    String first;
    String last;
    ZebRecord::GetRandomName(sex, first, last);
    m_FirstNamePrompt = first;
    // A baby keeps its family's last name.
    if (!IsCurrentZebInfant())
        m_LastNamePrompt = last;
    ShowNamePrompts();
}

void MAZLayer::ShowNamePrompts()
{
    if (m_FirstNameField)
        m_FirstNameField->SetPrompt(m_FirstNamePrompt);
    // A baby's last name goes in as text, so GetNameFromWidget reads it as if typed.
    if (m_LastNameField) {
        if (IsCurrentZebInfant())
            m_LastNameField->SetText(m_LastNamePrompt);
        else
            m_LastNameField->SetPrompt(m_LastNamePrompt);
    }
}

String MAZLayer::GetNameFromWidget(const std::shared_ptr<TextInputWidget>& field, const String& prompt)
{
    if (field) {
        // Only empty text falls back: with the prompt Ann, an empty field gives Ann, and a single
        // space counts as typed.
        String typed = field->GetText();
        if (!typed.empty())
            return typed;
    }
    return prompt;
}

} // namespace qf::app
