// How a dancefloor keeps its dancers and grows their relationships.
#include "world/live/DancefloorBehaviour.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionRelationshipEffect.h"
#include "definitions/Phase.h"
#include "game/Time.h"
#include "people/IZebObject.h"
#include "qf/math/Saturate.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "world/live/MapObject.h"

#include <algorithm>

namespace qf::app {

namespace {

// Keeps the list of dancers and turns the seconds they dance into relationship steps between them.
// UpdateGameTick measures the time since the last update stored in the save and hands it to
// UpdateRelationships, which carries the unused remainder in m_DanceAccumulator. A short gap gives
// at most one step, while a longer one is replayed dance by dance from the join times. Serialize
// and Deserialize exchange the list with the save's rewards; the accumulator is not stored.
struct DancefloorSymbols {
    Symbol ClubDance { "ACTION_CLUB_DANCE" };
    Symbol PhaseRandomAnim { "PHASE_RANDOMANIM" };
};

const DancefloorSymbols& DancefloorNames()
{
    static const DancefloorSymbols s_Names;
    return s_Names;
}

} // namespace

void DancefloorBehaviour::AddDancer(const Symbol& id)
{
    m_Dancers.push_back(Dancer { id, Time::Get().NowUTC() });
}

bool DancefloorBehaviour::ContainsDancer(const Symbol& id) const
{
    return std::any_of(m_Dancers.begin(), m_Dancers.end(), [&id](const Dancer& dancer) { return dancer.m_ID == id; });
}

void DancefloorBehaviour::Serialize()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return;
    serialization::Array dancers = save->GetRewards().GetDancefloorArrayData();
    // Resizing first cuts off the entries of people who have left and makes room for new ones.
    // Slots that already hold an object are overwritten in place, and the others get one from the
    // save's database.
    dancers.Resize(int(m_Dancers.size()));
    serialization::Database& database = save->GetDatabase();
    for (size_t i = 0; i < m_Dancers.size(); ++i) {
        serialization::Object entry = dancers.GetObject(int(i));
        if (!entry.IsValid()) {
            entry = database.CreateObject();
            dancers.Set(int(i), entry);
        }
        entry.Set("id", m_Dancers[i].m_ID);
        entry.Set<int64_t>("time", m_Dancers[i].m_JoinTime);
    }
}

void DancefloorBehaviour::Deserialize()
{
    // Cleared before the save is looked up, so without a save the floor ends up empty.
    m_Dancers.clear();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save != nullptr) {
        const serialization::Array dancers = save->GetRewards().GetDancefloorArrayData();
        for (int i = 0; i < dancers.Size(); ++i) {
            const serialization::Object entry = dancers.GetObject(i);
            if (!entry.IsValid())
                continue;
            const Symbol id = entry.Get<Symbol>("id", Symbol());
            const int64_t time = entry.Get<int64_t>("time", 0);
            if (id != Symbol() && time != 0)
                m_Dancers.push_back(Dancer { id, time });
        }
    }
    m_DanceAccumulator = 0;
}

void DancefloorBehaviour::UpdateGameTick()
{
    const int64_t now = Time::Get().NowUTC();
    // Starting from now makes the elapsed time 0 when there is no save.
    int64_t last = now;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        // The old time must be read before the new one is stored; the other way round, each tick
        // would measure 0 seconds.
        last = save->GetRewards().GetDancefloorLastUpdateTime(now);
        save->GetRewards().StoreDancefloorLastUpdateTime(now);
    }
    // Runs before people are dropped, so someone who stopped dancing since the last tick can still
    // share in the steps for that time.
    UpdateRelationships(SaturateToInt32(now - last), last, now);
    const Symbol& dance = DancefloorNames().ClubDance;
    std::erase_if(m_Dancers, [&dance](const Dancer& dancer) {
        const IZebObject* zeb = IZebObject::Find(dancer.m_ID);
        return zeb == nullptr || !zeb->IsActive() || zeb->GetZebActionID() != dance;
    });
}

void DancefloorBehaviour::UpdateRelationships(int elapsed, int64_t last, int64_t now)
{
    const DancefloorSymbols& n = DancefloorNames();
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Action* action = actions != nullptr ? actions->GetAction(n.ClubDance) : nullptr;
    if (action == nullptr)
        return;
    const ActionRelationshipEffect effect = action->GetRelationshipEffect(0);
    if (!effect.IsValid())
        return;
    const int phaseIndex = action->GetPhasePosition(n.PhaseRandomAnim);
    if (phaseIndex < 0)
        return;
    const Phase phase = action->GetPhase(phaseIndex);
    const int64_t interval = phase.GetRelationshipUpdateInterval();
    const ObjectType* definition = m_Object.GetTypeDefinition();
    const int quality = definition != nullptr ? definition->m_Quality : 0;
    const int64_t loop = phase.GetLoopTimer(quality).Get(Denomination::kSeconds);
    // Both values serve as lengths of time below, and the interval is also a divisor, so anything
    // under one second ends the update with the accumulator untouched.
    if (interval < 1 || loop < 1)
        return;

    // Summed in 64 bits because elapsed may be saturated at the 32-bit limit, where adding the
    // accumulator would overflow.
    const int64_t accumulated = int64_t(m_DanceAccumulator) + elapsed;
    if (accumulated < interval) {
        m_DanceAccumulator = int32_t(accumulated);
        return;
    }
    // With an interval of 10, an accumulator of 7 and 5 elapsed seconds make 12: one step, and 2
    // seconds carried over. From 20 on, the catch-up below takes over.
    if (accumulated < 2 * interval) {
        m_DanceAccumulator = int32_t(accumulated - interval);
        ApplyRelationships(effect, 1);
        return;
    }

    // Catch-up after a long absence: each dance segment in the order the
    // dances end, never more steps than one dance lasts.
    std::vector<Dancer> byEnd = m_Dancers;
    // Each dance lasts the same loop time, so the order of joining is also the order of ending. A
    // copy is sorted because the loop below erases from m_Dancers.
    std::stable_sort(byEnd.begin(), byEnd.end(),
                     [](const Dancer& a, const Dancer& b) { return a.m_JoinTime < b.m_JoinTime; });
    int64_t cursor = last;
    for (const Dancer& dancer : byEnd) {
        // A segment runs from the previous dance's end to this one's, capped at now. With last
        // 100, now 200, loop 60, interval 10, an empty accumulator and joins at 90 and 110, the
        // segments are 50 and 20 seconds, giving 5 steps and then 2.
        const int64_t t = std::min(dancer.m_JoinTime + loop, now);
        const int64_t segment = (t - cursor) + m_DanceAccumulator;
        cursor = t;
        if (segment >= interval) {
            ApplyRelationships(effect, int(std::clamp<int64_t>(segment / interval, 0, loop)));
            m_DanceAccumulator = int32_t(segment % interval);
        } else {
            m_DanceAccumulator = int32_t(segment);
        }
        // The cap at now is reached, so this dancer and those sorted after stay on the list.
        if (t == now)
            break;
        const Symbol ended = dancer.m_ID;
        // Erased only after the steps are applied, so the dancer shares in the segment that ends
        // with this dance. Removal goes by id, so a person added twice loses both entries.
        std::erase_if(m_Dancers, [&ended](const Dancer& d) { return d.m_ID == ended; });
    }
}

void DancefloorBehaviour::ApplyRelationships(const ActionRelationshipEffect& effect, int count)
{
    // Takes each pair of entries once: three dancers give 1-2, 1-3 and 2-3. An id that finds no
    // person is passed over.
    for (size_t i = 0; i < m_Dancers.size(); ++i) {
        IZebObject* first = IZebObject::Find(m_Dancers[i].m_ID);
        if (first == nullptr)
            continue;
        for (size_t j = i + 1; j < m_Dancers.size(); ++j) {
            if (IZebObject* second = IZebObject::Find(m_Dancers[j].m_ID))
                first->ApplyRelationshipEffect(effect, second, count);
        }
    }
}

} // namespace qf::app
