// What the content calls (banners, tickers, messages, thumbnails, the push
// token, revoked items) set for their requests, and the request builder
// reads. Main thread only.
#pragma once

#include <string>

namespace zorb {

struct ContentRequestSettings {
    int m_iBannerType = 0;
    int m_iTickerType = 0;
    int m_iMaxTickers = 0;
    int m_iMessageType = 0;
    int m_iThumbsType = 0;
    // Whether a fetched server message is shown by the SDK (true) or handed
    // to the caller with event 28 (false).
    bool mIAMToShow = false;
    // The push token's text: the token's bytes in hexadecimal, in angle
    // brackets, four bytes a group.
    std::string tempDevToken;
    std::string confirmRevokedList;
    std::string currency;
};
ContentRequestSettings& contentRequestSettings();

} // namespace zorb
