// The identity service's record that a user owns a product, as its
// entitlement answers carry it, and the answer of the entitlement request
// turned into those records.
#pragma once

#include "zorb/core/Value.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

struct ZORBNodusEntitlement {
    std::string entitlementId;
    std::string version;
    std::string nodusProductId;
    std::optional<std::time_t> grantDate;
    std::optional<std::time_t> terminationDate;
    bool managedLifeCycle = false;
    std::string status;
    int32_t useCount = 0;
    bool isConsumable = false;
    std::string productCatalog;
    std::string entitlementTag;
    std::string statusReasonCode;
    std::string groupName;
    std::string entitlementSource;
    std::string entitlementType;
    std::string projectId;

    // Every field from the server's keys ("productId", "managedLifecycle");
    // a date of another form than "yyyy-MM-ddTHH:mmZ" gives none, and
    // "useCount" keeps the low 32 bits of its 64-bit reading.
    static ZORBNodusEntitlement initWithNodusDictionary(const Value& server);

    // Keyed archives, under the archive's keys ("nodusProductId",
    // "managedLifeCycle"); dates as seconds since 1970, absent when none.
    Value encodeWithCoder() const;
    static ZORBNodusEntitlement initWithCoder(const Value& archived);
    // Sequential archives: the sixteen values in the record's order.
    Value encodeSequential() const;
    // False for anything but sixteen values of the record's kinds.
    static bool initSequential(const Value& archived, ZORBNodusEntitlement& out);

    // One line for logs: the ids, group, tag and grant date.
    std::string description() const;

    bool operator==(const ZORBNodusEntitlement&) const = default;
};

// The entitlement request's answer: event 62 with the records, in the
// answer's order, and {"resultCode": "0"}; or event 63 with the core's error
// dictionary ("-1015") when "entitlements" is neither a list nor one object.
struct NodusEntitlementsAnswer {
    int m_Event = 0;
    std::vector<ZORBNodusEntitlement> m_Entitlements;
    Value m_Result;
};
NodusEntitlementsAnswer GetNodusEntitlementsFromAnswer(const Value& answer);

} // namespace zorb
