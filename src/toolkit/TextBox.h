// The game's widget that holds one text node: texts, localised texts and
// numbers are set on it, and a button inside it empties and hides the text.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new {
class Text;
}

namespace qf::app {

class TextBox : public LayoutWidget {
public:
    explicit TextBox(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TextBox() override;

    // The first text node appended becomes the box's text node; a button's
    // click handlers owned by the box become one that hides the text.
    void AppendChild(const NodePtr& child) override;

    // Sets the text node's text and shows the box and the node; nothing
    // without a text node.
    void SetText(const String& text);
    // The identifier's localised text.
    void SetText(const Symbol& stringID);
    // The format with every "{0}" replaced by the value.
    void SetNumber(int value, const String& format);
    // The format is the identifier's localised text.
    void SetNumber(int value, const Symbol& format);
    // Empties and hides the text node; the box stays visible.
    void HideText();

    const std::shared_ptr<scene2d_new::Text>& GetTextNode() const { return m_Text; }

protected:
    // Its update is the widget's.
    bool CanUpdateRest() const override;

private:
    std::shared_ptr<scene2d_new::Text> m_Text;
};

} // namespace qf::app
