// The web page panel: pages go to the platform's URL opener, which starts
// the desktop's browser or, without a display, logs the page.
#include "platform/linux/host/PlatQFWebView.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"

PlatQFWebView::PlatQFWebView(int32_t width, int32_t height) : m_FrameWidth(0), m_FrameHeight(0)
{
    SetFrameSize(width, height);
}

void PlatQFWebView::SetFrameSize(int32_t width, int32_t height)
{
    m_FrameWidth = width < 0 ? 0 : width;
    m_FrameHeight = height < 0 ? 0 : height;
}

void PlatQFWebView::SetURL(const qf::CString& url)
{
    m_Done = false;
    qf::Platform* platform = qf::Platform::GetPlatform();
    if (url.empty() || !platform) {
        qf::log::info.GetStream() << "PlatQFWebView: no page to show\n";
    } else {
        // The platform refuses (and logs) anything but http, https and file.
        platform->OpenURL(qf::StringFromCString(url));
        ++m_PagesShown;
    }
    m_Done = true;
}
