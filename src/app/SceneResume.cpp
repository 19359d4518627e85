// The game scene's return to play: the people catch up with the real time
// that passed while the scene was away, the player is greeted (or shown the
// resume ad), a start from a notification is routed, and a new game plays its
// town-map intro.
#include "app/SceneResume.h"

#include "app/SceneGame.h"

#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "game/Alarm.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "goals/live/GoalKeeper.h"
#include "goals/live/TimedEventData.h"
#include "goals/live/WhatsNew.h"
#include "maz/ui/MAZLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/LogBuffer.h"
#include "people/live/ZebObject.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The home icon's mode while the intro shows the player's home.
constexpr int kResumeHomeIconIntroMode = 8;
constexpr std::string_view kResumeLayoutTrigger = "layout:";

// Neither showing a notification nor holding any back.
bool ResumeDirectorIdle(const NotificationDirector& director)
{
    return !director.IsDisplayingNotification() && director.GetQueuedNotifications().empty();
}

TownMapIconLayer* ResumeTownMapIcons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetTownMapIconLayer() : nullptr;
}

// Seconds from the person's time stamp (whole seconds) to `now`.
float ResumeElapsed(const ZebObject& zeb, int64_t now)
{
    return float(now - zeb.m_LastUpdateTime / 1000);
}

// Appends the log line "Catch-up: <id> caught up <seconds> seconds".
void ResumeAppendCaughtUpLine(std::string& lines, const Symbol& id, int64_t seconds)
{
    char number[24];
    const std::to_chars_result written = std::to_chars(number, number + sizeof(number), seconds);
    lines += "Catch-up: ";
    lines += id.c_str();
    lines += " caught up ";
    lines.append(number, written.ptr);
    lines += " seconds\n";
}

} // namespace

bool SceneResume::sort_by_support_action(ZebObject* a, ZebObject* b)
{
    return !a->IsDoingSupportAction() && b->IsDoingSupportAction();
}

void SceneResume::RestoreRealTimeActionStateOnAllActiveZebs()
{
    const int64_t now = Time::Get().NowUTC();
    const auto& active = m_Scene.GetZebRegistry().GetActive();
    // Sized once: the passes only ever shrink the list.
    std::vector<ZebObject*> pass;
    pass.reserve(active.Size());
    // How far behind each person was, for the log at the end.
    std::vector<std::pair<Symbol, float>> behind;
    behind.reserve(active.Size());
    for (const auto& entry : active) {
        entry.second->SetAbstractUpdate(true);
        pass.push_back(entry.second);
        behind.emplace_back(entry.second->GetID(), ResumeElapsed(*entry.second, now));
    }
    std::stable_sort(pass.begin(), pass.end(), &SceneResume::sort_by_support_action);

    const ZebWorld* const world = m_Scene.GetZebWorld();
    const Symbol house = world ? world->GetHouseID() : Symbol();
    const Symbol sync(PHASE_SYNC);
    // Who asks for another pass stays, in order, at the front of the list.
    size_t waiting = pass.size();
    for (int passes = 0; passes < kMaxCatchUpPasses && waiting != 0; ++passes) {
        size_t kept = 0;
        for (size_t place = 0; place < waiting; ++place) {
            ZebObject* const zeb = pass[place];
            if (!zeb->IsPersistenceValid(house))
                continue;
            if (!zeb->RestoreRealTimeActionState(ResumeElapsed(*zeb, now)))
                continue;
            // Waiting on a partner that is already up to date gains nothing.
            if (zeb->GetZebPhaseID() == sync) {
                const auto* partner = dynamic_cast<const ZebObject*>(zeb->GetActionAssociatedZeb());
                if (partner && partner->m_LastUpdateTime >= now * 1000)
                    continue;
            }
            pass[kept++] = zeb;
        }
        waiting = kept;
    }

    for (const auto& entry : m_Scene.GetZebRegistry().GetActive()) {
        entry.second->PostRestoreRealTimeActionState(ResumeElapsed(*entry.second, now));
        entry.second->SetAbstractUpdate(false);
    }
    // Whoever was behind says so, for the logs of a resumed game. The lines
    // are made here and written at once: through the stream, each piece of
    // each line would take the channel's lock and the stream's checks.
    std::string lines;
    // Room for a line of a long id and a long wait each.
    lines.reserve(behind.size() * 64);
    for (const auto& [id, seconds] : behind) {
        if (seconds > 0.0f)
            ResumeAppendCaughtUpLine(lines, id, int64_t(seconds));
    }
    if (!lines.empty())
        log::info.GetStream().write(lines.data(), static_cast<std::streamsize>(lines.size()));
}

void SceneResume::OnAppResume()
{
    const std::shared_ptr<SaveGame> save = m_Hooks.m_Save();
    if (save) {
        save->CleanoutExpiredAlarms();
        save->LogStartupTelemetry();
    }
    if (!TryShowWelcomeBack())
        OnWelcomeDialogClosed();

    // After a crash every reminder goes, from the save and from the system:
    // the cancel holds its own alarm transaction, so the system's list is
    // emptied when it returns, not at some later alarm operation.
    const IGameApplication* application = GetApplication();
    if (application && application->GetCrashCount() >= 1) {
        Alarm::CancelAllOutstandingAlarms();
        if (TimedEventData* events = TimedEventData::Get())
            events->m_ReprocessTriggers = true;
    }

    AppEngine* engine = m_Hooks.m_Engine;
    Alarm::AlarmData alarm;
    if (m_Scene.GetSceneGoalKeeper()->IsForceSpendLPGoalActive() || !engine || !engine->GetStartupAlarmData(alarm))
        return;
    if (ZebObject* named = alarm.m_ZebId != Symbol() ? m_Scene.GetZeb(alarm.m_ZebId) : nullptr) {
        m_Scene.SetPlayer(named->GetID());
        if (named->m_InScene)
            m_Scene.SetCameraLookAt(named);
    }
    const ZebWorld* const world = m_Scene.GetZebWorld();
    const Symbol shown = world ? world->GetHouseID() : Symbol();
    NotificationDirector* director = m_Hooks.m_Director();
    if (alarm.m_SceneId == Symbol() || alarm.m_SceneId == shown || (director && !ResumeDirectorIdle(*director)))
        return;
    if (alarm.m_SceneId == Symbol(TOWN))
        m_Scene.ChangeSceneWithFade(2, 98, alarm.m_SceneId);
    else
        m_Scene.ChangeSceneWithFade(2, -1, alarm.m_SceneId);
}

bool SceneResume::TryShowWelcomeBack()
{
    const std::shared_ptr<SaveGame> save = m_Hooks.m_Save();
    NotificationDirector* director = m_Hooks.m_Director();
    WhatsNew* whatsNew = WhatsNew::GetInstance();
    bool queued = false;
    if (save && !save->IsTutorialDisabled(Symbol(TUTORIAL_TOWNVALUE))) {
        if (whatsNew)
            whatsNew->SkipCurrent();
    } else {
        if (whatsNew && whatsNew->ShouldShow())
            whatsNew->ShowNotification();
        if (Time::Get().HasSecondsElapsedSinceLastSnapshot(Tweaks::UI_WELCOMEBACK_BREAK)) {
            if (!m_Hooks.m_ShowInterstitial() && director && ResumeDirectorIdle(*director)) {
                director->AddWelcomeBackDialog([handle = std::weak_ptr<SceneResume*>(m_Handle)] {
                    if (const std::shared_ptr<SceneResume*> resume = handle.lock())
                        (*resume)->OnWelcomeDialogClosed();
                });
                queued = true;
            }
        }
    }
    if (save && director && save->ShouldShowCloudsaveUpdateDialog())
        director->AddCloudsaveUpdateDialog();
    return queued;
}

void SceneResume::OnWelcomeDialogClosed()
{
    const std::shared_ptr<SaveGame> save = m_Hooks.m_Save();
    if (!save)
        return;
    if (save->IsInspireAllZebsSet()) {
        m_Scene.MaxMotivesForAll();
        save->SetInspireAllZebs(false);
    }
    if (save->IsInactivityPresentTime(true))
        save->GiveInactivityPresent();
}

void SceneResume::StartTownmapIntro()
{
    if (TownMapIconLayer* icons = ResumeTownMapIcons()) {
        icons->SetTownMapIconIntroLevel(1);
        if (const std::shared_ptr<TownMapIcon> home = icons->GetHomeIcon())
            home->SetMode(kResumeHomeIconIntroMode);
    }
    if (const std::shared_ptr<SaveGame> save = m_Hooks.m_Save())
        save->SetBuildingRewardTimeMillis(Symbol(OBJECT_MM_PLAYER_HOME), -1);
    m_Scene.StartAnimatingCamera(kIntroCameraFile);
    if (gamecamera::GameCameraAnimating* camera = m_Scene.GetAnimatingCamera())
        camera->StartAnim(Symbol("ANIM_TOWNMAP_INTRO_CAMERA"), 0);
    if (Application* application = Application::Get())
        application->AddSelectSaveLayer();
}

void SceneResume::FireIntroTrigger(const std::string& text)
{
    if (std::string_view(text).substr(0, kResumeLayoutTrigger.size()) == kResumeLayoutTrigger) {
        GameLayer* layer = GameLayer::GetInstance();
        if (HUDLayer* hud = layer ? layer->GetHUDLayer() : nullptr)
            hud->DisplaySpecificLayoutOnly(text.substr(kResumeLayoutTrigger.size()));
    } else if (text == "pause") {
        if (gamecamera::GameCameraAnimating* camera = m_Scene.GetAnimatingCamera())
            camera->SetAnimSpeed(0);
        // Where a player's tap is awaited, which a scripted run waits for.
        log::info.GetStream() << "SceneGame: the town-map intro waits for a tap\n";
    } else if (text == "icon") {
        if (TownMapIconLayer* icons = ResumeTownMapIcons())
            icons->SetTownMapIconIntroLevel(2);
    }
}

void SceneResume::EndTownmapIntro()
{
    log::info.GetStream() << "SceneGame: the town-map intro ends; the first Zeb is made next\n";
    const std::shared_ptr<SaveGame> save = m_Hooks.m_Save();
    if (save)
        save->EnableMetascore(true);
    if (ZebObject* player = save ? m_Scene.GetZeb(save->GetPlayerZeb()) : nullptr) {
        player->m_NeedsAdjustment = true;
        player->ClearActionQueue();
        player->Serialize(false);
        if (ZebRecord* record = player->GetZebRecord())
            record->SetMapLocation(record->GetHome());
        player->SetMotiveLevel(Symbol(MOTIVE_BLADDER), Tweaks::PLAYER_TUTE_BLADDER_LEVEL);
    }
    AppEngine* engine = m_Hooks.m_Engine;
    if (save) {
        save->SetExistence(SaveGame::kMansionComplete);
        if (engine)
            engine->SaveWhenSafe();
        save->SetBuildingRewardTimeMillis(Symbol(OBJECT_MM_PLAYER_HOME), 0);
    }
    if (engine)
        engine->LoadMAZNew(MAZRandomise::kNewZeb);
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAINMENU_PLAYBUTTON));
}

} // namespace qf::app
