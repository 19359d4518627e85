// Reading and writing the identity records' keyed archives: a text written
// only when set, and each key read only when it holds its own kind, so a
// damaged archive reads as the record's initial values.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zorb {

inline void PutText(Value& out, std::string_view key, const std::string& text)
{
    if (!text.empty())
        out.SetText(key, text);
}

inline void PutText(Value& out, std::string_view key, const std::optional<std::string>& text)
{
    if (text)
        out.SetText(key, *text);
}

inline const Value* FindKind(const Value& archived, std::string_view key, Value::Kind kind)
{
    const Value* found = archived.IsDictionary() ? archived.Find(key) : nullptr;
    return found && found->GetKind() == kind ? found : nullptr;
}

// 32-bit integers; a number outside their range reads as 0.
inline int ReadInt(const Value& archived, std::string_view key, int fallback = 0)
{
    const Value* found = FindKind(archived, key, Value::Kind::Number);
    if (!found || !(found->AsNumber() >= -2147483648.0 && found->AsNumber() < 2147483648.0))
        return fallback;
    return static_cast<int>(found->AsNumber());
}

inline bool ReadBool(const Value& archived, std::string_view key)
{
    const Value* found = FindKind(archived, key, Value::Kind::Bool);
    return found && found->AsBool();
}

inline std::string ReadText(const Value& archived, std::string_view key)
{
    const Value* found = FindKind(archived, key, Value::Kind::Text);
    return found ? found->AsText() : std::string();
}

inline std::optional<std::string> ReadOptionalText(const Value& archived, std::string_view key)
{
    const Value* found = FindKind(archived, key, Value::Kind::Text);
    return found ? std::optional<std::string>(found->AsText()) : std::nullopt;
}

inline std::optional<double> ReadDate(const Value& archived, std::string_view key)
{
    const Value* found = FindKind(archived, key, Value::Kind::Number);
    return found ? std::optional<double>(found->AsNumber()) : std::nullopt;
}

} // namespace zorb
