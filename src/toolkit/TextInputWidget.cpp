// The text entry field: the native field follows the widget's update and
// drawing, the force-hide events and the clip, and the field's events fill
// the accepted text.
#include "toolkit/TextInputWidget.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/TextInputEventRelay.h"
#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/TextInputEvents.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextNode.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

constexpr char kTextInputIdleClip[] = "IDLE";
constexpr char kTextInputDisabledClip[] = "DISABLED";
// SpriteGraphics::CheckBoundsClipped: the rectangle lies wholly inside.
constexpr int kTextInputInsideClip = 2;

} // namespace

TextInputWidget::TextInputWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

TextInputWidget::~TextInputWidget()
{
    // RemoveField ignores an empty pointer, so a widget that was never set up can be destroyed
    // too.
    TextInputEventRelay::RemoveField(m_View);
}

// --- set-up and texts ---------------------------------------------------------------------

void TextInputWidget::Setup(const String& prompt, int32_t maximumLength)
{
    // A second set-up replaces the field; the first would otherwise stay on
    // the platform's screen with nobody to take it off.
    TextInputEventRelay::RemoveField(m_View);
    m_View = TextInputEventRelay::CreateField(BaseRectangle<int>{0, 0, 0, 0});
    m_MaximumLength = maximumLength;
    if (!m_View)
        return;
    // Matches the empty bounds the field was created with. CheckShowOnScreen moves the field only
    // when its rectangle differs from this one, so a stale value from an earlier field could leave
    // the new one at zero size.
    m_Bounds = BaseRectangle<int>{0, 0, 0, 0};
    m_View->SetStyle(TEXT_INPUT_STYLE_DEFAULT);
    m_View->EnableAutoCorrect(false);
    // The look is copied once, here, so the text node must have been added before the set-up; a
    // later change of its font or colour does not reach the field.
    if (m_TextNode) {
        m_View->SetFont(m_TextNode->GetFont());
        m_View->SetTextColor(m_TextNode->GetColor());
    }
    if (Platform* platform = Platform::GetPlatform())
        platform->PushView(m_View);
    m_View->SetVisible(false);
    if (m_TextNode)
        m_TextNode->SetText(prompt);
    m_View->SetPrompt(prompt);
    // GetText therefore returns an empty string after the set-up, although the text node holds the
    // prompt.
    m_FieldText = String();
}

void TextInputWidget::SetText(const String& text)
{
    if (m_TextNode)
        m_TextNode->SetText(text);
    if (m_View) {
        m_View->SetText(text);
        m_FieldText = text;
    }
}

void TextInputWidget::SetPrompt(const String& prompt)
{
    if (m_TextNode)
        m_TextNode->SetText(prompt);
    if (m_View)
        m_View->SetPrompt(prompt);
}

String TextInputWidget::GetText() const
{
    if (m_View)
        return m_FieldText;
    if (m_TextNode)
        return m_TextNode->GetText();
    return String();
}

void TextInputWidget::ClearText()
{
    m_Text.clear();
}

void TextInputWidget::Focus()
{
    if (!m_View)
        return;
    // A field not on the screen cannot take the focus: it takes it when it
    // shows (a dialog focuses its field before the field is first placed).
    if (!m_View->IsVisible()) {
        m_FocusWhenShown = true;
        return;
    }
    m_View->Focus();
}

void TextInputWidget::Unfocus()
{
    m_FocusWhenShown = false;
    if (m_View)
        m_View->Unfocus();
}

void TextInputWidget::NotifyNoLongerVisible()
{
    if (m_FieldFlags & FieldFlagActive)
        HideField();
}

// The native field is not touched here. If it is active, the next draw finds the widget disabled,
// hides the field and lets the text node render again.
void TextInputWidget::SetEnabled(bool enabled)
{
    SetAnimation(qf::Symbol(enabled ? kTextInputIdleClip : kTextInputDisabledClip), 0.0f, false, 1.0f);
    LayoutWidget::SetEnabled(enabled);
}

// --- the frame cycle ----------------------------------------------------------------------

void TextInputWidget::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    // Showing takes two draws: the first sets Drawn (0x01), this update turns it into Active
    // (0x02), and the second draw places the field. Once a whole frame passes without a draw,
    // Drawn is missing here and the field is hidden, which is how it follows a parent that stops
    // drawing.
    if ((m_FieldFlags & FieldFlagDrawn) && !(m_FieldFlags & FieldFlagForceHidden))
        m_FieldFlags |= FieldFlagActive;
    else if (m_FieldFlags & FieldFlagActive)
        HideField();
    m_FieldFlags &= ~FieldFlagDrawn;
}

void TextInputWidget::OnDraw(SpriteGraphics& graphics)
{
    LayoutWidget::OnDraw(graphics);
    if ((m_FieldFlags & FieldFlagActive) && m_TextNode)
        CheckShowOnScreen(graphics);
    m_FieldFlags |= FieldFlagDrawn;
}

// Needs a text node; CheckShowOnScreen tests for it first. With a widget at left 100 and 200 wide,
// and a text node at left 110, top 55, 20 high with content 16 high, the field is at (110, 57),
// 180 by 16, before the translation is added.
BaseRectangle<int> TextInputWidget::FieldRectangle(const SpriteGraphics& graphics) const
{
    const scene2d_new::Text& text = *m_TextNode;
    // Minimum and absolute value make the result the same when a box has its edges swapped.
    const float textLeft = std::min(text.GetLeft(), text.GetRight());
    const float textTop = std::min(text.GetTop(), text.GetBottom());
    const float textHeight = std::fabs(text.GetBottom() - text.GetTop());
    const float contentHeight = static_cast<float>(text.GetContentHeight());
    const float widgetLeft = std::min(GetLeft(), GetRight());
    const float widgetWidth = std::fabs(GetRight() - GetLeft());

    BaseRectangle<int> rectangle;
    rectangle.x = static_cast<int>(textLeft);
    rectangle.y = static_cast<int>(textTop + (textHeight - contentHeight) * 0.5f);
    // The text's inset on the left is kept on the right too.
    rectangle.width = static_cast<int>(widgetWidth - 2.0f * (textLeft - widgetLeft));
    rectangle.height = static_cast<int>(contentHeight);
    const Vectormath::Aos::Vector3 translation = graphics.GetTransform().getTranslation();
    // The fraction is dropped once before the translation and again after it: 10.6 moved by 0.6
    // gives 10, not 11.
    rectangle.x = static_cast<int>(static_cast<float>(rectangle.x) + translation.getX());
    rectangle.y = static_cast<int>(static_cast<float>(rectangle.y) + translation.getY());
    return rectangle;
}

void TextInputWidget::CheckShowOnScreen(SpriteGraphics& graphics)
{
    // The callback comes last, so it is asked only when nothing else already keeps the field
    // hidden.
    bool show = !(m_FieldFlags & FieldFlagForceHidden) && IsEnabled() && m_View && m_TextNode &&
                (!m_ShouldShowCallback || m_ShouldShowCallback());
    BaseRectangle<int> rectangle;
    if (show) {
        rectangle = FieldRectangle(graphics);
        const BaseRectangle<float> area{static_cast<float>(rectangle.x), static_cast<float>(rectangle.y),
                                        static_cast<float>(rectangle.width), static_cast<float>(rectangle.height)};
        show = graphics.CheckBoundsClipped(area) == kTextInputInsideClip;
    }
    if (!show) {
        // HideField clears Active, but OnDraw still marks the widget as drawn, so the next update
        // sets Active again and the conditions are tested anew on each frame.
        if (m_FieldFlags & FieldFlagActive)
            HideField();
        return;
    }
    // Without this comparison the field would lose its focus on every frame, and typing would be
    // impossible.
    if (!(rectangle == m_Bounds)) {
        // A field that moves ends its editing first.
        m_View->Unfocus();
        m_View->SetBounds(rectangle);
        m_Bounds = rectangle;
    }
    m_View->SetVisible(true);
    if (m_FocusWhenShown) {
        // Cleared before the call, so one request gives the focus once and later frames do not
        // take it again.
        m_FocusWhenShown = false;
        m_View->Focus();
    }
    // The native field shows the text.
    m_TextNode->SetFlag(scene2d_new::Node::FlagRenderSuppressed, true);
}

void TextInputWidget::HideField()
{
    if (m_View)
        m_View->SetVisible(false);
    // An enabled widget keeps its text node suppressed, so the text does not flash up while the
    // field is away for a moment; a disabled one has only the text node to show its text.
    if (!IsEnabled() && m_TextNode)
        m_TextNode->SetFlag(scene2d_new::Node::FlagRenderSuppressed, false);
    m_FieldFlags &= ~FieldFlagActive;
}

// --- events -------------------------------------------------------------------------------

bool TextInputWidget::IsTooLong(const String& text) const
{
    // A limit of 0 or less means no limit, and testing that first keeps a negative value out of
    // the unsigned cast. With a limit of 5, five characters pass and six are refused.
    return m_MaximumLength >= 1 && text.size() > static_cast<size_t>(m_MaximumLength);
}

bool TextInputWidget::OnTextInput(const Event& event)
{
    const auto& input = static_cast<const TextInputEvent&>(event);
    // The relay serves every field, so events of other fields arrive here as well; the view
    // pointer tells them apart.
    if (!m_View || input.m_View != m_View.get())
        return true;
    // m_Text is the last text that passed. With a limit of 3, typing "abc" and then "d" delivers
    // "abcd", and the field is set back to "abc".
    if (IsTooLong(input.m_Text)) {
        // The keystroke is refused: the field gets the text back.
        m_View->SetText(m_Text);
        m_FieldText = m_Text;
    } else {
        m_Text = input.m_Text;
        m_FieldText = input.m_Text;
    }
    return true;
}

bool TextInputWidget::OnTextDismiss(const Event& event)
{
    const auto& dismiss = static_cast<const TextDismissEvent&>(event);
    if (!m_View || dismiss.m_View != m_View.get())
        return true;
    // The checks run from the screen's general consent to the length and then the text itself.
    // Each refusal leaves the field and the accepted text as they are, and the accept callback is
    // not called.
    if (m_CanAcceptCallback && !m_CanAcceptCallback())
        return true;
    if (IsTooLong(m_Text))
        return true;
    if (m_ValidateCallback && !m_ValidateCallback(m_Text))
        return true;
    // Written before the callback runs, so that GetText inside it returns the accepted text, and a
    // new text set by the callback is not overwritten afterwards.
    m_View->SetText(m_Text);
    m_FieldText = m_Text;
    if (m_AcceptCallback)
        m_AcceptCallback(this, m_Text);
    return true;
}

bool TextInputWidget::OnEvent(const Event& event)
{
    const bool base = LayoutWidget::OnEvent(event);
    bool handled = true;
    switch (event.m_Type) {
    case EventForceHideNativeViews:
        m_FieldFlags |= FieldFlagForceHidden;
        // The focus has to be read before the field is hidden. A repeated force-hide finds no
        // focus but leaves the remembered flag set.
        if (m_View && m_View->HasFocus()) {
            m_View->Unfocus();
            m_FieldFlags |= FieldFlagFocusedWhenHidden;
        }
        break;
    case EventAllowUnhideNativeViews:
        m_FieldFlags &= ~FieldFlagForceHidden;
        if ((m_FieldFlags & FieldFlagFocusedWhenHidden) && m_View) {
            m_FieldFlags &= ~FieldFlagFocusedWhenHidden;
            // The field is still off the screen at this point, so the focus is handed over by the
            // draw that next shows it.
            m_FocusWhenShown = true;
        }
        break;
    case EventNodeAdd: {
        const auto& added = static_cast<const scene2d_new::NodeAddEvent&>(event);
        if (auto text = std::dynamic_pointer_cast<scene2d_new::Text>(added.m_Node)) {
            // Each text node added replaces the one before, so the last one counts. It is
            // suppressed at once, before any native field exists.
            m_TextNode = std::move(text);
            m_TextNode->SetFlag(scene2d_new::Node::FlagRenderSuppressed, true);
        }
        handled = false;
        break;
    }
    case EventTextInput:
        handled = OnTextInput(event);
        break;
    case EventTextDismiss:
        handled = OnTextDismiss(event);
        break;
    default:
        break;
    }
    return base && handled;
}

} // namespace qf::app
