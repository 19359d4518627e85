/*
 * Keeps titles and images per state and copies those of the current state into a label and an
 * image view. The state is derived from three flags, so code that changes a flag, a title or an
 * image calls refresh to bring the parts up to date. A touch sets tracking when it begins, toggles
 * the highlight as it moves, and runs the actions if it ends inside while still tracked.
 */
#include "viewkit/Button.h"

namespace qf::ui {

Button::Button() : m_Title(std::make_shared<Label>()), m_ImageView(std::make_shared<ImageView>())
{
    // The parts show the button; the button itself takes the touches.
    m_ImageView->setUserInteractionEnabled(false);
    m_Title->setUserInteractionEnabled(false);
    m_Title->setTextAlignment(TextAlignment::Center);
    addSubview(m_ImageView);
    addSubview(m_Title);
}

Button::Button(const Rect& frame) : Button()
{
    setFrame(frame);
}

Button::~Button() = default;

void Button::setTitle(const String& title, ControlState state)
{
    m_Titles[state] = title;
    refresh();
}

// An empty title stored for a state counts as its own; the normal title steps in just when the
// state has no entry.
String Button::titleForState(ControlState state) const
{
    auto it = m_Titles.find(state);
    if (it == m_Titles.end())
        it = m_Titles.find(ControlState::Normal);
    return it != m_Titles.end() ? it->second : String();
}

void Button::setImage(const std::shared_ptr<Image>& image, ControlState state)
{
    m_Images[state] = image;
    refresh();
}

std::shared_ptr<Image> Button::imageForState(ControlState state) const
{
    auto it = m_Images.find(state);
    // Unlike titles, a stored null image falls back to the normal state's image too.
    if (it == m_Images.end() || !it->second)
        it = m_Images.find(ControlState::Normal);
    return it != m_Images.end() ? it->second : nullptr;
}

void Button::setEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Disabling in the middle of a touch ends its tracking, so the later end of that touch runs no
    // action even if the button is enabled again first.
    if (!enabled) {
        m_Tracking = false;
        m_Highlighted = false;
    }
    refresh();
}

void Button::setSelected(bool selected)
{
    m_Selected = selected;
    refresh();
}

ControlState Button::state() const
{
    if (!m_Enabled)
        return ControlState::Disabled;
    if (m_Highlighted)
        return ControlState::Highlighted;
    if (m_Selected)
        return ControlState::Selected;
    return ControlState::Normal;
}

void Button::addAction(std::function<void(Button&)> action)
{
    if (action)
        m_Actions.push_back(std::move(action));
}

void Button::touchesBegan(const Touch&)
{
    if (!m_Enabled)
        return;
    m_Tracking = true;
    setHighlighted(true);
}

void Button::touchesMoved(const Touch& touch)
{
    // Tracking outlasts a move outside, so coming back inside highlights the button again.
    if (m_Tracking)
        setHighlighted(pointInside(locationOfTouch(touch)));
}

void Button::touchesEnded(const Touch& touch)
{
    if (!m_Tracking)
        return;
    // Tracking and highlight are cleared before the actions run, so an action sees the button in
    // its resting state.
    m_Tracking = false;
    setHighlighted(false);
    if (!m_Enabled || !pointInside(locationOfTouch(touch)))
        return;
    // An action may remove the button: the copy keeps the list alive.
    const auto actions = m_Actions;
    // Keeps the button alive until the last action returns. Since the loop runs over the copy, an
    // action added meanwhile waits for the next touch.
    auto self = std::static_pointer_cast<Button>(shared_from_this());
    for (const auto& action : actions)
        action(*self);
}

void Button::touchesCancelled(const Touch&)
{
    m_Tracking = false;
    setHighlighted(false);
}

void Button::setHighlighted(bool highlighted)
{
    // Moves come often; without this check each one would refresh the title, the image and the
    // layout.
    if (m_Highlighted == highlighted)
        return;
    m_Highlighted = highlighted;
    refresh();
}

void Button::refresh()
{
    const ControlState current = state();
    m_Title->setText(titleForState(current));
    m_ImageView->setImage(imageForState(current));
    m_ImageView->setHidden(m_ImageView->image() == nullptr);
    // Images may differ in size between states, so the image view's frame is worked out again with
    // each refresh.
    layoutContent(absoluteFrame());
}

void Button::layoutContent(const Rect& absolute)
{
    View::layoutContent(absolute);
    const Rect own = bounds();
    m_Title->setFrame(own);
    // The image at its own size, centred.
    const Size imageSize = m_ImageView->image() ? m_ImageView->image()->size() : Size{};
    m_ImageView->setFrame(MakeRect(own.origin.x + (own.size.width - imageSize.width) / 2.0f,
                                   own.origin.y + (own.size.height - imageSize.height) / 2.0f, imageSize.width,
                                   imageSize.height));
}

} // namespace qf::ui
