// The full appearance editor as the game's lower subsystems use it: it loads
// a record, snapping every part and colour to the items of the record's base
// model, sets and randomises parts, and builds a base appearance from a
// random user-selectable outfit.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/MAZEditor_Simplified.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class MAZModelFactory;

class MAZEditor {
public:
    // The simplified default appearance, as a Zeb record can save it.
    using Simplified = MAZEditor_Simplified;

    // Limits random parts by the clothing inventory (0) or not (other).
    enum RandomizeType : int {
        kUseInventory = 0,
        kIgnoreInventory = 1,
    };
    // Overlay flags: 1 skips the user-selectable check; 2 also requires an
    // item that names a shop to be sold by the appearance shop.
    enum OverlayFlags : int {
        kSkipUserSelectableCheck = 1,
        kRequireMAZShop = 2,
    };

    explicit MAZEditor(const MAZModelFactory& factory);

    // The current record.
    const MAZDescription& GetMAZDescription() const { return m_Records[MAZDescription::Default]; }
    // One of the four records (Default is the current one); the current
    // record for a kind outside them.
    const MAZDescription& GetMAZDescription(MAZDescription::Type type) const;

    // The current record with the valid parts of `record` laid over it.
    void SetMAZDescription(const MAZDescription& record, int flags);
    // The id snapped to the type's valid parts, then stored; a new age or
    // sex reloads every list, a left eye also fills an empty right eye.
    void SetPart(const MAZDescription::PartType& type, const Symbol& id);
    // The id snapped to the colours of the current part, then stored.
    void SetPartColor(const MAZDescription::PartType& type, const Symbol& id);
    // Random skin, left eye, head, hair, torso, legs and feet; then the
    // right eye is set to the left eye.
    void Randomize(int level, RandomizeType type);
    // The user-selectable outfit becomes a random user-selectable outfit
    // carrying the valid parts of the current record.
    void CreateBaseAppearance();

    bool IsUserSelectable(const MAZDescription::PartType& type, const Symbol& part, const Symbol& color,
                          int flags) const;
    bool IsUserSelectable(const MAZDescription& record, int flags) const;
    // Copies each non-empty part of `source` that passes the part check.
    void OverlayValidParts(MAZDescription& destination, const MAZDescription& source, int flags) const;
    MAZDescription GetRandomUserSelectableOutfit() const;

private:
    MAZDescription& Current() { return m_Records[MAZDescription::Default]; }
    vnstl::vector<Symbol>& PartNames(const MAZDescription::PartType& type) { return m_PartNames[type.m_Index]; }
    void RefreshPartNames();
    void RefreshPartColorNames(const MAZDescription::PartType& type);
    void RandomizePart(const MAZDescription::PartType& type, int level);

    const MAZModelFactory& m_Factory;
    bool m_HonourUnlockEvents = true;
    MAZDescription m_Records[4];
    vnstl::vector<Symbol> m_PartNames[MAZDescription::PartTypeCount];
    vnstl::vector<Symbol> m_ColorNames[MAZDescription::PartTypeCount];
};

} // namespace qf::app
