// The appearance editor of game code without a screen: it dresses a Zeb in
// an outfit or a work uniform, undresses it, changes its age, invents a
// random Zeb for a new neighbour and repairs appearances. It works on items:
// one map from part type to item per outfit kind, turned into records on
// request. Random choices keep a Zeb's identity (its skin, and its hair
// colour where it can).
#pragma once

#include "maz/MAZDescription.h"
#include "maz/PersistentZebAppearance.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <map>

namespace qf::app {

class MAZModelFactory;
struct MAZItem;

class MAZEditor_Simplified {
public:
    // Settings bit: item filters lose their level-check bit.
    static constexpr int kIgnoreItemLevels = 1;

    // Part types in table order.
    struct PartTypeOrder {
        bool operator()(const MAZDescription::PartType* a, const MAZDescription::PartType* b) const
        {
            return a->m_Index < b->m_Index;
        }
    };
    // An entry may hold the empty item, for a part explicitly set to "none".
    // The items are the factory's: the editor lives no longer than a step of
    // game code, never across a content update.
    using PartMap = std::map<const MAZDescription::PartType*, const MAZItem*, PartTypeOrder>;

    // Filters of the random choices: item filter 3 (sold by the appearance
    // shop, random-pickable, no unlock level or event), 7 (the same and
    // user-selectable), the part mask of eyes, skin, hair, head, torso, legs
    // and feet, and outfit filter 2 (random-pickable, no unlock event).
    static constexpr int kRandomItemFilter = 3;
    static constexpr int kRandomSelectableItemFilter = 7;
    static constexpr int kBodyPartMask = 1020;
    static constexpr int kRandomOutfitFilter = 2;

    // The item with every field empty.
    static const MAZItem& GetEmptyItem();

    // Age and sex from the record ("adult" and "male" when empty), random
    // eyes, skin, hair, head and clothes, the base model's naked outfit. The
    // factory is the application's (none: every part stays empty and every
    // outfit is the default record).
    MAZEditor_Simplified(const MAZDescription& record, int settings);
    // The same over a given factory (null for none).
    MAZEditor_Simplified(const MAZModelFactory* factory, const MAZDescription& record, int settings);
    // Over a Zeb's four stored appearances as they are; age and sex from the
    // everyday one ("adult" and "male" when empty).
    MAZEditor_Simplified(const PersistentZebAppearance& appearance, int settings);
    MAZEditor_Simplified(const MAZModelFactory* factory, const PersistentZebAppearance& appearance, int settings);
    // A random new adult of either sex in a random outfit.
    explicit MAZEditor_Simplified(int settings);
    MAZEditor_Simplified(const MAZModelFactory* factory, int settings);

    virtual ~MAZEditor_Simplified();
    MAZEditor_Simplified(const MAZEditor_Simplified&) = default;
    MAZEditor_Simplified& operator=(const MAZEditor_Simplified&) = default;

    // As the record constructor, keeping the settings.
    virtual void Reset(const MAZDescription& record);
    // As the appearance constructor, keeping the settings.
    virtual void Reset(const PersistentZebAppearance& appearance);
    // Stores the four records (built from the maps, with the editor's age
    // and sex) as the appearance's; the own clothes first follow what the
    // Zeb wears.
    virtual void SaveIntoZeb(PersistentZebAppearance& appearance);
    virtual Symbol GetBaseModel() const { return MAZDescription::GetBaseModel(m_Age, m_Sex); }
    virtual const Symbol& GetAge() const { return m_Age; }
    virtual const Symbol& GetSex() const { return m_Sex; }
    // The record of an outfit kind: Naked is the everyday parts under the
    // own clothes under the naked parts (later ones win); the user-selectable
    // outfit is the own clothes alone; any other kind the own clothes under
    // the everyday parts, of kind Default. Age and sex are the editor's.
    virtual MAZDescription GetDescription(MAZDescription::Type kind = MAZDescription::Default) const;
    // The factory's outfit of that id for the base model.
    virtual void ApplyOutfit(const Symbol& outfitId);
    // Puts the outfit on: its parts replace the everyday ones, and the parts
    // it does not name keep what the Zeb wears (its own clothes first while
    // it wears a costume, a part no player may choose).
    virtual void ApplyOutfit(const MAZDescription& outfit);
    virtual void ApplyNakedOutfit(const Symbol& outfitId);
    virtual void ApplyNakedOutfit(const MAZDescription& outfit);

    // The factory's outfit of that id for the base model; a default record
    // when there is none.
    MAZDescription GetOutfitDescription(const Symbol& outfitId) const;
    // The Zeb grows (or is made younger) to the age: a random outfit of the
    // new base model, keeping its skin and, where it can, its hair.
    void ChangeAge(const Symbol& age);

    // The item of the base model's type by part and colour (for a coloured
    // type), else by part alone; null when none.
    const MAZItem* FindItem(const MAZDescription::PartType& type, const ColoredPartData& part) const;
    // Empties the map, then enters the item of each part of the record from
    // the left eye on (the empty item for "none"); a head-replacing effect
    // brings the default head. Returns how many items were found.
    int FillPartMap(const MAZDescription& record, PartMap& map) const;
    // The type's items that pass the item filter (no inventory, level 0).
    vnstl::vector<const MAZItem*> GetItems(const MAZDescription::PartType& type, int itemFilter) const;
    // A random item among those of the colour (all of them when none has
    // it); null when no item passes.
    const MAZItem* RandomizePart(const MAZDescription::PartType& type, int itemFilter, const Symbol& color) const;
    // A random outfit of the base model that passes the filter and names no
    // "none" part; a default record (and one log line) when none does.
    MAZDescription GetRandomOutfit(int outfitFilter) const;
    // Random items for the parts of the mask; a type of the colour mask gets
    // any colour, the others keep theirs. Then the naked outfit, and the own
    // clothes follow what the Zeb wears.
    void Randomize(int itemFilter, int partMask, int freeColorMask);
    // A random outfit with the kept skin and hair (see PreserveIdentityHair).
    void RandomizePreserveIdentity();
    // The new hair in the old colour when there is such an item, else the
    // old hair; the new hair when the colours agree; else a random
    // choosable hair of the old colour.
    const MAZItem* PreserveIdentityHair(const MAZItem* oldHair, const MAZItem* newHair) const;
    // What the Zeb wears that is choosable and sold by the appearance shop
    // (or no shop) becomes its own clothes.
    void UpdateBaseAppearance();

    const PartMap& GetPartMap(MAZDescription::Type kind) const;

private:
    void ResetFromRecord(const MAZDescription& record);
    MAZDescription BuildRecord(std::initializer_list<const PartMap*> maps, MAZDescription::Type kind) const;

    PartMap m_Default;
    PartMap m_Naked;
    PartMap m_UserSelectable;
    PartMap m_Work;
    int m_Settings;
    const MAZModelFactory* m_Factory;
    Symbol m_Age;
    Symbol m_Sex;
};

} // namespace qf::app
