// An entry of the relationship page: the other person's portrait and name
// and a bar with the relationship's kind, progress and description. Entries
// are reused by position, so an entry remembers whose relationship it shows
// and what its status showed last.
#pragma once

#include "savegame/ZebRelationship.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new {
class Text;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Portrait;
class RelationshipProgressBar;

class RelationshipItem : public UIListItem {
public:
    // Progress changes up to this count as no change.
    static constexpr float kProgressEpsilon = 0.0001f;

    explicit RelationshipItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    RelationshipItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipItem() override;

    void Init() override;
    // A refresh event refreshes the status; then the item's own handling.
    bool OnEvent(const Event& event) override;

    // Shows `relationship` of `owner`; the portrait, name, bar and look are
    // set again only when the owner or the target changed.
    void SetRelationship(const Symbol& owner, const ZebRelationship& relationship);
    // Follows the relationship's status; whether the state, description or
    // progress changed since the last call.
    bool RefreshStatus();

    const Symbol& GetOwnerID() const { return m_OwnerID; }
    const Symbol& GetTargetID() const { return m_TargetID; }
    const ZebRelationship& GetRelationship() const { return m_Relationship; }
    const std::shared_ptr<RelationshipProgressBar>& GetStatusBar() const { return m_StatusBar; }
    const std::shared_ptr<Portrait>& GetPortrait() const { return m_Portrait; }
    const std::shared_ptr<scene2d_new::Text>& GetNameText() const { return m_NameText; }

private:
    std::shared_ptr<scene2d_new::Text> m_NameText;
    std::shared_ptr<Portrait> m_Portrait;
    std::shared_ptr<RelationshipProgressBar> m_StatusBar;
    Symbol m_OwnerID;
    Symbol m_TargetID;
    ZebRelationship m_Relationship;
    Symbol m_LastDescription;
    Symbol m_LastState;
    float m_LastProgress = 0.0f;
};

} // namespace qf::app
