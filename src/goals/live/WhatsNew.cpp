// The what's-new notice built from its database and queued once per content.
#include "goals/live/WhatsNew.h"

#include "game/IAppEngine.h"
#include "goals/ui/PagedRewardNotification.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/AppSettings.h"
#include "qf/Log.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "toolkit/UILayoutFactory.h"

namespace qf::app {

namespace {

// Decides whether a notice about the current content is due, and builds it from the "data" object
// read in the constructor. ShouldShow asks the director, the data and the settings in that order;
// ShowNotification does not repeat those checks, so callers ask first. The settings are looked up
// at each use, and a missing engine gives null.
AppSettings* WhatsNewSettings()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSettings() : nullptr;
}

} // namespace

// m_Database is opened from m_Path, so the path must stay declared before it in the class. The
// newest object becomes the instance.
WhatsNew::WhatsNew(const char* path)
    : m_Path(path ? path : "")
    , m_Database(std::make_unique<serialization::Database>(m_Path))
{
    if (m_Database->IsValid())
        m_Data = m_Database->GetRoot().GetObject("data");
    s_Instance = this;
}

WhatsNew::~WhatsNew()
{
    // An older object destroyed after a newer one was made leaves the newer one in place.
    if (s_Instance == this)
        s_Instance = nullptr;
}

Symbol WhatsNew::GetName() const
{
    return HasData() ? m_Data.Get<Symbol>("name", Symbol()) : Symbol();
}

bool WhatsNew::ShouldShow() const
{
    const INotificationDirector* director = INotificationDirector::GetCurrent();
    // Only this notice's own type blocks the offer; other notices on display do not.
    if (director && director->IsDisplayingNotificationOfType(kNotificationType))
        return false;
    if (!HasData())
        return false;
    // Without settings nothing could remember the notice as seen, so it
    // would be offered on every return.
    const AppSettings* settings = WhatsNewSettings();
    return settings && settings->ShouldShowWhatsNew(GetName());
}

void WhatsNew::SkipCurrent()
{
    if (!HasData())
        return;
    if (AppSettings* settings = WhatsNewSettings())
        settings->SkipWhatsNew(GetName());
}

void WhatsNew::ShowNotification()
{
    if (!HasData())
        return;
    std::shared_ptr<PagedRewardNotification> notice =
        UILayoutFactory::CreateLayoutOfType<PagedRewardNotification>(CString(kLayout));
    if (!notice) {
        log::error.GetStream() << "What's new layout \"" << kLayout << "\" cannot be made\n";
        return;
    }
    notice->AddTexturePack(CString(kTexturePack));
    notice->RefreshTexturePacks();
    notice->SetNotificationType(kNotificationType);
    const serialization::Array items = m_Data.GetArray("items");
    for (int index = 0; index < (items.IsValid() ? items.Size() : 0); ++index) {
        const serialization::Object item = items.GetObject(index);
        notice->AddItem(item.Get<Symbol>("itemid", Symbol()), item.Get<CString>("item_layout", CString()),
                        item.Get<Symbol>("title", Symbol()), item.Get<Symbol>("description", Symbol()),
                        item.Get<CString>("thumbnail", CString()), Symbol());
    }
    // Captures the name by value instead of this object, so the right content is marked seen even
    // if this object is gone by the time the notice is removed.
    notice->SetOnRemovedAction([name = GetName()] {
        if (AppSettings* settings = WhatsNewSettings())
            settings->SeenWhatsNew(name);
    });
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->AddNotification(notice);
}

} // namespace qf::app
