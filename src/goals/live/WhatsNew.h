// The "What's new" items: made by the application from its data file; the
// scene shows the current item's notification when it should, or skips it.
// The notification itself comes with the notifications work; until then the
// item is only no longer due.
#pragma once

#include "qf/String.h"

namespace qf::app {

class WhatsNew {
public:
    explicit WhatsNew(const char* path) : m_Path(path ? path : "") { s_Instance = this; }
    virtual ~WhatsNew()
    {
        if (s_Instance == this)
            s_Instance = nullptr;
    }
    WhatsNew(const WhatsNew&) = delete;
    WhatsNew& operator=(const WhatsNew&) = delete;

    // The one the application made; null before.
    static WhatsNew* GetInstance() { return s_Instance; }

    const CString& GetPath() const { return m_Path; }
    bool ShouldShow() const { return m_ShouldShow; }
    void SetShouldShow(bool shouldShow) { m_ShouldShow = shouldShow; }
    // Shows the current item; it is then no longer due.
    virtual void ShowNotification() { m_ShouldShow = false; }
    // Passes over the current item without showing it.
    virtual void SkipCurrent() { m_ShouldShow = false; }

private:
    static inline WhatsNew* s_Instance = nullptr;
    CString m_Path;
    bool m_ShouldShow = false;
};

} // namespace qf::app
