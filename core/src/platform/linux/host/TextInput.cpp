// The host's text field: its state, its editing and its events.
#include "platform/linux/host/TextInput.h"

#include "platform/linux/PlatformImpl.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/IEventListener.h"
#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/TextInputEvents.h"

#include <algorithm>
#include <vector>

namespace {

// Every live field, in creation order. The presenting thread draws under
// this lock, so a field is never destroyed while it is drawn.
std::mutex s_TextInputFieldsLock;
// The pointers do not own their fields: the constructor adds one and the destructor takes it out.
// ForEachShown takes a field's m_Lock while holding the list's lock, so code that holds an m_Lock
// must not then ask for the list's lock, or the two threads could block each other.
std::vector<TextInput*> s_TextInputFields;
// Main thread only.
TextInput* s_TextInputFocused = nullptr;

} // namespace

// Only the size of the bounds is used here. For 200 x 40 the centre is (100, 20), which puts the
// frame at the origin until UpdatePosition applies x and y. The field joins the list last, once
// its members are set, because the presenting thread can see it from then on.
TextInput::TextInput(qf::IEventListener* listener, const qf::NativeRect& bounds)
    : m_Listener(listener)
    , m_IMBounds(bounds)
{
    m_Look.m_Width = bounds.width;
    m_Look.m_Height = bounds.height;
    m_CenterX = bounds.width * 0.5f;
    m_CenterY = bounds.height * 0.5f;
    std::lock_guard<std::mutex> guard(s_TextInputFieldsLock);
    s_TextInputFields.push_back(this);
}

TextInput::~TextInput()
{
    // A focused field that is destroyed just loses the focus; no end-of-editing event is sent for
    // it.
    if (s_TextInputFocused == this)
        s_TextInputFocused = nullptr;
    std::lock_guard<std::mutex> guard(s_TextInputFieldsLock);
    s_TextInputFields.erase(std::remove(s_TextInputFields.begin(), s_TextInputFields.end(), this),
                            s_TextInputFields.end());
    // The presenting thread owns the GL context; it deletes the texture at
    // its next frame.
    if (m_Texture != 0)
        qf::gles::ContextBinder::DeleteTexture(static_cast<int>(m_Texture));
}

// Events carry this view, and none are sent while it is null.
void TextInput::SetTextInputView(qf::ITextInputView* view)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_View = view;
}

qf::NativeRect TextInput::GetIMBounds() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_IMBounds;
}

// The new bounds can be read back at once, but the drawn frame follows only when UpdatePosition
// runs on the main thread. The lock is dropped first because UpdatePosition takes it too, and
// m_Lock cannot be taken twice by one thread.
void TextInput::SetIMBounds(const qf::NativeRect& bounds)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_IMBounds = bounds;
    }
    qf::Platform::RunOnMainThread([this] { UpdatePosition(); }, false);
}

int32_t TextInput::GetFrameWidth() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return static_cast<int32_t>(m_Look.m_Width);
}

int32_t TextInput::GetFrameHeight() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return static_cast<int32_t>(m_Look.m_Height);
}

// The centre stays put, so the frame grows or shrinks equally on both sides: going from 100 to 140
// wide moves the left edge 20 to the left. The next UpdatePosition replaces this size with that of
// m_IMBounds.
void TextInput::SetFrameSize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Look.m_Width = static_cast<float>(width);
    m_Look.m_Height = static_cast<float>(height);
    // Called with m_Lock held, as at every other call in these methods.
    Changed();
}

float TextInput::GetContentScaleFactor() const
{
    return qf::Platform::IsInitialized() ? static_cast<float>(qf::Platform::GetPlatform()->GetDefaultContentScale())
                                         : 1.0f;
}

bool TextInput::HasFocus() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Look.m_Focused;
}

bool TextInput::IsHidden() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Hidden;
}

// Returns true only when the request differs from the last one, so a caller can skip repeats. It
// leaves m_Hidden alone; Show and Hide set that.
bool TextInput::RequestHidden(bool hidden)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_RequestedHidden == hidden)
        return false;
    m_RequestedHidden = hidden;
    return true;
}

// Turns the corner-based bounds into the centre and size that the frame is derived from. With x 10
// and width 200 the centre is 110, and GetFrame gets back to 10 by taking off half the width.
void TextInput::UpdatePosition()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Look.m_Width = m_IMBounds.width;
    m_Look.m_Height = m_IMBounds.height;
    m_CenterX = m_IMBounds.x + m_IMBounds.width * 0.5f;
    m_CenterY = m_IMBounds.y + m_IMBounds.height * 0.5f;
    Changed();
}

// Sends no event, unlike AppendText and DeleteBackward, so text set by the program is not reported
// back to the listener. A composition in progress is left as it is.
void TextInput::SetText(const qf::String& text)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Look.m_Text = text;
    Changed();
}

void TextInput::SetPlaceholder(const qf::String& prompt)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Look.m_Prompt = prompt;
    Changed();
}

void TextInput::SetTextColor(const qf::NativeColor& color)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Look.m_Color = color;
    Changed();
}

void TextInput::SetFont(std::shared_ptr<qf::IFont> font)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Look.m_Font = std::move(font);
    Changed();
}

void TextInput::SetTextInputStyle(int32_t style)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Style = style;
    m_Look.m_Style = style;
    Changed();
}

// Not part of m_Look, so there is nothing to redraw and Changed is not called. The same holds for
// auto-capitalization.
void TextInput::EnableAutoCorrect(bool enable)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_AutoCorrect = enable;
}

void TextInput::EnableAutoCapitalization(bool enable)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_AutoCapitalization = enable;
}

// At most one field has the focus. Placement is brought up to date first, so a field attached just
// before this call can take the focus; one that is unplaced, hidden or already focused is left
// alone and sends nothing.
void TextInput::Focus()
{
    SyncPlacement();
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Placed || m_Hidden || m_Look.m_Focused)
            return;
    }
    // The old field gives up the focus and reports its end before this one reports its beginning,
    // so the listener never sees two edits overlap. No m_Lock is held here, as the listener may
    // call back into either field.
    if (TextInput* other = s_TextInputFocused) {
        if (other->Resign())
            other->TextFieldDidEndEditing();
    }
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Look.m_Focused = true;
        s_TextInputFocused = this;
        Changed();
    }
    TextFieldDidBeginEditing();
}

void TextInput::Unfocus()
{
    if (Resign())
        TextFieldDidEndEditing();
}

// Returns true only to the call that actually ended the focus, which is how callers send the end
// event once. Text still being composed is dropped, not added to the field's text.
bool TextInput::Resign()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Look.m_Focused)
        return false;
    m_Look.m_Focused = false;
    m_Look.m_Marked.clear();
    if (s_TextInputFocused == this)
        s_TextInputFocused = nullptr;
    Changed();
    return true;
}

void TextInput::Show()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Hidden = false;
    Changed();
}

void TextInput::Hide()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Hidden = true;
        Changed();
    }
    // Has to wait until the lock is released, since Resign takes it again. Show does not give the
    // focus back afterwards.
    Unfocus();
}

void TextInput::InsertText(const qf::String& text)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Look.m_Focused)
            return;
        // Committing ends the composition, even with nothing to add.
        m_Look.m_Marked.clear();
        Changed();
    }
    // AppendText takes the lock itself and ignores empty text, so committing an empty string
    // clears the composition without sending a change event.
    AppendText(text);
}

// Shared by InsertText and Paste. Text is added only at the end, as the field keeps no caret
// position.
void TextInput::AppendText(const qf::String& text)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Look.m_Focused || text.empty())
            return;
        m_Look.m_Text += text;
        Changed();
    }
    TextFieldDidChange();
}

// Composed text is kept apart from m_Text and raises no event; the listener hears of it only once
// InsertText commits it.
void TextInput::SetMarkedText(const qf::String& text)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Look.m_Focused || m_Look.m_Marked == text)
        return;
    m_Look.m_Marked = text;
    Changed();
}

void TextInput::DeleteBackward()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // While composing, the input method takes the key itself.
        if (!m_Look.m_Focused || !m_Look.m_Marked.empty() || m_Look.m_Text.empty())
            return;
        // Removes one element of the string, so a letter followed by a separate combining accent
        // loses the accent first.
        m_Look.m_Text.pop_back();
        Changed();
    }
    TextFieldDidChange();
}

// Composed text does not count: with a composition but no committed text the field keeps its
// focus.
void TextInput::Return()
{
    {
        // The return key is only enabled while there is text.
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Look.m_Focused || m_Look.m_Text.empty())
            return;
    }
    Unfocus();
}

// Keeps only what comes before the first line break, so "ab", a newline and "cd" paste as "ab". A
// clipboard that starts with a line break gives an empty string, which AppendText ignores.
void TextInput::Paste(const qf::String& clipboard)
{
    size_t end = clipboard.find_first_of(L"\r\n");
    AppendText(end == qf::String::npos ? clipboard : clipboard.substr(0, end));
}

void TextInput::TextFieldDidBeginEditing()
{
    qf::ITextInputView* view = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        view = m_View;
    }
    if (view && m_Listener)
        m_Listener->OnEvent(qf::TextBeginEvent(view));
}

// View and text are copied under one lock, so the event carries the text as it stood at that
// moment, even if the field changes while the listener runs.
void TextInput::TextFieldDidChange()
{
    qf::ITextInputView* view = nullptr;
    qf::String text;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        view = m_View;
        text = m_Look.m_Text;
    }
    // Outside the lock: the listener may ask the view about itself.
    if (view && m_Listener)
        m_Listener->OnEvent(qf::TextInputEvent(view, std::move(text)));
}

// Focus and Unfocus call this only after Resign has returned true, so HasFocus is already false
// when the listener asks.
void TextInput::TextFieldDidEndEditing()
{
    qf::ITextInputView* view = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        view = m_View;
    }
    if (view && m_Listener)
        m_Listener->OnEvent(qf::TextDismissEvent(view));
}

// The right and bottom edges are excluded, so a point on the border between two touching fields
// belongs to just one. With x 10 and width 20, 10 is inside and 30 is not.
bool TextInput::ContainsPoint(float x, float y) const
{
    qf::NativeRect frame = GetFrame();
    return x >= frame.x && y >= frame.y && x < frame.x + frame.width && y < frame.y + frame.height;
}

qf::NativeRect TextInput::GetFrame() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return qf::NativeRect{m_CenterX - m_Look.m_Width * 0.5f, m_CenterY - m_Look.m_Height * 0.5f, m_Look.m_Width,
                          m_Look.m_Height};
}

// Looks for this field among the subviews of each screen's main view and returns its index there,
// or -1 when it is attached to none. The search ends with the first screen that holds it. The
// index becomes the drawing order in ForEachShown.
int32_t TextInput::SyncPlacement()
{
    int32_t index = -1;
    if (qf::Platform::IsInitialized()) {
        for (int screen = 0; screen < qf::Platform::kScreenCount && index < 0; ++screen) {
            const qf::PlatformImpl::MainView* parent = qf::PlatformImpl::Get().GetMainView(screen);
            if (!parent)
                continue;
            for (size_t i = 0; i < parent->m_Subviews.size(); ++i) {
                if (parent->m_Subviews[i].m_Handle.m_View == this)
                    index = static_cast<int32_t>(i);
            }
        }
    }
    bool placed = index >= 0;
    bool wasPlaced = false;
    {
        // The old state is read and the new one written under the same lock, so each attachment or
        // removal is acted on once. The reactions below take m_Lock themselves and must stay
        // outside this block.
        std::lock_guard<std::mutex> guard(m_Lock);
        wasPlaced = m_Placed;
        m_Placed = placed;
        m_PlaceIndex = index;
    }
    // A newly attached field picks up its bounds; one that was detached stops editing, which tells
    // the listener if it had the focus.
    if (placed && !wasPlaced)
        UpdatePosition();
    else if (!placed && wasPlaced)
        Unfocus();
    return index;
}

TextInput* TextInput::GetFocused()
{
    return s_TextInputFocused;
}

// No lock is held during a visit, because creating or destroying a field takes the list's lock.
// Fields created along the way are not in the copy and wait for the next call.
void TextInput::ForEachField(const std::function<void(TextInput&)>& visit)
{
    // A copy: a visit may create or destroy fields.
    std::vector<TextInput*> fields;
    {
        std::lock_guard<std::mutex> guard(s_TextInputFieldsLock);
        fields = s_TextInputFields;
    }
    for (TextInput* field : fields) {
        // An earlier visit's events may have let go of this field.
        {
            std::lock_guard<std::mutex> guard(s_TextInputFieldsLock);
            // Compares the pointer without following it, since the field behind it may be gone.
            if (std::find(s_TextInputFields.begin(), s_TextInputFields.end(), field) == s_TextInputFields.end())
                continue;
        }
        visit(*field);
    }
}

// The list's lock is held until the last draw returns, so `draw` must not create or destroy a
// field or call ForEachField; that would deadlock. Each field's own lock is held only while its
// state is copied, so editing can go on during drawing.
void TextInput::ForEachShown(const std::function<void(Drawn&)>& draw)
{
    std::lock_guard<std::mutex> guard(s_TextInputFieldsLock);
    std::vector<std::pair<int32_t, Drawn>> shown;
    for (TextInput* field : s_TextInputFields) {
        std::lock_guard<std::mutex> fieldGuard(field->m_Lock);
        if (field->m_Hidden || !field->m_Placed)
            continue;
        // Computed here because GetFrame would take the field's lock a second time.
        qf::NativeRect frame{field->m_CenterX - field->m_Look.m_Width * 0.5f,
                             field->m_CenterY - field->m_Look.m_Height * 0.5f, field->m_Look.m_Width,
                             field->m_Look.m_Height};
        shown.push_back({field->m_PlaceIndex, Drawn{field, field->m_Look, frame, field->m_Version}});
    }
    // Lower subview indices are drawn first, so later subviews end up on top: indices 2, 0, 1 are
    // drawn as 0, 1, 2. Fields on different screens can share an index, and the stable sort keeps
    // those in creation order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : shown)
        draw(entry.second);
}
