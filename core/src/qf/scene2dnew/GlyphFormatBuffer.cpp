/*
 * Splits marked-up text into plain characters and a parallel list of formats. ParseString offers
 * each position to ParseMarkup, which recognises a tag through GetTagAndValue and then adds to or
 * removes from the list of open formats. CurrentFormat folds that list into the format stored with
 * the characters that follow. Each ParseString call starts by clearing both lists.
 */
#include "qf/scene2dnew/GlyphFormatBuffer.h"

#include <cwchar>
#include <iterator>

namespace qf {

namespace {

// Latin-1 lower case, whatever the process's locale: tag names compare the
// same on every machine.
wchar_t GlyphFormatLowerLatin1(wchar_t c)
{
    // The accented capitals sit 0x20 below their small forms, as in ASCII; 0xD7 is the
    // multiplication sign and has no case.
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<wchar_t>(c + 0x20);
    return c;
}

bool GlyphFormatNameIs(const wchar_t* name, int length, const wchar_t* expected)
{
    int i = 0;
    for (; i < length && expected[i] != 0; ++i) {
        if (GlyphFormatLowerLatin1(name[i]) != GlyphFormatLowerLatin1(expected[i]))
            return false;
    }
    // Both must end together, or "col" and "colors" would pass for "color".
    return i == length && expected[i] == 0;
}

} // namespace

String GlyphFormatBuffer::ParseString(const String& text)
{
    m_Formats.clear();
    m_Active.clear();
    GlyphFormat current;
    String result;
    result.reserve(text.size());
    m_Formats.reserve(text.size());
    const wchar_t* data = text.c_str();
    size_t i = 0;
    while (i < text.size()) {
        int consumed = 0;
        if (ParseMarkup(data + i, consumed)) {
            current = CurrentFormat();
            i += static_cast<size_t>(consumed);
            continue;
        }
        m_Formats.push_back(current);
        result.push_back(data[i]);
        ++i;
    }
    return result;
}

GlyphFormatBuffer::GlyphFormat GlyphFormatBuffer::CurrentFormat() const
{
    GlyphFormat format;
    unsigned int flags = FlagNone;
    for (const GlyphFormat& open : m_Active) {
        flags |= open.m_Flags;
        // The last opened colour wins, and closing it brings back the one opened before.
        if ((open.m_Flags & FlagColor) != 0)
            format.m_Color = open.m_Color;
    }
    format.m_Flags = static_cast<GlyphFormatFlags>(flags);
    return format;
}

bool GlyphFormatBuffer::ParseMarkup(const wchar_t* text, int& consumed)
{
    if (text[0] != L'[')
        return false;
    const bool closing = text[1] == L'/';
    const wchar_t* name = text + (closing ? 2 : 1);
    GlyphFormatFlags flags = FlagNone;
    String value;
    int closeIndex = 0;
    if (!GetTagAndValue(name, flags, value, closeIndex))
        return false;
    if (closing) {
        for (auto open = m_Active.rbegin(); open != m_Active.rend(); ++open) {
            if (open->m_Flags == flags) {
                // base() of a reverse iterator points one past its element, so the step to the
                // next one is needed to erase the match itself. A closing tag with no match erases
                // nothing but is still consumed.
                m_Active.erase(std::next(open).base());
                break;
            }
        }
    } else {
        if (value.empty())
            return false;
        wchar_t* end = nullptr;
        const unsigned long number = std::wcstoul(value.c_str(), &end, 16);
        // The whole value must be hexadecimal: "12x" stops the conversion early, so the tag stays
        // in the text.
        if (end != value.c_str() + value.size())
            return false;
        GlyphFormat format;
        format.m_Flags = flags;
        format.m_Color = Color(static_cast<uint8_t>((number >> 16) & 0xFF), static_cast<uint8_t>((number >> 8) & 0xFF),
                               static_cast<uint8_t>(number & 0xFF), 255);
        m_Active.push_back(format);
    }
    // For "[/color=1]" the name starts at 2 and the bracket is 7 further on, so 2 + 7 + 1 = 10
    // characters are consumed.
    consumed = static_cast<int>(name - text) + closeIndex + 1;
    return true;
}

bool GlyphFormatBuffer::GetTagAndValue(const wchar_t* name, GlyphFormatFlags& flags, String& value,
                                       int& closeIndex)
{
    int nameLength = 0;
    while (name[nameLength] != L'=' && name[nameLength] != L']') {
        if (name[nameLength] == 0)
            return false;
        ++nameLength;
    }
    if (!GlyphFormatNameIs(name, nameLength, L"color"))
        return false;
    flags = FlagColor;
    value.clear();
    int i = nameLength;
    if (name[i] == L'=') {
        ++i;
        const int valueStart = i;
        while (name[i] != L']') {
            if (name[i] == 0)
                return false;
            ++i;
        }
        value.assign(name + valueStart, name + i);
    }
    closeIndex = i;
    return true;
}

} // namespace qf
