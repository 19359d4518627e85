// Deep copies and the kind-checked reads of the SDK's value type.
#include "zorb/core/Value.h"

#include <cmath>
#include <limits>

namespace zorb {

namespace {
// Accessors that return references give these when the kind does not match; being static, they
// outlive any caller's reference, which a local empty could not.
const std::string kEmptyText;
const Value::Bytes kEmptyBytes;
const Value::ArrayType kEmptyArray;
const Value::DictionaryType kEmptyDictionary;
} // namespace

// The containers sit behind unique_ptr, which cannot be copied, so each is rebuilt from the
// other's contents. Copying the elements calls this constructor again, down to the leaves.
Value::Value(const Value& other)
    : m_Kind(other.m_Kind), m_Bool(other.m_Bool), m_Number(other.m_Number), m_Text(other.m_Text),
      m_Data(other.m_Data),
      m_Array(other.m_Array ? std::make_unique<ArrayType>(*other.m_Array) : nullptr),
      m_Dictionary(other.m_Dictionary ? std::make_unique<DictionaryType>(*other.m_Dictionary) : nullptr) {}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is complete before the old contents go, because `other` may live inside this
        // very value, as in v = *v.Find("k").
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() = default;

Value Value::MakeBool(bool value) {
    Value result;
    result.m_Kind = Kind::Bool;
    result.m_Bool = value;
    return result;
}

Value Value::MakeNumber(double value) {
    Value result;
    result.m_Kind = Kind::Number;
    result.m_Number = value;
    return result;
}

Value Value::MakeText(std::string text) {
    Value result;
    result.m_Kind = Kind::Text;
    result.m_Text = std::move(text);
    return result;
}

Value Value::MakeData(Bytes bytes) {
    Value result;
    result.m_Kind = Kind::Data;
    result.m_Data = std::move(bytes);
    return result;
}

// Size(), At(), Append() and Elements() dereference m_Array on the strength of the kind alone, so
// the vector is allocated here even while it is empty.
Value Value::MakeArray() {
    Value result;
    result.m_Kind = Kind::Array;
    result.m_Array = std::make_unique<ArrayType>();
    return result;
}

Value Value::MakeDictionary() {
    Value result;
    result.m_Kind = Kind::Dictionary;
    result.m_Dictionary = std::make_unique<DictionaryType>();
    return result;
}

bool Value::AsBool(bool fallback) const {
    return m_Kind == Kind::Bool ? m_Bool : fallback;
}

double Value::AsNumber(double fallback) const {
    return m_Kind == Kind::Number ? m_Number : fallback;
}

int Value::AsInt(int fallback) const {
    if (m_Kind != Kind::Number || !std::isfinite(m_Number))
        return fallback;
    // The range is checked after truncation and before the cast, since casting a double that does
    // not fit is undefined. With a 32-bit int, 2147483647.9 becomes 2147483647 and passes,
    // 2147483648 gives the fallback, and -3.7 gives -3.
    double whole = std::trunc(m_Number);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(whole);
}

const std::string& Value::AsText() const {
    return m_Kind == Kind::Text ? m_Text : kEmptyText;
}

const Value::Bytes& Value::AsData() const {
    return m_Kind == Kind::Data ? m_Data : kEmptyBytes;
}

size_t Value::Size() const {
    if (m_Kind == Kind::Array)
        return m_Array->size();
    if (m_Kind == Kind::Dictionary)
        return m_Dictionary->size();
    return 0;
}

// What a value of another kind held is dropped. `element` comes by value, so one copied from this
// same array stays intact when the vector grows.
void Value::Append(Value element) {
    if (m_Kind != Kind::Array)
        *this = MakeArray();
    m_Array->push_back(std::move(element));
}

const Value* Value::At(size_t index) const {
    if (m_Kind != Kind::Array || index >= m_Array->size())
        return nullptr;
    // Points into the vector: a later Append() may move the elements and leave the pointer
    // dangling.
    return &(*m_Array)[index];
}

Value* Value::At(size_t index) {
    // Casting const away is allowed because this overload runs only on a non-const value; the
    // bounds check stays in one place.
    return const_cast<Value*>(static_cast<const Value*>(this)->At(index));
}

const Value::ArrayType& Value::Elements() const {
    return m_Kind == Kind::Array ? *m_Array : kEmptyArray;
}

void Value::Set(std::string_view key, Value element) {
    if (m_Kind != Kind::Dictionary)
        *this = MakeDictionary();
    // One search gives both the entry and the place of a new one, which a
    // dictionary read back in key order finds at its end.
    auto found = m_Dictionary->lower_bound(key);
    // lower_bound gives the first key not less than `key`, so a match must still be confirmed:
    // with "a" and "c" present, "b" lands on "c" and is inserted before it.
    if (found != m_Dictionary->end() && found->first == key)
        found->second = std::move(element);
    else
        m_Dictionary->emplace_hint(found, std::string(key), std::move(element));
}

const Value* Value::Find(std::string_view key) const {
    if (m_Kind != Kind::Dictionary)
        return nullptr;
    auto found = m_Dictionary->find(key);
    // Map entries do not move, so the pointer survives Set() of other keys; it ends when its entry
    // is removed or the whole value is replaced.
    return found == m_Dictionary->end() ? nullptr : &found->second;
}

Value* Value::Find(std::string_view key) {
    return const_cast<Value*>(static_cast<const Value*>(this)->Find(key));
}

const std::string& Value::TextOf(std::string_view key) const {
    const Value* found = Find(key);
    // No conversion takes place: a number under the key reads as the empty text, just like an
    // absent key.
    return found ? found->AsText() : kEmptyText;
}

bool Value::Remove(std::string_view key) {
    if (m_Kind != Kind::Dictionary)
        return false;
    auto found = m_Dictionary->find(key);
    if (found == m_Dictionary->end())
        return false;
    m_Dictionary->erase(found);
    return true;
}

const Value::DictionaryType& Value::Entries() const {
    return m_Kind == Kind::Dictionary ? *m_Dictionary : kEmptyDictionary;
}

bool Value::operator==(const Value& other) const {
    // Kinds are never converted to compare, so the truth value true differs from the number 1.
    if (m_Kind != other.m_Kind)
        return false;
    switch (m_Kind) {
    case Kind::Null: return true;
    case Kind::Bool: return m_Bool == other.m_Bool;
    // Plain double comparison: a NaN is unequal even to its own copy, and so is an array or
    // dictionary holding one.
    case Kind::Number: return m_Number == other.m_Number;
    case Kind::Text: return m_Text == other.m_Text;
    case Kind::Data: return m_Data == other.m_Data;
    case Kind::Array: return *m_Array == *other.m_Array;
    case Kind::Dictionary: return *m_Dictionary == *other.m_Dictionary;
    }
    return false;
}

} // namespace zorb
