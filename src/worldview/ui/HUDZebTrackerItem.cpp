// The Zeb tracker's row.
#include "worldview/ui/HUDZebTrackerItem.h"

#include "savegame/ZebRecord.h"

namespace qf::app {

HUDZebTrackerItem::HUDZebTrackerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

HUDZebTrackerItem::HUDZebTrackerItem(const Symbol& identifier,
                                     const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

HUDZebTrackerItem::~HUDZebTrackerItem() = default;

void HUDZebTrackerItem::Setup(const std::shared_ptr<ZebRecord>& record, const ButtonMethod& handler)
{
    m_Record = record;
    m_Handler = handler;
    if (m_Record)
        SetStringValue("NAME", m_Record->GetName());
    m_NeedsRefresh = true;
}

} // namespace qf::app
