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

    const Symbol& GetAge() const { return m_Age; }
    const Symbol& GetSex() const { return m_Sex; }
    Symbol GetBaseModel() const { return MAZDescription::GetBaseModel(m_Age, m_Sex); }
    // The everyday record the editor holds, with its age and sex.
    const MAZDescription& GetDescription() const { return m_Description; }
    // The factory's outfit of that id for the base model; a default record
    // when there is none.
    MAZDescription GetOutfitDescription(const Symbol& outfitId) const;
    // Writes the held record as the person's everyday appearance.
    void SaveIntoZeb(PersistentZebAppearance& appearance) const
    {
        appearance.SetMAZDescription(m_Description, MAZDescription::Default);
    }

private:
    void Randomize();

    const MAZModelFactory* m_Factory;
    int m_Settings;
    Symbol m_Age;
    Symbol m_Sex;
    MAZDescription m_Description;
};

} // namespace qf::app
