// The web view bridge, its factory, and file URLs for virtual paths.
#include "platform/linux/host/WebViewBridge.h"

#include "qf/IFileSystem.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"

#include <cctype>

namespace qf {

namespace {

// Everything but the unreserved characters and the separator is escaped, so
// that the URL holds no space, control character or non-ASCII byte.
CString EscapePath(const CString& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    CString out;
    for (char c : path) {
        // isalnum is undefined for negative values other than EOF, and a negative char would index
        // kHex out of bounds.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // High four bits first: the byte 0xC3 gives 'C' then '3', so "%C3".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

} // namespace

std::shared_ptr<IWebView> WebViewBridge::Create()
{
    const PlatformSettings& settings = PlatformSettings::Get();
    auto view = std::make_shared<PlatQFWebView>(settings.m_ScreenWidth, settings.m_ScreenHeight);
    return std::make_shared<WebViewBridge>(std::move(view));
}

WebViewBridge::WebViewBridge(std::shared_ptr<PlatQFWebView> view) : ViewUIViewBridge(std::move(view))
{
}

void WebViewBridge::SetURL(const String& url)
{
    PostURL(StringToCString(url));
}

// A path without a file URL still posts an empty one, so the panel gets the request and the visit
// can end.
void WebViewBridge::SetFile(const CString& path)
{
    PostURL(PathToURL(path));
}

bool WebViewBridge::IsDone()
{
    return GetView()->IsDone();
}

void WebViewBridge::PostURL(const CString& url)
{
    // The task holds its own reference and its own copy of the URL, so a queued request outlives
    // the bridge and the caller's string.
    std::shared_ptr<PlatQFWebView> view = GetViewPointer();
    Platform::RunOnMainThread([view, url] { view->SetURL(url); }, false);
}

CString WebViewBridge::PathToURL(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return CString();
    std::shared_ptr<IFileSystem> fileSystem;
    const CString nativePath = vfs->GetFileSystemPath(path, fileSystem);
    if (!fileSystem || fileSystem.get() != Platform::GetFileSystem().get() || nativePath.empty() ||
        nativePath[0] != '/')
        return CString();
    return "file://" + EscapePath(nativePath);
}

} // namespace qf
