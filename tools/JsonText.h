// How the content tools read JSON text: without recursion, so that deeply
// nested input cannot exhaust the stack, and no deeper than any content
// nests, so that the tools' own walks over a document (which recurse once a
// level) stay shallow too. Text nested deeper is refused with a message.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zt::tools {

// Far beyond the few levels content uses.
constexpr unsigned kMaxJsonDepth = 256;

// Where a parse failed and why.
struct JsonTextError {
    size_t m_Offset = 0;
    size_t m_Line = 1;
    size_t m_Column = 1;
    std::string m_Message;

    // "line L, column C: message".
    std::string Describe() const
    {
        return "line " + std::to_string(m_Line) + ", column " + std::to_string(m_Column) + ": " + m_Message;
    }
};

namespace internal {

// Passes the reader's events on to the document, refusing an array or
// object that opens more than the limit's levels deep.
class DepthLimitedHandler {
public:
    using Ch = char;

    DepthLimitedHandler(rapidjson::Document& document, unsigned limit) : m_Document(document), m_Limit(limit) {}

    bool Null() { return m_Document.Null(); }
    bool Bool(bool value) { return m_Document.Bool(value); }
    bool Int(int value) { return m_Document.Int(value); }
    bool Uint(unsigned value) { return m_Document.Uint(value); }
    bool Int64(int64_t value) { return m_Document.Int64(value); }
    bool Uint64(uint64_t value) { return m_Document.Uint64(value); }
    bool Double(double value) { return m_Document.Double(value); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy)
    {
        return m_Document.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy)
    {
        return m_Document.String(text, length, copy);
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return m_Document.Key(text, length, copy); }
    bool StartObject() { return Enter() && m_Document.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --m_Depth;
        return m_Document.EndObject(members);
    }
    bool StartArray() { return Enter() && m_Document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --m_Depth;
        return m_Document.EndArray(elements);
    }

    bool IsTooDeep() const { return m_TooDeep; }

private:
    bool Enter()
    {
        if (m_Depth >= m_Limit)
            return !(m_TooDeep = true);
        ++m_Depth;
        return true;
    }

    rapidjson::Document& m_Document;
    unsigned m_Limit;
    unsigned m_Depth = 0;
    bool m_TooDeep = false;
};

} // namespace internal

// Parses `length` bytes of JSON into `document` with the reader's `Flags`
// (always iterative). False, with `error` saying where and why, when the
// text is not JSON or nests more than `maxDepth` levels.
template <unsigned Flags = rapidjson::kParseDefaultFlags>
bool ParseJsonText(rapidjson::Document& document, const char* text, size_t length, JsonTextError& error,
                   unsigned maxDepth = kMaxJsonDepth)
{
    internal::DepthLimitedHandler handler(document, maxDepth);
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document&) {
        rapidjson::MemoryStream bytes(text, length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        rapidjson::Reader reader;
        result = reader.Parse<Flags | rapidjson::kParseIterativeFlag>(input, handler);
        return !result.IsError();
    };
    document.Populate(generate);
    if (!result.IsError())
        return true;
    error.m_Offset = result.Offset() < length ? result.Offset() : length;
    error.m_Line = 1;
    error.m_Column = 1;
    for (size_t i = 0; i < error.m_Offset; ++i) {
        if (text[i] == '\n') {
            ++error.m_Line;
            error.m_Column = 1;
        } else {
            ++error.m_Column;
        }
    }
    error.m_Message = handler.IsTooDeep()
                          ? "arrays and objects nest more than " + std::to_string(maxDepth) + " levels deep"
                          : rapidjson::GetParseError_En(result.Code());
    return false;
}

} // namespace zt::tools
