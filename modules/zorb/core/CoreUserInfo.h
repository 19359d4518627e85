// The core's persisted user info. The request engine archives it in the
// products archive and keeps its server messages.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

struct CoreUserInfo {
    std::string m_UserName;
    std::string m_Email;
    std::string m_Password;
    // Dates are seconds since 1970 (UTC); 0 when none is known.
    double m_DOB = 0;
    Value::Bytes m_DeviceToken;
    double m_ListLastUpdatedTime = 0;
    std::string m_Country;
    std::string m_BundleId;
    bool m_bMarketOpt = false;
    bool m_bUserRegistered = false;
    Value m_ExcludedMessageIds;
    std::string m_VNUID;
    // -1, 0 and 9879 mean no hardware id is known.
    int m_iHWID = -1;
    int m_iAppSellId = 0;
    int m_iAppProdId = 0;
    int m_iPVQId = 0;
    std::string m_LangCode;
    std::string m_AppVersion;
    std::string m_DeviceId;
    std::string m_RuckusGameCode;
    std::string m_FacebookAppId;
    Value m_TrackingData;
    // Event type to its count.
    Value m_EventsCounter;
    Value m_DisabledEvents;
    Value m_Messages;
    bool m_bUserLoggingDisabled = false;
    bool m_bAppLoggingDisabled = false;
    double m_ItemsLastUpdatedTime = 0;
};

// The process's user info (`mtxUserInfo`).
CoreUserInfo& mtxUserInfo();

} // namespace zorb
