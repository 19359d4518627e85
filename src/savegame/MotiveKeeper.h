// The current needs of one Zeb over the "motives" array of its save object:
// levels are read from a small map built from the array, and every level
// change is written through to the array.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/FieldPlaces.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <utility>

namespace qf::app {

class Motive;

class MotiveKeeper {
public:
    // A held motive: its level and adjustment, and the array element that
    // stores them.
    struct MotiveQuick {
        float m_Level = 0.0f;
        float m_Adjust = 0.0f;
        serialization::Object m_Element;
    };

    // What GetMotiveLevel answers for a motive the Zeb does not have.
    static constexpr float kMissingMotiveLevel = 0.5f;

    // An empty keeper over no array.
    MotiveKeeper() = default;
    // Reads every element; of two elements naming one motive the later wins.
    explicit MotiveKeeper(const serialization::Array& motives);
    // The same, with the elements' fields found through `places`, made by
    // ElementPlaces: a caller reading many keepers finds them once per struct.
    MotiveKeeper(const serialization::Array& motives, serialization::FieldPlaces& places);
    static serialization::FieldPlaces ElementPlaces();

    // The motive list (as last built and sorted).
    const vnstl::vector<const Motive*>& GetMotives() const { return m_MotiveList; }
    bool HasMotives() const { return !m_MotiveList.empty(); }

    bool HasMotive(const Symbol& motive) const { return Find(motive) != nullptr; }
    // The level; kMissingMotiveLevel for a motive the Zeb lacks.
    float GetMotiveLevel(const Symbol& motive) const;
    // Sets a held motive's level, held between 0 and the factory's highest
    // level; nothing for a motive the Zeb lacks.
    void SetMotiveLevel(const Symbol& motive, float level);
    // Appends an element for the motive at that level (unclamped) and reads
    // the motive from it from now on, even when the motive was held already.
    void AddMotive(const Symbol& motive, float level);
    // The mean level of the held motives; 0 when none is held.
    float GetMotiveAverage() const;
    // Puts right the held levels a save may bring that no write keeps: one
    // that is not a number reads as 0, the field's default, and one outside
    // 0 to the factory's highest level is held to it, as every write is.
    // `repaired` hears of each: the motive, the level held and the level kept.
    void RepairLevels(const std::function<void(const Symbol&, float, float)>& repaired);

    // Rebuilds the motive list from the held motives that are defined.
    void ConstructMotiveList();
    // Orders the motive list by level, the lowest first.
    void SortMotives();
    // The factory's decay rate of that motive for the type; 0 when undefined.
    float GetMotiveDecay(const Symbol& typeId, const Symbol& motive) const;

    const serialization::Array& GetArray() const { return m_Motives; }

private:
    void ReadElements(serialization::FieldPlaces& places);
    const MotiveQuick* Find(const Symbol& motive) const;
    MotiveQuick* Find(const Symbol& motive);

    serialization::Array m_Motives;
    // Held motives in the order they were first met; a handful at most, so
    // a search of the vector is the quick look-up.
    vnstl::vector<std::pair<Symbol, MotiveQuick>> m_Quick;
    vnstl::vector<const Motive*> m_MotiveList;
};

} // namespace qf::app
