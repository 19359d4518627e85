/*
 * Builds the box's labels, content view and buttons, then stacks them top to bottom and sizes the
 * box to fit. A touch that ends on a button runs its action into pressed, which calls the delegate
 * and then dismisses the box. Visibility is simply having a superview, so show and dismiss do
 * nothing when the box is already in the wanted state. Both use shared_from_this, so the box must
 * be owned by a shared_ptr by then.
 */
#include "viewkit/AlertView.h"

#include "viewkit/Window.h"

namespace qf::ui {

namespace {

constexpr float kMargin = 12.0f;
constexpr float kTitleHeight = 24.0f;
constexpr float kMessageHeight = 40.0f;
constexpr float kButtonHeight = 44.0f;

} // namespace

AlertView::AlertView(const String& title, const String& message, AlertViewDelegate* delegate,
                     const String& cancelButtonTitle, const std::vector<String>& otherButtonTitles)
    : m_Delegate(delegate),
      m_Title(std::make_shared<Label>()),
      m_Message(std::make_shared<Label>()),
      m_Content(std::make_shared<View>())
{
    m_Title->setText(title);
    m_Title->setTextAlignment(TextAlignment::Center);
    m_Message->setText(message);
    m_Message->setTextAlignment(TextAlignment::Center);
    m_Message->setNumberOfLines(0);
    addSubview(m_Title);
    addSubview(m_Message);
    addSubview(m_Content);
    std::vector<String> titles;
    if (!cancelButtonTitle.empty()) {
        titles.push_back(cancelButtonTitle);
        m_HasCancel = true;
    }
    titles.insert(titles.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    for (const String& text : titles) {
        auto button = std::make_shared<Button>();
        button->setTitle(text, ControlState::Normal);
        // The index is read before the push, so it equals the button's place in m_Buttons. The
        // action captures a plain this: the box owns its buttons, and shared_from_this does not
        // work yet inside a constructor.
        const int index = static_cast<int>(m_Buttons.size());
        button->addAction([this, index](Button&) { pressed(index); });
        addSubview(button);
        m_Buttons.push_back(button);
    }
    layoutBox();
}

AlertView::~AlertView() = default;

const std::shared_ptr<Button>& AlertView::buttonAtIndex(int index) const
{
    static const std::shared_ptr<Button> s_None;
    if (index < 0 || index >= numberOfButtons())
        return s_None;
    return m_Buttons[static_cast<size_t>(index)];
}

void AlertView::setContentHeight(float height)
{
    m_ContentHeight = height > 0.0f ? height : 0.0f;
    layoutBox();
}

// Walks y down the box and ends with it as the height. With two buttons and no content: 12 + 24 +
// 40 + 12 = 88 for the row's top, then 44 + 12 gives 144.
void AlertView::layoutBox()
{
    float y = kMargin;
    const float inner = kWidth - 2.0f * kMargin;
    m_Title->setFrame(MakeRect(kMargin, y, inner, kTitleHeight));
    y += kTitleHeight;
    m_Message->setFrame(MakeRect(kMargin, y, inner, kMessageHeight));
    y += kMessageHeight;
    m_Content->setFrame(MakeRect(kMargin, y, inner, m_ContentHeight));
    y += m_ContentHeight + kMargin;
    // Two buttons share a row; more stack one a row.
    const size_t count = m_Buttons.size();
    if (count == 2) {
        // The inner width is 260, so each half is 124. The second button starts at 148 and ends at
        // 272, one margin short of the right edge.
        const float half = (inner - kMargin) / 2.0f;
        m_Buttons[0]->setFrame(MakeRect(kMargin, y, half, kButtonHeight));
        m_Buttons[1]->setFrame(MakeRect(2.0f * kMargin + half, y, half, kButtonHeight));
        y += kButtonHeight + kMargin;
    } else {
        for (const auto& button : m_Buttons) {
            button->setFrame(MakeRect(kMargin, y, inner, kButtonHeight));
            y += kButtonHeight + kMargin;
        }
    }
    // The origin is kept, so a box that changes height while shown grows downwards and is not
    // centred again.
    const Rect old = frame();
    setFrame(MakeRect(old.origin.x, old.origin.y, kWidth, y));
}

void AlertView::show(Window& window)
{
    if (isVisible())
        return;
    const Rect screen = window.bounds();
    const Size own = frame().size;
    setFrame(MakeRect(screen.origin.x + (screen.size.width - own.width) / 2.0f,
                      screen.origin.y + (screen.size.height - own.height) / 2.0f, own.width, own.height));
    window.addSubview(shared_from_this());
}

void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (!isVisible())
        return;
    // Leaving the superview may drop the last owner, and this reference keeps the box alive
    // through the delegate's call.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (m_Delegate != nullptr)
        m_Delegate->alertViewDidDismiss(*this, index);
}

void AlertView::pressed(int index)
{
    // The press is told before the dismissal. If the delegate closes the box itself here, the call
    // below finds it hidden and returns, so the dismissal is not told twice.
    if (m_Delegate != nullptr)
        m_Delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

} // namespace qf::ui
