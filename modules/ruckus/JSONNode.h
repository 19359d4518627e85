// Read-only access to a JSON answer: a value of a parsed document (or none),
// its member of a name and its text or number. A node is valid only as long
// as the document it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qf::ruckus {

class JSONNode {
public:
    JSONNode() = default;
    // `value` is a value of a JSONDocument (its representation stays inside
    // the client).
    explicit JSONNode(const void* value) : m_Value(value) {}

    bool IsEmpty() const { return m_Value == nullptr; }
    // The member `name` of an object; empty otherwise.
    JSONNode operator[](const char* name) const;
    // A string's text; false for anything else.
    bool GetValue(std::string* out) const;
    // An integer that fits; false for anything else.
    bool GetValue(int64_t* out) const;

private:
    const void* m_Value = nullptr;
};

class JSONDocument {
public:
    JSONDocument();
    ~JSONDocument();
    JSONDocument(const JSONDocument&) = delete;
    JSONDocument& operator=(const JSONDocument&) = delete;

    // False when the bytes are not one JSON value.
    bool Parse(const char* bytes, size_t length);
    JSONNode GetNode() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

} // namespace qf::ruckus
