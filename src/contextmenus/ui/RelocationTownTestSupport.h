// A town for the relocation's fuzz target and benchmark, over a new game of
// the published template: houses of the town with their records, Zebs of
// every kind with their people in a scene, the types they are made of, and
// the first house's town-map building for the house options dialog.
#pragma once

#include "buildmode/Footprint.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "maz/MAZDescription.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/UpdatableDatabase.h"
#include "world/IMapObject.h"
#include "worldgrid/Tile.h"

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace qf::app::test {

constexpr const char* kRelocationTownBuilding = "OBJECT_RELOCATION_TOWN_HOUSE";

inline std::string RelocationTownHouse(int index)
{
    return "HOUSE_RELOCATION_" + std::to_string(index);
}

// The first house's building on the town map.
class RelocationTownBuilding final : public IMapObject {
public:
    Symbol GetID() const override { return Symbol(kRelocationTownBuilding); }
    const IObjectType* GetObjectType() const override
    {
        const ObjectFactory* factory = ObjectFactory::GetInstance();
        return factory != nullptr ? factory->GetObjectType(Symbol(kRelocationTownBuilding)) : nullptr;
    }
};

// A Zeb's person: its record from the save, its kind from its type, the
// family duties it is given.
class RelocationTownPerson final : public FakeZebObject, public IMapObject {
public:
    RelocationTownPerson(const Symbol& id, SaveGame& save) : m_Id(id), m_Save(save) {}
    ZebRecord* GetZebRecord() const override { return m_Save.GetZebRecord(m_Id).get(); }
    bool IsAdult() const override
    {
        const ZebRecord* record = GetZebRecord();
        return record != nullptr && record->IsAdult();
    }
    bool IsBabysitting() const override { return m_Babysitting; }
    bool NeedsToTakeCareOfBabyInCot() const override { return m_CotDuty; }
    const IMapObject* GetPersonObject() const override { return this; }
    Symbol GetID() const override { return m_Id; }
    const IObjectType* GetObjectType() const override
    {
        const ObjectFactory* factory = ObjectFactory::GetInstance();
        const ZebRecord* record = GetZebRecord();
        return factory != nullptr && record != nullptr ? factory->GetObjectType(record->GetObjectType()) : nullptr;
    }
    bool IsType(const Symbol& type) const override
    {
        const IObjectType* own = GetObjectType();
        return own != nullptr && own->IsType(type);
    }

    bool m_Babysitting = false;
    bool m_CotDuty = false;

private:
    Symbol m_Id;
    SaveGame& m_Save;
};

// The people of the town and the scene changes asked for.
class RelocationTownScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_People.find(id);
        return found != m_People.end() ? found->second.get() : nullptr;
    }
    void ChangeSceneWithFade(int32_t, int32_t, const Symbol&) override { ++m_SceneChanges; }
    std::map<Symbol, std::unique_ptr<RelocationTownPerson>> m_People;
    int m_SceneChanges = 0;
};

// The town's types, written into `folder` (mounted as `mounted`) and loaded.
inline bool LoadRelocationTownTypes(const std::string& folder, const char* mounted, ObjectFactory& factory)
{
    ObjectsDatabaseBuilder types;
    types.AddType("OBJECT_ABSTRACT_ZEB");
    types.AddType("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB");
    types.AddType("OBJECT_ADULT", "OBJECT_ADULT_ZEB");
    for (const char* kind : { "OBJECT_TWEEN", "OBJECT_TODDLER", "OBJECT_INFANT" })
        types.AddType(kind, "OBJECT_ABSTRACT_ZEB");
    types.AddType("OBJECT_ABSTRACT_PET");
    types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_PET");
    types.AddType("OBJECT_RELOCATION_DOG", "OBJECT_ABSTRACT_DOG");
    types.AddType("OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_PET");
    types.AddType("OBJECT_RELOCATION_CAT", "OBJECT_ABSTRACT_CAT");
    types.AddType("OBJECT_ABSTRACT_COT");
    types.AddType("OBJECT_RELOCATION_COT", "OBJECT_ABSTRACT_COT");
    types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING");
    types.AddType(kRelocationTownBuilding, "OBJECT_ABSTRACT_TOWN_BUILDING");
    const std::string image = types.Image();
    if (image.empty() || !(std::ofstream(folder + "/relocation_types.sb", std::ios::binary) << image))
        return false;
    return factory.GetObjectsDatabase().Reload(CString((std::string(mounted) + "/relocation_types.sb").c_str()));
}

// House `index` of the town (the first stands on the town map), with rooms
// or a cot when asked.
inline std::shared_ptr<HouseRecord> AddRelocationTownHouse(SaveGame& save, int index, bool rooms, bool cot)
{
    serialization::Database& database = save.GetDatabase();
    serialization::Array houses = save.GetRoot().GetArray("houses");
    serialization::Object object = database.CreateObject(database.GetStruct("House2"));
    const std::string id = RelocationTownHouse(index);
    object.Set("houseid", Symbol(id.c_str()));
    object.Set("town_object_type", Symbol(index == 0 ? kRelocationTownBuilding : "OBJECT_RELOCATION_OTHER"));
    houses.Resize(houses.Size() + 1);
    houses.Set(houses.Size() - 1, object);
    save.ModifyOrCreateHouseRecord(Symbol(id.c_str()), object);
    const std::shared_ptr<HouseRecord> record = save.GetHouseRecord(Symbol(id.c_str()));
    if (!record)
        return nullptr;
    record->SetSurname(StringFromCString(id.c_str()));
    if (rooms)
        record->AddRoom(Footprint(0, 0, 0, 4, 4), Symbol(), Symbol());
    if (cot)
        record->AddObject(Symbol("OBJECT_RELOCATION_COT"), Tile(1, 2, 0), 1);
    return record;
}

// The kinds of Zebs a town holds: their types, their ages.
struct RelocationTownKind {
    const char* m_Type;
    const Symbol& m_Age;
    bool m_Human;
};

inline const RelocationTownKind kRelocationTownKinds[] = {
    { "OBJECT_ADULT", MAZDescription::AgeAdult, true },
    { "OBJECT_TWEEN", MAZDescription::AgeTween, true },
    { "OBJECT_TODDLER", MAZDescription::AgeToddler, true },
    { "OBJECT_INFANT", MAZDescription::AgeInfant, true },
    { "OBJECT_RELOCATION_DOG", MAZDescription::AgeDog, false },
    { "OBJECT_RELOCATION_CAT", MAZDescription::AgeCat, false },
};

// A Zeb of the kind living in house `home` and at house `place`; with
// `person` its person joins the scene.
inline std::shared_ptr<ZebRecord> AddRelocationTownZeb(SaveGame& save, RelocationTownScene& scene,
                                                      const std::string& id, const RelocationTownKind& kind,
                                                      int home, int place, bool person)
{
    const std::shared_ptr<ZebRecord> record = save.CreateZebRecord(Symbol(id.c_str()), Symbol(kind.m_Type));
    if (!record)
        return nullptr;
    record->SetHome(Symbol(RelocationTownHouse(home).c_str()));
    record->SetMapLocation(Symbol(RelocationTownHouse(place).c_str()));
    MAZDescription look;
    look.m_Age = kind.m_Age;
    look.m_Sex = kind.m_Human ? Symbol("SEX_FEMALE") : Symbol();
    record->SetMAZDescription(look, MAZDescription::Default);
    if (person)
        scene.m_People[Symbol(id.c_str())] = std::make_unique<RelocationTownPerson>(Symbol(id.c_str()), save);
    return record;
}

} // namespace qf::app::test
