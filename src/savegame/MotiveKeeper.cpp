// Reading, changing and ordering one Zeb's needs.
#include "savegame/MotiveKeeper.h"

#include "savegame/Motive.h"
#include "savegame/MotiveFactory.h"
#include "savegame/SaveArrayElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qf::app {

namespace {

// The element fields the keeper reads, in the order of ElementPlaces.
enum MotiveElementField { kMotiveId, kMotiveValue, kMotiveAdjust };

} // namespace

serialization::FieldPlaces MotiveKeeper::ElementPlaces()
{
    return serialization::FieldPlaces({"motiveid", "value", "adjust"});
}

MotiveKeeper::MotiveKeeper(const serialization::Array& motives) : m_Motives(motives)
{
    serialization::FieldPlaces places = ElementPlaces();
    ReadElements(places);
}

MotiveKeeper::MotiveKeeper(const serialization::Array& motives, serialization::FieldPlaces& places) : m_Motives(motives)
{
    ReadElements(places);
}

void MotiveKeeper::ReadElements(serialization::FieldPlaces& places)
{
    const int count = m_Motives.Size();
    // Elements laid out in the array (as the game makes them) are named by
    // their place, which is what a read by index gives for them, without
    // its checks of the array at every element; the reads below check the
    // storage of each value they read.
    const serialization::FieldType type = m_Motives.GetElementType();
    const bool inlined = count > 0 && type.m_Type == serialization::TYPE_STRUCT;
    for (int index = 0; index < count; ++index) {
        const serialization::Object element =
            inlined ? serialization::Object(*m_Motives.GetDatabase(), m_Motives.GetObjectIndex(), type.m_Parameter,
                                            index * m_Motives.GetStride())
                    : m_Motives.GetObject(index);
        qf::Symbol read;
        places.ReadSymbol(element, kMotiveId, &read);
        const Symbol id(read);
        const MotiveQuick quick{places.Get<float>(element, kMotiveValue, 0.0f),
                                places.Get<float>(element, kMotiveAdjust, 0.0f), element};
        if (MotiveQuick* held = Find(id))
            *held = quick;
        else
            m_Quick.emplace_back(id, quick);
    }
}

const MotiveKeeper::MotiveQuick* MotiveKeeper::Find(const Symbol& motive) const
{
    for (const auto& [id, quick] : m_Quick) {
        if (id == motive)
            return &quick;
    }
    return nullptr;
}

MotiveKeeper::MotiveQuick* MotiveKeeper::Find(const Symbol& motive)
{
    return const_cast<MotiveQuick*>(std::as_const(*this).Find(motive));
}

float MotiveKeeper::GetMotiveLevel(const Symbol& motive) const
{
    const MotiveQuick* quick = Find(motive);
    return quick ? quick->m_Level : kMissingMotiveLevel;
}

void MotiveKeeper::SetMotiveLevel(const Symbol& motive, float level)
{
    MotiveQuick* quick = Find(motive);
    if (!quick)
        return;
    // Not a number would spread through every average and comparison.
    float kept = std::isnan(level) ? 0.0f : std::max(level, 0.0f);
    if (const MotiveFactory* factory = MotiveFactory::GetInstance())
        kept = std::min(kept, factory->m_Highest);
    quick->m_Level = kept;
    quick->m_Element.Set<float>("value", kept);
}

void MotiveKeeper::AddMotive(const Symbol& motive, float level)
{
    serialization::Object element = AppendSaveArrayElement(m_Motives);
    element.Set<Symbol>("motiveid", motive);
    element.Set<float>("value", level);
    element.Set<int32_t>("adjust", 0);
    const MotiveQuick quick{level, 0.0f, element};
    if (MotiveQuick* held = Find(motive))
        *held = quick;
    else
        m_Quick.emplace_back(motive, quick);
}

float MotiveKeeper::GetMotiveAverage() const
{
    if (m_Quick.empty())
        return 0.0f;
    double sum = 0.0;
    for (const auto& entry : m_Quick)
        sum += entry.second.m_Level;
    return float(sum / double(m_Quick.size()));
}

void MotiveKeeper::RepairLevels(const std::function<void(const Symbol&, float, float)>& repaired)
{
    const MotiveFactory* factory = MotiveFactory::GetInstance();
    for (auto& [id, quick] : m_Quick) {
        const float held = quick.m_Level;
        float kept = std::isnan(held) ? 0.0f : std::max(held, 0.0f);
        if (factory)
            kept = std::min(kept, factory->m_Highest);
        // A level that is no number never equals itself: it is put right.
        if (kept == held)
            continue;
        quick.m_Level = kept;
        quick.m_Element.Set<float>("value", kept);
        if (repaired)
            repaired(id, held, kept);
    }
}

void MotiveKeeper::ConstructMotiveList()
{
    m_MotiveList.clear();
    const MotiveFactory* factory = MotiveFactory::GetInstance();
    if (!factory)
        return;
    for (const auto& entry : m_Quick) {
        if (const Motive* motive = factory->getMotive(entry.first))
            m_MotiveList.push_back(motive);
    }
}

void MotiveKeeper::SortMotives()
{
    // Levels are never NaN once set here, but a save may hold one: compare
    // with a NaN counted as lowest so that the order stays strict and weak.
    auto key = [this](const Motive* motive) {
        const float level = GetMotiveLevel(motive->GetID());
        return std::isnan(level) ? -INFINITY : level;
    };
    std::sort(m_MotiveList.begin(), m_MotiveList.end(),
              [&key](const Motive* a, const Motive* b) { return key(a) < key(b); });
}

float MotiveKeeper::GetMotiveDecay(const Symbol& typeId, const Symbol& motive) const
{
    const MotiveFactory* factory = MotiveFactory::GetInstance();
    const Motive* definition = factory ? factory->getMotive(motive) : nullptr;
    return definition ? definition->GetDecayRate(typeId) : 0.0f;
}

} // namespace qf::app
