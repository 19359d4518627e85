// Entitlement records from the identity service's answers and to and from
// the SDK's archives.
#include "zorb/core/ZORBNodusEntitlement.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"

#include <cctype>
#include <cmath>
#include <string_view>

namespace zorb {

namespace {

// The server's truth values come as truth values, numbers or texts ("true",
// "YES", "1").
bool BoolReading(const Value* value)
{
    // A key the source lacks arrives here as null and reads as false.
    if (!value)
        return false;
    switch (value->GetKind()) {
    case Value::Kind::Bool:
        return value->AsBool();
    case Value::Kind::Number:
        // Any number other than zero is true, negative ones and fractions included.
        return value->AsNumber() != 0;
    // Blanks, one sign and leading zeros are skipped, and the next character alone decides. " +01"
    // stops at '1' and is true; "false" stops at 'f', and "0" runs out of characters, so both are
    // false.
    case Value::Kind::Text: {
        const std::string& text = value->AsText();
        size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        while (i < text.size() && text[i] == '0')
            ++i;
        return i < text.size() && std::string_view("YyTt123456789").find(text[i]) != std::string_view::npos;
    }
    // Nulls, lists and dictionaries all count as false.
    default:
        return false;
    }
}

// A number or the leading digits of a text as a 64-bit integer, saturated at
// its range.
int64_t Int64Reading(const Value* value)
{
    if (!value)
        return 0;
    if (value->IsNumber()) {
        const double number = value->AsNumber();
        // NaN has to be caught first: it fails both range checks below, and converting it to an
        // integer is undefined.
        if (std::isnan(number))
            return 0;
        // As a double this literal rounds up to 2^63, the first value that does not fit, so >=
        // leaves only numbers that convert.
        if (number >= 9223372036854775807.0)
            return INT64_MAX;
        if (number <= -9223372036854775808.0)
            return INT64_MIN;
        // The conversion drops the fraction towards zero, so -1.9 gives -1.
        return int64_t(number);
    }
    const std::string& text = value->AsText();
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint64_t magnitude = 0;
    // The negative side reaches one further than the positive: 2^63 against 2^63 - 1.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + uint64_t(text[i] - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    // The negation is done unsigned, where it wraps instead of overflowing. A magnitude of 2^63
    // becomes INT64_MIN this way, which negating a signed value could not give.
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

std::optional<std::time_t> ServerDate(const Value& server, std::string_view key)
{
    return GetDateFromConfluoDateTimeStr(server.TextOf(key));
}

// A missing date becomes a null value, which keeps its place in the sequential archive. Present
// dates are whole seconds held in a double.
Value DateValue(const std::optional<std::time_t>& date)
{
    return date ? Value::MakeNumber(double(*date)) : Value();
}

// Gives no date for a missing value, another kind or a number out of range. The range check is
// written negated so that NaN, which fails every comparison, is refused too. What no date means is
// up to the caller: the keyed reader accepts it, while the sequential one fails unless the value
// was null.
std::optional<std::time_t> ArchivedDate(const Value* value)
{
    // Beyond 2^53 seconds no date is meant, and the conversion would overflow.
    if (!value || !value->IsNumber() || !(std::fabs(value->AsNumber()) <= 9007199254740992.0))
        return std::nullopt;
    return std::time_t(value->AsNumber());
}

// Serves the server's answer as well as both archives. Going through unsigned types cuts the
// reading to its low 32 bits: 4294967303 is 2^32 + 7 and gives 7, while 2147483648 sets just the
// top bit and gives INT32_MIN.
int32_t ArchivedCount(const Value* value)
{
    return int32_t(uint32_t(uint64_t(Int64Reading(value))));
}

// The record's fields in table order, so the sequential archive and its
// reader cannot disagree about it.
enum class FieldKind { Text, Date, Flag, Count };
// Only the member pointer that m_Kind names is set, and following another would dereference null.
// Count has no pointer because useCount is the one count, and the switches name it directly.
struct Field {
    FieldKind m_Kind;
    std::string ZORBNodusEntitlement::* m_Text = nullptr;
    std::optional<std::time_t> ZORBNodusEntitlement::* m_Date = nullptr;
    bool ZORBNodusEntitlement::* m_Flag = nullptr;
};
using E = ZORBNodusEntitlement;
// The position in this table is all that identifies a value in a sequential archive. Swapping two
// entries of the same kind, such as entitlementId and version, would make existing archives load
// with the two exchanged and no error. The nullptr entries fill the pointers of the other kinds.
const Field kFields[] = {
    {FieldKind::Text, &E::entitlementId},
    {FieldKind::Text, &E::version},
    {FieldKind::Text, &E::nodusProductId},
    {FieldKind::Date, nullptr, &E::grantDate},
    {FieldKind::Date, nullptr, &E::terminationDate},
    {FieldKind::Flag, nullptr, nullptr, &E::managedLifeCycle},
    {FieldKind::Text, &E::status},
    {FieldKind::Count},
    {FieldKind::Flag, nullptr, nullptr, &E::isConsumable},
    {FieldKind::Text, &E::productCatalog},
    {FieldKind::Text, &E::entitlementTag},
    {FieldKind::Text, &E::statusReasonCode},
    {FieldKind::Text, &E::groupName},
    {FieldKind::Text, &E::entitlementSource},
    {FieldKind::Text, &E::entitlementType},
    {FieldKind::Text, &E::projectId},
};
// initSequential uses the literal 16 for its size check and its loop, so a new field must change
// this count and those together. Archives with the earlier number of values are then refused.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == 16, "the record has sixteen values");

} // namespace

namespace {

// The server's answer and the keyed archive differ in two keys and in how
// dates travel; the rest reads alike.
ZORBNodusEntitlement ReadEntitlement(const Value& source, bool fromArchive)
{
    ZORBNodusEntitlement record;
    record.entitlementId = source.TextOf("entitlementId");
    record.version = source.TextOf("version");
    record.nodusProductId = source.TextOf(fromArchive ? "nodusProductId" : "productId");
    // The server sends dates as text, the keyed archive as numbers. Either way an unreadable date
    // leaves the field empty and the rest of the record is still read.
    const auto date = [&](const char* key) {
        return fromArchive ? ArchivedDate(source.Find(key)) : ServerDate(source, key);
    };
    record.grantDate = date("grantDate");
    record.terminationDate = date("terminationDate");
    // The two keys differ only in the case of one letter, and just the one belonging to the source
    // is looked up.
    record.managedLifeCycle = BoolReading(source.Find(fromArchive ? "managedLifeCycle" : "managedLifecycle"));
    record.status = source.TextOf("status");
    record.useCount = ArchivedCount(source.Find("useCount"));
    record.isConsumable = BoolReading(source.Find("isConsumable"));
    record.productCatalog = source.TextOf("productCatalog");
    record.entitlementTag = source.TextOf("entitlementTag");
    record.statusReasonCode = source.TextOf("statusReasonCode");
    record.groupName = source.TextOf("groupName");
    record.entitlementSource = source.TextOf("entitlementSource");
    record.entitlementType = source.TextOf("entitlementType");
    record.projectId = source.TextOf("projectId");
    return record;
}

} // namespace

// There is no failure result: flags missing from the dictionary come out false, a missing count 0
// and missing dates empty.
ZORBNodusEntitlement ZORBNodusEntitlement::initWithNodusDictionary(const Value& server)
{
    return ReadEntitlement(server, false);
}

// The keys must stay those ReadEntitlement looks up when reading from an archive; a key renamed on
// one side only would lose its field on the next load.
Value ZORBNodusEntitlement::encodeWithCoder() const
{
    Value archived = Value::MakeDictionary();
    archived.SetText("entitlementId", entitlementId);
    archived.SetText("version", version);
    archived.SetText("nodusProductId", nodusProductId);
    // A date that is not set leaves its key out altogether, and the reader turns the absent key
    // back into no date.
    if (grantDate)
        archived.Set("grantDate", DateValue(grantDate));
    if (terminationDate)
        archived.Set("terminationDate", DateValue(terminationDate));
    archived.Set("managedLifeCycle", Value::MakeBool(managedLifeCycle));
    archived.SetText("status", status);
    archived.SetNumber("useCount", useCount);
    archived.Set("isConsumable", Value::MakeBool(isConsumable));
    archived.SetText("productCatalog", productCatalog);
    archived.SetText("entitlementTag", entitlementTag);
    archived.SetText("statusReasonCode", statusReasonCode);
    archived.SetText("groupName", groupName);
    archived.SetText("entitlementSource", entitlementSource);
    archived.SetText("entitlementType", entitlementType);
    archived.SetText("projectId", projectId);
    return archived;
}

// More lenient than initSequential: flags and the count go through the same readings as the
// server's values, so a flag stored as "YES" or 1 is accepted.
ZORBNodusEntitlement ZORBNodusEntitlement::initWithCoder(const Value& archived)
{
    return ReadEntitlement(archived, true);
}

Value ZORBNodusEntitlement::encodeSequential() const
{
    Value archived = Value::MakeArray();
    for (const Field& field : kFields) {
        switch (field.m_Kind) {
        case FieldKind::Text:
            archived.Append(Value::MakeText(this->*field.m_Text));
            break;
        case FieldKind::Date:
            // A missing date is still appended, as null, since leaving it out would shift every
            // later value by one place.
            archived.Append(DateValue(this->*field.m_Date));
            break;
        case FieldKind::Flag:
            archived.Append(Value::MakeBool(this->*field.m_Flag));
            break;
        case FieldKind::Count:
            archived.Append(Value::MakeNumber(useCount));
            break;
        }
    }
    return archived;
}

bool ZORBNodusEntitlement::initSequential(const Value& archived, ZORBNodusEntitlement& out)
{
    // The size is settled before the loop, which dereferences what At gives for each index.
    if (!archived.IsArray() || archived.Size() != 16)
        return false;
    // Values collect in a local record, so a refusal halfway through leaves the caller's `out` as
    // it was.
    ZORBNodusEntitlement record;
    for (size_t i = 0; i < 16; ++i) {
        const Field& field = kFields[i];
        const Value& value = *archived.At(i);
        switch (field.m_Kind) {
        case FieldKind::Text:
            if (!value.IsText())
                return false;
            record.*field.m_Text = value.AsText();
            break;
        case FieldKind::Date:
            // Null is the written form of no date and passes. A value that is neither null nor a
            // usable number fails the whole record.
            if (!value.IsNull() && !ArchivedDate(&value))
                return false;
            record.*field.m_Date = ArchivedDate(&value);
            break;
        case FieldKind::Flag:
            // Only a real truth value is taken here; a 1 or "true", which BoolReading would
            // accept, makes the read fail.
            if (value.GetKind() != Value::Kind::Bool)
                return false;
            record.*field.m_Flag = value.AsBool();
            break;
        case FieldKind::Count:
            if (!value.IsNumber())
                return false;
            record.useCount = ArchivedCount(&value);
            break;
        }
    }
    out = std::move(record);
    return true;
}

std::string ZORBNodusEntitlement::description() const
{
    return "ZORBNodusEntitlement entitlementId: " + entitlementId + ", productId: " + nodusProductId +
           ", projectId: " + projectId + ", groupName: " + groupName + ", entitlementTag: " + entitlementTag +
           ", grantDate: " + (grantDate ? GetUTCDateINStringFormat(grantDate) : std::string("none"));
}

// Sorts the answer by what "entitlements" holds. A list gives one record per element, a single
// object gives one record, and an absent key counts as success with no records.
NodusEntitlementsAnswer GetNodusEntitlementsFromAnswer(const Value& answer)
{
    NodusEntitlementsAnswer result;
    const Value* entitlements = answer.Find("entitlements");
    if (entitlements && entitlements->IsArray()) {
        // Elements are not filtered, so the records match the list in number and order.
        for (const Value& entry : entitlements->Elements())
            result.m_Entitlements.push_back(ZORBNodusEntitlement::initWithNodusDictionary(entry));
    } else if (entitlements && entitlements->IsDictionary()) {
        result.m_Entitlements.push_back(ZORBNodusEntitlement::initWithNodusDictionary(*entitlements));
    } else if (entitlements) {
        result.m_Event = Event_GetNodusEntitlementError;
        result.m_Result =
            CreateStandardErrorDictionary({}, {}, "-1015", "Unexpected value type in entitlements key");
        return result;
    }
    result.m_Event = Event_GetNodusEntitlementDone;
    result.m_Result = Value::MakeDictionary();
    // The code is stored as text, not as a number.
    result.m_Result.SetText("resultCode", "0");
    return result;
}

} // namespace zorb
