// A row of the Zeb tracker: a Zeb's name and current action with its
// progress, and the buttons that whistle the Zeb over to the current lot or
// send it home. The row keeps the Zeb's record and looks the live Zeb up by
// its id whenever it needs it, as a Zeb can leave the scene at any time.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new {
class Text;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IZebObject;
class Portrait;
class ProgressBar;
class ZebRecord;

class HUDZebTrackerItem : public UIListItem {
public:
    // What the row's Zeb can be asked to do now.
    enum Availability : int {
        AvailabilityNone = 0,
        AvailabilityCallOver = 1,
        AvailabilityGoHome = 2,
    };

    explicit HUDZebTrackerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    HUDZebTrackerItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HUDZebTrackerItem() override;

    // Shows the Zeb of the record and wires the buttons; the handler serves
    // the row's taps (none for an empty one). The next update refreshes the
    // whole row.
    void Setup(const std::shared_ptr<ZebRecord>& record, const ButtonMethod& handler);
    // Refreshes and Zeb changes refresh the row.
    bool OnEvent(const Event& event) override;
    // The action's progress, every frame.
    void OnUpdate(const Timestep& timestep) override;

    void Refresh();
    void RefreshButtons();
    int GetZebAvailabilityState() const;
    // Whether the Zeb may leave `from` for `to`; a refusal tells the player
    // why.
    bool IsAllowedToLeave(const IZebObject& zeb, const Symbol& from, const Symbol& to) const;
    void TryCallOver();
    void TryGoHome();
    void BackingButtonCallback(const UIButton* button, uint32_t pointer);

    // The row's Zeb while it is in the scene; null otherwise.
    IZebObject* GetZeb() const;
    const std::shared_ptr<ZebRecord>& GetRecord() const { return m_Record; }
    bool NeedsRefresh() const { return m_NeedsRefresh; }
    // Whether the row showed the player's own Zeb (off the town map) at its
    // last refresh: the active look.
    bool IsShownActive() const { return m_LastIsPlayer && !m_LastTownMap; }

private:
    std::shared_ptr<ZebRecord> m_Record;
    std::shared_ptr<scene2d_new::Text> m_Percentage;
    std::shared_ptr<ProgressBar> m_ActionBar;
    std::shared_ptr<scene2d_new::Text> m_Status;
    std::shared_ptr<UIButton> m_WorkButton;
    std::shared_ptr<UIButton> m_WhistleButton;
    std::shared_ptr<UIButton> m_HomeButton;
    std::shared_ptr<Portrait> m_Portrait;
    scene2d_new::NodePtr m_PortraitBorder;
    bool m_LastIsPlayer = false;
    bool m_LastTownMap = false;
    bool m_NeedsRefresh = true;
    ButtonMethod m_Handler;
};

} // namespace qf::app
