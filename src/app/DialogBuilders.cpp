// The director's dialog builders from the targets above it.
#include "app/DialogBuilders.h"

#include "contextmenus/ui/ActionProgressDialog.h"
#include "contextmenus/ui/AddHouseDialog.h"
#include "contextmenus/ui/AutocompleteDialog.h"
#include "contextmenus/ui/BabyProgressDialog.h"
#include "contextmenus/ui/ConstructionDialog.h"
#include "contextmenus/ui/HouseOptionsDialog.h"
#include "contextmenus/ui/TownProgressDialog.h"
#include "goals/ui/CollectibleDialogs.h"
#include "goals/ui/CompetitionDialogs.h"
#include "maz/ui/ChangePetNameDialog.h"
#include "network/ui/CloudsaveUpdateDialog.h"
#include "social/ui/PartyBoatNotification.h"
#include "social/ui/ScreenshotDialog.h"

namespace qf::app {

void InstallDialogBuilders()
{
    // The venue's and the collections' dialogs come from the goals' screens.
    InstallCompetitionDialogBuilders();
    InstallCollectibleDialogBuilders();
    // A running action's progress dialog comes from the context menus.
    InstallActionProgressDialogBuilder();
    // So is the offer to complete a goal at once.
    InstallAutocompleteDialogBuilder();
    // And the progress of a building under construction on the town map.
    InstallTownProgressDialogBuilder();
    InstallConstructionDialogBuilder();
    // And the options of a built house there.
    InstallHouseOptionsDialogBuilder();
    InstallAddHouseDialogBuilder();
    // And a cot's baby dialogs on the lot.
    InstallBabyDialogBuilders();
    // The cloud save's news comes from the online screens, a pet's naming
    // from character creation.
    InstallCloudsaveUpdateDialogBuilder();
    InstallChangePetNameDialogBuilder();
    // The keeper's friend notices come from the party boat's screens.
    InstallPartyBoatNotificationBuilder();
    // The camera flash opens the screenshot dialog at its peak.
    InstallScreenshotDialogOpener();
}

} // namespace qf::app
