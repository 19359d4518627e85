// The live loading host: game data loading reaches the application, its
// layer host and the fade through it. The application installs it while it
// lives.
#pragma once

#include "app/ILoadingHost.h"

namespace qf::app {

class Application;

class ApplicationLoadingHost final : public ILoadingHost {
public:
    explicit ApplicationLoadingHost(Application& application);
    ~ApplicationLoadingHost() override;

    void Init() override;
    void InitSingletonData() override;
    void LoadSounds() override;
    void DeleteGameAll() override;
    void ResetGameAll() override;
    void ClearObjectCache() override;
    void DeleteAllPortraitFiles() override;
    void SaveWhenSafe() override;
    void LoadGeneric() override;
    void UnloadGeneric() override;
    void UnloadScene(bool reset) override;
    void LoadPortraits() override;
    void UnloadPortraits() override;
    void InitializeSaveGame(int& slot, Symbol& symbol) override;
    void ChangeScene(int kind, int slot, const Symbol& symbol, bool reset) override;
    bool IsGameSceneReady() override;
    void LoadGameScene() override;
    bool IsDestroying() override;
    void SetMainThreadSleepTime(float seconds) override;
    bool IsFadeSettled() override;
    bool IsFadedOut() override;
    void FadeIn() override;
    void FadeOut() override;
    std::shared_ptr<Layer> GetFadeLayer() override;
    std::shared_ptr<Layer> GetAppEngineLayer() override;
    void OnSceneFinishedLoading() override;
    void ClearLoadingLayer(LoadingScreenLayer* screen) override;

private:
    Application& m_Application;
};

} // namespace qf::app
