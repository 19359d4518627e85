// ChangePetNameDialog: the renaming of a pet, a dialog of the notification
// queue, from character creation. So far it is made from its layout entity
// with its kind, priority and flags; the pet screens fill in what it shows.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebRecord;

class ChangePetNameDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "hud_pet_change_name";

    explicit ChangePetNameDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ChangePetNameDialog() override;

    // Stand-in: the pet screens fill in the naming of the pet's record.
    void Setup(ZebRecord* record);
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallChangePetNameDialogBuilder();

} // namespace qf::app
