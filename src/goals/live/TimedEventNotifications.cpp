// The live events' notifications: those whose trigger fired, those another
// screen asks for by identifier, and the making of the three kinds (message
// box, custom notification, paged reward notice).
#include "goals/live/TimedEventData.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "goals/ui/PagedRewardNotification.h"
#include "goals/ui/TimedEventNotification.h"
#include "notifications/INotificationDirector.h"
#include "qf/Log.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <cstring>

namespace qf::app {

namespace {

// With no current director the widget is not queued, but the caller still returns it.
void NotificationsQueue(const std::shared_ptr<NotificationWidget>& widget)
{
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->AddNotification(widget);
}

// Shows a notification: its definition, its post-conditions, a save.
std::shared_ptr<NotificationWidget> NotificationsShow(TimedEventData& events, const OverridableObject& notification)
{
    // The definition may be a reference into the library. It is resolved first, because
    // DisplayNotification picks the kind by the struct name of the object it gets.
    std::shared_ptr<NotificationWidget> shown = events.DisplayNotification(
        TimedEventData::Instantiate(notification.GetObject("definition"), events.GetUILibrary()));
    // The post-conditions are applied even when nothing could be shown and the result is null. The
    // save is asked for after them, so that it includes what they change.
    events.ApplyPostConditions(notification.GetArray("post_conditions"));
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    return shown;
}

} // namespace

void TimedEventData::ShowTriggeredNotifications()
{
    // The trigger first: a one-shot one is used up even when the other
    // conditions then fail. The size is read again on every step, in case
    // showing one reloads the data.
    // The store is asked for once for a run of inactive triggers, which
    // change nothing; once one is active, whatever follows may replace it.
    Triggers* triggers = nullptr;
    for (size_t index = 0; index < m_NotificationTriggers.size(); ++index) {
        // This reference into the list is last used for the query below, before anything runs that
        // could rebuild the list.
        const Symbol& trigger = m_NotificationTriggers[index];
        if (trigger == Symbol())
            continue;
        if (!triggers)
            triggers = &Triggers::Get();
        if (!triggers->IsTriggered(trigger, Triggers::s_empty))
            continue;
        triggers = nullptr;
        // The trigger list and the notifications share their indices, so a notification is read
        // only once its trigger has fired.
        const OverridableObject notification = GetNotification(int(index));
        if (OtherConditionsMetForNotification(notification))
            NotificationsShow(*this, notification);
    }
}

// Here the "triggered_by" name serves as a plain identifier and its trigger is not queried, so a
// one-shot survives. The first match whose conditions hold is shown and ends the search; null
// means that none did or that its widget could not be made.
std::shared_ptr<NotificationWidget> TimedEventData::ShowNotification(const Symbol& id)
{
    const int count = GetNotificationCount();
    for (int index = 0; index < count; ++index) {
        const OverridableObject notification = GetNotification(index);
        // The identifier is compared first because querying the conditions can use up one-shot
        // triggers, which must not happen for notifications nobody asked for.
        if (notification.GetSymbol("triggered_by") != id || !OtherConditionsMetForNotification(notification))
            continue;
        return NotificationsShow(*this, notification);
    }
    return nullptr;
}

bool TimedEventData::OtherConditionsMetForNotification(const OverridableObject& notification) const
{
    bool result = true;
    // A notification without this list has nothing to fail and passes.
    const OverridableArray conditions = notification.GetArray("conditional");
    for (int index = 0; index < conditions.GetSize(); ++index) {
        const OverridableObject entry = conditions.GetObject(index);
        // The trigger's state must equal "isset". An entry without "isset" therefore requires the
        // trigger to be inactive.
        const bool met = IsActive(entry.GetSymbol("trigger")) == entry.GetBase().Get<bool>("isset", false);
        if (met)
            continue;
        result = false;
        // After an ordinary failure the remaining entries are still queried, and one-shots among
        // them are used up. "break_on_fail" stops here and leaves the later ones untouched.
        if (entry.GetBase().Get<bool>("break_on_fail", false))
            break;
    }
    return result;
}

std::shared_ptr<NotificationWidget> TimedEventData::DisplayNotification(const OverridableObject& definition)
{
    // A struct name other than the three below yields null without a log entry.
    const char* kind = GetStructName(definition.GetBase());
    if (std::strcmp(kind, "MessageBox") == 0) {
        // Made and queued by the message boxes themselves.
        return MessageBox::CreateMessage(definition.GetSymbol("title"), definition.GetSymbol("message"),
                                         Symbol(SOUND_UI_GENERIC_SELECTITEM));
    }
    if (std::strcmp(kind, "CustomNotification") == 0) {
        const CString layout = definition.GetString("layout");
        std::shared_ptr<TimedEventNotification> widget =
            UILayoutFactory::CreateLayoutOfType<TimedEventNotification>(layout);
        if (!widget) {
            log::error.GetStream() << "Live event notification layout \"" << layout.c_str()
                                   << "\" cannot be made\n";
            return nullptr;
        }
        // The widget is set up before it is queued, so the director receives it complete.
        widget->Setup(definition);
        NotificationsQueue(widget);
        return widget;
    }
    if (std::strcmp(kind, "PagedRewardNotification") == 0) {
        const CString layout = definition.GetString("layout");
        std::shared_ptr<PagedRewardNotification> widget =
            UILayoutFactory::CreateLayoutOfType<PagedRewardNotification>(layout);
        if (!widget) {
            log::error.GetStream() << "Live event reward notice layout \"" << layout.c_str() << "\" cannot be made\n";
            return nullptr;
        }
        const CString pack = definition.GetString("texture_pack");
        // An empty name is passed on too. A name that is not accepted is left out, and the notice
        // is still shown without that pack.
        if (pack.empty() || TimedEventNotification::IsAcceptedTexturePack(pack))
            widget->AddTexturePack(pack);
        SetupPagedReward(widget, definition);
        NotificationsQueue(widget);
        return widget;
    }
    return nullptr;
}

void TimedEventData::SetupPagedReward(const std::shared_ptr<PagedRewardNotification>& widget,
                                      const OverridableObject& definition) const
{
    static const CString kPageLayout("christmas_ultimate_prize_content");
    // One counter runs through both lists, so the page names have no gap: three object types and
    // two listed pages become pages 0 to 4.
    int page = 0;
    // This list is read from the stored object directly, so its validity has to be tested and the
    // overrides applied by hand, unlike the two lists below.
    const serialization::Array unlocks = definition.GetBase().GetArray("object_unlocks");
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    for (int index = 0; index < (unlocks.IsValid() ? unlocks.Size() : 0); ++index) {
        const Symbol unlock = definition.ApplyOverrides(unlocks.Get<Symbol>(index, Symbol()));
        // Without a factory only the object pages are left out; the listed pages and the
        // animations still follow.
        if (!factory)
            continue;
        // One event can unlock several object types, and each of them gets its own page in the
        // order the factory returns them.
        for (const ObjectType* type :
             factory->FindObjectTypes([&unlock](const ObjectType* type) { return type->GetUnlockEvent() == unlock; }))
            widget->AddItem(PagedRewardNotification::PageName(page++), kPageLayout, type->m_Description,
                            type->m_DescriptionLong, type->m_SpecialIconPath, unlock);
    }
    const OverridableArray pages = definition.GetArray("unlocks");
    for (int index = 0; index < pages.GetSize(); ++index) {
        const OverridableObject entry = pages.GetObject(index);
        widget->AddItem(PagedRewardNotification::PageName(page++), kPageLayout, entry.GetSymbol("title"),
                        entry.GetSymbol("description"), entry.GetString("thumbnail"), entry.GetSymbol("unlock"));
    }
    const OverridableArray anims = definition.GetArray("anims");
    for (int index = 0; index < anims.GetSize(); ++index) {
        const OverridableObject entry = anims.GetObject(index);
        // The node name is read as stored, without overrides or arguments, while the animation
        // name goes through both.
        TimedEventNotification::StartNodeAnimation(widget.get(), entry.GetBase().Get<CString>("node", CString()),
                                                   entry.GetSymbol("anim"));
    }
}

void TimedEventData::CustomizeNode(LayoutWidget* widget, const OverridableObject& definition)
{
    if (widget)
        TimedEventNotification::CustomizeNode(widget, definition);
}

} // namespace qf::app
