// The game's application until the game itself is written: it starts the way
// the game does (no shutdowns at exit, crash counting, a 1 ms minimum frame
// step), mounts the game's folders, creates the data tables that exist, opens
// the saved game or makes a new one, and saves it when deactivated and when
// ending; it shows one layer that clears the frame. It registers itself as
// the game application that the data tables reach, holding the appearance
// model factory.
#pragma once

#include "UILayoutFactory.h"
#include "app/AppEngine.h"
#include "game/IGameApplication.h"
#include "game/RandomGenerator.h"
#include "maz/MAZModelFactory.h"
#include "qf/m3gapplication/M3GApplication.h"

#include "VNStdC/RandomLinearCongruential.h"

#include <memory>

namespace qf::app {

class Application : public M3GApplication, public IGameApplication {
public:
    // On the UI thread, inside IApplication::GetApplication(); registers
    // itself as the game application.
    Application();
    ~Application() override;

    // Run-loop thread: the engine's creation, crash counting, the timer's
    // minimum step, the game's folders, data tables and save, then the layer.
    void OnCreate() override;
    // Run-loop thread: saves the game.
    void OnDeactivate() override;
    // UI thread, once the run-loop thread has ended: saves the game.
    void OnDestroy() override;
    // Hands the name to the alarms; the stand-in has none and logs it.
    void OnLocalNotificationReceived(const CString& name) override;
    // Every opened URL becomes the launch URL the game reads.
    void OnOpenURL(const String& url) override;

    MAZModelFactory* GetMAZModelFactory() override { return &m_ModelFactory; }
    // The game's object factory; null until the data tables are created.
    ObjectFactory* GetObjectFactory() override;
    void ResetMetascoreGameplayStartTime() override;
    int GetCrashCount() const override { return M3GApplication::GetCrashCount(); }
    // The layout factory; made by the start-up, before any screen.
    UILayoutFactory* GetLayoutFactory() override { return m_LayoutFactory.get(); }
    // The display view's size; 0 before the view exists.
    int GetWidth() const override;
    int GetHeight() const override;
    // Mounts the game's folders (again: a mount made twice changes nothing)
    // and reloads the string helper's tables.
    void SetupVFSMounts() override;
    int Rand(int low, int high) override { return m_Rng.DrawInclusive(low, high); }
    int RandPercent() override { return int(m_Rng.RandomUint32Uniform(100)); }

private:
    // Mounts "/published", "/savegames" and "/updates".
    void MountGameFolders();
    // The definitions and data tables that exist, in the game's loading
    // order; the save opens only after all of them, as it reads them.
    void CreateDataTables();
    // The first save of the list, or a new game when there is none.
    void OpenSaveGame();

    // The application's own random generator, seeded from the clock; apart
    // from the static one of Random.
    RandomGenerator m_Rng { VN::StdC::RandomLinearCongruential::kSeedFromClock };
    MAZModelFactory m_ModelFactory;
    AppEngine m_AppEngine;
    std::unique_ptr<UILayoutFactory> m_LayoutFactory;
    // When the play time since the last level-up began (seconds of the game
    // clock).
    int64_t m_MetascoreGameplayStartTime = 0;
};

} // namespace qf::app
