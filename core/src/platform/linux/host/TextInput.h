// The host's own single-line text field: the state a player edits through
// the keyboard (committed text, a composition in progress, focus), changed
// only on the main thread and guarded by a lock so that the game's thread
// can ask about focus, visibility and bounds and the presenting thread can
// copy what it draws. The start of editing, every change of the text and the
// end of editing reach the listener synchronously on the main thread.
#pragma once

#include "platform/linux/host/NativeTypes.h"
#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qf {
class IEventListener;
class IFont;
class ITextInputView;
} // namespace qf

class TextInput {
public:
    // What the presenting thread draws, copied under the field's lock.
    struct Look {
        qf::String m_Text;
        // The composition in progress, shown after the text, not yet part of it.
        qf::String m_Marked;
        qf::String m_Prompt;
        qf::NativeColor m_Color{0.0f, 0.0f, 0.0f, 1.0f, nullptr};
        std::shared_ptr<qf::IFont> m_Font;
        int32_t m_Style = 0;
        bool m_Focused = false;
        // The frame's size in points.
        float m_Width = 0.0f;
        float m_Height = 0.0f;
    };

    // On the main thread: a shown field with the frame (0, 0, width, height)
    // of `bounds`, which it keeps as the rectangle it moves to once placed.
    TextInput(qf::IEventListener* listener, const qf::NativeRect& bounds);
    // On the main thread. The field's texture goes to the context binder's
    // deletion queue; no GL is called here.
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // --- from any thread -------------------------------------------------

    qf::IEventListener* GetListener() const { return m_Listener; }
    // The engine view that events name; null stops the events.
    void SetTextInputView(qf::ITextInputView* view);
    qf::NativeRect GetIMBounds() const;
    // Stores the rectangle and has the main thread move the field there.
    void SetIMBounds(const qf::NativeRect& bounds);
    int32_t GetFrameWidth() const;
    int32_t GetFrameHeight() const;
    // Keeps the frame's centre.
    void SetFrameSize(int32_t width, int32_t height);
    float GetContentScaleFactor() const;
    bool HasFocus() const;
    bool IsHidden() const;
    // Records the hidden state a show or hide handed to the main thread will
    // leave; false, recording nothing, when that is already the state the
    // field is headed for.
    bool RequestHidden(bool hidden);

    // --- on the main thread ------------------------------------------------

    // The frame takes the size and the centre of the stored rectangle; a
    // focused field keeps its focus and the keyboard follows it.
    void UpdatePosition();
    void SetText(const qf::String& text);
    void SetPlaceholder(const qf::String& prompt);
    void SetTextColor(const qf::NativeColor& color);
    // A platform font (a FontUIFont) drawn with its own face.
    void SetFont(std::shared_ptr<qf::IFont> font);
    // 3 hides the characters; every other value shows them.
    void SetTextInputStyle(int32_t style);
    // Kept for the configuration's sake: the host's keyboard neither corrects
    // nor capitalises.
    void EnableAutoCorrect(bool enable);
    void EnableAutoCapitalization(bool enable);
    // Takes the focus from any other field; only a shown field on a screen
    // can have it.
    void Focus();
    // Ends editing (the dismiss event) when the field has the focus.
    void Unfocus();
    void Show();
    // A hidden field cannot be edited: it gives up the focus.
    void Hide();

    // The keyboard's input, for the field with the focus.
    // Committed text is appended as one change.
    void InsertText(const qf::String& text);
    // The composition shown at the caret; empty ends it.
    void SetMarkedText(const qf::String& text);
    // Removes the last character of the text (not of a composition).
    void DeleteBackward();
    // Ends editing, as long as there is text to hand in.
    void Return();
    // Appends the first line of `clipboard` as one change.
    void Paste(const qf::String& clipboard);

    // Whether the point, in the screen's points, lies in the frame.
    bool ContainsPoint(float x, float y) const;
    qf::NativeRect GetFrame() const;
    // Takes the field's place on the screens into account: a field that was
    // just placed moves to its rectangle; one taken off gives up the focus.
    // Returns its place from the bottom of its screen, -1 when not placed.
    int32_t SyncPlacement();

    // The field with the focus; null when none has it.
    static TextInput* GetFocused();
    // Every field that is alive, for the host.
    static void ForEachField(const std::function<void(TextInput&)>& visit);

    // --- on the presenting thread ------------------------------------------

    // Calls `draw` for every shown field on a screen, bottom first, with its
    // look, its frame and the number of its look's last change. The fields
    // stay alive during the walk; the texture members are the caller's.
    struct Drawn {
        TextInput* m_Field;
        Look m_Look;
        qf::NativeRect m_Frame;
        uint64_t m_Version;
    };
    static void ForEachShown(const std::function<void(Drawn&)>& draw);

    uint32_t m_Texture = 0;
    uint64_t m_TextureVersion = 0;
    int32_t m_TextureScale = 0;

private:
    // Under the lock: a look changed.
    void Changed() { ++m_Version; }
    void TextFieldDidBeginEditing();
    // Sends the whole text to the listener.
    void TextFieldDidChange();
    void TextFieldDidEndEditing();
    // Gives up the focus; true when the field had it.
    bool Resign();
    void AppendText(const qf::String& text);

    qf::IEventListener* const m_Listener;
    mutable std::mutex m_Lock;
    qf::ITextInputView* m_View = nullptr;
    qf::NativeRect m_IMBounds;
    // The frame in its screen's points, by centre and size.
    float m_CenterX = 0.0f;
    float m_CenterY = 0.0f;
    Look m_Look;
    uint64_t m_Version = 1;
    bool m_Hidden = false;
    bool m_RequestedHidden = false;
    // Main thread: placed on a screen, and where from the bottom.
    bool m_Placed = false;
    int32_t m_PlaceIndex = -1;
    int32_t m_Style = 0;
    bool m_AutoCorrect = true;
    bool m_AutoCapitalization = true;
};
