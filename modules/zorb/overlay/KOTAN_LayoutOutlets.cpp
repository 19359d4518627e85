/*
 * Looks an outlet up by name and hides its node only when a frame was found, else changes nothing.
 */
#include "zorb/overlay/KOTAN_LayoutOutlets.h"

#include "qf/scene2dnew/Node.h"

namespace zorb {

qf::ui::Rect TakeOutletFrame(qf::ui::LayoutView& layout, const char* name, const qf::ui::Rect& fallback)
{
    const auto frame = layout.outletFrame(name);
    if (!frame)
        return fallback;
    layout.outlet(name)->SetVisible(false);
    return *frame;
}

} // namespace zorb
