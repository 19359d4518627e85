// The help layer's guide widget as the HUD tutorial and build mode reach it:
// the guides it holds (an id, the node it points at and a catalogue
// category). A stand-in that keeps the list and answers a value a test sets;
// the help screens replace it.
#pragma once

#include "savegame/BuyCategory.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <memory>
#include <vector>

namespace qf::app {

class HelpGuideWidget : public LayoutWidget {
public:
    HelpGuideWidget() = default;
    ~HelpGuideWidget() override;

    struct Guide {
        Symbol m_ID;
        // The node the guide points at.
        Symbol m_Target;
        BuyCategory m_Category;
    };

    // True when the guide widget holds that guide, or for every guide while
    // a test has set it so.
    bool HasGuide(const Symbol& guide) const;
    void SetHasGuide(bool hasGuide) { m_HasGuide = hasGuide; }
    // The held guide of the id; null when it holds none.
    const Guide* GetGuide(const Symbol& guide) const;
    void ClearGuides() { m_Guides.clear(); }
    void AddGuide(const Symbol& id, const Symbol& target, const BuyCategory& category);
    void AddGuide(const Symbol& id, const Symbol& target) { AddGuide(id, target, BuyCategory()); }
    const std::vector<Guide>& GetGuides() const { return m_Guides; }
    // Removes every guide of the id.
    void RemoveGuide(const Symbol& id);

    // ---- arctool: a guide shown at a node of another screen (the arc
    // tool's ring); the stand-in records which guide went to which node ----
    struct GuideAtNode {
        Symbol m_ID;
        std::shared_ptr<scene2d_new::Node> m_Node;
    };
    void DisplayGuideAtNode(const Symbol& guide, const std::shared_ptr<scene2d_new::Node>& node)
    {
        m_GuidesAtNodes.push_back(GuideAtNode {guide, node});
    }
    const std::vector<GuideAtNode>& GetGuidesAtNodes() const { return m_GuidesAtNodes; }
    // ---- end arctool ----

private:
    bool m_HasGuide = false;
    std::vector<Guide> m_Guides;
    std::vector<GuideAtNode> m_GuidesAtNodes;
};

} // namespace qf::app
