// The base of the game's full-screen menus and dialogs: it plays TRANSITION_IN
// when shown, an optional idle clip once shown, and TRANSITION_OUT (or
// TRANSITION_IN backwards) when dismissed, and hides itself at the end.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class MenuWidget : public LayoutWidget {
public:
    // What a menu built on this base hands its owner when it is done.
    using MenuResult = int32_t;

    enum MenuState : int32_t {
        MenuStateHidden = 0,
        MenuStateTransitionIn = 1,
        MenuStateShown = 2,
        MenuStateTransitionOut = 3,
    };

    MenuWidget();
    explicit MenuWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MenuWidget() override;

    // Shows the menu with its clip in; nothing while it comes in or is shown.
    virtual void TransitionIn();
    // Dismisses the menu with its clip out; only while it comes in or is
    // shown.
    virtual void TransitionOut();
    virtual bool DisplayWithoutTransitionIn();

    // The end of the clip in or out: shown (with the idle clip) or hidden.
    void TransitionFinished();
    // The clip while shown; started at once when the menu is shown.
    void SetIdleAnimation(const Symbol& clip);
    // Hands the result to the result handler, when one is set.
    void OnMenuResult(MenuResult result);

    int32_t GetMenuState() const { return m_MenuState; }
    const Symbol& GetIdleAnimation() const { return m_IdleAnimation; }

    std::function<void(MenuResult)> m_ResultHandler;

protected:
    int32_t m_MenuState = MenuStateHidden;
    Symbol m_IdleAnimation;

private:
    void StartIdleAnimation();
};

} // namespace qf::app
