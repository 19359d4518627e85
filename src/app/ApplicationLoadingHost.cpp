// The live loading host's calls into the application, its layer host and
// the fade.
#include "app/ApplicationLoadingHost.h"

#include "app/AppEngine.h"
#include "app/LoadingScreenLayer.h"
#include "app/SceneGame.h"
#include "savegame/SaveGame.h"
#include "world/live/PortraitManager.h"
#include "notifications/ui/FadeLayer.h"
#include "qf/IThread.h"
#include "qf/scene2dnew/LayoutCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace qf::app {

namespace {

// The generic texture pack that stays resident while the game scene is.
constexpr const char* kLoadingGenericPackPath = "/published/texturepacks_thumbnails/recipe_icon.m3g";

// A link of a host not yet withdrawn; nothing once the application goes.
template <class Function, class... Args>
void CallLoadingLink(const std::atomic<bool>& withdrawn, const Function& function, Args&&... args)
{
    if (!withdrawn.load() && function) {
        function(std::forward<Args>(args)...);
    }
}

constexpr float kLoadingNoSleepTimePending = std::numeric_limits<float>::quiet_NaN();

} // namespace

ApplicationLoadingHost::ApplicationLoadingHost(std::shared_ptr<AppEngine> engine, ApplicationLinks links)
    : m_Engine(std::move(engine))
    , m_Links(std::move(links))
    , m_PendingSleepTime(kLoadingNoSleepTimePending)
{
}

ApplicationLoadingHost::~ApplicationLoadingHost() = default;

void ApplicationLoadingHost::Withdraw()
{
    std::lock_guard<std::mutex> guard(m_JobLock);
    m_Withdrawn = true;
    // Each waiter drops its own queued request as it wakes.
    m_JobDone.notify_all();
}

void ApplicationLoadingHost::Init()
{
    CallLoadingLink(m_Withdrawn, m_Links.m_Init);
}

void ApplicationLoadingHost::InitSingletonData()
{
    CallLoadingLink(m_Withdrawn, m_Links.m_InitSingletonData);
}

void ApplicationLoadingHost::LoadSounds()
{
    // The layer host's update drives the sound managers each tick.
    RunOnRunLoop([this] { m_Engine->LoadSounds(); });
}

void ApplicationLoadingHost::DeleteGameAll()
{
    RunOnRunLoop([this] { m_Engine->DeleteGameAll(); });
}

void ApplicationLoadingHost::ResetGameAll()
{
    RunOnRunLoop([this] { m_Engine->ResetGameAll(); });
}

void ApplicationLoadingHost::ClearObjectCache()
{
    CallLoadingLink(m_Withdrawn, m_Links.m_ClearObjectCache);
}

void ApplicationLoadingHost::DeleteAllPortraitFiles()
{
    PortraitManager::GetInstance()->DeleteAllPortraitFiles();
}

void ApplicationLoadingHost::SaveWhenSafe()
{
    RunOnRunLoop([this] { m_Engine->SaveWhenSafe(); });
}

void ApplicationLoadingHost::LoadGeneric()
{
    if (auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        cache->LoadTexturePack(kLoadingGenericPackPath);
    }
}

void ApplicationLoadingHost::UnloadGeneric()
{
    if (auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        cache->ReleaseTexturePack(kLoadingGenericPackPath);
    }
}

void ApplicationLoadingHost::UnloadScene(bool /*reset*/)
{
    // Unloading reads no reset flag of the layer host, so none is raised.
    m_ReadyScene = nullptr;
    RunOnRunLoop([this] { m_Engine->UnloadGameData(); });
}

void ApplicationLoadingHost::LoadPortraits()
{
    // Each portrait renders on the run loop, which owns the renderer; the
    // portrait itself stays in the manager's cache.
    RunOnRunLoop([this] {
        const auto saveGame = std::dynamic_pointer_cast<SaveGame>(m_Engine->GetSaveGame());
        if (!saveGame)
            return;
        PortraitManager* portraits = PortraitManager::GetInstance();
        for (const Symbol& zebId : saveGame->GetControllableZebIds()) {
            portraits->OnDraw(nullptr);
            portraits->GetPortrait(zebId, Symbol(PORTRAIT_NORMAL));
        }
    });
}

void ApplicationLoadingHost::UnloadPortraits()
{
    PortraitManager::GetInstance()->UnloadPortraits();
}

void ApplicationLoadingHost::InitializeSaveGame(int& slot, Symbol& symbol)
{
    int32_t state = -1;
    Symbol location;
    // Without the run loop's answer there is no slot to play.
    if (RunOnRunLoop([this, &state, &location] { m_Engine->InitializeSaveGame(state, location); })) {
        symbol = location;
    }
    slot = state;
}

void ApplicationLoadingHost::ChangeScene(int kind, int slot, const Symbol& symbol, bool reset)
{
    m_ReadyScene = nullptr;
    m_AwaitingScene = kind == AppEngine::kSceneGame;
    RunOnRunLoop([this, kind, slot, symbol, reset] { m_Engine->ChangeScene(kind, slot, symbol, reset); });
}

bool ApplicationLoadingHost::IsGameSceneReady()
{
    return m_ReadyScene.load() != nullptr;
}

bool ApplicationLoadingHost::RunOnRunLoop(std::function<void()> job)
{
    if (m_Withdrawn.load()) {
        return false;
    }
    if (std::this_thread::get_id() == m_RunLoopThread.load()) {
        job();
        return true;
    }
    std::unique_lock<std::mutex> lock(m_JobLock);
    const uint64_t ticket = ++m_JobsQueued;
    m_Jobs.emplace_back(ticket, std::move(job));
    while (m_JobsRun < ticket) {
        if (IsDestroying()) {
            // A job still queued is withdrawn; one the run loop has begun
            // is waited for, as it writes into the caller's answer.
            for (auto queued = m_Jobs.begin(); queued != m_Jobs.end(); ++queued) {
                if (queued->first == ticket) {
                    m_Jobs.erase(queued);
                    return false;
                }
            }
        }
        m_JobDone.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

void ApplicationLoadingHost::OnRunLoopTick()
{
    m_RunLoopThread = std::this_thread::get_id();
    const float sleepTime = m_PendingSleepTime.exchange(kLoadingNoSleepTimePending);
    if (!std::isnan(sleepTime)) {
        CallLoadingLink(m_Withdrawn, m_Links.m_SetMainThreadSleepTime, sleepTime);
    }
    std::unique_lock<std::mutex> lock(m_JobLock);
    while (!m_Jobs.empty() && !m_Withdrawn.load()) {
        auto [ticket, job] = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
        m_JobsRun = ticket;
        m_JobDone.notify_all();
    }
    lock.unlock();
    // The layer host performs a requested change at its own check; the
    // scene is ready once that has started it.
    if (!m_Withdrawn.load() && m_AwaitingScene.load() && !m_Engine->HasPendingSceneChange()) {
        SceneGame* scene = m_Engine->GetGameScene();
        if (scene != nullptr && scene->IsStarted()) {
            m_AwaitingScene = false;
            m_ReadyScene = scene;
        }
    }
}

void ApplicationLoadingHost::LoadGameScene()
{
    if (m_Withdrawn.load()) {
        return;
    }
    if (SceneGame* scene = m_ReadyScene.load()) {
        scene->Load();
    }
}

bool ApplicationLoadingHost::IsDestroying()
{
    return m_Withdrawn.load() || (m_Links.m_IsDestroying && m_Links.m_IsDestroying());
}

void ApplicationLoadingHost::WaitUnlessDestroying(float seconds)
{
    const IThread::SleepTime pause = IThread::SplitSleepTime(seconds);
    // Decades, and still whole nanoseconds within 64 bits.
    constexpr int64_t kLongestSeconds = 1000000000;
    const auto length = std::chrono::seconds(std::min(pause.seconds, kLongestSeconds)) +
                        std::chrono::nanoseconds(pause.nanoseconds);
    std::unique_lock<std::mutex> lock(m_JobLock);
    m_JobDone.wait_for(lock, length, [this] { return IsDestroying(); });
}

void ApplicationLoadingHost::SetMainThreadSleepTime(float seconds)
{
    // The run loop reads its pace every tick: only it changes it.
    if (std::this_thread::get_id() == m_RunLoopThread.load()) {
        CallLoadingLink(m_Withdrawn, m_Links.m_SetMainThreadSleepTime, seconds);
        return;
    }
    m_PendingSleepTime = seconds;
}

bool ApplicationLoadingHost::IsFadeSettled()
{
    const std::shared_ptr<FadeLayer> fade = GetFade();
    return fade != nullptr && fade->GetFadeState() == FadeLayer::FadeState::Settled;
}

bool ApplicationLoadingHost::IsFadedOut()
{
    const std::shared_ptr<FadeLayer> fade = GetFade();
    return fade != nullptr && fade->IsFadedOut();
}

void ApplicationLoadingHost::FadeIn()
{
    if (const std::shared_ptr<FadeLayer> fade = GetFade()) {
        fade->FadeIn();
    }
}

void ApplicationLoadingHost::FadeOut()
{
    if (const std::shared_ptr<FadeLayer> fade = GetFade()) {
        fade->FadeOut();
    }
}

std::shared_ptr<FadeLayer> ApplicationLoadingHost::GetFade() const
{
    return !m_Withdrawn.load() && m_Links.m_GetFadeLayer ? m_Links.m_GetFadeLayer() : nullptr;
}

std::shared_ptr<Layer> ApplicationLoadingHost::GetFadeLayer()
{
    return GetFade();
}

std::shared_ptr<Layer> ApplicationLoadingHost::GetAppEngineLayer()
{
    return m_Withdrawn.load() ? nullptr : m_Engine;
}

void ApplicationLoadingHost::OnSceneFinishedLoading()
{
    if (m_Withdrawn.load()) {
        return;
    }
    if (SceneGame* scene = m_Engine->GetGameScene()) {
        scene->OnFinishedLoading();
    }
}

void ApplicationLoadingHost::ClearLoadingLayer(LoadingScreenLayer* screen)
{
    CallLoadingLink(m_Withdrawn, m_Links.m_ClearLoadingLayer, screen);
}

} // namespace qf::app
