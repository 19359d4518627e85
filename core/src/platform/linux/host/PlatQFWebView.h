// The host's web page panel. A desktop shows pages in its own browser, so
// the panel hands each page to the browser (headless: logs it) and the visit
// is over as soon as the page has been handed over. Runs on the main thread,
// except IsDone, which any thread may ask.
#pragma once

#include "qf/String.h"

#include <atomic>
#include <cstdint>

namespace qf {
class IEventListener;
}

class PlatQFWebView {
public:
    // A panel with the given frame in points.
    PlatQFWebView(int32_t width, int32_t height);

    int32_t GetFrameWidth() const { return m_FrameWidth; }
    int32_t GetFrameHeight() const { return m_FrameHeight; }
    void SetFrameSize(int32_t width, int32_t height);
    // The panel takes no engine input.
    qf::IEventListener* GetListener() const { return nullptr; }

    // Hands the page at `url` to the browser; an empty URL is no page. Either
    // way the visit is then over, since nothing stays on screen to leave.
    void SetURL(const qf::CString& url);
    bool IsDone() const { return m_Done.load(); }
    // How many pages were handed over.
    int32_t GetPagesShown() const { return m_PagesShown.load(); }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_PagesShown{0};
    int32_t m_FrameWidth;
    int32_t m_FrameHeight;
};
