// The game layer host as lower subsystems reach it: the current save game and
// game scene, and saving. The host that exists registers itself, so GetCanvas
// answers it, or null while there is none.
#pragma once

#include <functional>
#include <memory>

namespace qf::app {

class AppSettings;
class ISaveGame;
class ISceneGame;

class IAppEngine {
public:
    IAppEngine(const IAppEngine&) = delete;
    IAppEngine& operator=(const IAppEngine&) = delete;

    // The registered layer host; null while none exists.
    static IAppEngine* GetCanvas();

    // The current game scene, or null while another scene is active.
    virtual ISceneGame* GetSceneGame() const = 0;
    // The loaded save game, or null before one is loaded. Callers hold it
    // for the duration of a call.
    virtual std::shared_ptr<ISaveGame> GetSaveGame() const = 0;
    // The save-permission test of the conditional saves: false while a cloud
    // upload or download runs.
    virtual bool CanSaveNow() const = 0;
    // On the game thread: the scene writes its state into the save database,
    // then the save game writes a generation. True exactly when a generation
    // was completed.
    virtual bool DoSave() = 0;
    // While false every person's needs are held at half of their maximum.
    virtual bool IsMotiveDecayEnabled() const { return true; }
    // True while the game shuts down: placed objects skip their own clean-up.
    virtual bool IsShuttingDown() const { return false; }
    // Asks for a save at the next safe moment of the game thread.
    virtual void SaveWhenSafe() {}
    // Runs `callback` once, after the next save that completes a generation;
    // a host that never saves never runs it.
    virtual void AddSaveCallback(std::function<void()> callback) { (void)callback; }
    // Saves now when saving is allowed; true when a generation was written.
    virtual bool SaveNowIfSafe() { return false; }
    // Saves at once, whatever the can-save test says (a purchase must not be
    // lost to a crash after it was granted).
    virtual void SaveNow() { DoSave(); }
    // Whether a scene change has been asked for and not yet made.
    virtual bool HasPendingSceneChange() const { return false; }
    // ---- Common UI functions: the music volume after a full-screen ad ----
    // The persisted settings; null for a host without them.
    virtual AppSettings* GetSettings() const { return nullptr; }

protected:
    // Becomes the registered layer host.
    IAppEngine();
    // Stops being it (when it still is).
    virtual ~IAppEngine();
};

} // namespace qf::app
