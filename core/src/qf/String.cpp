// Conversions between the engine's narrow (UTF-8) and wide (one code point per
// character) strings, and the stream output of both kinds.
#include "qf/String.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <ostream>

namespace qf {

namespace {

// Decoder state carried across the bytes of one conversion.
struct UTF8Decoder {
    int32_t m_Pending = 0;
    int32_t m_CodePoint = 0;
    int32_t m_Shift = 0;

    // Feeds one byte; returns true and sets `out` when a code point completes.
    bool Feed(uint8_t byte, wchar_t& out)
    {
        if (m_Pending == 0) {
            if (byte < 0x80) {
                out = static_cast<wchar_t>(byte);
                return true;
            }
            if ((byte & 0xE0) == 0xC0) {
                Begin((byte & 0x1F) << 6, 6, 1);
            } else if ((byte & 0xF0) == 0xE0) {
                Begin((byte & 0x0F) << 12, 12, 2);
            } else if ((byte & 0xF8) == 0xF0) {
                Begin((byte & 0x07) << 18, 18, 3);
            }
            // Stray continuation bytes and 0xF8-0xFF are skipped.
            return false;
        }
        if ((byte & 0xC0) != 0x80) {
            // A broken sequence takes the interrupting byte with it.
            m_Pending = 0;
            return false;
        }
        m_Shift -= 6;
        m_CodePoint |= (byte & 0x3F) << m_Shift;
        if (--m_Pending != 0)
            return false;
        out = static_cast<wchar_t>(m_CodePoint);
        return true;
    }

    void Begin(int32_t codePoint, int32_t shift, int32_t pending)
    {
        m_CodePoint = codePoint;
        m_Shift = shift;
        m_Pending = pending;
    }
};

// Writes the UTF-8 bytes of one code point; returns the pointer past them.
inline char* EncodeOne(wchar_t c, char* out)
{
    const int32_t v = static_cast<int32_t>(c);
    if (v >= 0x110000)
        return out;
    if (v >= 0x10000) {
        *out++ = static_cast<char>(0xF0 | (v >> 18));
        *out++ = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (v & 0x3F));
    } else if (v >= 0x800) {
        *out++ = static_cast<char>(0xE0 | (v >> 12));
        *out++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (v & 0x3F));
    } else if (v >= 0x80) {
        *out++ = static_cast<char>(0xC0 | (v >> 6));
        *out++ = static_cast<char>(0x80 | (v & 0x3F));
    } else {
        // Negative values keep only their low byte.
        *out++ = static_cast<char>(v & 0xFF);
    }
    return out;
}

// Writes `count` wide characters as UTF-8 through a stack buffer, one write
// per chunk, after the padding that the stream's width asks for.
void WriteWide(std::ostream& stream, const wchar_t* text, size_t count)
{
    const std::streamsize width = stream.width();
    std::streambuf* buffer = stream.rdbuf();
    if (!buffer)
        return;
    if (width > 0 && static_cast<size_t>(width) > count) {
        char spaces[64];
        std::memset(spaces, ' ', sizeof(spaces));
        std::streamsize padding = width - static_cast<std::streamsize>(count);
        while (padding > 0) {
            const std::streamsize piece = padding < static_cast<std::streamsize>(sizeof(spaces))
                ? padding : static_cast<std::streamsize>(sizeof(spaces));
            buffer->sputn(spaces, piece);
            padding -= piece;
        }
    }
    constexpr size_t kChunkChars = 256;
    char encoded[kChunkChars * 4];
    size_t done = 0;
    while (done < count) {
        const size_t take = count - done < kChunkChars ? count - done : kChunkChars;
        char* end = WcharToUTF8(text + done, text + done + take, encoded);
        if (end != encoded)
            buffer->sputn(encoded, end - encoded);
        done += take;
    }
}

// Decodes `count` bytes and appends the code points; a partial character at
// the end is dropped.
void DecodeAppend(const char* bytes, size_t count, String& out)
{
    UTF8Decoder decoder;
    for (size_t i = 0; i < count; ++i) {
        wchar_t c;
        if (decoder.Feed(static_cast<uint8_t>(bytes[i]), c))
            out.push_back(c);
    }
}

} // namespace

size_t UTF8SizeOf(wchar_t c)
{
    const int32_t v = static_cast<int32_t>(c);
    if (v >= 0x110000)
        return 0;
    if (v >= 0x10000)
        return 4;
    if (v >= 0x800)
        return 3;
    if (v >= 0x80)
        return 2;
    return 1;
}

template <class BytePointer>
void UTF8ToWChar(BytePointer bytes, int count, String& out)
{
    if (!bytes || count < 1)
        return;
    DecodeAppend(bytes, static_cast<size_t>(count), out);
}

template void UTF8ToWChar<const char*>(const char*, int, String&);
template void UTF8ToWChar<char*>(char*, int, String&);

char* WcharToUTF8(const wchar_t* first, const wchar_t* last, char* out)
{
    for (; first != last; ++first)
        out = EncodeOne(*first, out);
    return out;
}

void WcharToUTF8(const wchar_t* first, const wchar_t* last, CString& out)
{
    char bytes[4];
    for (; first != last; ++first) {
        const char* end = EncodeOne(*first, bytes);
        out.append(bytes, end - bytes);
    }
}

size_t StringGetSizeUTF8(const String& text)
{
    size_t size = 0;
    for (wchar_t c : text)
        size += UTF8SizeOf(c);
    return size;
}

String StringFromCString(const CString& text)
{
    String result;
    DecodeAppend(text.data(), text.size(), result);
    return result;
}

String StringFromCString(const char* text)
{
    String result;
    if (text)
        DecodeAppend(text, std::strlen(text), result);
    return result;
}

CString StringToCString(const String& text)
{
    CString result;
    const size_t size = StringGetSizeUTF8(text);
    if (size == 0)
        return result;
    // One allocation at the exact size, then encode straight into it.
    result.resize(size);
    char* end = WcharToUTF8(text.data(), text.data() + text.size(), result.data());
    result.resize(end - result.data());
    return result;
}

std::ostream& operator<<(std::ostream& stream, const CString& text)
{
    // As a C string: the text ends at its first NUL.
    return stream << text.c_str();
}

std::ostream& operator<<(std::ostream& stream, const String& text)
{
    WriteWide(stream, text.data(), text.size());
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const wchar_t* text)
{
    if (!text)
        return stream;
    WriteWide(stream, text, std::wcslen(text));
    return stream;
}

} // namespace qf
