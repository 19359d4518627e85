// The engine's handle on a native single-line text field: the game places it
// over a rectangle of the screen, configures and focuses it, and hears of
// every change of its text and of the end of editing through its listener.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/IView.h"
#include "qf/String.h"
#include "qf/math/Color.h"

#include <memory>

namespace qf {

class IEventListener;
class IFont;

// The kind of input a field takes; any other value behaves as the default.
enum TextInputStyle : int {
    TEXT_INPUT_STYLE_DEFAULT = 0,
    TEXT_INPUT_STYLE_EMAIL = 1,
    TEXT_INPUT_STYLE_NUMBERS = 2,
    // The characters typed are hidden.
    TEXT_INPUT_STYLE_PASSWORD = 3,
    TEXT_INPUT_STYLE_URL = 4,
};

class ITextInputView : public IView {
public:
    // From the thread that runs the game: the position of the field in its
    // screen, in points.
    virtual void SetBounds(BaseRectangle<int> bounds) = 0;
    virtual BaseRectangle<int> GetBounds() = 0;

    // Setters hand their work to the main thread and return at once; the
    // getters answer what was last set, not what the player typed (that
    // arrives through the events).
    virtual void SetPrompt(const String& prompt) = 0;
    virtual String GetPrompt() = 0;
    virtual void SetText(const String& text) = 0;
    virtual String GetText() = 0;
    virtual void SetTextColor(Color color) = 0;
    virtual Color GetTextColor() = 0;
    // A font of the platform keeps its face; any other font gives the field
    // the default platform font at 12 points.
    virtual void SetFont(std::shared_ptr<IFont> font) = 0;
    virtual const std::shared_ptr<IFont>& GetFont() = 0;
    virtual void SetStyle(TextInputStyle style) = 0;
    virtual TextInputStyle GetStyle() = 0;
    virtual void EnableAutoCorrect(bool enable) = 0;
    virtual void EnableAutoCapitalization(bool enable) = 0;
    virtual void Focus() = 0;
    virtual void Unfocus() = 0;
    virtual bool HasFocus() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;

    // Creates the field on the main thread, waiting until it exists; it is
    // shown but attached to no screen until the caller pushes it. Its
    // events reach `listener` on the main thread. The field is made by the
    // factory the host installed; a program without a host (a tool, a test)
    // gets no field: null, and a line in the log.
    static std::shared_ptr<ITextInputView> CreateTextInputView(IEventListener* listener, BaseRectangle<int> bounds);

    // Makes the host's native field, as CreateTextInputView describes.
    using Factory = std::shared_ptr<ITextInputView> (*)(IEventListener* listener, BaseRectangle<int> bounds);
    // The host installs its factory when it starts (null removes it), so
    // that the engine and the game reach native fields without linking the
    // host.
    static void InstallFactory(Factory factory);
};

} // namespace qf
