// The Zeb tracker's list: one row per Zeb the player controls (live-event
// actors first), a page of the info panel on phones and the content of the
// tracker's expander on tablets. Rows are reused last in, first out across
// rebuilds.
#pragma once

#include "worldview/ui/InfoPanel.h"

#include <memory>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class HUDZebTrackerItem;
class ZebRecord;

class HUDZebTrackerPanel : public InfoPanel {
public:
    // The layout of a row.
    static constexpr const char* kRowLayout = "hud_btn_zebtracker_main";

    // Rows taken back from the list, handed out again last in, first out,
    // or made from the row layout when none is left.
    class RowPool {
    public:
        void Add(const std::shared_ptr<HUDZebTrackerItem>& row);
        std::shared_ptr<HUDZebTrackerItem> Get(const Symbol& id);
        size_t GetSize() const { return m_Rows.size(); }

    private:
        std::vector<std::shared_ptr<HUDZebTrackerItem>> m_Rows;
    };

    explicit HUDZebTrackerPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HUDZebTrackerPanel() override;

    // Packs the list in a grid (rows on tablets, columns on phones) inside
    // the page's scroller.
    void Init() override;
    // Rebuilds the list on a refresh with bit 1, or on the first refresh once
    // the clock no longer waits for the server's time. Reports nothing
    // handled.
    bool Refresh(const RefreshEvent& event) override;

    void RefreshZebList();
    // Whether the Zeb of the record gets a row.
    static bool CanAddZeb(const ZebRecord& record);
    void AddZebsFromList(const std::vector<Symbol>& ids, RowPool& pool);
    bool IsListBuilt() const { return m_ListBuilt; }

    // The tracker's tutorial dialog, while the goal keeper holds the
    // whistle tutorial goal; whether it was shown.
    static bool DoShowTutorialCheck();

private:
    bool m_ListBuilt = false;
};

} // namespace qf::app
