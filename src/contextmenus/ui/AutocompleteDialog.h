// AutocompleteDialog: the offer, from a goal's notice, to complete the goal
// at once for a flat price in lifestyle points; a player short of points is
// offered the currency store and comes back to this dialog.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <string>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Goal;
class UIButton;

class AutocompleteDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "hud_autocomplete_progress";
    // The goal id's characters the reason keeps after "GQC:".
    static constexpr size_t kReasonIdLength = 16;

    explicit AutocompleteDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AutocompleteDialog() override;

    // Keeps the close and use buttons as the layout builds them.
    void AppendChild(const NodePtr& child) override;

    // Binds the buttons to the goal and shows the price.
    void Setup(const Goal* goal);
    // Completes the goal when the player can pay; else hides the dialog and
    // offers the store. Nothing once the goal has left the goal list.
    void OnPressUse(const Symbol& goalId);
    // Closes, and shows the goal's check again while the goal is held.
    void Close(const Symbol& goalId);
    void CreateMTXStore();
    void ShowDialog();

    // "GQC:" and the id, of which at most its last kReasonIdLength
    // characters.
    static std::wstring QuickCompleteReason(const Symbol& goalId);
    // The queued autocomplete dialog; null when none is.
    static std::shared_ptr<AutocompleteDialog> GetQueued();

private:
    std::shared_ptr<UIButton> m_CloseButton;
    std::shared_ptr<UIButton> m_UseButton;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallAutocompleteDialogBuilder();

} // namespace qf::app
