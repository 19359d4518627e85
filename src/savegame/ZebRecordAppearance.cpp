// The Zeb record's looks (one appearance record per outfit kind, the copy
// kept while the player edits) and names (its own first name, its house's
// surname, random names from the string tables).
#include "savegame/ZebRecord.h"

#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "game/Random.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "ui/StringHelper.h"

#include <string>

namespace qf::app {

namespace {

// The main-look fields whose change means the Zeb's model must be rebuilt.
constexpr const char* kZebAppearanceComparedKeys[] = {
    "leftEye", "rightEye", "hair",  "hairColor", "torso", "torsoColor", "legs",
    "legsColor", "feet",   "feetColor", "fx",     "fxColor",   "accessory", "accessoryColor",
};

// One pass over the numbered ids "<prefix>_0", "<prefix>_1", ... up to the
// first missing one; the i-th entry replaces the choice with probability
// 1/i, so each of n entries ends up chosen with probability 1/n.
void ZebRecordDrawRandomPart(const std::string& prefix, String& out)
{
    const StringHelper& strings = StringHelper::GetInstance();
    String text;
    for (int k = 0;; ++k) {
        const std::string id = prefix + "_" + std::to_string(k);
        if (!strings.GetStringIfExists(Symbol(id.c_str()), text))
            return;
        const float r = Random::GetFloat(0.0f, 1.0f);
        if (r <= 1.0f / float(k + 1))
            out = text;
    }
}

} // namespace

const char* ZebRecord::GetMAZDescriptionObjectName(MAZDescription::Type type)
{
    switch (type) {
    case MAZDescription::Default:
        return "maz_description";
    case MAZDescription::Naked:
        return "maz_description_naked";
    case MAZDescription::UserSelectableOutfit:
        return "maz_user_selectable_outfit";
    case MAZDescription::Work:
        return "maz_description_work";
    }
    return "maz_description_unknown";
}

MAZDescription ZebRecord::GetMAZDescription(MAZDescription::Type type) const
{
    MAZDescription description;
    const serialization::Object stored = m_EventExtra.GetObject(GetMAZDescriptionObjectName(type));
    if (stored.IsValid())
        MAZDescription::Deserialize(description, stored, -1);
    return description;
}

void ZebRecord::SetMAZDescription(const MAZDescription& description, MAZDescription::Type type)
{
    serialization::Object stored = m_EventExtra.GetOrCreateObject(GetMAZDescriptionObjectName(type));
    MAZDescription::Serialize(description, stored);
    m_EventExtra.Set("outfit_changed", true);
    // A clothing token goes back as soon as the item is no longer worn.
    CheckTokens(Symbol(TOKEN_CONTEXT_CLOTHING));
}

bool ZebRecord::HasOutfitChanged() const
{
    return m_EventExtra.Get<bool>("outfit_changed", false);
}

void ZebRecord::ClearOutfitChanged()
{
    m_EventExtra.Set("outfit_changed", false);
}

void ZebRecord::CacheAppearance()
{
    serialization::Database* database = m_EventExtra.GetDatabase();
    if (!database || !m_EventExtra.IsValid())
        return;
    if (!m_EventExtra.GetObject("maz_description_cache").IsValid()) {
        const serialization::Struct cacheStruct = database->GetStruct("MAZDescription");
        m_EventExtra.Set("maz_description_cache",
                         cacheStruct.IsValid() ? database->CreateObject(cacheStruct) : database->CreateObject());
    }
    const serialization::Object main = m_EventExtra.GetObject(GetMAZDescriptionObjectName(MAZDescription::Default));
    if (main.IsValid()) {
        // A new cloning: otherwise the copy made by the last one is handed back.
        database->BeginClone(*database);
        m_EventExtra.Set("maz_description_cache", database->CloneObject(main));
    }
    m_EventExtra.Set("maz_description_cache_valid", true);
}

void ZebRecord::ResetCachedAppearance()
{
    m_EventExtra.Set("maz_description_cache_valid", false);
}

bool ZebRecord::HasAppearanceChanged() const
{
    if (!m_EventExtra.Get<bool>("maz_description_cache_valid", false))
        return false;
    const serialization::Object main = m_EventExtra.GetObject(GetMAZDescriptionObjectName(MAZDescription::Default));
    const serialization::Object cache = m_EventExtra.GetObject("maz_description_cache");
    for (const char* key : kZebAppearanceComparedKeys) {
        if (main.Get<Symbol>(key, Symbol()) != cache.Get<Symbol>(key, Symbol()))
            return true;
    }
    return false;
}

String ZebRecord::GetFirstName() const
{
    const String name = m_Zeb.Get<String>("name", String());
    const Symbol nameId = m_Zeb.Get<Symbol>("nameid", Symbol());
    if (name.empty() && int(nameId) != 0 && nameId != Symbol(STRING_NULL))
        return StringHelper::GetInstance().GetLocalizedString(nameId);
    return name;
}

void ZebRecord::SetFirstName(const String& name)
{
    m_Zeb.Set("name", name);
}

String ZebRecord::GetLastName() const
{
    const SaveGame::HouseRecordPointer house = m_SaveGame ? m_SaveGame->GetHouseRecord(GetHome()) : nullptr;
    return house ? house->GetSurname() : String();
}

// All Zebs of a house share its surname; without a house there is nowhere
// to keep one.
void ZebRecord::SetLastName(const String& name)
{
    if (const SaveGame::HouseRecordPointer house = m_SaveGame ? m_SaveGame->GetHouseRecord(GetHome()) : nullptr)
        house->SetSurname(name);
}

String ZebRecord::GetName() const
{
    const SaveGame::HouseRecordPointer house = m_SaveGame ? m_SaveGame->GetHouseRecord(GetHome()) : nullptr;
    if (!house)
        return GetFirstName();
    // The space stays when the surname is empty.
    return GetFirstName() + StringFromCString(" ") + house->GetSurname();
}

void ZebRecord::GetRandomName(const Symbol& sex, String& first, String& last)
{
    const std::string word = sex == MAZDescription::SexFemale ? "FEMALE" : "MALE";
    ZebRecordDrawRandomPart("STRING_MAZ_" + word + "_FIRSTNAME", first);
    ZebRecordDrawRandomPart("STRING_MAZ_" + word + "_LASTNAME", last);
}

} // namespace qf::app
