// BabyProgressDialog: the progress of the baby a cot is building, with the
// offer to finish it at once for lifestyle points (by the whole hours left)
// and a way to the store. It refreshes every frame and closes itself on the
// first frame after the timer ran out.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IMapObject;
class ProgressBar;
class UIButton;

class BabyProgressDialog : public NotificationWidget {
public:
    // The town buildings' progress dialog's layout.
    static constexpr const char* kLayout = "_hud_add_zeb_progress";

    explicit BabyProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BabyProgressDialog() override;

    // Keeps the named nodes as the layout builds them.
    void AppendChild(const NodePtr& child) override;
    // The widget's own step, the moving values, then leaving the queue once
    // the timer has run out.
    void OnUpdate(const Timestep& timestep) override;
    // The base's removal, then the camera stops following anything.
    void OnNotificationRemoved() override;

    // Fills the dialog for the object whose baby timer it shows (not owned:
    // the lot keeps it).
    void Setup(IMapObject* object);
    // Progress, percentage and time left.
    void UpdateProgressNodes();

    void OnPressUse();
    void OnPressBuy();
    void OnPressClose();
    void ShowDialog();
    // Whether the player has the finish-now price of the time left now.
    bool HasRequiredLifestylePoints() const;

    // The timer's length and the milliseconds left now (negative once
    // passed); 0 and less than nothing without an object or a timer.
    int64_t GetLengthMs() const;
    int64_t GetRemainingMs() const;
    // The finish-now price of the whole hours left now.
    int GetLifestylePointCost() const;

    IMapObject* GetMapObject() const { return m_MapObject; }

    // The queued baby progress dialog; null when none is.
    static std::shared_ptr<BabyProgressDialog> GetQueued();

private:
    IMapObject* m_MapObject = nullptr;
    std::shared_ptr<UIButton> m_BuyButton;
    std::shared_ptr<UIButton> m_CloseButton;
    std::shared_ptr<UIButton> m_UseButton;
    std::shared_ptr<scene2d_new::Node> m_TimeText;
    std::shared_ptr<scene2d_new::Node> m_PercentText;
    std::shared_ptr<ProgressBar> m_ProgressBar;
};

// Installs the director's builders of the cot's two baby dialogs; the
// application calls it at start-up.
void InstallBabyDialogBuilders();

} // namespace qf::app
