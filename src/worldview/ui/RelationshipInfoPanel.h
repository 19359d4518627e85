// The info panel's relationship page: the relationships of the player's
// Zeb, romantic ones first, then friendships, then enemies, then the rest,
// one reused entry each, under a header with the Zeb's portrait and name.
// On a tablet, choosing an entry opens the other person's interaction menu.
#pragma once

#include "savegame/ZebRelationship.h"
#include "worldview/ui/InfoPanel.h"

#include <memory>
#include <vector>

namespace qf::scene2d_new {
class Text;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Portrait;
class RelationshipData;
class RelationshipItem;
class UIListItem;

class RelationshipInfoPanel : public InfoPanel {
public:
    explicit RelationshipInfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipInfoPanel() override;

    void Init() override;
    // A child named CONTENT is not attached.
    void AppendChild(const NodePtr& child) override;
    // The refresh and the Zeb-changed events bring the page up to date;
    // then the page's own handling.
    bool OnEvent(const Event& event) override;

    // Lists the player's Zeb's relationships with living people and event
    // actors, sorted.
    void RebuildRelationshipList();
    // Rebuilds, then makes or removes entries until there is one per
    // relationship.
    void EnsureCorrectListSize();
    // Brings every entry, the empty message and the header up to date.
    // Never consumes the event.
    bool OnRefresh();
    bool OnZebChangedEvent() { return OnRefresh(); }
    void ListHandler(const Symbol& identifier, const std::shared_ptr<UIListItem>& item);

    // Whether `a` goes before `b`: romance, then friendship, then enmity,
    // then the higher level; otherwise the smaller romance plus friendship.
    static bool SortByRelationshipStatus(const RelationshipData& data, const ZebRelationship& a,
                                         const ZebRelationship& b);

    const std::vector<ZebRelationship>& GetRelationships() const { return m_Relationships; }
    const std::vector<std::shared_ptr<RelationshipItem>>& GetItems() const { return m_Items; }
    const std::shared_ptr<scene2d_new::Text>& GetEmptyMessage() const { return m_EmptyMessage; }
    const std::shared_ptr<scene2d_new::Text>& GetNameText() const { return m_NameText; }
    const std::shared_ptr<Portrait>& GetPortrait() const { return m_Portrait; }

private:
    std::vector<ZebRelationship> m_Relationships;
    std::vector<std::shared_ptr<RelationshipItem>> m_Items;
    std::shared_ptr<scene2d_new::Text> m_NameText;
    std::shared_ptr<Portrait> m_Portrait;
    std::shared_ptr<scene2d_new::Text> m_EmptyMessage;
};

} // namespace qf::app
