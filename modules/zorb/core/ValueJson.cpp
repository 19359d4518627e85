// RapidJSON stays inside this file; the SDK sees only its own value type.
#include "zorb/core/ValueJson.h"

#include "qf/Base64.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

namespace zorb {

namespace {

// `depth` counts the arrays and objects around `json`.
bool Convert(const rapidjson::Value& json, Value& out, int depth) {
    // The document itself is at depth 0, so 64 nested arrays pass, the innermost at depth 63, and
    // a 65th is refused. Scalars are exempt and may sit at depth 64. The check comes before the
    // recursion below and so bounds it.
    if ((json.IsArray() || json.IsObject()) && depth >= kMaxJsonDepth)
        return false;
    switch (json.GetType()) {
    case rapidjson::kNullType: out = Value(); return true;
    case rapidjson::kFalseType: out = Value::MakeBool(false); return true;
    case rapidjson::kTrueType: out = Value::MakeBool(true); return true;
    case rapidjson::kNumberType:
        // The reader lets some numbers past the largest double through as
        // infinite (many digits before a large exponent); no answer means one,
        // and it could not be written back.
        if (!std::isfinite(json.GetDouble()))
            return false;
        // Integers go through double as well, so one beyond 2^53 can be rounded: 9007199254740993
        // becomes 9007199254740992.
        out = Value::MakeNumber(json.GetDouble());
        return true;
    case rapidjson::kStringType:
        // The length is passed along because a string may hold an escaped NUL, where a plain C
        // string would end.
        out = Value::MakeText(std::string(json.GetString(), json.GetStringLength()));
        return true;
    case rapidjson::kArrayType:
        out = Value::MakeArray();
        for (const auto& element : json.GetArray()) {
            Value converted;
            // One bad element fails the whole conversion and leaves `out` half filled, which is
            // why ParseJson converts into a local value first.
            if (!Convert(element, converted, depth + 1))
                return false;
            out.Append(std::move(converted));
        }
        return true;
    case rapidjson::kObjectType:
        out = Value::MakeDictionary();
        for (const auto& member : json.GetObject()) {
            Value converted;
            if (!Convert(member.value, converted, depth + 1))
                return false;
            out.Set(std::string_view(member.name.GetString(), member.name.GetStringLength()),
                    std::move(converted));
        }
        return true;
    }
    return false;
}

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteJson(const Value& value, JsonWriter& writer) {
    switch (value.GetKind()) {
    case Value::Kind::Null: writer.Null(); break;
    case Value::Kind::Bool: writer.Bool(value.AsBool()); break;
    case Value::Kind::Number: {
        // Whole numbers below 2^53 in size go out as integers, so 12 is written as 12 and not
        // 12.0; larger ones and fractions are written as doubles. Infinity and NaN must be caught
        // first, because RapidJSON's writer by default writes nothing for them and a key would be
        // left without its value.
        double number = value.AsNumber();
        if (!std::isfinite(number))
            writer.Null();
        else if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
            writer.Int64(static_cast<int64_t>(number));
        else
            writer.Double(number);
        break;
    }
    case Value::Kind::Text: {
        const std::string& text = value.AsText();
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        break;
    }
    case Value::Kind::Data: {
        const Value::Bytes& bytes = value.AsData();
        // Base64 makes four characters of every started group of three bytes: 3 bytes need 4, 4
        // bytes need 8. The text is then cut to the count Encode reports, or to nothing if that is
        // not positive. Parsed again, it comes back as Text, not Data.
        std::string text(4 * ((bytes.size() + 2) / 3), '\0');
        int written = qf::base64::Encode(bytes.data(), static_cast<int>(bytes.size()), text.data());
        text.resize(written > 0 ? static_cast<size_t>(written) : 0);
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        break;
    }
    case Value::Kind::Array:
        writer.StartArray();
        for (const Value& element : value.Elements())
            WriteJson(element, writer);
        writer.EndArray();
        break;
    case Value::Kind::Dictionary:
        writer.StartObject();
        for (const auto& [key, element] : value.Entries()) {
            // The writer expects keys and values in turn, so each key must be followed by exactly
            // one value; the branches of WriteJson each write one.
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            WriteJson(element, writer);
        }
        writer.EndObject();
        break;
    }
}

} // namespace

// `out` is cleared before the text is read, so each failure below leaves it null. For the same
// reason `text` must not point into `out`.
bool ParseJson(std::string_view text, Value& out) {
    out = Value();
    rapidjson::Document document;
    // Iterative, so a deeply nested text cannot exhaust the stack; anything
    // but white space after the value is an error.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError())
        return false;
    Value converted;
    if (!Convert(document, converted, 0))
        return false;
    out = std::move(converted);
    return true;
}

std::string ToJson(const Value& value) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    WriteJson(value, writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace zorb
