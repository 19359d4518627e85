// The appearance editor of an existing Zeb (salon and edit-Zeb screens): per
// outfit kind it keeps the record as editing started (the snapshot) and the
// items picked since, rebuilds the pending record from both after every
// pick, prices the picks, asks before a paid part is thrown away and writes
// the pending records into the Zeb's stored appearance.
#pragma once

#include "maz/MAZEditorBase.h"
#include "maz/PersistentZebAppearance.h"
#include "qf/vnstl.h"
#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

struct MAZItem;

class MAZEditor_New : public MAZEditorBase {
public:
    using ChangedHandler = std::function<void(MAZEditor_New& editor)>;

    // Part types in table order.
    struct PartTypeOrder {
        bool operator()(const MAZDescription::PartType* a, const MAZDescription::PartType* b) const
        {
            return a->m_Index < b->m_Index;
        }
    };
    // Items by part type, looked up in the factory when asked for: valid
    // until its next content update, so read them at once. The empty item
    // stands for a part picked to be cleared.
    using ItemMap = std::map<const MAZDescription::PartType*, const MAZItem*, PartTypeOrder>;

    // The item with every field empty: picking it clears the part.
    static const MAZItem& GetEmptyItem();

    explicit MAZEditor_New(const MAZModelFactory& factory);
    // A copy takes everything but the change handler.
    MAZEditor_New(const MAZEditor_New& other);
    ~MAZEditor_New() override;

    void SetDescriptionChangedHandler(ChangedHandler handler) { m_Changed = std::move(handler); }

    // The four stored records become the pending ones and the snapshots;
    // then the handler is told.
    void StartEditingDescription(const PersistentZebAppearance& appearance);
    // The pending records become the snapshots, the picks are forgotten, and
    // when an appearance is given it stores the four pending records.
    void ApplyModifications(PersistentZebAppearance* appearance, int overlayFlags);

    bool HasModifications(MAZDescription::Type kind) const;
    bool HasModifications() const;

    // Picks the item (null or the empty item clears the part) for the
    // Default kind; an eye picks both eyes.
    void ApplyItem(const MAZDescription::PartType& type, const MAZItem* item);
    // Picks the part by ids; an id without item falls back to the
    // user-selectable outfit's part (ages and sexes are never picked so).
    void ApplyPart(const MAZDescription::PartType& type, const Symbol& part, const Symbol& color);
    // Picks every part of the outfit that has an item, for the kind (4: the
    // outfit's own kind; anything else outside the four: Default).
    void ApplyOutfit(const MAZDescription& outfit, int kind);
    // Records the pick without rebuilding the pending record.
    void SetSelectedItem(MAZDescription::Type kind, const MAZDescription::PartType& type, const MAZItem* item);
    // The item of the Default record's base model by part and colour (for a
    // coloured type), else by part alone; null when none.
    const MAZItem* FindItem(const MAZDescription::PartType& type, const Symbol& part, const Symbol& color) const;

    // Forgets every pick; the pending records return to the snapshots.
    void ClearModifications();
    void ConfirmPartChanges(MAZDescription::Type kind);
    // Forgets the kind's picks, then runs `rejected` when set.
    void RejectPartChanges(MAZDescription::Type kind, const std::function<void()>& rejected);
    // Asks (one yes/no box) before a paid part of the kind's snapshot is
    // thrown away, unless already confirmed or sold by `shopId`; true when
    // the box was shown.
    bool ConfirmModifications(MAZDescription::Type kind, const Symbol& shopId, const Symbol& titleId,
                              std::function<void()> rejected);

    // The picks of the kind that change something against its snapshot.
    ItemMap GetAppliedItems(MAZDescription::Type kind) const;
    // The same picks appended to `applied` in part type order, without a map
    // of their own: the shops add them up again on every pick.
    using AppliedItem = std::pair<const MAZDescription::PartType*, const MAZItem*>;
    void AppendAppliedItems(MAZDescription::Type kind, std::vector<AppliedItem>& applied) const;
    // What the picks of every kind cost: each item once, in lifestyle
    // points when it has such a price, else in Zebcoins.
    CurrencyValue GetPriceOfAppliedItems() const;

    const MAZDescription& GetSnapshot(MAZDescription::Type kind) const;
    // The save's token that, while one is in use in the free context, makes
    // the shops' restyles cost nothing.
    const Symbol& GetFreeRestyleToken() const { return m_FreeRestyleToken; }
    bool IsConfirmed(MAZDescription::Type kind) const;

    // Rebuilds the kind's pending record from its snapshot and picks.
    void OnModification(MAZDescription::Type kind) override;

private:
    // A pick by ids: the factory's items may be rebuilt by a content update
    // while the screen is open, so no item pointer is kept. Both ids empty
    // is the empty item.
    using Selection = std::map<const MAZDescription::PartType*, ColoredPartData, PartTypeOrder>;

    // The item a pick stands for now; null when a content update removed it.
    const MAZItem* Resolve(const MAZDescription::PartType& type, const ColoredPartData& pick) const;
    // The same for the base model's items; a walk over many picks names the
    // base model once.
    const MAZItem* Resolve(const Symbol& baseModel, const MAZDescription::PartType& type,
                           const ColoredPartData& pick) const;
    static ColoredPartData PickOf(const MAZItem* item);
    static int KindIndex(MAZDescription::Type kind);

    MAZDescription m_Snapshots[4];
    Selection m_Selected[4];
    bool m_Confirmed[4] = { false, false, false, false };
    ChangedHandler m_Changed;
    Symbol m_FreeRestyleToken { "TOKEN_FREE_RESTYLE" };
    // Lives as long as the editor: an answer to its question that comes
    // after the editor has gone finds it expired.
    std::shared_ptr<bool> m_Alive;
};

} // namespace qf::app
