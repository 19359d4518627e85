// The loading screen's life from insertion to the hand-over.
#include "app/LoadingScreenLayer.h"

#include "savegame/LocationData.h"
#include "app/GameLoadingTask.h"
#include "app/ILoadingHost.h"
#include "app/LoadingTaskManager.h"
#include "game/IGameApplication.h"
#include "qf/Event.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/Task.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "symbols/SymbolConstants.h"

#include <utility>

namespace qf::app {

LoadingScreenLayer::LoadingScreenLayer(std::shared_ptr<Task> task)
    : LayoutLayer("LoadingScreenLayer")
    , m_Task(std::move(task))
{
}

LoadingScreenLayer::~LoadingScreenLayer()
{
    m_NextLayer.reset();
    m_Task.reset();
}

bool LoadingScreenLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventLayerInsert) {
        Setup();
    }
    return LayoutLayer::OnEvent(event);
}

void LoadingScreenLayer::Setup()
{
    AddLayoutChild("loading");
    LoadStrings();
}

void LoadingScreenLayer::LoadStrings()
{
    m_TitleStringID = Symbol();
    if (LocationData::m_Instance == nullptr) {
        return;
    }
    const vnstl::vector<Symbol> strings =
        LocationData::m_Instance->GetLocation(SYMBOL_LOCATION_BRIARCOMBE).m_LoadingStrings;
    // A town without loading strings leaves the title empty rather than
    // drawing an index from an empty range.
    if (strings.empty()) {
        return;
    }
    const int count = int(strings.size());
    IGameApplication* application = GetApplication();
    int index = application != nullptr ? application->Rand(0, count - 1) : 0;
    if (index < 0 || index >= count) {
        index = 0;
    }
    m_TitleStringID = strings[size_t(index)];
    SetStringID("TEXT_TITLE", m_TitleStringID);
}

bool LoadingScreenLayer::IsLoading() const
{
    return m_Started && m_Task != nullptr && m_Task->GetProgress() < 1.0f;
}

bool LoadingScreenLayer::OnUpdate(const Timestep& timestep)
{
    if (!m_Started) {
        // The thread shares the task, so this screen may go before it ends.
        LoadingTaskManager::StartTask(m_Task);
        m_Started = true;
        log::info.GetStream() << "Loading screen shown\n";
    }
    LayoutLayer::OnUpdate(timestep);
    // Time under the launch splash does not count towards the minimum. The
    // tick that first finds the splash gone began while it was still up, and
    // under load that one step can be long, so it counts nothing.
    if (Platform::GetSplashScreenCanHide() && !Platform::GetSplashScreenVisible()) {
        if (m_SplashSeenGone) {
            m_ShownTime += float(timestep.GetMilliseconds()) * 0.001f;
        }
        m_SplashSeenGone = true;
    }
    const std::shared_ptr<ILoadingHost> host = LoadingTaskManager::GetHost();
    if (host == nullptr) {
        return true;
    }
    // Read before the run loop's turn: what the task handed over before its
    // end is then taken in this same tick.
    const bool loaded = m_Task != nullptr && m_Task->GetProgress() >= 1.0f;
    host->OnRunLoopTick();
    if (loaded && m_ShownTime >= kMinimumShownSeconds) {
        if (host->IsFadeSettled()) {
            if (host->IsFadedOut()) {
                LoadingFinished();
            } else {
                host->FadeOut();
            }
        }
    } else if (host->IsFadeSettled() && host->IsFadedOut() && m_FadeInAllowed) {
        host->FadeIn();
    }
    return true;
}

void LoadingScreenLayer::LoadingFinished()
{
    const std::shared_ptr<ILoadingHost> host = LoadingTaskManager::GetHost();
    LayerStack* stack = GetStack();
    if (host == nullptr || stack == nullptr) {
        return;
    }
    if (m_NextLayer != nullptr) {
        if (const std::shared_ptr<Layer> fade = host->GetFadeLayer()) {
            stack->InsertBelow(fade, m_NextLayer);
        }
    }
    // The screen may be destroyed by the stack change: hold it until the end.
    const std::shared_ptr<Layer> self = stack->FindLayerReference(*this);
    const std::shared_ptr<Layer> appEngine = host->GetAppEngineLayer();
    if (appEngine == nullptr || appEngine->GetStack() != nullptr) {
        stack->Remove(*this);
    } else {
        stack->Replace(*this, appEngine);
    }
    log::info.GetStream() << "Loading screen closed after " << m_ShownTime << " s shown; the layer host is "
                          << (appEngine != nullptr && appEngine->GetStack() != nullptr ? "in" : "not in")
                          << " the layer stack\n";
    if (dynamic_cast<GameLoadingTask*>(m_Task.get()) != nullptr) {
        host->OnSceneFinishedLoading();
    }
    host->ClearLoadingLayer(this);
}

} // namespace qf::app
