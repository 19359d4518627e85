// One HTTP exchange of the more-games panel (its guest login, its images):
// sent on a thread of its own so the main thread never waits for the
// service, and answered on the main thread. Only https, or plain http to
// the loopback address, is sent; no redirect is followed.
#pragma once

#include <functional>
#include <string>

namespace zorb {

struct PanelAnswer {
    // The exchange completed (any status); false: the connection failed.
    bool m_Completed = false;
    int m_Status = 0;
    std::string m_Body;
    // Why the connection failed.
    std::string m_Error;
};

// An answer's body may not grow past this: a larger one fails.
inline constexpr size_t kMaxPanelAnswerBytes = size_t(16) << 20;

// Sends `method` ("GET" or "POST", with `body`) to `url`, giving up after
// `timeoutSeconds`; `done` runs later on the main thread, never within the
// call. A refused address fails the same way, with its reason.
void SendPanelRequest(const std::string& url, const std::string& method, const std::string& body,
                      long timeoutSeconds, std::function<void(const PanelAnswer&)> done);

} // namespace zorb
