// ChangePetNameDialog: the notification dialog in which the player types a
// new first name for a pet. Its text field is on screen, and takes the text,
// only while the dialog is fully shown; the keyboard is focused once it is,
// kept away while native views are force-hidden, and released on removal.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TextInputWidget;
class ZebRecord;

class ChangePetNameDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "hud_pet_change_name";
    // The longest first name a pet is given here.
    static constexpr int32_t kMaxNameLength = 10;

    enum FocusState : uint8_t {
        // Focused: typed text may be accepted.
        FocusStateFocused = 0,
        // The focus is wanted once the dialog is shown.
        FocusStateWanted = 1,
        // Kept away from the keyboard until native views may show again.
        FocusStateKeptAway = 2,
    };

    explicit ChangePetNameDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ChangePetNameDialog() override;

    // Binds the back button and the "INPUT_NAME" field to the pet's record;
    // the field opens with the pet's first name.
    void Setup(std::shared_ptr<ZebRecord> pet);

    bool CanAccept() const;
    bool ShouldTextInputShow() const;
    // Renames the pet with the text exactly as typed, then closes.
    void OnAcceptName(const TextInputWidget* input, const String& name);
    // Closes without renaming.
    void OnCancelChange();

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    void OnNotificationRemoved() override;

    FocusState GetFocusState() const { return m_FocusState; }
    const std::shared_ptr<TextInputWidget>& GetTextInput() const { return m_TextInput; }
    const std::shared_ptr<ZebRecord>& GetPet() const { return m_Pet; }

private:
    std::shared_ptr<ZebRecord> m_Pet;
    std::shared_ptr<TextInputWidget> m_TextInput;
    FocusState m_FocusState = FocusStateWanted;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallChangePetNameDialogBuilder();

} // namespace qf::app
