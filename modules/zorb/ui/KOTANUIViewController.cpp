/*
 * Takes a closing screen's view out of its parent, if it was loaded.
 */
#include "zorb/ui/KOTANUIViewController.h"

namespace zorb {

void KOTANUIViewController::closingView()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
}

} // namespace zorb
