// The game scene's return to play: the people catch up with the real time
// that passed while the scene was away, the player is greeted (or shown the
// resume ad), a start from a notification is routed, and a new game plays
// its town-map intro.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace qf::app {

class AppEngine;
class NotificationDirector;
class SaveGame;
class SceneGame;
class ZebObject;

// Works through the scene's public interface (which test scenes script) and
// the few scene hooks it is handed; keeps nothing between calls but the
// handle its queued callbacks hold.
class SceneResume {
public:
    // Catch-up passes over the active people, at most this many.
    static constexpr int kMaxCatchUpPasses = 51;
    static constexpr const char* kIntroCameraFile = "published/models/camera_townmap_intro.m3g";

    // What the scene lends: its engine (fixed for the scene's life), its
    // save, its notification director (null without an application) and the
    // resume interstitial (true when an ad was ready and is shown).
    struct Hooks {
        AppEngine* m_Engine = nullptr;
        std::function<std::shared_ptr<SaveGame>()> m_Save;
        std::function<NotificationDirector*()> m_Director;
        std::function<bool()> m_ShowInterstitial;
    };
    SceneResume(SceneGame& scene, Hooks hooks) : m_Scene(scene), m_Hooks(std::move(hooks)) {}
    // Callbacks handed out hold the handle, which stays with this object.
    SceneResume(const SceneResume&) = delete;
    SceneResume& operator=(const SceneResume&) = delete;

    // People being supported first, so that their supporters catch up with
    // them.
    static bool sort_by_support_action(ZebObject* a, ZebObject* b);
    void RestoreRealTimeActionStateOnAllActiveZebs();
    void OnAppResume();
    // Whether the welcome-back dialog was queued.
    bool TryShowWelcomeBack();
    void OnWelcomeDialogClosed();
    // Lives as long as the component: callbacks that may outlive it hold it
    // weakly.
    std::weak_ptr<SceneResume*> GetHandle() const { return m_Handle; }
    void StartTownmapIntro();
    // A text trigger of the intro camera's clip: "layout:<name>", "pause",
    // "icon"; anything else is ignored.
    void FireIntroTrigger(const std::string& text);
    // The intro's end after the scene has left the intro state: the player
    // is readied at home, the save marks the mansion complete and the
    // character editor opens for the new person.
    void EndTownmapIntro();

private:
    SceneGame& m_Scene;
    Hooks m_Hooks;
    // The welcome-back notice waits in the application's notification queue,
    // which outlives the scene: its close callback holds this weakly and
    // does nothing once the scene (and this with it) is gone.
    std::shared_ptr<SceneResume*> m_Handle = std::make_shared<SceneResume*>(this);
};

} // namespace qf::app
