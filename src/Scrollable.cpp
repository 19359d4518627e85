// The scrolling area's options, content and arrows.
#include "Scrollable.h"

#include "symbols/SymbolConstant.h"

namespace qf::app {

// Keeps one content node among the viewport's children and remembers the two arrows with their
// touch regions. The viewport starts as the area itself, so content becomes a direct child of the
// area.
Scrollable::Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : Scrollable(entity, OptionHorizontal | OptionVertical)
{
}

Scrollable::Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, uint8_t options)
    : LayoutWidget(entity), m_Viewport(this), m_Options(options)
{
}

Scrollable::~Scrollable() = default;

void Scrollable::SetScrolledNode(const NodePtr& node)
{
    // Setting the same node again asks for no repack. It also catches null on an area without
    // content, so the two insert branches below always have a node.
    if (node == m_ScrolledNode)
        return;
    const auto& children = m_Viewport->GetChildren();
    if (m_ScrolledNode && node)
        m_Viewport->ReplaceChild(m_ScrolledNode, node);
    else if (m_ScrolledNode)
        m_Viewport->RemoveChild(m_ScrolledNode);
    else if (!children.empty())
        m_Viewport->InsertChildBefore(children.front(), node);
    else
        m_Viewport->AppendChild(node);
    m_ScrolledNode = node;
    m_RepackPending = true;
}

void Scrollable::SetArrowLeft(NodePtr arrow)
{
    NodePtr region = FindNodeInNodeFromSymbol(Symbol(TOUCHREGION), arrow);
    // The fallback copies the pointer, so it must come before the move that empties `arrow`.
    m_LeadingTouchRegion = region ? region : arrow;
    m_LeadingArrow = std::move(arrow);
}

void Scrollable::SetArrowRight(NodePtr arrow)
{
    NodePtr region = FindNodeInNodeFromSymbol(Symbol(TOUCHREGION), arrow);
    m_TrailingTouchRegion = region ? region : arrow;
    m_TrailingArrow = std::move(arrow);
}

} // namespace qf::app
