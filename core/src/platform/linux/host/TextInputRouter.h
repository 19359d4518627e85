// The host's side of its text fields, on the main thread: the keyboard's
// text, compositions, return, backspace and paste go to the field with the
// focus; a click on a shown field focuses it instead of reaching the game;
// and the system's text input runs, over the focused field's rectangle,
// only while a field has the focus.
#pragma once

#include "platform/linux/host/NativeTypes.h"

#include <cstdint>
#include <vector>

union SDL_Event;
class TextInput;
class ViewInteractive;

class TextInputRouter {
public:
    // True when the event belonged to the fields and must not reach the
    // game. `touchView` (may be null) gives fingers their scale.
    bool HandleEvent(const SDL_Event& event, const ViewInteractive* touchView);
    // After each pass: the fields learn their place on the screens, and the
    // system's text input follows the focus.
    void Update();

    bool IsTextInputStarted() const { return m_TextInputStarted; }

    // The shown field on a screen that is topmost at the point, in points;
    // null when none is there.
    static TextInput* FieldAt(float x, float y);

private:
    bool HandleKey(const SDL_Event& event, TextInput& focused);
    // A press on a field focuses it and keeps the rest of that touch.
    bool Press(uint64_t touch, float x, float y);
    bool Release(uint64_t touch);

    bool m_TextInputStarted = false;
    qf::NativeRect m_InputRect;
    // Touches whose press went to a field.
    std::vector<uint64_t> m_Captured;
};
