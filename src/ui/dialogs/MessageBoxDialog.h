// The widget of the game's standard message boxes: a notification made from a
// confirmation layout, with a title, a body and buttons that each close the
// box, run a handler and play a click sound.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MessageBoxDialog : public NotificationWidget {
public:
    static constexpr NotificationType kType = 26;
    static constexpr NotificationPriority kPriority = 1;
    // Pre-empts, shows on the application's notification layer, centred,
    // hides the HUD; a tablet adds the game layer and keeps a HUD group.
    static constexpr uint16_t kFlags = 0x55;
    static constexpr uint16_t kTabletFlags = 0x240;

    explicit MessageBoxDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MessageBoxDialog() override;

    // The box shows only on the game layer's notification layer.
    void SetToGameLayerOnly();

    // "TITLE" shows the title's string; "PROMPT" the body's localised text,
    // or the given text unchanged.
    void SetTitleAndBodyID(const Symbol& title, const Symbol& body);
    void SetTitleAndBodyString(const Symbol& title, const String& body);

    // A click on the named button (made empty when the layout lacks it)
    // closes the box and plays the sound; the second form then runs the
    // handler. A binding replaces this box's earlier one on that button.
    void SetCloseOnlyButtonWithSFX(const char* button, const Symbol& sound);
    void SetHandlerWithCloseAndSFX(const char* button, const ButtonMethod& handler, const Symbol& sound);
    // The same without a sound, for a button the layout has (nothing
    // otherwise).
    void SetHandlerWithClose(const Symbol& button, const ButtonMethod& handler);
    // Closes the box, then runs the handler, when there is one, with no
    // button and every bit of the pointer set.
    void CallHandlerThenClose(const ButtonMethod& handler);

    // Tested on every refresh event: the box closes itself when it answers
    // false (what it asks about has gone). Empty: the box stays.
    using ValidityFunction = std::function<bool()>;
    void SetValidityFunction(ValidityFunction validity) { m_Validity = std::move(validity); }
    bool OnEvent(const Event& event) override;
    // Logs the box's title: a run's log then says which question or message
    // came up, as the screen would.
    void NotificationDisplaying() override;
    // Logs once the box stands and takes taps: while its opening clip runs,
    // presses pass it by, so a tap timed by the "showing" line can be lost
    // on a slow machine and the box would stay up.
    void SetTransitionState(TransitionState state) override;

private:
    void BindByName(const char* button, const ButtonMethod& action, const Symbol& sound);

    ValidityFunction m_Validity;
    // The title's string id, for the log.
    Symbol m_TitleID;
};

} // namespace qf::app
