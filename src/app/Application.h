// The game's application until the game itself is written: it starts the way
// the game does (no shutdowns at exit, crash counting, a 1 ms minimum frame
// step) and shows one layer that clears the frame.
#pragma once

#include "qf/m3gapplication/M3GApplication.h"

namespace qf::app {

class Application : public M3GApplication {
public:
    // On the UI thread, inside IApplication::GetApplication().
    Application();
    ~Application() override;

    // Run-loop thread: the engine's creation, crash counting, the timer's
    // minimum step, then the layer.
    void OnCreate() override;
    // Hands the name to the alarms; the stand-in has none and logs it.
    void OnLocalNotificationReceived(const CString& name) override;
    // Every opened URL becomes the launch URL the game reads.
    void OnOpenURL(const String& url) override;
};

} // namespace qf::app
