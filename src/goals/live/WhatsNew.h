// The what's-new notice: a paged notice listing the new items of the current
// content, read from its database at start-up. It is offered once per
// content name; the settings remember which names were seen or skipped.
#pragma once

#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class WhatsNew {
public:
    // The paged notice's own type: while one shows, no other is offered.
    static constexpr int32_t kNotificationType = 31;
    static constexpr const char* kLayout = "_whats_new";
    static constexpr const char* kTexturePack = "/published/texturepacks_ui/whats_new.m3g";

    // Opens the database at `path` and keeps its "data" object; a database
    // that does not open, or has no "data", leaves nothing to show.
    explicit WhatsNew(const char* path);
    virtual ~WhatsNew();
    WhatsNew(const WhatsNew&) = delete;
    WhatsNew& operator=(const WhatsNew&) = delete;

    // The one the application made; null before.
    static WhatsNew* GetInstance() { return s_Instance; }

    const CString& GetPath() const { return m_Path; }
    bool HasData() const { return m_Data.IsValid(); }
    // The identity of this content ("name"); empty without data.
    Symbol GetName() const;

    // Whether the notice should be offered now: never while one shows, never
    // without data or settings, else as the settings remember the name.
    virtual bool ShouldShow() const;
    // Builds the notice with one page per item and queues it; its removal
    // marks the content seen.
    virtual void ShowNotification();
    // Marks the current content skipped.
    virtual void SkipCurrent();

private:
    static inline WhatsNew* s_Instance = nullptr;
    CString m_Path;
    std::unique_ptr<serialization::Database> m_Database;
    serialization::Object m_Data;
};

} // namespace qf::app
