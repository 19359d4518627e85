// Base64 coding of bytes into header-safe text and back (standard alphabet
// with '=' padding by default). Wide strings travel as the Base64 form of
// their UTF-8 bytes.
#pragma once

#include "qf/String.h"

#include <cstdint>

namespace qf::base64 {

// An alphabet with its decoding table and whether encoding writes padding.
struct Base64Variant {
    char m_Alphabet[64];
    // The 6-bit value of each alphabet character; 255 for every other byte.
    uint8_t m_Decode[256];
    uint8_t m_Padding;

    // Builds the decoding table of `alphabet` (64 characters).
    constexpr Base64Variant(const char* alphabet, bool padding)
        : m_Alphabet(), m_Decode(), m_Padding(padding ? 1 : 0)
    {
        for (int i = 0; i < 256; ++i)
            m_Decode[i] = 255;
        for (int i = 0; i < 64; ++i) {
            m_Alphabet[i] = alphabet[i];
            m_Decode[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
        }
    }
};

// Kept for the start-up sequence; the default variant is a constant and is
// usable before this runs.
void Init();

// Writes the text of `length` bytes to `output`, which must hold
// 4 * ceil(length / 3) characters, and returns the number written (no NUL).
// A null variant means the default one.
int Encode(const void* bytes, int length, char* output, const Base64Variant* variant = nullptr);

// Decodes `length` characters into `output` (which holds `capacity` bytes;
// 3 * ceil(length / 4) always suffices) and returns the number of bytes
// decoded, or -1 when the text holds a character outside the alphabet,
// padding before its last group, or the output is too small.
int Decode(const char* text, int length, void* output, int capacity, const Base64Variant* variant = nullptr);

// Replaces `output` with the text of `bytes`.
void Encode(const CString& bytes, CString& output, const Base64Variant* variant = nullptr);
// Replaces `output` with the bytes of `text` and returns their count; on
// failure empties `output` and returns -1.
int Decode(const CString& text, CString& output, const Base64Variant* variant = nullptr);

// The Base64 text of the UTF-8 form of `text`.
CString EncodeString(const String& text, const Base64Variant* variant = nullptr);
// The wide string whose UTF-8 form `text` encodes; empty when decoding fails.
String DecodeString(const CString& text, const Base64Variant* variant = nullptr);

} // namespace qf::base64
