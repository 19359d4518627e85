// What game data loading needs of the application and its layer host: the
// loaders of each resource group, the one-shot save actions, the scene change
// and the fade that covers the loading screen. The application installs the
// live one at start-up; tests install a recording one.
#pragma once

#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf {
class Layer;
}

namespace qf::app {

class LoadingScreenLayer;

class ILoadingHost {
public:
    virtual ~ILoadingHost() = default;

    // Resource groups and actions; each runs on the loading task's thread.
    virtual void Init() = 0;
    virtual void InitSingletonData() = 0;
    virtual void LoadSounds() = 0;
    virtual void DeleteGameAll() = 0;
    virtual void ResetGameAll() = 0;
    virtual void ClearObjectCache() = 0;
    virtual void DeleteAllPortraitFiles() = 0;
    virtual void SaveWhenSafe() = 0;
    virtual void LoadGeneric() = 0;
    virtual void UnloadGeneric() = 0;
    // Unloads the game data; `reset` raises the layer host's reset flag for
    // the call.
    virtual void UnloadScene(bool reset) = 0;
    // Renders and caches the portrait of every controllable Zeb.
    virtual void LoadPortraits() = 0;
    virtual void UnloadPortraits() = 0;

    // The scene to play: prepares the save game and gives its slot (negative
    // when none) and symbol.
    virtual void InitializeSaveGame(int& slot, Symbol& symbol) = 0;
    // Asks the run loop for a scene change (kind 1: none, the new-game flow;
    // kind 2: the game scene of `slot`); any thread.
    virtual void ChangeScene(int kind, int slot, const Symbol& symbol, bool reset) = 0;
    // A game scene exists and has set its ready flag; any thread.
    virtual bool IsGameSceneReady() = 0;
    // The run loop's turn while a loading screen is shown: hands a requested
    // scene change to the layer host and notes when its scene is ready.
    virtual void OnRunLoopTick() {}
    // Loads the ready game scene on the calling thread.
    virtual void LoadGameScene() = 0;
    // The application is being destroyed: loading stops waiting.
    virtual bool IsDestroying() = 0;
    // The loading thread's pause between two looks at what it waits for:
    // up to `seconds`, ended at once when the application goes, so that a
    // quit never waits a pause out.
    virtual void WaitUnlessDestroying(float seconds) = 0;
    // How long the run loop sleeps per tick (seconds).
    virtual void SetMainThreadSleepTime(float seconds) = 0;

    // The fade layer over the loading screen (run-loop thread).
    virtual bool IsFadeSettled() = 0;
    virtual bool IsFadedOut() = 0;
    virtual void FadeIn() = 0;
    virtual void FadeOut() = 0;

    // The end of loading (run-loop thread): the layer the next layer goes
    // below, the layer host that takes the loading screen's place, the game
    // scene's notice, and the application forgetting its loading layer.
    virtual std::shared_ptr<Layer> GetFadeLayer() = 0;
    virtual std::shared_ptr<Layer> GetAppEngineLayer() = 0;
    virtual void OnSceneFinishedLoading() = 0;
    virtual void ClearLoadingLayer(LoadingScreenLayer* screen) = 0;
};

} // namespace qf::app
