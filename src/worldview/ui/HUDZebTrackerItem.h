// A row of the Zeb tracker: a Zeb's portrait, name and current action.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebRecord;

class HUDZebTrackerItem : public UIListItem {
public:
    explicit HUDZebTrackerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    HUDZebTrackerItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HUDZebTrackerItem() override;

    // Shows the Zeb of the record; the handler serves the row's taps (none
    // for a null one). The next update refreshes the whole row.
    void Setup(const std::shared_ptr<ZebRecord>& record, const ButtonMethod& handler);

    const std::shared_ptr<ZebRecord>& GetRecord() const { return m_Record; }
    bool NeedsRefresh() const { return m_NeedsRefresh; }

private:
    std::shared_ptr<ZebRecord> m_Record;
    ButtonMethod m_Handler;
    bool m_NeedsRefresh = true;
};

} // namespace qf::app
