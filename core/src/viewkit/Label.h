// A view that shows one text in one font: the scene's text node draws it,
// and the text's size for a width comes from the text layout's line breaks.
#pragma once

#include "viewkit/View.h"

#include "qf/String.h"

#include <memory>

namespace qf {
class IFont;
}

namespace qf::scene2d_new {
class Text;
namespace layouts {
class FontDescription;
class TextEntity;
}
}

namespace qf::ui {

enum class TextAlignment { Left, Center, Right };

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    ~Label() override;

    void setText(const String& text);
    const String& text() const { return m_Text; }
    // No font draws nothing and measures zero.
    void setFont(const std::shared_ptr<IFont>& font);
    const std::shared_ptr<IFont>& font() const { return m_Font; }
    void setTextColor(Color color);
    Color textColor() const { return m_TextColor; }
    void setTextAlignment(TextAlignment alignment);
    TextAlignment textAlignment() const { return m_Alignment; }
    // 0: as many lines as the text needs. Otherwise the label draws at most
    // that many lines at its width, the text cut with "..." where it needs
    // more; text() keeps the whole text.
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_NumberOfLines; }

    // The text's size when broken at `size.width`: its widest line, and its
    // line count (capped by numberOfLines) times the font's line height.
    Size sizeThatFits(Size size) const;
    // Keeps the origin, takes the size the text needs on one line per break.
    void sizeToFit();

    const std::shared_ptr<scene2d_new::Text>& textNode() const { return m_Node; }

protected:
    void layoutContent(const Rect& absolute) override;

private:
    void rebuildNode();
    void showText();
    bool fitsLines(const String& text, float width) const;
    String cutText(float width) const;

    String m_Text;
    std::shared_ptr<IFont> m_Font;
    std::unique_ptr<scene2d_new::layouts::FontDescription> m_Description;
    std::shared_ptr<scene2d_new::layouts::TextEntity> m_Entity;
    std::shared_ptr<scene2d_new::Text> m_Node;
    Color m_TextColor = Color(0, 0, 0, 255);
    TextAlignment m_Alignment = TextAlignment::Left;
    int m_NumberOfLines = 1;
};

} // namespace qf::ui
