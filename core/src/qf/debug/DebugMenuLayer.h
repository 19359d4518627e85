// The developer menu's layer, pushed by the application as the top overlay.
// It starts hidden and hosts the menu screen once shown. With the developer
// switch, three taps inside the activation region within two seconds show
// it; the tap display, when switched on, shows the taps counted so far.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/scene2dnew/Scene2DLayer.h"

#include <functional>
#include <memory>

namespace qf {
class PointerEvent;

namespace debug {

class DebugMenuUI;

class DebugMenuLayer : public scene2d_new::Scene2DLayer {
public:
    // Taps that show the menu, and the time they must fall in.
    static constexpr int kTapsToOpen = 3;
    static constexpr double kTapWindowSeconds = 2.0;

    DebugMenuLayer();
    // Forgets the registration when it still names this layer.
    ~DebugMenuLayer() override;

    using Scene2DLayer::OnDraw;
    using Scene2DLayer::OnPrepare;

    // The menu screen, made the scene's root on first use.
    const std::shared_ptr<DebugMenuUI>& GetMenu();

    // Showing lists the menu's folder afresh; hiding saves the marked values.
    void SetVisible(bool visible) override;
    // Shown: the scene's answer. Hidden: the activation gesture watches
    // pointers and answers not handled (handled inside the region while
    // taps are blocked).
    bool OnEvent(const Event& event) override;
    // The hidden layer watches for the gesture.
    bool ReceivesEvents() const override { return true; }
    // The tap display shows while the menu is hidden.
    bool DrawsWhenHidden() const override { return IsTapDisplayActive(); }
    // Carries out the host's requests to open the menu or choose an entry,
    // once the first screen below is up.
    void OnPrepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    void OnDraw(SpriteGraphics& graphics) override;

    // Whether the gesture's progress is drawn: switched on, and a tap is
    // down or counted.
    bool IsTapDisplayActive() const;
    // The progress bar inside the activation region: a third of its width
    // per counted tap, the pressed tap included.
    BaseRectangle<int> GetTapBar() const;
    int GetTapCount() const { return m_TapCount; }
    bool IsPressed() const { return m_Pressed; }
    BaseRectangle<int> GetActivationRegion() const;

    // Seconds from any fixed point; a steady clock unless a test sets one.
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }

private:
    bool InRegion(const PointerEvent& event) const;
    bool OnGesture(const PointerEvent& event);
    // Does what a tap on the line of the entry `path` does; false while
    // there is no such entry.
    bool ChooseEntry(const CString& path);
    // Taps older than the window no longer count.
    void ForgetOldTaps(double now);

    std::shared_ptr<DebugMenuUI> m_Menu;
    int m_TapCount = 0;
    bool m_Pressed = false;
    int m_TrackedPointer = -1;
    // When the first counted tap was pressed.
    double m_FirstTapTime = 0.0;
    double m_PressTime = 0.0;
    std::function<double()> m_Clock;
    // The entry whose panel the host asked for, until a pointer reaches the
    // shown menu or it is hidden.
    CString m_StandingChoice;
};

} // namespace debug
} // namespace qf
