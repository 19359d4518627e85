// The garden stake's plants: a planted seed grows in one plant model per
// spawn node of the stake's model, hangs its fruits, is harvested and sold
// slot by slot, and a risky harvest turns into a plant monster, a placed
// object of its own on the stake's tile.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "world/live/MapObjectBehaviour.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qf::app {

class IZebObject;
class Model;
struct PlantGrowthStyle;

class PlantBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::GardenPlant;

    using ModelPointer = midp::ReferenceCountedPointer<Model>;
    using Point3 = Vectormath::Aos::Point3;

    explicit PlantBehaviour(MapObject& stake) : MapObjectBehaviour(stake, kKind) {}
    ~PlantBehaviour() override;

    // ---- Planting ----
    // The seed and whether the planter's action is platinum, kept in the save.
    void SetPersistence(const Symbol& seed, IZebObject* planter);
    // Grows the seed's plants and explains a risky seed's first risk once.
    void PlantSeed(const Symbol& seed, IZebObject* planter);
    void SetupPlantModel(const Symbol& seed);
    void SpawnPlantModels(const PlantGrowthStyle* style);
    // Milliseconds; 0 when the seed type is missing.
    static int GetMaturityAge(const Symbol& seed);
    int GetMaturityAge() const { return GetMaturityAge(m_Seed); }

    // ---- Growing: every frame, through foliage, fruit spawning and
    // ripening to mature ----
    void Update(int dtMs);
    // Hangs the fruits whose share of the spawning phase has passed.
    void DelayedFruitSpawnForModel(int spawnDuration, int elapsed, Model* plant, std::vector<ModelPointer>& fruits);
    void SetGrowthComplete();
    // The plant models take the stake's tint, and so do the fruits.
    void SetModelsTint(uint32_t tint);

    // ---- Slots and harvest ----
    // A slot past the end means the last slot; an empty slot gives the
    // footprint centre.
    Point3 GetPlantPosition(unsigned slot) const;
    std::string GetFruitIconPath() const;
    bool CanSpawnMonster() const;
    // Takes the monster decision for the next harvest and keeps it.
    bool WillSpawnMonster();
    bool SpawnMonster();
    int SellHarvest(int slot);
    void RemoveAtIndex(unsigned slot);
    // The fruit models go with the stake's models.
    void ClearFruit();
    void ClearData();
    void ClearActivePlants();
    // Bit i set when plant slot i holds a plant.
    uint32_t GetPlantMask() const;
    // The seed's "monster_susceptibility" while slots 0 to 3, and no other,
    // hold a plant; else 0.
    int GetMonsterSusceptibility() const;
    bool HasSpawnedMonster() const;
    const Symbol& GetSeed() const { return m_Seed; }
    int GetAge() const { return m_Age; }
    const std::vector<ModelPointer>& GetPlantModels() const { return m_PlantModels; }
    const std::map<Model*, std::vector<ModelPointer>>& GetFruits() const { return m_Fruits; }

    // ---- Plant monsters on the stake's tile ----
    MapObject* FindOrCreateMonster();
    void DestroyMonsterVines();

    // ---- The save ----
    void Serialize();
    // The time away counts: the plant grows by the seconds since the save.
    void Deserialize();

private:
    Symbol m_Seed;
    int32_t m_Age = 0;
    std::vector<ModelPointer> m_PlantModels;
    std::map<Model*, std::vector<ModelPointer>> m_Fruits;
    // Taken by WillSpawnMonster, acted on by the harvest that follows.
    bool m_MonsterNext = false;
};

} // namespace qf::app
