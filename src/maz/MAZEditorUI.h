// The full appearance editor as the character-creation screen holds it: the
// record at the start of the current edit step, the items the step changed,
// and the question before a paid part is thrown away.
#pragma once

#include "maz/MAZEditor.h"

#include <functional>
#include <map>

namespace qf::app {

struct MAZItem;

class MAZEditorUI : public MAZEditor {
public:
    // Part types in table order.
    struct PartTypeOrder {
        bool operator()(const MAZDescription::PartType* a, const MAZDescription::PartType* b) const
        {
            return a->m_Index < b->m_Index;
        }
    };
    // Items by part type; an item may be null. The items are the factory's:
    // valid until its next content update, so read them at once.
    using ItemMap = std::map<const MAZDescription::PartType*, const MAZItem*, PartTypeOrder>;

    explicit MAZEditorUI(const MAZModelFactory& factory);

    // The appearance at the start of the current edit step.
    const MAZDescription& GetCachedMAZDescription() const { return m_Cached; }
    void SetCachedMAZDescription(const MAZDescription& record) { m_Cached = record; }

    // The item of the current part (and colour, for a coloured type); null
    // when the base model has none.
    const MAZItem* GetCurrentItemForPart(const MAZDescription::PartType& type) const;
    // One entry per part type whose part or colour differs from the cached
    // record: the current item, or null when the part is empty.
    ItemMap GetModifiedItems() const;
    // When a changed part replaced one the player had paid for, asks (one
    // yes/no box with the title) whether to throw it away; "no" runs
    // `rejected`. Nothing when no replaced part was paid for.
    void ConfirmModifications(const Symbol& titleId, std::function<void()> rejected) const;
    // A newly chosen head (other than "defaulthead") takes off an effect
    // that replaces the head.
    void ClearHeadFxIfNeeded();
    // The type takes the first item of its list that random dressing may
    // pick (no inventory, level 0).
    void SelectFirstValidItem(const MAZDescription::PartType& type);
    // The factory's outfits of the base model for the shop and kind.
    void GetOutfits(const Symbol& baseModel, vnstl::vector<MAZDescription>& out, const Symbol& shopId,
                    MAZDescription::Type kind) const;

private:
    MAZDescription m_Cached;
};

} // namespace qf::app
