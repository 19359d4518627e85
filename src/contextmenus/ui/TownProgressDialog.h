// TownProgressDialog: the construction progress of a building on the town
// map, queued by the notification director. It shows the building's name,
// its progress, the time left and the price of finishing now (from the same
// hourly price list as a Zeb's action), offers to finish for lifestyle
// points or to visit the store, refreshes every frame and closes itself once
// the construction is over.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BuildableLot;
class IMapObject;
class ProgressBar;
class UIButton;

class TownProgressDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "_hud_add_zeb_progress";

    explicit TownProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownProgressDialog() override;

    // Keeps the named nodes as the layout builds them.
    void AppendChild(const NodePtr& child) override;
    // The widget's own step, the moving values, then closing once the
    // construction is over.
    void OnUpdate(const Timestep& timestep) override;
    // The base's removal, then the camera stops following anything.
    void OnNotificationRemoved() override;

    // Fills the dialog for the building (not owned: the world keeps it).
    void Setup(IMapObject* building);
    // Progress, percentage and time left.
    void UpdateProgressNodes();
    // The finish-now price of the time left now: the price list's entry of
    // its whole hours (0 without a building or a list).
    int GetLifestylePointCost() const;

    void OnPressBuy();
    void OnPressClose();
    void OnPressUse();
    void ShowDialog();

    // The queued town progress dialog; null when none is.
    static std::shared_ptr<TownProgressDialog> GetQueued();

private:
    IMapObject* m_MapObject = nullptr;
    const BuildableLot* m_Lot = nullptr;
    std::shared_ptr<UIButton> m_BuyButton;
    std::shared_ptr<UIButton> m_CloseButton;
    std::shared_ptr<UIButton> m_UseButton;
    std::shared_ptr<scene2d_new::Node> m_TimeText;
    std::shared_ptr<scene2d_new::Node> m_PercentText;
    std::shared_ptr<ProgressBar> m_ProgressBar;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallTownProgressDialogBuilder();

} // namespace qf::app
