#include "zorb/ui/KOTAN_VeloraDisabledDialog.h"

#include "zorb/ui/KOTAN_ScreenLayout.h"

namespace zorb {

void KOTAN_VeloraDisabledDialog::loadView()
{
    setView(LoadKOTANScreenLayout(getNibName()));
}

} // namespace zorb
