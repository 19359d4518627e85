// The game's application until the game itself is written: it starts the way
// the game does (no shutdowns at exit, crash counting, a 1 ms minimum frame
// step) and shows one layer that clears the frame. It registers itself as the
// game application that the data tables reach, holding the appearance model
// factory.
#pragma once

#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "qf/m3gapplication/M3GApplication.h"

namespace qf::app {

class Application : public M3GApplication, public IGameApplication {
public:
    // On the UI thread, inside IApplication::GetApplication(); registers
    // itself as the game application.
    Application();
    ~Application() override;

    // Run-loop thread: the engine's creation, crash counting, the timer's
    // minimum step, then the layer.
    void OnCreate() override;
    // Hands the name to the alarms; the stand-in has none and logs it.
    void OnLocalNotificationReceived(const CString& name) override;
    // Every opened URL becomes the launch URL the game reads.
    void OnOpenURL(const String& url) override;

    MAZModelFactory* GetMAZModelFactory() override { return &m_ModelFactory; }

private:
    MAZModelFactory m_ModelFactory;
};

} // namespace qf::app
