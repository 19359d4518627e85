// The director's builders of the dialogs whose classes sit above it, as the
// application installs them at start-up.
#pragma once

namespace qf::app {

// Installs every dialog builder of the director: the goals' screens, the
// context menus, the online screens and character creation.
void InstallDialogBuilders();

} // namespace qf::app
