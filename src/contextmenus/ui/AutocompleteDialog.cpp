// AutocompleteDialog's construction from its layout entity.
#include "contextmenus/ui/AutocompleteDialog.h"

namespace qf::app {

AutocompleteDialog::AutocompleteDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

AutocompleteDialog::~AutocompleteDialog() = default;

} // namespace qf::app
