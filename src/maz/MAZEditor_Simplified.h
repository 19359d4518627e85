// The appearance editor of game code without a screen, as far as the save
// game uses it: built from a record, it gives the Zeb random eyes, skin,
// hair, head and clothes from the appearance shop's random-pickable items,
// and looks outfits up for the record's base model.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/PersistentZebAppearance.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class MAZModelFactory;
struct MAZItem;

class MAZEditor_Simplified {
public:
    // Settings bit: item filters lose their level-check bit.
    static constexpr int kIgnoreItemLevels = 1;

    // Age and sex from the record ("adult" and "male" when empty); the parts
    // are randomised at once. The factory is the application's (none: every
    // part stays empty and every outfit is the default record).
    MAZEditor_Simplified(const MAZDescription& record, int settings);
    // The same over a given factory (null for none).
    MAZEditor_Simplified(const MAZModelFactory* factory, const MAZDescription& record, int settings);
    // ---- life: a person's stored appearance, dressed and undressed ----
    // Over a person's four stored appearances as they are (nothing is
    // randomised): age and sex from the everyday one ("adult" and "male"
    // when empty).
    MAZEditor_Simplified(const PersistentZebAppearance& appearance, int settings);
    MAZEditor_Simplified(const MAZModelFactory* factory, const PersistentZebAppearance& appearance, int settings);

    const Symbol& GetAge() const { return m_Age; }
    const Symbol& GetSex() const { return m_Sex; }
    Symbol GetBaseModel() const { return MAZDescription::GetBaseModel(m_Age, m_Sex); }
    // The everyday record the editor holds, with its age and sex.
    const MAZDescription& GetDescription() const { return m_Description; }
    // The factory's outfit of that id for the base model; a default record
    // when there is none.
    MAZDescription GetOutfitDescription(const Symbol& outfitId) const;
    // The record of an outfit kind: Naked is the everyday parts under the
    // own clothes under the naked parts (later ones win); the user-selectable
    // outfit is the own clothes alone; any other kind the own clothes under
    // the everyday parts, of kind Default. Age and sex are the editor's.
    MAZDescription GetDescription(MAZDescription::Type kind) const;
    // Puts the outfit on: its parts replace the everyday ones, and the parts
    // it does not name keep what the person wears (its own clothes first
    // while it wears a costume, a part no player may choose).
    void ApplyOutfit(const MAZDescription& outfit);
    // The factory's outfit of that id for the base model.
    void ApplyOutfit(const Symbol& outfitId) { ApplyOutfit(GetOutfitDescription(outfitId)); }
    // The person grows (or is made younger) to the age: the held record
    // and every outfit looked up from now on are of the age's base model.
    void ChangeAge(const Symbol& age)
    {
        m_Age = age;
        m_Description.m_Age = age;
    }
    // Writes the held record as the person's everyday appearance.
    void SaveIntoZeb(PersistentZebAppearance& appearance) const
    {
        appearance.SetMAZDescription(m_Description, MAZDescription::Default);
    }

private:
    void Randomize();
    // The part's item among the base model's items of its type: by part
    // and colour, else by part; null when none.
    const MAZItem* FindItem(const MAZDescription::PartType& type, const ColoredPartData& part) const;

    const MAZModelFactory* m_Factory;
    int m_Settings;
    Symbol m_Age;
    Symbol m_Sex;
    MAZDescription m_Description;
    MAZDescription m_Naked;
    MAZDescription m_UserSelectable;
};

} // namespace qf::app
