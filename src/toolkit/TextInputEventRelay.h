// Carries what the native text fields tell their listener on the main thread
// to the game thread: every field of the game's screens is made here and
// reports to the one relay, which hands the events to the application's
// input path, so that the layer stack delivers them to the screens as
// ordinary events. The relay lives as long as the process, so a field never
// names a listener that is gone, whichever thread lets go of its widget.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/IEventListener.h"

#include <atomic>
#include <memory>

namespace qf {
class ITextInputView;
}

namespace qf::app {

class TextInputEventRelay : public IEventListener {
public:
    // The listener to create native text fields with.
    static TextInputEventRelay& GetInstance();

    // Hands the event on to the target (a copy is queued for the game
    // thread when the application runs one); not consumed here.
    bool OnEvent(const Event& event) override;

    // A native field at `bounds` that reports to the relay; empty when the
    // platform makes none.
    static std::shared_ptr<ITextInputView> CreateField(BaseRectangle<int> bounds);
    // Takes the field off the platform and lets go of it; nothing for none.
    static void RemoveField(std::shared_ptr<ITextInputView>& field);

    // Where events go instead of the application's input listener; null
    // goes back to the application's. For hosts without the engine's
    // application: tools and tests.
    static void SetTarget(IEventListener* target);

private:
    TextInputEventRelay() = default;

    static std::atomic<IEventListener*> s_Target;
};

} // namespace qf::app
