// Keyboard, clicks and the system's text input for the host's text fields.
#include "platform/linux/host/TextInputRouter.h"

#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/ViewInteractive.h"
#include "qf/String.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {

// The mouse counts as this touch; fingers by their identity.
constexpr uint64_t kTextInputMouseTouch = ~uint64_t(0);

// The device and the finger become one key; device 1 with finger 4 gives 1 * 31 + 4 = 35. Down,
// motion and up must all build it here, or a captured finger would not be found again.
uint64_t TextInputFingerTouch(const SDL_TouchFingerEvent& finger)
{
    return uint64_t(finger.touchId) * 31u + uint64_t(finger.fingerId);
}

} // namespace

// Each field is placed afresh before its rectangle is tested, so the answer fits the screens as
// they are now. A field on no screen has index -1, which never beats the starting foundIndex of
// -1, so the strict comparison also rules those out. Of fields at indices 0 and 1 under the point,
// the one at 1 wins.
TextInput* TextInputRouter::FieldAt(float x, float y)
{
    TextInput* found = nullptr;
    int32_t foundIndex = -1;
    TextInput::ForEachField([&](TextInput& field) {
        int32_t index = field.SyncPlacement();
        if (index > foundIndex && !field.IsHidden() && field.ContainsPoint(x, y)) {
            found = &field;
            foundIndex = index;
        }
    });
    return found;
}

// A press that hits no field changes nothing here: it is left to the game, and a field that has
// the focus keeps it.
bool TextInputRouter::Press(uint64_t touch, float x, float y)
{
    TextInput* field = FieldAt(x, y);
    if (!field)
        return false;
    m_Captured.push_back(touch);
    field->Focus();
    return true;
}

// Takes out the one entry that Press added. A release whose press went to the game is not in the
// list and gives false, so the game hears both halves of its own touch.
bool TextInputRouter::Release(uint64_t touch)
{
    auto it = std::find(m_Captured.begin(), m_Captured.end(), touch);
    if (it == m_Captured.end())
        return false;
    m_Captured.erase(it);
    return true;
}

bool TextInputRouter::HandleEvent(const SDL_Event& event, const ViewInteractive* touchView)
{
    // Window positions divided by this give points: at scale 2 a click at x = 300 lands at 150.
    // Without a view they are taken as points already.
    const float scale = touchView ? float(touchView->GetSoftwareContentScale()) : 1.0f;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touches as mouse events under this id. The finger cases handle those,
        // so taking them here too would press twice for one tap.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return false;
        return Press(kTextInputMouseTouch, float(event.button.x) / scale, float(event.button.y) / scale);
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return false;
        return Release(kTextInputMouseTouch);
    case SDL_MOUSEMOTION:
        // Motion is kept from the game only while the mouse press belongs to a field, even once
        // the pointer has left that field. A drag begun on the game stays the game's.
        return event.motion.which != SDL_TOUCH_MOUSEID &&
               std::find(m_Captured.begin(), m_Captured.end(), kTextInputMouseTouch) != m_Captured.end();
    case SDL_FINGERDOWN:
        if (!touchView || event.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return false;
        // SDL gives finger positions as fractions of the window, so they are multiplied by the
        // frame size first: 0.25 of a 1024 wide frame at scale 2 is 128 points.
        return Press(TextInputFingerTouch(event.tfinger),
                     event.tfinger.x * float(touchView->GetFrameWidth()) / scale,
                     event.tfinger.y * float(touchView->GetFrameHeight()) / scale);
    case SDL_FINGERMOTION:
        return std::find(m_Captured.begin(), m_Captured.end(), TextInputFingerTouch(event.tfinger)) !=
               m_Captured.end();
    case SDL_FINGERUP:
        return Release(TextInputFingerTouch(event.tfinger));
    default:
        break;
    }
    TextInput* focused = TextInput::GetFocused();
    return focused && HandleKey(event, *focused);
}

bool TextInputRouter::HandleKey(const SDL_Event& event, TextInput& focused)
{
    switch (event.type) {
    case SDL_TEXTINPUT:
        focused.InsertText(qf::StringFromCString(event.text.text));
        return true;
    case SDL_TEXTEDITING:
        focused.SetMarkedText(qf::StringFromCString(event.edit.text));
        return true;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            focused.Return();
        } else if (key == SDLK_BACKSPACE) {
            focused.DeleteBackward();
        } else if (key == SDLK_v && (event.key.keysym.mod & KMOD_CTRL) != 0) {
            // The clipboard belongs to the video system; headless there is none.
            if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText()) {
                char* clipboard = SDL_GetClipboardText();
                if (clipboard) {
                    focused.Paste(qf::StringFromCString(clipboard));
                    SDL_free(clipboard);
                }
            }
        }
        // While a field has the focus, every key press is consumed, including those no branch
        // above acts on, so typing does not steer the game.
        return true;
    }
    case SDL_KEYUP:
        // The field's keys are not the game's.
        return true;
    default:
        return false;
    }
}

void TextInputRouter::Update()
{
    // Placement comes before the focus is read, because a focused field that has left the screen
    // gives up its focus in SyncPlacement.
    TextInput::ForEachField([](TextInput& field) { field.SyncPlacement(); });
    TextInput* focused = TextInput::GetFocused();
    if (!focused) {
        if (m_TextInputStarted)
            SDL_StopTextInput();
        m_TextInputStarted = false;
        return;
    }
    const qf::NativeRect frame = focused->GetFrame();
    // The rectangle is sent before text input starts and again when the focused frame changes, not
    // on each pass.
    if (!m_TextInputStarted || !(frame == m_InputRect)) {
        SDL_Rect rect{int(std::lround(frame.x)), int(std::lround(frame.y)), int(std::lround(frame.width)),
                      int(std::lround(frame.height))};
        SDL_SetTextInputRect(&rect);
        m_InputRect = frame;
    }
    if (!m_TextInputStarted)
        SDL_StartTextInput();
    m_TextInputStarted = true;
}
