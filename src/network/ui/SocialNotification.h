// The notice of an online action: the connecting notice while it runs and
// the prompt when it halts. It remembers the action's state it was made for
// and closes itself once that state changes, after a minimum time on screen,
// and then hands the ended action its completion callback.
#pragma once

#include "network/ui/OnlineUISnapshot.h"
#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>
#include <string>

namespace qf::scene2d_new {
class Text;
}

namespace qf::app {

class UIButton;

class SocialNotification : public NotificationWidget {
public:
    static constexpr NotificationType kType = NOTIFICATION_SOCIAL;
    static constexpr NotificationPriority kPriority = NOTIFICATION_PRIORITY_TOP;
    // Pre-empts, on the application's layer, full screen, hides the HUD.
    static constexpr uint16_t kFlags = 0x65;

    enum Button : int {
        Button_Back = 0,
        Button_Cancel = 1,
        Button_Other = 2,
        Button_1 = 3,
        Button_2 = 4,
        Button_Count = 5,
    };
    using Function = std::function<void()>;

    explicit SocialNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~SocialNotification() override;

    // Finds the header, title, message and the five buttons, hides them and
    // wires each button's click.
    void Init() override;
    void OnUpdate(const Timestep& timestep) override;
    void OnUpdateInQueue(int32_t milliseconds) override;
    bool ReadyToSpawn() override;
    // Shown or opening: the usual closing; not yet shown: it never shows.
    void CloseNotification() override;

    // A non-empty id shows the header with its text.
    void SetHeader(const Symbol& id);
    void SetMessage(const Symbol& id);
    void ShowButton(Button button, Function function);
    void ShowButton(Button button, const std::wstring& label, Function function);
    void ShowOtherButton(Function function);
    void ShowOtherButton(const Symbol& label, Function function);
    void ShowCancelButton(Function function);
    // Cancel or back cancels the action and runs its callback.
    void EnableCancelButton();
    void EnableBackButton();
    // Only while shown: runs the function, then closes.
    void OnActionButtonClicked(const Function& function);

    // True when the action's state changed since the notice was made (the
    // notice then closes, or, from the update while held open, closes on the
    // next change check).
    bool CloseIfStateChanged(bool fromUpdate);
    // A held-open notice that is not closing takes its own state back: the
    // close it had put off is dropped.
    bool CancelCloseIfSnapshotsMatch(const OnlineUISnapshot& snapshot);

    void SetSnapshot(const OnlineUISnapshot& snapshot) { m_Snapshot = snapshot; }
    const OnlineUISnapshot& GetSnapshot() const { return m_Snapshot; }
    void SetMinimumDisplayTime(float seconds) { m_MinimumDisplayTime = seconds; }
    float GetMinimumDisplayTime() const { return m_MinimumDisplayTime; }
    void SetHoldOpen(bool hold) { m_HoldOpen = hold; }
    bool IsClosePending() const { return m_ClosePending; }
    // The button's node, or empty when the layout lacks it.
    const std::shared_ptr<UIButton>& GetButton(Button button) const { return m_Buttons[button].m_Node; }

private:
    struct ActionButton {
        std::shared_ptr<UIButton> m_Node;
        std::shared_ptr<scene2d_new::Text> m_Label;
        Function m_Function;
    };

    OnlineUISnapshot m_Snapshot;
    float m_MinimumDisplayTime = 0.0f;
    bool m_HoldOpen = false;
    bool m_ClosePending = false;
    ActionButton m_Buttons[Button_Count];
    NodePtr m_Header;
    std::shared_ptr<scene2d_new::Text> m_Title;
    std::shared_ptr<scene2d_new::Text> m_Message;
};

} // namespace qf::app
