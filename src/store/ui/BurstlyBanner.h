// The banner ad widget: a strip from the placement named by the layout's
// "Ad" (default "pause"), hung from the top of its "BANNER_POSITION" node,
// or stood on its bottom when "AnchorAdAtTop" is no. The widget is resized
// around the ad so that the layout keeps its margins.
#pragma once

#include "store/ui/BurstlyWidget.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class BurstlyBanner : public BurstlyWidget {
public:
    explicit BurstlyBanner(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BurstlyBanner() override;

    void Init() override;

    const Symbol& GetAdID() const { return m_AdID; }
    bool IsAnchoredAtTop() const { return m_AnchorAtTop; }

protected:
    std::shared_ptr<burstly::IBurstlyView> CreateBurstlyView() override;
    void InitialiseAdPlacement() override;
    void UpdateBounds() override;

private:
    Symbol m_AdID { "pause" };
    bool m_AnchorAtTop = true;
    std::shared_ptr<scene2d_new::Node> m_PositionNode;
    float m_Bounds[4] = { 0, 0, 0, 0 };
    float m_LeftInset = 0;
    float m_TopInset = 0;
    float m_ExtraWidth = 0;
    float m_ExtraHeight = 0;
    int m_LastAdWidth = 0;
    int m_LastAdHeight = 0;
    int m_AnchorX = 0;
    int m_AnchorY = 0;
};

} // namespace qf::app
