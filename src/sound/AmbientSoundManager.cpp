// The world's ambient sounds: the table, what applies to the scene's place,
// minute and population, the repeated sounds' countdowns and the loops.
#include "sound/AmbientSoundManager.h"

#include "sound/GameSoundManager.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "qf/String.h"
#include "qf/Timestep.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/sound/Sound.h"
#include "symbols/SymbolConstants.h"
#include "vectormath/Point3.h"

#include <algorithm>
#include <cstddef>

namespace qf::app::sound {

namespace {

// Plays the world's ambient sounds from a table of entries, each tied to a place, a span of
// minutes and a population range. Load fills the table; Update then compares the scene with the
// values it last stored and, on a change, rechecks the timers, drops finished loops and starts
// what newly applies. Repeated sounds wait in m_Timers against a running clock, while loops are
// held in m_Loops. Both refer to table entries by address, so the entries must not move while
// either holds one.
AmbientSoundManager* s_InstalledAmbience = nullptr;

constexpr int kMinutesPerDay = 1440;

// Seconds to an entry's next play: a draw between its intervals, the
// maximum excluded; negative when the entry cannot repeat.
float AmbientNextInterval(const AmbientSound& entry)
{
    // Both callers reach this only for entries that passed AmbientRepeats, since a timer is
    // created behind that check.
    return float(Random::GetInt(entry.m_MinInterval, entry.m_MaxInterval));
}

// A repeated entry whose intervals are negative or reversed never plays:
// its countdown would run out every frame.
bool AmbientRepeats(const AmbientSound& entry)
{
    return entry.m_MinInterval >= 0 && entry.m_MaxInterval >= entry.m_MinInterval;
}

// A null sound counts as not playing, so callers need no check of their own.
bool AmbientSoundPlaying(const std::shared_ptr<qf::sound::Sound>& sound)
{
    return sound && sound->GetState() == qf::sound::Sound::kStatePlaying;
}

} // namespace

// The population bounds are inclusive and the time bounds exclusive: a span from 360 to 720 covers
// the minutes 361 to 719. Equal start and end times cover nothing.
bool AmbientSound::AppliesTo(int minute, int population, const Symbol& location) const
{
    if (m_Location != location || population < m_MinPeople || population > m_MaxPeople)
        return false;
    // Without this check the branch across midnight would accept -1 as before the end and 1440 as
    // after the start.
    if (minute < 0 || minute >= kMinutesPerDay)
        return false;
    if (m_StartTime <= m_EndTime)
        return m_StartTime < minute && minute < m_EndTime;
    // Across midnight: from the start to midnight and from midnight to the
    // end, both bounds still exclusive.
    return minute > m_StartTime || minute < m_EndTime;
}

AmbientSoundManager::AmbientSoundManager() = default;

// Releasing the loops' sounds stops them.
AmbientSoundManager::~AmbientSoundManager() = default;

AmbientSoundManager& AmbientSoundManager::GetInstance()
{
    struct GameAmbienceManager final : AmbientSoundManager {};
    static GameAmbienceManager s_GameAmbience;
    return s_InstalledAmbience ? *s_InstalledAmbience : s_GameAmbience;
}

// The pointer is only stored, so the manager must outlive its installation; null brings back the
// game's own.
void AmbientSoundManager::Install(AmbientSoundManager* manager)
{
    s_InstalledAmbience = manager;
}

// Entries are appended, so a second call adds to the table, and an unreadable file leaves it as it
// was. Missing numbers read as 0, so an entry without times never applies.
void AmbientSoundManager::Load(const char* path)
{
    serialization::Database database{CString(path)};
    if (!database.IsValid())
        return;
    const serialization::Array entries = database.GetRoot().GetArray("ambientsounds");
    const int count = entries.IsValid() ? entries.Size() : 0;
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = entries.GetObject(index);
        AmbientSound sound;
        sound.m_Sound = entry.Get<Symbol>("soundid", Symbol());
        sound.m_Location = entry.Get<Symbol>("location", Symbol());
        sound.m_StartTime = entry.Get<int32_t>("start_time", 0);
        sound.m_EndTime = entry.Get<int32_t>("end_time", 0);
        sound.m_MinInterval = entry.Get<int32_t>("frequency_min_time", 0);
        sound.m_MaxInterval = entry.Get<int32_t>("frequency_max_time", 0);
        sound.m_MinPeople = entry.Get<int32_t>("zebs_min", 0);
        sound.m_MaxPeople = entry.Get<int32_t>("zebs_max", 0);
        m_Sounds.push_back(sound);
    }
}

// Judges by the values Update stored last, not by asking the scene again.
bool AmbientSoundManager::Applies(const AmbientSound& entry) const
{
    return entry.AppliesTo(m_GameTime, m_Population, m_Location);
}

// The results point into the table and hold only while its entries stay in place.
std::vector<const AmbientSound*> AmbientSoundManager::FindMatchingSounds(int minute, int population,
                                                                        const Symbol& location) const
{
    std::vector<const AmbientSound*> matching;
    for (const AmbientSound& entry : m_Sounds)
        if (entry.AppliesTo(minute, population, location))
            matching.push_back(&entry);
    return matching;
}

void AmbientSoundManager::Update(const Timestep& timestep)
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    // Without a scene the clock stands still too, so the countdowns pause.
    if (!scene)
        return;
    bool changed = false;
    const Symbol house = scene->GetHouseID();
    Symbol place = m_Location;
    // The first frame must get in even if the house equals the member's initial value, or the
    // place would not be worked out.
    if (house != m_HouseID || !m_HouseSeen) {
        m_HouseID = house;
        m_HouseSeen = true;
        // Houses other than the town and the lake share one place, so going from one home to
        // another keeps timers and loops running.
        place = house == Symbol(TOWN) || house == Symbol(LAKE) ? house : Symbol(HOME);
    }
    if (place != m_Location) {
        m_Location = place;
        m_Timers.clear();
        for (auto& [entry, sound] : m_Loops)
            if (AmbientSoundPlaying(sound))
                sound->Stop(false);
        changed = true;
    }
    const int minute = scene->GetGameTime();
    if (minute != m_GameTime) {
        m_GameTime = minute;
        changed = true;
    }
    const int population = scene->GetTownmapZebCount();
    if (population != m_Population) {
        m_Population = population;
        changed = true;
    }
    // The timers' count-down: a frame without a change or a timer due only
    // moves their clock.
    m_TimerClock += double(timestep.GetMilliseconds()) * 0.001;
    // m_NextDue means something only while there are timers, hence the test for an empty list.
    if (changed || (!m_Timers.empty() && m_TimerClock > m_NextDue))
        RunTimers(changed);
    if (changed) {
        // Loops that ended are removed first, because OnGameTimeChange skips entries still listed
        // in m_Loops.
        CleanUpLoopingSounds();
        OnGameTimeChange();
    }
}

void AmbientSoundManager::OnGameTimeChange()
{
    for (const AmbientSound& entry : m_Sounds) {
        if (!Applies(entry))
            continue;
        if (!entry.IsLoop()) {
            // An entry keeps its one timer through later changes, so its countdown is not
            // restarted each minute.
            const bool timed = std::any_of(m_Timers.begin(), m_Timers.end(),
                                           [&entry](const Timer& timer) { return timer.m_Sound == &entry; });
            if (AmbientRepeats(entry) && !timed) {
                // The first play comes after a full interval: at clock 100 a draw of 14 makes it
                // due at 114.
                m_Timers.push_back(Timer{&entry, m_TimerClock + AmbientNextInterval(entry)});
                // The first timer replaces m_NextDue outright, as the old value may stem from
                // timers already gone.
                m_NextDue = m_Timers.size() == 1 ? m_Timers.back().m_Due : std::min(m_NextDue, m_Timers.back().m_Due);
            }
            continue;
        }
        if (m_Loops.count(&entry))
            continue;
        // A symbol without event is tried again at the next change.
        std::shared_ptr<qf::sound::Sound> sound = GameSoundManager::GetInstance().GetSound(entry.m_Sound);
        if (!sound)
            continue;
        sound->Play();
        m_Loops.emplace(&entry, std::move(sound));
    }
}

// Advances the same clock as Update, so calling both for one frame counts its time twice.
void AmbientSoundManager::UpdateSoundTimers(const Timestep& timestep)
{
    m_TimerClock += double(timestep.GetMilliseconds()) * 0.001;
    RunTimers(true);
}

void AmbientSoundManager::RunTimers(bool recheck)
{
    // A timer plays once its seconds left are below 0.
    for (size_t index = 0; index < m_Timers.size();) {
        Timer& timer = m_Timers[index];
        const AmbientSound& entry = *timer.m_Sound;
        if (m_TimerClock > timer.m_Due) {
            // The next play is counted from now, not from the missed moment, so a long frame leads
            // to one play and no catching up.
            timer.m_Due = m_TimerClock + AmbientNextInterval(entry);
            GameSoundManager::GetInstance().PlaySound(entry.m_Sound, Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
        }
        // After an erase the next timer moves into this index, so the index advances only when the
        // timer stays.
        if (recheck && !Applies(entry))
            m_Timers.erase(m_Timers.begin() + std::ptrdiff_t(index));
        else
            ++index;
    }
    // Finds the earliest due time again among the timers that remain.
    for (size_t index = 0; index < m_Timers.size(); ++index)
        m_NextDue = index == 0 ? m_Timers[0].m_Due : std::min(m_NextDue, m_Timers[index].m_Due);
}

void AmbientSoundManager::CleanUpLoopingSounds()
{
    for (auto it = m_Loops.begin(); it != m_Loops.end();) {
        std::shared_ptr<qf::sound::Sound>& sound = it->second;
        if (!Applies(*it->first) && AmbientSoundPlaying(sound))
            sound->Stop(false);
        // The state is read again after the stop, so loops just stopped and loops that ended by
        // themselves are both released here.
        it = AmbientSoundPlaying(sound) ? std::next(it) : m_Loops.erase(it);
    }
}

} // namespace qf::app::sound
