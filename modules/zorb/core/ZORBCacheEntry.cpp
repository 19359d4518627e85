/*
 * Turns a cache entry into an archive value and back, and into a line of text. The two archive
 * forms share the helpers that validate fields on reading, so a field that is absent or malformed
 * ends up unset in either form without an error being reported.
 */
#include "zorb/core/ZORBCacheEntry.h"

#include "zorb/core/CoreRoutines.h"

#include <cmath>
#include <ctime>

namespace zorb {

namespace {

constexpr const char* kObjectCode = "@";

Value Coded(const Value& value)
{
    Value coded = Value::MakeArray();
    coded.Append(Value::MakeText(kObjectCode));
    coded.Append(value);
    return coded;
}

// The value of a keyless field, nothing for a field of another form.
const Value* Decoded(const Value* coded)
{
    // Null is expected here and passed on, so the readers below can take a failed lookup directly.
    if (!coded || coded->Size() != 2 || !coded->At(0)->IsText() || coded->At(0)->AsText() != kObjectCode)
        return nullptr;
    return coded->At(1);
}

std::optional<double> StampOf(const Value* value)
{
    if (!value || !value->IsNumber() || !std::isfinite(value->AsNumber()))
        return std::nullopt;
    return value->AsNumber();
}

// A null value reads as unset, so an entry whose data is set to null does not come back as set.
std::optional<Value> DataOf(const Value* value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    return *value;
}

} // namespace

Value ZORBCacheEntry::encodeWithCoder(bool keyed) const
{
    if (keyed) {
        Value archived = Value::MakeDictionary();
        if (mUpdateTimeStamp)
            archived.SetNumber("updateTimeStamp", *mUpdateTimeStamp);
        if (mData)
            archived.Set("data", *mData);
        return archived;
    }
    // Fields are told apart by position here, so an unset one still takes its slot: a stamp of 5
    // without data gives [["@", 5], ["@", null]].
    Value archived = Value::MakeArray();
    archived.Append(Coded(mUpdateTimeStamp ? Value::MakeNumber(*mUpdateTimeStamp) : Value()));
    archived.Append(Coded(mData ? *mData : Value()));
    return archived;
}

ZORBCacheEntry ZORBCacheEntry::initWithCoder(const Value& archived)
{
    ZORBCacheEntry entry;
    if (archived.IsDictionary()) {
        entry.mUpdateTimeStamp = StampOf(archived.Find("updateTimeStamp"));
        entry.mData = DataOf(archived.Find("data"));
    } else if (archived.IsArray() && archived.Size() == 2) {
        entry.mUpdateTimeStamp = StampOf(Decoded(archived.At(0)));
        entry.mData = DataOf(Decoded(archived.At(1)));
    }
    return entry;
}

std::string ZORBCacheEntry::description() const
{
    std::string stamp = "(null)";
    // A time stamp from a damaged archive may be any number: beyond the
    // dates a calendar year can hold it is shown as none.
    if (mUpdateTimeStamp && *mUpdateTimeStamp > -3.2e11 && *mUpdateTimeStamp < 2.5e11)
        stamp = GetUTCDateINStringFormat(std::time_t(*mUpdateTimeStamp));
    return "TimeStamp(" + stamp + ") Data(" + (mData ? CheckNullString(&*mData) : std::string("(null)")) + ")";
}

} // namespace zorb
