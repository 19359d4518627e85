// The game's scrolling area: a window onto a larger content node that moves
// along one axis. For now it keeps its options, its content and its arrows;
// dragging, coasting and repacking come with the scrolling widgets.
#pragma once

#include "LayoutWidget.h"

#include <cstdint>

namespace qf::app {

class Scrollable : public LayoutWidget {
public:
    enum Options : uint8_t {
        OptionHorizontal = 0x01,
        OptionVertical = 0x02,
        OptionCentreWhenFits = 0x04,
        OptionAlwaysCentreVertically = 0x08,
        OptionAlwaysCentreHorizontally = 0x10,
    };

    // Horizontal and vertical.
    explicit Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, uint8_t options);
    ~Scrollable() override;

    // Makes `node` the content, in the old content's place among the
    // viewport's children, or before the first child.
    void SetScrolledNode(const NodePtr& node);
    // The arrows; each one's touch region is its TOUCHREGION node, or the
    // arrow itself.
    void SetArrowLeft(NodePtr arrow);
    void SetArrowRight(NodePtr arrow);

    uint8_t GetOptions() const { return m_Options; }
    const NodePtr& GetScrolledNode() const { return m_ScrolledNode; }
    const NodePtr& GetArrowLeft() const { return m_LeadingArrow; }
    const NodePtr& GetArrowRight() const { return m_TrailingArrow; }
    const NodePtr& GetLeadingTouchRegion() const { return m_LeadingTouchRegion; }
    const NodePtr& GetTrailingTouchRegion() const { return m_TrailingTouchRegion; }

protected:
    // The node whose box is the visible window: the area itself until a
    // CONTENT child arrives.
    scene2d_new::Group* m_Viewport;
    NodePtr m_ScrolledNode;
    NodePtr m_LeadingArrow;
    NodePtr m_TrailingArrow;
    NodePtr m_LeadingTouchRegion;
    NodePtr m_TrailingTouchRegion;
    uint8_t m_Options;
    bool m_RepackPending = false;
};

} // namespace qf::app
