// The menu widget's clips in, out and idle.
#include "toolkit/MenuWidget.h"

#include "symbols/SymbolConstants.h"

namespace qf::app {

// Drives a menu through four states: hidden, coming in, shown and going out. TransitionIn and
// TransitionOut set the state first, then start a clip whose end handler calls TransitionFinished,
// which reads that state to decide whether to show or hide. A clip that can't start finishes the
// turn at once, so the menu never waits for an end that won't come.
MenuWidget::MenuWidget() = default;

MenuWidget::MenuWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MenuWidget::~MenuWidget() = default;

void MenuWidget::TransitionIn()
{
    if (m_MenuState == MenuStateTransitionIn || m_MenuState == MenuStateShown)
        return;
    m_MenuState = MenuStateTransitionIn;
    SetVisible(true);
    // The handler of a clip out still playing would take this clip's start
    // signal for its end.
    ClearAnimEndHandler();
    const qf::Symbol in = Symbol(TRANSITION_IN).GetSymbol();
    if (SetAnimation(in, 0.0f, false, 1.0f))
        SetAnimEndHandler(in, [this] { TransitionFinished(); });
    else
        TransitionFinished();
}

void MenuWidget::TransitionOut()
{
    if (m_MenuState != MenuStateTransitionIn && m_MenuState != MenuStateShown)
        return;
    m_MenuState = MenuStateTransitionOut;
    ClearAnimEndHandler();
    const qf::Symbol out = Symbol(TRANSITION_OUT).GetSymbol();
    // Stands in when the layout has no clip out: the clip in then plays backwards, and its end
    // hides the menu.
    const qf::Symbol in = Symbol(TRANSITION_IN).GetSymbol();
    if (SetAnimation(out, 0.0f, false, 1.0f))
        SetAnimEndHandler(out, [this] { TransitionFinished(); });
    else if (SetAnimationReversed(in))
        SetAnimEndHandler(in, [this] { TransitionFinished(); });
    else
        TransitionFinished();
}

bool MenuWidget::DisplayWithoutTransitionIn()
{
    return false;
}

// While hidden or shown this does nothing, so a late call can't change a settled menu.
void MenuWidget::TransitionFinished()
{
    if (m_MenuState == MenuStateTransitionOut) {
        m_MenuState = MenuStateHidden;
        SetVisible(false);
    } else if (m_MenuState == MenuStateTransitionIn) {
        m_MenuState = MenuStateShown;
        StartIdleAnimation();
    }
}

void MenuWidget::SetIdleAnimation(const Symbol& clip)
{
    m_IdleAnimation = clip;
    if (m_MenuState == MenuStateShown)
        StartIdleAnimation();
}

void MenuWidget::OnMenuResult(MenuResult result)
{
    if (m_ResultHandler)
        m_ResultHandler(result);
}

void MenuWidget::StartIdleAnimation()
{
    // A symbol with value zero means no idle clip was set; the last frame of the clip in then
    // stays.
    if (static_cast<int>(m_IdleAnimation) != 0)
        SetAnimation(m_IdleAnimation.GetSymbol(), 0.0f, false, 1.0f);
}

} // namespace qf::app
