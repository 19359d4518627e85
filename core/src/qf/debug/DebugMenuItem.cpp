// The developer menu line's drawing, width and click.
#include "qf/debug/DebugMenuItem.h"

#include "qf/debug/DebugMenuUI.h"
#include "qf/debug/IAction.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextAlignment.h"

namespace qf {
namespace debug {

namespace {

// Points between a text and the line's edge.
constexpr int kTextInset = 5;
// The room a label gets beyond its own width.
constexpr int kLabelRoom = 20;
// Where a vertical label's frame starts below the line's top.
constexpr int kVerticalTop = 8;
// A quarter of a full turn in radians, half of pi.
constexpr float kQuarterTurn = 1.5707964f;

} // namespace

const Color DebugMenuItem::kBackgroundColour(50, 50, 50, 200);
const Color DebugMenuItem::kTextColour(255, 255, 255, 255);
const Color DebugMenuItem::kPressedBackgroundColour(200, 200, 50, 255);
const Color DebugMenuItem::kPressedTextColour(100, 100, 100, 255);

const String& DebugMenuItem::GetDefaultAnnotation()
{
    // One character, U+25BA, a triangle pointing right.
    static const String s_Pointer(1, wchar_t(0x25BA));
    return s_Pointer;
}

DebugMenuItem::DebugMenuItem(const CString& name, const CString& label) : m_Name(name), m_Label(label) {}

DebugMenuItem::DebugMenuItem(const CString& name, const CString& label, std::shared_ptr<IAction> action)
    : m_Name(name), m_Label(label), m_Action(std::move(action))
{
}

DebugMenuItem::~DebugMenuItem() = default;

// An action's annotation is taken even when it is empty, which means none is drawn. Only an item
// without an action falls back to the pointer.
String DebugMenuItem::GetAnnotation() const
{
    return m_Action ? m_Action->GetAnnotation() : GetDefaultAnnotation();
}

void DebugMenuItem::OnClick()
{
    // The click only reports the name and the action, which is null for an item made without one.
    // Running it is left to whoever receives the event.
    PostEvent(DebugMenuItemClickEvent(m_Name, m_Action));
}

// With a label 100 wide and an annotation 12 wide the result is 100 + 20 + 12 = 132. Without a
// font nothing can be measured, and only the 20 of spare room is returned.
int DebugMenuItem::GetMinWidth() const
{
    const std::shared_ptr<IFont> font = DebugMenuUI::GetFont();
    if (!font)
        return kLabelRoom;
    int width = font->MeasureStringBoundingBox(StringFromCString(m_Label)).width + kLabelRoom;
    const String annotation = GetAnnotation();
    if (!annotation.empty())
        width += font->MeasureStringBoundingBox(annotation).width;
    return width;
}

void DebugMenuItem::OnDraw(SpriteGraphics& graphics)
{
    if (!m_Visible)
        return;
    const BaseRectangle<int> box = GetBounds();
    graphics.SetFont(DebugMenuUI::GetFont());
    const bool pressed = GetActualState() == ButtonStatePressed;
    // The fill has to come before the texts, which are drawn over it, and the colour is then
    // switched for them.
    graphics.SetColor(pressed ? kPressedBackgroundColour : kBackgroundColour);
    graphics.FillRect(box);
    graphics.SetColor(pressed ? kPressedTextColour : kTextColour);

    const TextAlignment atRight(TextAlignment::RIGHT, TextAlignment::VCENTER);
    const String annotation = GetAnnotation();
    float annotationY = static_cast<float>(box.y + box.height / 2);
    // Turns the coordinates for the label and also for the annotation, as the matching Pop comes
    // after both. The annotation's y is therefore 0, on the turned frame's own axis, instead of
    // the middle of the box.
    if (m_LabelLayout == LabelVertical) {
        graphics.Push();
        graphics.Translate(static_cast<float>(box.x + box.width / 2), static_cast<float>(box.y + kVerticalTop), 0.0f);
        graphics.Rotate(kQuarterTurn);
        graphics.DrawString(m_Label, static_cast<float>(box.x + kTextInset), 0.0f, atRight, nullptr, 0);
        annotationY = 0.0f;
    } else if (m_LabelLayout == LabelCentred) {
        graphics.DrawString(m_Label, static_cast<float>(box.x + box.width / 2), static_cast<float>(box.y + box.height / 2),
                            TextAlignment(TextAlignment::HCENTER, TextAlignment::VCENTER), nullptr, 0);
    } else {
        graphics.DrawString(m_Label, static_cast<float>(box.x + kTextInset), static_cast<float>(box.y + box.height / 2),
                            TextAlignment(TextAlignment::LEFT, TextAlignment::VCENTER), nullptr, 0);
    }
    // A box at x = 0 that is 200 wide puts the annotation's anchor at 200 - 5 = 195, aligned to
    // the right so that longer texts grow towards the label.
    if (!annotation.empty())
        graphics.DrawString(annotation, static_cast<float>(box.x + box.width - kTextInset), annotationY, atRight, nullptr, 0);
    // Must test the same condition as the Push above, or the turned frame would carry over to
    // whatever is drawn next.
    if (m_LabelLayout == LabelVertical)
        graphics.Pop();
}

} // namespace debug
} // namespace qf
