// The platform SDK's one value type: what its requests carry, its answers
// hold and its files keep (a dictionary, an array, a text, a number, a truth
// value or raw bytes, or nothing). Values copy deeply, so a request's
// parameters never change under a record that was handed a copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorb {

class Value {
public:
    enum class Kind { Null, Bool, Number, Text, Data, Array, Dictionary };
    using ArrayType = std::vector<Value>;
    using DictionaryType = std::map<std::string, Value, std::less<>>;
    using Bytes = std::vector<uint8_t>;

    Value() = default;
    Value(const Value& other);
    Value(Value&& other) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept = default;
    ~Value();

    static Value MakeBool(bool value);
    static Value MakeNumber(double value);
    static Value MakeText(std::string text);
    static Value MakeData(Bytes bytes);
    static Value MakeArray();
    static Value MakeDictionary();

    Kind GetKind() const { return m_Kind; }
    bool IsNull() const { return m_Kind == Kind::Null; }
    bool IsText() const { return m_Kind == Kind::Text; }
    bool IsNumber() const { return m_Kind == Kind::Number; }
    bool IsArray() const { return m_Kind == Kind::Array; }
    bool IsDictionary() const { return m_Kind == Kind::Dictionary; }

    // Reads of the value's own kind; another kind gives the fallback.
    bool AsBool(bool fallback = false) const;
    double AsNumber(double fallback = 0) const;
    // The number rounded toward zero; a number outside int's range, NaN or
    // another kind gives the fallback.
    int AsInt(int fallback = 0) const;
    const std::string& AsText() const;
    // A text value's text, to edit where it stands; null for other kinds.
    std::string* EditText() { return m_Kind == Kind::Text ? &m_Text : nullptr; }
    const Bytes& AsData() const;

    // Arrays and dictionaries: the count of elements (0 for other kinds).
    size_t Size() const;

    // Arrays. `Append` on a value that is not an array makes it one first.
    void Append(Value element);
    // Null for an index past the end or a value that is not an array.
    const Value* At(size_t index) const;
    Value* At(size_t index);
    const ArrayType& Elements() const;

    // Dictionaries. `Set` on a value that is not a dictionary makes it one.
    void Set(std::string_view key, Value element);
    void SetText(std::string_view key, std::string text) { Set(key, MakeText(std::move(text))); }
    void SetNumber(std::string_view key, double number) { Set(key, MakeNumber(number)); }
    // Null when absent or when the value is not a dictionary.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    // The text under `key`, empty when absent or not a text.
    const std::string& TextOf(std::string_view key) const;
    bool Remove(std::string_view key);
    const DictionaryType& Entries() const;

    bool operator==(const Value& other) const;

private:
    Kind m_Kind = Kind::Null;
    bool m_Bool = false;
    double m_Number = 0;
    std::string m_Text;
    Bytes m_Data;
    std::unique_ptr<ArrayType> m_Array;
    std::unique_ptr<DictionaryType> m_Dictionary;
};

} // namespace zorb
