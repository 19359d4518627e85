// The text box: its text node, texts and numbers, and the button that hides
// the text.
#include "toolkit/TextBox.h"

#include "toolkit/UIButton.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "ui/StringHelper.h"

#include <typeinfo>

namespace qf::app {

// The typeid of the dereferenced object is its dynamic type, so a class derived from this one gets
// false here until it overrides the method itself.
bool TextBox::CanUpdateRest() const
{
    return typeid(*this) == typeid(TextBox);
}

TextBox::TextBox(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

TextBox::~TextBox() = default;

void TextBox::AppendChild(const NodePtr& child)
{
    LayoutWidget::AppendChild(child);
    if (!m_Text) {
        if (auto text = std::dynamic_pointer_cast<scene2d_new::Text>(child))
            m_Text = std::move(text);
    }
    // Checked for each child, whether or not a text node is there yet: HideText does nothing
    // without one, so button and text may be appended in either order. The handler holds a plain
    // pointer to the box and must not be called after the box is gone.
    if (auto button = std::dynamic_pointer_cast<UIButton>(child))
        SetMethodForButton(button, [this](const UIButton*, uint32_t) { HideText(); }, Symbol());
}

void TextBox::SetText(const String& text)
{
    if (!m_Text)
        return;
    m_Text->SetText(text);
    SetVisible(true);
    m_Text->SetVisible(true);
}

void TextBox::SetText(const Symbol& stringID)
{
    SetText(StringHelper::GetInstance().GetLocalizedString(stringID));
}

void TextBox::SetNumber(int value, const String& format)
{
    // Replace edits its argument in place, hence the copy. Only index 0 is filled: -7 in "{1} {0}"
    // gives "{1} -7".
    String text = format;
    internal::Replace(FormatOptions::Default, text, 0, value);
    SetText(text);
}

void TextBox::SetNumber(int value, const Symbol& format)
{
    SetNumber(value, StringHelper::GetInstance().GetLocalizedString(format));
}

void TextBox::HideText()
{
    if (!m_Text)
        return;
    m_Text->SetText(String());
    m_Text->SetVisible(false);
}

} // namespace qf::app
