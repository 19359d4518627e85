// The text field's bridge and the host's factory of the engine's text fields.
#include "platform/linux/host/TextInputViewBridge.h"

#include "platform/linux/host/Conversions.h"
#include "qf/MainThreadFutureQueue.h"
#include "qf/scene2dnew/FontUIFont.h"

namespace qf {

namespace {

// In points; used for the default font when the game's font is not a platform font.
constexpr float kTextInputDefaultFontSize = 12.0f;

} // namespace

TextInputViewBridge::TextInputViewBridge(std::shared_ptr<TextInput> view)
    : ViewUIViewBridge(std::move(view))
{
}

// Posted work shares ownership of the field, so the field can live on after its bridge. Clearing
// its plain pointer here stops it from naming a dead bridge in an event.
TextInputViewBridge::~TextInputViewBridge()
{
    GetView()->SetTextInputView(nullptr);
}

// Unlike the setters below, this calls the field directly instead of posting, so GetBounds answers
// the new bounds at once.
void TextInputViewBridge::SetBounds(BaseRectangle<int> bounds)
{
    GetView()->SetIMBounds(RectangleToCGRect(bounds));
}

BaseRectangle<int> TextInputViewBridge::GetBounds()
{
    return RectangleFromCGRect(GetView()->GetIMBounds());
}

void TextInputViewBridge::SetPrompt(const String& prompt)
{
    // The copy lets GetPrompt answer before the main thread has run the work. The lambda captures
    // the string by value because the caller's reference may be gone by then.
    m_Prompt = prompt;
    Post([prompt](TextInput& view) { view.SetPlaceholder(prompt); });
}

void TextInputViewBridge::SetText(const String& text)
{
    // Holds what the game last set, not what the player types; typed text reaches the game through
    // events only.
    m_Text = text;
    Post([text](TextInput& view) { view.SetText(text); });
}

void TextInputViewBridge::SetTextColor(Color color)
{
    m_TextColor = color;
    Post([color = ColorToUIColor(color)](TextInput& view) { view.SetTextColor(color); });
}

// The cast gives null both for a font of another kind and for no font at all, so both end at the
// default.
std::shared_ptr<IFont> TextInputViewBridge::PlatformFontFor(const std::shared_ptr<IFont>& font)
{
    if (std::dynamic_pointer_cast<FontUIFont>(font))
        return font;
    return IFont::CreateDefaultFont(kTextInputDefaultFontSize);
}

void TextInputViewBridge::SetFont(std::shared_ptr<IFont> font)
{
    // GetFont answers the font the game gave, even when the field draws with the default in its
    // place.
    m_Font = font;
    Post([platformFont = PlatformFontFor(font)](TextInput& view) { view.SetFont(platformFont); });
}

void TextInputViewBridge::SetStyle(TextInputStyle style)
{
    m_Style = style;
    Post([style](TextInput& view) { view.SetTextInputStyle(style); });
}

void TextInputViewBridge::EnableAutoCorrect(bool enable)
{
    Post([enable](TextInput& view) { view.EnableAutoCorrect(enable); });
}

void TextInputViewBridge::EnableAutoCapitalization(bool enable)
{
    Post([enable](TextInput& view) { view.EnableAutoCapitalization(enable); });
}

void TextInputViewBridge::Focus()
{
    Post([](TextInput& view) { view.Focus(); });
}

void TextInputViewBridge::Unfocus()
{
    Post([](TextInput& view) { view.Unfocus(); });
}

// Asks the field itself, so after a Focus posted from another thread this can stay false until the
// main thread has run it.
bool TextInputViewBridge::HasFocus()
{
    return GetView()->HasFocus();
}

void TextInputViewBridge::SetVisible(bool visible)
{
    // Compared with where the posted shows and hides leave the field, so
    // that a hide and a show posted together end shown.
    if (!GetView()->RequestHidden(!visible))
        return;
    if (visible)
        Post([](TextInput& view) { view.Show(); });
    else
        Post([](TextInput& view) { view.Hide(); });
}

bool TextInputViewBridge::IsVisible()
{
    return !GetView()->IsHidden();
}

std::shared_ptr<ITextInputView> TextInputViewBridge::Create(IEventListener* listener, BaseRectangle<int> bounds)
{
    // The lambda may write to this local by reference only because RunWaitUntilDone returns after
    // the work has run.
    std::shared_ptr<ITextInputView> result;
    MainThreadFutureQueue queue;
    queue.RunWaitUntilDone([&result, listener, bounds] {
        auto view = std::make_shared<TextInput>(listener, RectangleToCGRect(bounds));
        // Until the game gives it one, the field shows the default font.
        view->SetFont(TextInputViewBridge::PlatformFontFor(nullptr));
        auto bridge = std::make_shared<TextInputViewBridge>(view);
        // The field gets a plain pointer, not ownership; the bridge owns the field and clears the
        // pointer in its destructor.
        view->SetTextInputView(bridge.get());
        result = std::move(bridge);
    });
    return result;
}

} // namespace qf
