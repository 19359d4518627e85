// Loading the motives data set and answering decay and drain questions.
#include "savegame/MotiveFactory.h"

#include "savegame/MotiveKeeper.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/DataUpdater.h"

#include <algorithm>

namespace qf::app {

// Turns the "motives" data set into look-up tables and answers questions about decay and drain
// from them. Construction only registers the factory; the content arrives with
// ApplyDatabaseUpdate, which drops the previous tables once the new file has proved valid and then
// refills them. The look-up map and the order list describe the latest load, while m_AllMotives
// owns the definitions of every load, so a pointer handed out stays good until the factory is
// destroyed.
const char* const MotiveFactory::kDataSetName = "motives";
MotiveFactory* MotiveFactory::m_Instance = nullptr;

MotiveFactory::MotiveFactory()
{
    DataUpdater::RegisterUpdatable(kDataSetName, this);
}

MotiveFactory::~MotiveFactory()
{
    // Another factory may hold the name by now, and its registration must survive the end of this
    // one.
    if (DataUpdater::GetDataInstanceFromName(kDataSetName) == this)
        DataUpdater::DeregisterUpdatable(kDataSetName);
    if (m_Instance == this)
        m_Instance = nullptr;
}

void MotiveFactory::ApplyDatabaseUpdate(const CString& path)
{
    serialization::Database database(path);
    // Leaving before the first clear is what keeps the earlier load whole when the file is not
    // valid.
    if (!database.IsValid())
        return;
    // m_AllMotives is left out of these clears because keepers hold raw pointers into it.
    m_Motives.clear();
    m_Order.clear();
    m_DrainAdjustments.clear();

    serialization::Object root = database.GetRoot();
    // A threshold absent from the new file becomes 0; it does not keep its value from the load
    // before.
    m_Highest = root.Get<float>("highest", 0.0f);
    m_High = root.Get<float>("high", 0.0f);
    m_Low = root.Get<float>("low", 0.0f);
    m_Danger = root.Get<float>("danger", 0.0f);

    const serialization::Array motives = root.GetArray("motives");
    const int motiveCount = motives.Size();
    for (int index = 0; index < motiveCount; ++index) {
        const serialization::Object entry = motives.GetObject(index);
        auto motive = std::make_unique<Motive>(entry.Get<Symbol>("motiveid"), entry.Get<Symbol>("description"),
                                               entry.Get<Symbol>("animHighs"), entry.Get<Symbol>("animMids"),
                                               entry.Get<Symbol>("animLows"));
        const serialization::Array rates = entry.GetArray("decayRates");
        const int rateCount = rates.Size();
        for (int rate = 0; rate < rateCount; ++rate) {
            const serialization::Object decay = rates.GetObject(rate);
            motive->SetDecayRate(decay.Get<Symbol>("typeid"), decay.Get<float>("rate", 0.0f));
        }
        // For the ids A, B, A the map ends with the third entry's definition for A, while m_Order
        // stays A, B: a replaced motive keeps its first place.
        const auto [found, inserted] = m_Motives.insert_or_assign(motive->GetID(), motive.get());
        if (inserted)
            m_Order.push_back(motive->GetID());
        // The move passes on ownership without relocating the Motive, so the pointer stored in the
        // map stays valid. `motive` is null afterwards, so its id has to be read before this.
        m_AllMotives.push_back(std::move(motive));
    }

    const serialization::Array bands = root.GetArray("drain_adjustment");
    const int bandCount = bands.Size();
    for (int index = 0; index < bandCount; ++index) {
        const serialization::Object band = bands.GetObject(index);
        DrainAdjustment adjustment;
        adjustment.m_Start = band.Get<int32_t>("start", 0);
        adjustment.m_End = band.Get<int32_t>("end", 99999);
        // In double: any 32-bit percentage converts exactly before the clamp.
        adjustment.m_Value = float(std::clamp(double(band.Get<int32_t>("percent", 100)) * 0.01, 0.0, 1.0));
        m_DrainAdjustments.push_back(adjustment);
    }
}

const Motive* MotiveFactory::getMotive(const Symbol& motive) const
{
    const auto found = m_Motives.find(motive);
    return found == m_Motives.end() ? nullptr : found->second;
}

vnstl::vector<const Motive*> MotiveFactory::GetMotives() const
{
    vnstl::vector<const Motive*> motives;
    motives.reserve(m_Order.size());
    // The look-up cannot miss: an id enters m_Order only after it is in m_Motives, and both are
    // cleared together.
    for (const Symbol& id : m_Order)
        motives.push_back(m_Motives.at(id));
    return motives;
}

float MotiveFactory::GetMotiveDrainAdjustment(int count) const
{
    for (const DrainAdjustment& band : m_DrainAdjustments) {
        if (band.m_Start <= count && count < band.m_End)
            return band.m_Value;
    }
    return 1.0f;
}

void MotiveFactory::InitializeKeeper(MotiveKeeper& keeper, const Symbol& typeId, float level) const
{
    for (const Motive* motive : GetMotives()) {
        // Having a rate counts, not its size, so a rate of 0 still gives the motive. AddMotive
        // appends even when the motive is held, so a second call for the same keeper would
        // duplicate its elements.
        if (motive->HasDecayRateFor(typeId))
            keeper.AddMotive(motive->GetID(), level);
    }
}

} // namespace qf::app
