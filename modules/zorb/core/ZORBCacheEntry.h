// One cached value with the time it was last updated, as the SDK's caches
// keep their values (the server's switches among them), and its archive
// form: keyed, under "updateTimeStamp" and "data"; or without keys, the two
// in that order.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

struct ZORBCacheEntry {
    // Seconds since 1970 (UTC); nothing until set.
    std::optional<double> mUpdateTimeStamp;
    std::optional<Value> mData;

    const std::optional<Value>& getMData() const { return mData; }
    void setMData(std::optional<Value> data) { mData = std::move(data); }
    const std::optional<double>& getMUpdateTimeStamp() const { return mUpdateTimeStamp; }
    void setMUpdateTimeStamp(std::optional<double> stamp) { mUpdateTimeStamp = stamp; }

    // Keyed: a dictionary without the fields that are unset. Without keys: an
    // array of the two, each an array of its type code "@" and its value
    // (nothing for an unset field).
    Value encodeWithCoder(bool keyed) const;
    // Either form; anything else, a time stamp that is not a number among
    // it, reads as unset.
    static ZORBCacheEntry initWithCoder(const Value& archived);
    // "TimeStamp(%@) Data(%@)", the time in UTC "YYYYMMdd_HHmmss".
    std::string description() const;
};

} // namespace zorb
