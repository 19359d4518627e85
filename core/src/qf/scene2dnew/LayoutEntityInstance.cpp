// Instancing: the node each kind of layout entity becomes, and the widget
// trees of layouts and sub-layouts.
#include "qf/scene2dnew/LayoutEntity.h"

#include "qf/scene2dnew/Button.h"
#include "qf/scene2dnew/Gradient.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/Widget.h"

namespace qf::scene2d_new::layouts {

namespace {

constexpr char kButtonWidgetClass[] = "Button";

} // namespace

std::shared_ptr<Node> LayoutEntity::Instance(const std::shared_ptr<LayoutEntity>& self) const
{
    if (GetType() == EntityFillRect)
        return std::make_shared<Rect>(self);
    return std::make_shared<Group>(self);
}

std::shared_ptr<Node> ImageEntity::Instance(const std::shared_ptr<LayoutEntity>& self) const
{
    return std::make_shared<Sprite>(self);
}

std::shared_ptr<Node> TextEntity::Instance(const std::shared_ptr<LayoutEntity>& self) const
{
    return std::make_shared<Text>(self);
}

std::shared_ptr<Node> GradientEntity::Instance(const std::shared_ptr<LayoutEntity>& self) const
{
    return std::make_shared<Gradient>(self);
}

std::shared_ptr<Node> SubLayoutEntity::Instance(const std::shared_ptr<LayoutEntity>& self) const
{
    // The process's cache is gone only after shutdown; plain widgets then.
    LayoutCache* cache = m_Cache != nullptr ? m_Cache : LayoutCache::GetLayoutCache();
    std::shared_ptr<Widget> widget;
    // A button is the engine's own, whatever factory the game installed.
    if (m_WidgetClass == kButtonWidgetClass)
        widget = std::make_shared<Button>(self);
    else if (!m_WidgetClass.empty() && cache != nullptr && cache->m_WidgetClassFactory)
        widget = cache->m_WidgetClassFactory(self);
    if (!widget)
        widget = cache != nullptr ? cache->CreateDefaultWidget(self) : std::make_shared<Widget>(self);
    for (const std::shared_ptr<LayoutEntity>& child : m_Children) {
        if (std::shared_ptr<Node> node = child->Instance(child))
            widget->AppendChild(node);
    }
    widget->ShrinkChildrenToFit();
    widget->Init();
    return widget;
}

} // namespace qf::scene2d_new::layouts
