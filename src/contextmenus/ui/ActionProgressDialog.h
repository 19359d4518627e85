// ActionProgressDialog: the small panel of a Zeb's running action, queued by
// the notification director. It shows the action's name, its progress, the
// time left, the XP it gives and the price of finishing now (falling with
// each whole hour left), and offers to finish the action for lifestyle
// points, to cancel it, or to close. It refreshes every frame and closes
// itself once the action is no longer the Zeb's.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new {
class Node;
class Text;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Action;
class IMapObject;
class IZebObject;
class ProgressBar;
class UIButton;

class ActionProgressDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "hud_action_progress_main";
    // The finish-now reason's prefix; the reason keeps at most 20 characters.
    static constexpr size_t kReasonLength = 20;

    explicit ActionProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ActionProgressDialog() override;

    // Presses, releases and cancels outside the panel close it on a tap
    // that starts and ends outside; every event then goes to the base.
    bool OnEvent(const Event& event) override;
    // The widget's own step, then the moving values.
    void OnUpdate(const Timestep& timestep) override;
    // Keeps the named nodes as the layout builds them.
    void AppendChild(const NodePtr& child) override;

    // Fills the dialog for the Zeb's action on the object; nothing for a
    // null action.
    void SetAction(IZebObject* zeb, const Action* action, IMapObject* object);
    // Progress, time left, percentage and price; closes the dialog when the
    // action is no longer the Zeb's. Nothing without a Zeb.
    void UpdateProgressNodes();
    // The XP figure shown: the action's own, or for planting and cooking
    // the seed's or meal's when the action's own is negative.
    int GetXP(const Action* action, IMapObject* object) const;

    void DoCloseDialog();
    void TryQuickComplete();
    void TryCancelAction();
    void DoQuickComplete(IZebObject* zeb);
    void DoVisitMTX();
    void DoCancelAction(IZebObject* zeb);

    // Shows the queued action progress dialog again after the store or a
    // message box hid it; nothing when none is queued.
    static void ShowCurrentDialog();
    // Whether the action is still the Zeb's, for the interface or as its
    // shell action.
    static bool ShouldCloseCancelAction(const IZebObject* zeb, const Symbol& actionId);
    // "QC:" and the action id without "ACTION_", cut to its last characters
    // so that the whole reason keeps at most kReasonLength characters.
    static std::wstring QuickCompleteReason(const Symbol& actionId);

    const Symbol& GetActionId() const { return m_ActionId; }
    int GetLifestylePointCost() const { return m_LifestylePointCost; }
    int GetActionLength() const { return m_ActionLength; }

private:
    bool OnPointerPressEvent(const Event& event);
    bool OnPointerReleaseEvent(const Event& event);
    bool OnPointerCancelEvent(const Event& event);
    bool IsInsideDialog(const Event& event) const;
    void ShowCost();

    Symbol m_ActionId;
    int m_LifestylePointCost = 0;
    int m_ActionLength = 0;
    std::shared_ptr<UIButton> m_CloseButton;
    std::shared_ptr<UIButton> m_UseButton;
    std::shared_ptr<UIButton> m_CancelButton;
    std::shared_ptr<scene2d_new::Node> m_TitleText;
    std::shared_ptr<scene2d_new::Node> m_TimeText;
    std::shared_ptr<scene2d_new::Node> m_XPText;
    std::shared_ptr<scene2d_new::Node> m_PercentText;
    std::shared_ptr<ProgressBar> m_ProgressBar;
    IZebObject* m_Zeb = nullptr;
    int32_t m_TrackedPointer = -1;
    // What the texts show, so that a frame formats only what changed; -1:
    // nothing yet.
    int m_ShownSeconds = -1;
    int m_ShownPercent = -1;
    int m_ShownCost = -1;
    float m_ShownProgress = -1.0f;
    // The whole hours left that the price was last looked up for: the price
    // changes only with them.
    int m_PricedHours = -1;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallActionProgressDialogBuilder();

} // namespace qf::app
