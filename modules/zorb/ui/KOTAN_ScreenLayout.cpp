/*
 * Forwards the name to the view kit's layout loader and returns its view.
 */
#include "zorb/ui/KOTAN_ScreenLayout.h"

#include "viewkit/LayoutView.h"

namespace zorb {

std::shared_ptr<qf::ui::View> LoadKOTANScreenLayout(const char* name)
{
    return qf::ui::LayoutView::loadLayoutNamed(name, qf::ui::Size{-1, -1});
}

} // namespace zorb
