// The headless lot run: the set-up as the game's start does it, the frame
// loop on the simulated clock, and the trace.
#include "LotSimulation.h"

#include "RecordingSoundManager.h"

#include "TestSupport.h"

#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "data/MealFactory.h"
#include "definitions/ActionFactory.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "game/RandomGenerator.h"
#include "game/Time.h"
#include "maz/MAZModelFactory.h"
#include "people/live/ActionData.h"
#include "people/live/PhaseTimingData.h"
#include "people/live/PhaseTimings.h"
#include "people/live/PostureData.h"
#include "people/live/ZebObject.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/LocalNotification.h"
#include "qf/VFS.h"
#include "savegame/GameDefinitionsTestSupport.h"
#include "savegame/Motive.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebLoader.h"
#include "worldgrid/Tile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

namespace zt {

using qf::app::Symbol;

namespace {

constexpr const char* kLotSimPhaseTimingsPath = "/published/data/phase_timings.sb";
constexpr const char* kLotSimPosturesPath = "/published/data/postures.sb";
constexpr const char* kLotSimMealsPath = "/published/data/meals.sb";

} // namespace

// The application as the simulation reaches it: its own generator, seeded,
// and the appearance model factory the people's models are built from.
class LotSimApplication final : public qf::app::IGameApplication {
public:
    explicit LotSimApplication(uint32_t seed) : m_Rng(seed), m_Previous(qf::app::GetApplication())
    {
        qf::app::RegisterApplication(this);
    }
    ~LotSimApplication() { qf::app::RegisterApplication(m_Previous); }
    LotSimApplication(const LotSimApplication&) = delete;
    LotSimApplication& operator=(const LotSimApplication&) = delete;

    qf::app::MAZModelFactory* GetMAZModelFactory() override { return &m_Models; }
    int Rand(int low, int high) override { return m_Rng.DrawInclusive(low, high); }
    int RandPercent() override { return int(m_Rng.RandomUint32Uniform(100)); }

private:
    qf::app::RandomGenerator m_Rng;
    qf::app::MAZModelFactory m_Models;
    qf::app::IGameApplication* m_Previous;
};

// The phase timings, postures, meals and action lengths the application's
// start loads besides the shared definitions; what was there before comes
// back.
class LotSimPeopleData {
public:
    LotSimPeopleData()
        : m_PreviousTimings(qf::app::PhaseTimingData::m_Instance), m_PreviousMeals(qf::app::MealFactory::m_Instance)
    {
        qf::app::PhaseTimingData::m_Instance = new qf::app::PhaseTimingData;
        qf::app::PhaseTimingData::m_Instance->AddDatabase(kLotSimPhaseTimingsPath);
        qf::app::InstallActionLength();
        qf::app::PostureData::GetInstance()->Reset();
        qf::app::PostureData::GetInstance()->AddDatabase(kLotSimPosturesPath);
        m_Meals.AddDatabase(kLotSimMealsPath);
        qf::app::MealFactory::m_Instance = &m_Meals;
    }
    ~LotSimPeopleData()
    {
        qf::app::MealFactory::m_Instance = m_PreviousMeals;
        qf::app::PostureData::GetInstance()->Reset();
        delete qf::app::PhaseTimingData::m_Instance;
        qf::app::PhaseTimingData::m_Instance = m_PreviousTimings;
    }
    LotSimPeopleData(const LotSimPeopleData&) = delete;
    LotSimPeopleData& operator=(const LotSimPeopleData&) = delete;

private:
    qf::app::PhaseTimingData* m_PreviousTimings;
    qf::app::MealFactory m_Meals;
    qf::app::MealFactory* m_PreviousMeals;
};

// Every tuning value as it stood before the run loaded the game's own: they
// come back when the run ends, so that the tests after it in the process read
// what they set themselves (all zero unless one did), not the published
// tuning.
class LotSimTweaks {
public:
    LotSimTweaks() = default;
    ~LotSimTweaks()
    {
#define ZT_TWEAK(type, key, label) qf::app::Tweaks::key = m_##key;
#include "symbols/Tweaks.def"
#undef ZT_TWEAK
    }
    LotSimTweaks(const LotSimTweaks&) = delete;
    LotSimTweaks& operator=(const LotSimTweaks&) = delete;

private:
#define ZT_TWEAK(type, key, label) type m_##key = qf::app::Tweaks::key;
#include "symbols/Tweaks.def"
#undef ZT_TWEAK
};

namespace {

// The folders the game mounts: the published content, and the save and
// temporary folders in a fresh folder of the test's own root.
void LotSimMount(const std::string& published)
{
    const std::string root = MakeTempDir("lot-simulation");
    std::filesystem::create_directories(root + "/savegames");
    std::filesystem::create_directories(root + "/tmp");
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    auto posix = std::make_shared<qf::PosixFileSystem>();
    vfs->Mount(posix, qf::CString(published.c_str()), "/published");
    vfs->Mount(posix, qf::CString((root + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((root + "/tmp").c_str()), "/tmp");
    qf::app::SaveGame::ReopenSafeSaveFile();
}

std::string LotSimFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", double(value));
    return text;
}

} // namespace

// Made and released in this order: the clock and generators first, the
// scene last.
struct LotSimulation::State {
    explicit State(const LotSimulationOptions& options) : m_TimeZone("UTC"), m_Application(options.m_Seed) {}

    // Made before the run loads the tuning, given back after everything else.
    LotSimTweaks m_Tweaks;
    // The lot's music and ambience are not the simulation's: their track
    // picks and repeats stay out of its random sequence.
    qf::app::sound::RecordingMusicManager m_Music;
    qf::app::sound::RecordingAmbientSoundManager m_Ambience;
    ScopedTimeZone m_TimeZone;
    LotSimApplication m_Application;
    // Where the taps' context menus show, as the game layer's would.
    qf::app::ContextMenuLayer m_MenuLayer;
    std::unique_ptr<qf::app::test::ScopedGameDefinitions> m_Definitions;
    std::unique_ptr<LotSimPeopleData> m_PeopleData;
    std::shared_ptr<qf::app::SaveGame> m_Save;
    std::unique_ptr<qf::app::AppEngine> m_Engine;
    std::unique_ptr<qf::app::SceneGame> m_Scene;
    qf::app::IPlacedObjectScene* m_SceneBefore = nullptr;

    // What the last poll saw of each person: action, phase and state.
    struct Seen {
        Symbol m_ID;
        std::string m_Key;
    };
    std::vector<Seen> m_Seen;
};

LotSimulation::LotSimulation(LotSimulationOptions options) : m_Options(std::move(options))
{
    if (m_Options.m_PublishedDir.empty())
        m_Options.m_PublishedDir = ZT_PUBLISHED_CONTENT_DIR;
    if (m_Options.m_FrameMs <= 0) {
        m_Error = "the frame must last at least a millisecond";
        return;
    }
    // The device clocks stand still at the start until the frames move them.
    qf::app::Time& time = qf::app::Time::m_Time;
    time.SetServerOffset(0);
    time.SetWaitingForServer(false);
    SetClocks();
    qf::app::Random::Seed(m_Options.m_Seed);
    // The C library's generator too: the save's new progress key draws it.
    std::srand(m_Options.m_Seed);
    m_State = std::make_unique<State>(m_Options);

    LotSimMount(m_Options.m_PublishedDir);
    // The device's scheduled notifications start empty: an alarm an earlier
    // lot of the process left would hold the id this run draws for its own,
    // and every draw after it would differ.
    qf::LocalNotification::CancelAllScheduledNotifications();
    qf::LocalNotification::Flush();
    // The tuning values, as the application's start reads them.
    qf::app::Tweaks::Load();
    // The string tables too: the goal factory keeps only goals whose texts
    // exist, so a lot would otherwise run with or without goals by what an
    // earlier test of the process left loaded.
    qf::app::StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    m_State->m_Definitions = std::make_unique<qf::app::test::ScopedGameDefinitions>();
    // Loading the appearance databases shuffles their outfits with the game's
    // generator, as many draws as the content has outfits: the lot's own
    // draws start from the seed again, so its traces do not move with the
    // size of the appearance content.
    qf::app::Random::Seed(m_Options.m_Seed);
    m_State->m_PeopleData = std::make_unique<LotSimPeopleData>();

    if (!m_Options.m_SaveFile.empty()) {
        // The file's folder is mounted read as it is, beside the run's own.
        const std::filesystem::path file(m_Options.m_SaveFile);
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 qf::CString(file.parent_path().string().c_str()), "/devsave");
        m_Options.m_SavePath = "/devsave/" + file.filename().string();
    }
    if (m_Options.m_SavePath.empty())
        m_State->m_Save = std::make_shared<qf::app::SaveGame>();
    else
        m_State->m_Save = std::make_shared<qf::app::SaveGame>(
            qf::VFS::GetVFS()->OpenInputStream(qf::CString(m_Options.m_SavePath.c_str())));
    if (!m_State->m_Save->IsLoaded()) {
        m_Error = "the save " + (m_Options.m_SavePath.empty() ? std::string("template") : m_Options.m_SavePath) +
                  " did not load";
        return;
    }
    if (!m_State->m_Save->GetHouseRecord(Symbol(m_Options.m_Location.c_str()))) {
        m_Error = "the save has no lot " + m_Options.m_Location;
        return;
    }
    // The people's own updates run only in a game that has been started.
    m_State->m_Save->SetExistence(qf::app::SaveGame::kGameRunning);
    if (m_Options.m_PrepareSave)
        m_Options.m_PrepareSave(*m_State->m_Save);

    m_State->m_Engine = std::make_unique<qf::app::AppEngine>();
    m_State->m_Engine->SetSaveGame(m_State->m_Save);
    m_State->m_SceneBefore = qf::app::IPlacedObjectScene::GetCurrent();
    m_State->m_Scene = m_Options.m_MakeScene ? m_Options.m_MakeScene(m_State->m_Engine.get())
                                             : std::make_unique<qf::app::SceneGame>(m_State->m_Engine.get());
    qf::app::SceneGame& scene = *m_State->m_Scene;
    scene.SetLocation(Symbol(m_Options.m_Location.c_str()));
    // A first start of the lot; the first frame loads it and, without a
    // loading screen, plays it; the next runs the load step the back-end's
    // time would have released.
    scene.Start(97, qf::app::SceneGame::kStateLoadingFirst);
    for (int frame = 0; frame < 2; ++frame)
        scene.Update(m_Options.m_FrameMs);
    if (scene.GetState() != qf::app::SceneGame::kStatePlaying) {
        m_Error = "the lot is not playing after its load (state " + std::to_string(scene.GetState()) + ")";
        return;
    }
    if (qf::app::ZebLoader::GetInstance()->GetPendingCount() != 0) {
        m_Error = "a person's model load was left to the loader's worker";
        return;
    }
    if (GetPeopleInLot().empty()) {
        m_Error = "nobody is in the lot";
        return;
    }
    Poll();
}

LotSimulation::~LotSimulation()
{
    if (!m_State)
        return;
    qf::app::ZebLoader::GetInstance()->Reset();
    if (m_State->m_Scene)
        qf::app::IPlacedObjectScene::SetCurrent(m_State->m_SceneBefore);
    m_State->m_Scene.reset();
    m_State->m_Engine.reset();
    m_State->m_Save.reset();
    m_State->m_PeopleData.reset();
    m_State->m_Definitions.reset();
    m_State.reset();
    qf::VFS::GetVFS()->Clear();
    qf::app::Time::m_Time.ClearFixedNowUTC();
    qf::app::Time::m_Time.ClearFixedMonotonic();
}

void LotSimulation::SetClocks()
{
    const int64_t seconds = m_Options.m_StartUTC + m_ElapsedMs / 1000;
    qf::app::Time::m_Time.SetFixedNowUTC(seconds);
    qf::app::Time::m_Time.SetFixedMonotonicSeconds(seconds);
}

void LotSimulation::Step()
{
    if (!IsReady())
        return;
    m_State->m_Scene->Update(m_Options.m_FrameMs);
    m_ElapsedMs += m_Options.m_FrameMs;
    SetClocks();
    Poll();
}

void LotSimulation::Run(int64_t ms)
{
    const int64_t end = m_ElapsedMs + ms;
    while (IsReady() && m_ElapsedMs < end)
        Step();
}

void LotSimulation::Poll()
{
    const std::string at = "t=" + std::to_string(m_ElapsedMs) + " ";
    for (qf::app::ZebObject* zeb : GetPeopleInLot()) {
        const qf::app::ActionData* action = zeb->GetCurrentActionData();
        std::string key = std::string("action=") + zeb->GetCurrentActionID().c_str();
        key += " phase=" + std::to_string(action ? action->m_PhaseIndex : -1) + ":" +
               (action ? action->m_CurrentPhase.GetID().c_str() : "");
        key += std::string(" state=") + zeb->GetCurrentState().c_str();
        auto seen = m_State->m_Seen.begin();
        while (seen != m_State->m_Seen.end() && seen->m_ID != zeb->GetID())
            ++seen;
        if (seen == m_State->m_Seen.end()) {
            m_State->m_Seen.push_back({ zeb->GetID(), std::string() });
            seen = m_State->m_Seen.end() - 1;
        }
        if (seen->m_Key != key) {
            seen->m_Key = key;
            m_Trace.push_back(at + zeb->GetID().c_str() + " " + key);
        }
    }
    if (m_ElapsedMs >= m_NextMinuteMs) {
        m_NextMinuteMs += 60000;
        // The game's clock, which the device clock drives.
        m_Trace.push_back(at + "clock=" + std::to_string(m_State->m_Scene->GetGameTimeAbs()));
        for (qf::app::ZebObject* zeb : GetPeopleInLot())
            m_Trace.push_back(at + zeb->GetID().c_str() + " " + DescribePlace(*zeb));
    }
}

std::string LotSimulation::DescribePlace(const qf::app::ZebObject& zeb)
{
    const qf::app::Tile tile = zeb.GetTilePosition();
    std::string text = "tile=(" + std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z) + "," +
                       std::to_string(tile.m_Floor) + ")";
    text += " facing=" + std::to_string(zeb.GetFacing()) + "/" + LotSimFloat(zeb.GetFacingAngle());
    text += std::string(" posture=") + zeb.GetPosture().c_str();
    text += " motives=";
    if (const qf::app::ZebRecord* record = zeb.GetZebRecord()) {
        bool first = true;
        for (const qf::app::Motive* motive : const_cast<qf::app::ZebRecord*>(record)->GetMotiveKeeper().GetMotives()) {
            if (motive == nullptr)
                continue;
            text += std::string(first ? "" : ",") + motive->GetID().c_str() + ":" +
                    LotSimFloat(record->GetMotiveLevel(motive->GetID()));
            first = false;
        }
    }
    return text;
}

std::string LotSimulation::GetTraceText() const
{
    std::string text;
    for (const std::string& line : m_Trace)
        text += line + "\n";
    return text;
}

qf::app::SceneGame& LotSimulation::GetScene() const
{
    return *m_State->m_Scene;
}

qf::app::AppEngine& LotSimulation::GetEngine() const
{
    return *m_State->m_Engine;
}

const std::shared_ptr<qf::app::SaveGame>& LotSimulation::GetSave() const
{
    return m_State->m_Save;
}

qf::app::ZebObject* LotSimulation::GetZeb(const char* id) const
{
    return m_State && m_State->m_Scene ? m_State->m_Scene->GetZebRegistry().Get(Symbol(id)) : nullptr;
}

std::vector<qf::app::ZebObject*> LotSimulation::GetPeopleInLot() const
{
    std::vector<qf::app::ZebObject*> people;
    if (!m_State || !m_State->m_Scene)
        return people;
    for (const auto& [id, zeb] : m_State->m_Scene->GetZebRegistry().GetZebs()) {
        if (zeb && zeb->IsActive())
            people.push_back(zeb.get());
    }
    return people;
}

std::string FirstTraceDifference(const std::string& first, const std::string& second, const char* firstName,
                                 const char* secondName)
{
    std::istringstream left(first);
    std::istringstream right(second);
    std::string l;
    std::string r;
    for (int line = 1;; ++line) {
        const bool hasLeft = bool(std::getline(left, l));
        const bool hasRight = bool(std::getline(right, r));
        if (!hasLeft && !hasRight)
            return std::string();
        if (!hasLeft || !hasRight || l != r)
            return "line " + std::to_string(line) + ": " + firstName + " \"" + (hasLeft ? l : "<end>") + "\", " +
                   secondName + " \"" + (hasRight ? r : "<end>") + "\"";
    }
}

} // namespace zt
