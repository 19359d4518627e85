// The live event's custom notification and the layout customization that
// restyles it and the screens a running event decorates.
#include "goals/ui/TimedEventNotification.h"

#include "game/Time.h"
#include "goals/ITimedEventData.h"
#include "qf/Log.h"
#include "qf/PointerEvent.h"
#include "social/FacebookShare.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace qf::app {

namespace {

// Every "{n}" of `text` becomes `value`.
void EventReplaceAll(String& text, const wchar_t* pattern, const String& value)
{
    const size_t length = std::wcslen(pattern);
    size_t at = 0;
    while ((at = text.find(pattern, at)) != String::npos) {
        text.replace(at, length, value);
        // Searching goes on behind the inserted value, so a value that itself contains the pattern
        // is not expanded again. Replacing "{0}" by a text with "{0}" in it would otherwise never
        // end.
        at += value.size();
    }
}

String EventLocalized(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// Argument `index` of a "format_args" object: the localised text of
// "argN_id" whenever the object has that field, even empty, else "argN" as
// written.
String EventFormatArgument(const OverridableObject& args, int index)
{
    // For index 1 the keys tried are "arg1_id" and then "arg1".
    const std::string idKey = "arg" + std::to_string(index) + "_id";
    if (args.GetBase().HasField(idKey.c_str()))
        return EventLocalized(args.GetSymbol(idKey.c_str()));
    const std::string plainKey = "arg" + std::to_string(index);
    return StringFromCString(args.GetString(plainKey.c_str()));
}

// The texts of the "{id}" pieces of a "[" list, joined by two line feeds.
String EventJoinedList(const char* text)
{
    String result;
    const char* cursor = text;
    while ((cursor = std::strchr(cursor, '{')) != nullptr) {
        ++cursor;
        // A last piece without its closing brace takes the rest of the string as its id, and the
        // loop then stops. "[{A}{B" therefore gives the texts of A and B, and characters between
        // the pieces are ignored.
        const char* end = std::strchr(cursor, '}');
        const std::string id = end ? std::string(cursor, end) : std::string(cursor);
        // The separator depends on the text gathered so far, not on the piece's position, so
        // leading pieces with an empty text leave no blank lines at the top.
        if (!result.empty())
            result += L"\n\n";
        result += EventLocalized(Symbol(id.c_str()));
        if (!end)
            break;
        cursor = end + 1;
    }
    return result;
}

void EventSetThumbnail(LayoutWidget* widget, const CString& node, const CString& image)
{
    // With an empty image the thumbnail is left as the layout made it, icon and visibility
    // included; only a real image also makes the node visible.
    std::shared_ptr<Thumbnail> thumbnail = widget->GetCastNode<Thumbnail>(node);
    if (!thumbnail || image.empty())
        return;
    thumbnail->SetFlags(1);
    thumbnail->SetIcon(image);
    thumbnail->SetVisible(true);
}

// Builds the time text first and then puts it into the format, so one localised sentence can hold
// the countdown at any place.
void EventWriteTimer(LayoutWidget* widget, const OverridableObject& timer)
{
    const int seconds = [&timer] {
        ITimedEventData* events = ITimedEventData::GetCurrent();
        // Without current event data the countdown is written as zero seconds instead of being
        // skipped.
        return events ? events->GetTimeRemainingForEvent(timer.GetSymbol("eventid")) : 0;
    }();
    const Symbol formatId = timer.GetSymbol("format");
    String format = formatId == Symbol() ? String(L"{0}") : EventLocalized(formatId);
    String time;
    const StringHelper& strings = StringHelper::GetInstance();
    if (timer.GetSymbol("hms_format") == Symbol(FORMAT_TIMER_HMS))
        time = strings.TimerStringHMS(seconds, timer.GetBase().Get<int32_t>("hms_day_limit", 0));
    // Reached both when another time format was asked for and when the HMS formatter returned an
    // empty string, so the two-denomination form is the fallback for either.
    if (time.empty())
        time = strings.TimerStringLimitedHighestDenominations(seconds, 2);
    EventReplaceAll(format, L"{0}", time);
    widget->SetStringValue(timer.GetString("node"), format);
}

// Picks one of three ways to write a text: with "format_args" the localised text has its
// placeholders filled, a text that begins with "[" is treated as a list of ids, and anything else
// is passed to the widget as a single string id.
void EventWriteText(LayoutWidget* widget, const OverridableObject& entry)
{
    const CString node = entry.GetBase().Get<CString>("node", CString());
    const OverridableObject args = entry.GetObject("format_args");
    if (args.IsValid()) {
        String text = EventLocalized(entry.GetSymbol("text"));
        EventReplaceAll(text, L"{0}", EventFormatArgument(args, 0));
        // Runs on the result of the first replacement, so a "{1}" inside argument 0 is filled as
        // well.
        EventReplaceAll(text, L"{1}", EventFormatArgument(args, 1));
        widget->SetStringValue(node, text);
        return;
    }
    const Symbol text = entry.GetSymbol("text");
    // The symbol is compared with the empty one first; only then is its first character looked at
    // to tell a list from a plain id.
    if (text != Symbol() && text.c_str()[0] == '[')
        widget->SetStringValue(node, EventJoinedList(text.c_str()));
    else
        widget->SetStringID(node, text);
}

void EventWireSharing(LayoutWidget* widget, const OverridableObject& sharing)
{
    String text = EventLocalized(sharing.GetSymbol("fb_caption"));
    // "{0}" stays for the share function to fill.
    EventReplaceAll(text, L"{1}", EventFormatArgument(sharing.GetObject("format_args"), 1));
    const CString icon = sharing.GetString("fb_icon");
    const CString context = sharing.GetString("telemetry_context");
    // The handler holds its own copies of the caption, icon and context, since it runs on a later
    // press, when this function's locals are gone.
    widget->SetMethodForButton(
        sharing.GetBase().Get<CString>("node", CString()),
        [text, icon, context](const UIButton*, uint32_t) {
            ShareFacebookPost(text, icon, FacebookShareTelemetryCallback(context));
        },
        Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
}

} // namespace

TimedEventNotification::TimedEventNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, 0, kNotificationFlags)
{
}

TimedEventNotification::~TimedEventNotification() = default;

bool TimedEventNotification::IsAcceptedTexturePack(const CString& pack)
{
    const std::string_view path(pack.c_str(), pack.size());
    // The prefix must stand at the very start, so an empty path or "published/a" fails.
    // "/published/a/../b" has the right prefix but fails on the "..", and a single ":" anywhere is
    // enough to refuse.
    const bool accepted = path.starts_with("/published/") && path.find("..") == std::string_view::npos &&
                          path.find('@') == std::string_view::npos && path.find("://") == std::string_view::npos &&
                          path.find(':') == std::string_view::npos;
    if (!accepted)
        log::error.GetStream() << "Live event texture pack refused: \"" << pack.c_str() << "\"\n";
    return accepted;
}

void TimedEventNotification::Setup(const OverridableObject& definition)
{
    const CString pack = definition.GetString("texture_pack");
    // The empty check comes first, so a definition that names no pack does not log a refusal. A
    // refused pack is only left out; the rest of the notice is still set up.
    if (!pack.empty() && IsAcceptedTexturePack(pack)) {
        AddTexturePack(pack);
        RefreshTexturePacks();
    }

    // The notice can be closed in one of two ways: a named button gets the close handler, or,
    // without a name, OnEvent closes it on a tap.
    const CString closeButton = definition.GetString("close_button");
    if (closeButton.empty())
        m_TapToClose = true;
    else
        SetMethodForButton(closeButton, [this](const UIButton*, uint32_t) { CloseNotification(); }, Symbol());

    const OverridableArray buttons = definition.GetArray("buttons");
    for (int index = 0; index < buttons.GetSize(); ++index) {
        const OverridableObject button = buttons.GetObject(index);
        const CString node = button.GetBase().Get<CString>("node", CString());
        // Buttons whose node the layout lacks are passed over, so one definition entry that does
        // not match does not stop the others.
        if (std::shared_ptr<UIButton> found = GetCastNodeNoCreate<UIButton>(node)) {
            // The definition and the button are captured by value, because both the loop's local
            // and the caller's reference may be gone when the press arrives.
            SetMethodForButton(
                found,
                [this, definition, button](const UIButton*, uint32_t) { CustomButtonPressed(definition, button); },
                Symbol());
        }
    }

    const Symbol sound = definition.GetSymbol("sound");
    if (sound != Symbol())
        SetDisplaySound(sound, definition.GetBase().Get<bool>("soundMutesMusic", false));

    CustomizeNode(this, definition.GetObject("root_node"));
}

void TimedEventNotification::CustomButtonPressed(const OverridableObject& definition, const OverridableObject& button)
{
    // The post conditions run before the close and before the next notification is requested, so
    // whatever they change is already in place for both. Without event data the button can still
    // close the dialog, but shows nothing.
    ITimedEventData* events = ITimedEventData::GetCurrent();
    if (events)
        events->ApplyPostConditions(button.GetArray("post_conditions"));
    if (button.GetBase().Get<bool>("close_dialog", false))
        CloseNotification();
    const Symbol id = button.GetSymbol("show_notification");
    if (id == Symbol() || !events)
        return;
    std::shared_ptr<NotificationWidget> shown = events->ShowNotification(id);
    if (shown && button.GetBase().Get<bool>("reopen_on_close", false)) {
        // Captures a copy of the definition and not this object, which may already be closed when
        // the shown notification is removed. The event data is fetched again for the same reason:
        // the pointer held now may no longer be the current one.
        shown->SetOnRemovedAction([definition] {
            if (ITimedEventData* current = ITimedEventData::GetCurrent())
                current->DisplayNotification(definition);
        });
    }
}

bool TimedEventNotification::OnEvent(const Event& event)
{
    // Pointers are tracked only when the definition named no close button. The base class gets the
    // event in either case.
    if (m_TapToClose) {
        switch (event.m_Type) {
        case EventPointerPress:
            OnPointerPressed(static_cast<const PointerEvent&>(event));
            break;
        case EventPointerCancel:
            OnPointerCancelled(static_cast<const PointerEvent&>(event));
            break;
        case EventPointerRelease:
            OnPointerReleased(static_cast<const PointerEvent&>(event));
            break;
        default:
            break;
        }
    }
    return NotificationWidget::OnEvent(event);
}

void TimedEventNotification::OnPointerPressed(const PointerEvent& event)
{
    // -1 means that no pointer is being tracked. The first press is kept until its own release or
    // cancel, so a second finger cannot take over.
    if (m_PressedPointer == -1)
        m_PressedPointer = event.m_Pointer;
}

void TimedEventNotification::OnPointerCancelled(const PointerEvent& event)
{
    if (m_PressedPointer == event.m_Pointer)
        m_PressedPointer = -1;
}

void TimedEventNotification::OnPointerReleased(const PointerEvent& event)
{
    // Only the tracked pointer closes the notice. If pointer 0 goes down and pointer 1 then taps,
    // nothing happens until pointer 0 is released.
    if (m_PressedPointer != event.m_Pointer)
        return;
    m_PressedPointer = -1;
    CloseNotification();
}

void TimedEventNotification::StartNodeAnimation(LayoutWidget* widget, const CString& node, const Symbol& anim)
{
    if (scene2d_new::NodePtr found = widget->GetCastNodeNoCreate<scene2d_new::Node>(node))
        found->SetAnimation(anim.GetSymbol(), 0.0f, false, 1.0f);
}

void TimedEventNotification::CustomizeNode(LayoutWidget* widget, const OverridableObject& customization)
{
    CustomizeNodeAtDepth(widget, customization, 0);
}

void TimedEventNotification::CustomizeNodeAtDepth(LayoutWidget* widget, const OverridableObject& customization,
                                                  int depth)
{
    // Being customized is enough to show a widget, even with an empty customization. This also
    // holds for each child reached by the recursion below.
    widget->SetVisible(true);

    EventSetThumbnail(widget, CString("THUMBNAIL"), customization.GetString("thumbnail"));
    const serialization::Object& base = customization.GetBase();
    const serialization::Array thumbnails = base.GetArray("thumbnails");
    // An invalid array, as when the field is absent, counts as zero entries, so its size is not
    // asked for.
    for (int index = 0; index < (thumbnails.IsValid() ? thumbnails.Size() : 0); ++index) {
        const serialization::Object entry = thumbnails.GetObject(index);
        EventSetThumbnail(widget, entry.Get<CString>("node", CString()), entry.Get<CString>("image", CString()));
    }

    const OverridableObject timer = customization.GetObject("event_timer");
    // Remaining time is not computed while the server's time is awaited; the timer node then keeps
    // the text it had.
    if (timer.IsValid() && !Time::Get().IsWaitingForServer())
        EventWriteTimer(widget, timer);

    const OverridableArray texts = customization.GetArray("text");
    for (int index = 0; index < texts.GetSize(); ++index)
        EventWriteText(widget, texts.GetObject(index));

    const OverridableArray anims = customization.GetArray("anims");
    for (int index = 0; index < anims.GetSize(); ++index) {
        const OverridableObject entry = anims.GetObject(index);
        StartNodeAnimation(widget, entry.GetBase().Get<CString>("node", CString()), entry.GetSymbol("anim"));
    }

    // Applied before the children, which each start by making themselves visible, so a child entry
    // has the last word over a "visible": false given here for the same node.
    const serialization::Array visibility = base.GetArray("visibility");
    for (int index = 0; index < (visibility.IsValid() ? visibility.Size() : 0); ++index) {
        const serialization::Object entry = visibility.GetObject(index);
        widget->SetNodeVisibility(entry.Get<CString>("node", CString()), entry.Get<bool>("visible", false));
    }

    const OverridableArray children = customization.GetArray("children");
    // The root is depth 0, so with a limit of 16 the deepest level customized is 15. At that level
    // only the children are dropped and logged; its sharing and "hax" entries are still applied.
    if (depth + 1 < kMaxCustomizationDepth) {
        for (int index = 0; index < children.GetSize(); ++index) {
            const OverridableObject entry = children.GetObject(index);
            const CString node = entry.GetBase().Get<CString>("node", CString());
            if (std::shared_ptr<LayoutWidget> child = widget->GetCastNodeNoCreate<LayoutWidget>(node))
                CustomizeNodeAtDepth(child.get(), entry, depth + 1);
        }
    } else if (children.GetSize() > 0) {
        log::error.GetStream() << "Live event customization nested too deeply; inner children skipped\n";
    }

    const OverridableObject sharing = customization.GetObject("sharing");
    if (sharing.IsValid())
        EventWireSharing(widget, sharing);

    const OverridableArray hax = customization.GetArray("hax");
    for (int index = 0; index < hax.GetSize(); ++index) {
        const OverridableObject entry = hax.GetObject(index);
        ApplyHax(widget, entry.GetSymbol("haxid"), entry.GetObject("extra"));
    }
}

void TimedEventNotification::ApplyHax(LayoutWidget* widget, const Symbol& id, const OverridableObject& extra)
{
    if (id != Symbol("XMAS_PROGRESS"))
        return;
    int steps = 0;
    // A missing or non-numeric "progress" counts as zero steps, whatever the failed conversion
    // left in the variable.
    if (!StringHelper::TryStringToInt(extra.GetString("progress").c_str(), steps))
        steps = 0;
    // One step is a twelfth of the bar: 3 steps give 0.25 and 12 give 1. The percent text and the
    // bar share this value so that they agree.
    const float fraction = float(steps) * (1.0f / 12.0f);
    widget->SetStringValue("PERCENT", StringHelper::GetInstance().FloatToPercentString(fraction));
    if (std::shared_ptr<ProgressBar> bar = widget->GetCastNode<ProgressBar>(CString("PROGRESS")))
        bar->SetProgress(fraction);
}

} // namespace qf::app
