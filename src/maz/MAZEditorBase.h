// What every appearance editor shares: the factory it picks items from, the
// four records of a Zeb's outfit kinds, and the checks that decide which
// parts and outfits a player may choose.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/MAZItemHelpers.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <utility>

namespace qf::app {

class MAZModelFactory;
struct MAZItem;

class MAZEditorBase {
public:
    // Overlay flags: 1 skips the user-selectable check; 2 also requires an
    // item that names a shop to be sold by the appearance shop.
    enum OverlayFlags : int {
        kSkipUserSelectableCheck = 1,
        kRequireMAZShop = 2,
    };

    // Whether an unlock event is set now. The trigger store sits above the
    // editors, so its owner hands the question in; without one no event
    // counts as set.
    using TriggerQuery = MAZItemHelpers::TriggerQuery;

    explicit MAZEditorBase(const MAZModelFactory& factory);
    virtual ~MAZEditorBase();
    MAZEditorBase(const MAZEditorBase&) = default;
    MAZEditorBase& operator=(const MAZEditorBase&) = delete;

    // A pending record of the kind changed; nothing in the base.
    virtual void OnModification(MAZDescription::Type kind);

    const MAZModelFactory& GetFactory() const { return m_Factory; }

    // The current record (the Default one).
    const MAZDescription& GetMAZDescription() const { return m_Records[MAZDescription::Default]; }
    // The record of one of the four kinds; the current record for a kind
    // outside them.
    const MAZDescription& GetMAZDescription(MAZDescription::Type kind) const;
    // Stores the record as the kind's, unchecked; nothing for a kind outside
    // the four.
    void SetRecord(MAZDescription::Type kind, const MAZDescription& record);

    bool GetHonourUnlockEvents() const { return m_HonourUnlockEvents; }
    void SetHonourUnlockEvents(bool honour) { m_HonourUnlockEvents = honour; }
    void SetTriggerQuery(TriggerQuery query) { m_IsTriggered = std::move(query); }
    const TriggerQuery& GetTriggerQuery() const { return m_IsTriggered; }
    // Whether the event is set (false for the empty event or without a query).
    bool IsEventTriggered(const Symbol& event) const;

    // Whether a player may choose the part in that colour for the current
    // base model: always with flag 1; a part the base model has no item of
    // counts as choosable.
    bool IsUserSelectable(const MAZDescription::PartType& type, const Symbol& part, const Symbol& color,
                          int flags) const;
    // The same for every part of an outfit but its effect and accessory; an
    // outfit waiting for an unlock event is choosable only once the event is
    // set and the editor honours events.
    bool IsUserSelectable(const MAZDescription& record, int flags) const;
    // Copies each non-empty part of `source` that passes the part check,
    // with its colour.
    void OverlayValidParts(MAZDescription& destination, const MAZDescription& source, int flags) const;
    // The first item of the list whose part and (for a coloured type)
    // colour match, else the first of that part in any colour; null when
    // none or without a list.
    static const MAZItem* FindItemIn(const vnstl::vector<MAZItem>* items, const MAZDescription::PartType& type,
                                     const Symbol& part, const Symbol& color);

    // A random choosable outfit of the current base model; a default record
    // (and one log line) when it has none.
    MAZDescription GetRandomUserSelectableOutfit() const;
    // The user-selectable outfit becomes a random choosable outfit carrying
    // the valid parts of the current record.
    void CreateBaseAppearance();

protected:
    MAZDescription& Record(MAZDescription::Type kind) { return m_Records[kind]; }
    MAZDescription& Current() { return m_Records[MAZDescription::Default]; }

    const MAZModelFactory& m_Factory;
    bool m_HonourUnlockEvents = true;
    TriggerQuery m_IsTriggered;
    // Indexed by outfit kind: Default, Naked, user-selectable outfit, work.
    MAZDescription m_Records[4];
};

using OverlayFlags = MAZEditorBase::OverlayFlags;

} // namespace qf::app
