// The full appearance editor: it holds a Zeb's records, snapping every part
// and colour to the items of the current base model, sets and randomises
// parts, walks the outfits for random dressing and writes the result into a
// Zeb's stored appearance.
#pragma once

#include "maz/MAZEditorBase.h"
#include "maz/MAZEditor_Simplified.h"
#include "maz/MAZItemHelpers.h"
#include "maz/PersistentZebAppearance.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <unordered_map>

namespace qf::app {

struct MAZItem;

class MAZEditor : public MAZEditorBase {
public:
    // The simplified default appearance, as a Zeb record can save it.
    using Simplified = MAZEditor_Simplified;

    // Limits random parts by the clothing inventory (0) or not (other).
    enum RandomizeType : int {
        kUseInventory = 0,
        kIgnoreInventory = 1,
    };

    // Whether the player's clothing inventory holds the part in that colour
    // (by part-type name). The save game sits above the editors, so its
    // owner hands the question in; without one nothing is held.
    using ClothingQuery = MAZItemHelpers::ClothingQuery;

    explicit MAZEditor(const MAZModelFactory& factory);

    void SetClothingQuery(ClothingQuery query) { m_HasClothing = std::move(query); }

    // The current record with the valid parts of `record` laid over it; the
    // lists follow its base model.
    void SetMAZDescription(const MAZDescription& record, int flags);
    // The current record becomes `record` unchecked; the lists follow it.
    void ReplaceMAZDescription(const MAZDescription& record);
    // The id snapped to the type's valid parts, then stored; a new age or
    // sex reloads every list, a left eye also fills an empty right eye.
    void SetPart(const MAZDescription::PartType& type, const Symbol& id);
    // The id snapped to the colours of the current part, then stored.
    void SetPartColor(const MAZDescription::PartType& type, const Symbol& id);

    // The valid part ids of the type for the current base model.
    const vnstl::vector<Symbol>& GetPartNames(const MAZDescription::PartType& type) const;
    // The valid colour ids of the type's current part; empty for a type
    // without colour.
    const vnstl::vector<Symbol>& GetColorNames(const MAZDescription::PartType& type) const;

    // Each part of the current record that a player may not choose (overlay
    // flags 2) takes the record's part, its colour snapped to the list.
    void ReplaceInvalidParts(const MAZDescription& record);
    // When the record's part of the type is not choosable, the current parts
    // that are not are replaced from the user-selectable outfit; then that
    // outfit takes every non-empty part of the current record.
    void EnsureValidUserSelectableOutfit(const MAZDescription::PartType& type, const MAZDescription& record);

    // A random item of the type among those random dressing may pick at the
    // level (leaving out paid clothing the inventory holds when asked to);
    // nothing when none qualifies.
    void RandomizePart(const MAZDescription::PartType& type, int level, bool useInventory);
    // Random skin, left eye, head, hair, torso, legs and feet; then the
    // right eye is set to the left eye.
    void Randomize(int level, RandomizeType type);
    // Dresses the current record in the next random-pickable, unlocked
    // outfit of its base model, walking its list from a random start. When
    // none qualifies the record stays as it is (one log line).
    void RandomizeOutfit();

    // Writes the current record as the Zeb's Default appearance, the
    // user-selectable outfit (carrying the current valid parts) and the
    // Naked record; the work appearance is left alone.
    void ApplyModifications(PersistentZebAppearance& zeb);

protected:
    void RefreshPartNames();
    void RefreshPartColorNames(const MAZDescription::PartType& type);

private:
    // What random dressing may pick at the level, the unlock events honoured
    // when the editor does.
    bool IsRandomPick(const MAZDescription::PartType& type, const MAZItem& item, bool useInventory, int level) const;
    vnstl::vector<Symbol>& PartNames(const MAZDescription::PartType& type) { return m_PartNames[type.m_Index]; }

    ClothingQuery m_HasClothing;
    // Indexed by part type: the part ids of the current base model (the
    // ages and sexes for those two types).
    vnstl::vector<Symbol> m_PartNames[MAZDescription::PartTypeCount];
    // Indexed by part type: the colours of the current part.
    vnstl::vector<Symbol> m_ColorNames[MAZDescription::PartTypeCount];
    // Where RandomizeOutfit goes on in each base model's outfit list.
    std::unordered_map<Symbol, int> m_OutfitPositions;
};

} // namespace qf::app
