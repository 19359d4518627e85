// What the pause menu's text pages share: the scrolling text node
// "SCROLL_CHILD" inside "CONTENT", and filling a text's "{0}".
#pragma once

#include "qf/String.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

// The text node "SCROLL_CHILD" inside the node "CONTENT"; empty without
// either.
inline std::shared_ptr<scene2d_new::Text> FindPageText(LayoutWidget& page)
{
    const LayoutWidget::NodePtr content = page.GetNode(CString("CONTENT"));
    if (!content)
        return nullptr;
    const LayoutWidget::NodePtr found = content->Find([](const LayoutWidget::NodePtr& node) {
        return LayoutWidget::IsNodeCorrectStringIDAndType<scene2d_new::Text>(CString("SCROLL_CHILD"), node);
    });
    return std::dynamic_pointer_cast<scene2d_new::Text>(found);
}

// Replaces the first "{0}" of `text` by `value`.
inline void ReplaceFirstPlaceholder(String& text, const String& value)
{
    const String placeholder(L"{0}");
    const size_t at = text.find(placeholder);
    if (at != String::npos)
        text = text.substr(0, at) + value + text.substr(at + placeholder.size());
}

} // namespace qf::app
