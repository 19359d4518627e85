/*
 * Wraps a widget from the layout cache as the content of a view. Loading takes the view's first
 * size from the widget, and each later layout pass hands the view's box back to it, so the named
 * nodes inside follow the view.
 */
#include "viewkit/LayoutView.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Widget.h"

namespace qf::ui {

LayoutView::LayoutView(const CString& name, const std::shared_ptr<scene2d_new::layouts::Widget>& widget)
    : m_Name(name), m_Widget(widget)
{
}

LayoutView::~LayoutView() = default;

std::shared_ptr<LayoutView> LayoutView::loadLayoutNamed(const CString& name, Size size,
                                                        scene2d_new::layouts::LayoutCache* cache)
{
    if (cache == nullptr)
        cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    auto widget = cache->GetLayout(name, size.width, size.height);
    if (!widget)
        return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<LayoutView> view(new LayoutView(name, widget));
    // The widget's own size is used, not the one asked for, which may be -1 for the layout's
    // default.
    view->setFrame(MakeRect(0.0f, 0.0f, widget->GetRight() - widget->GetLeft(), widget->GetBottom() - widget->GetTop()));
    view->addContentNode(widget);
    return view;
}

std::shared_ptr<scene2d_new::Node> LayoutView::outlet(const char* identifier) const
{
    if (identifier == nullptr || *identifier == '\0')
        return nullptr;
    return m_Widget->FindEntity(identifier);
}

void LayoutView::layoutContent(const Rect& absolute)
{
    // The layout's entities are placed against the widget's box.
    m_Widget->SetBox(absolute.origin.x, absolute.origin.y, absolute.size.width, absolute.size.height, true);
}

} // namespace qf::ui
