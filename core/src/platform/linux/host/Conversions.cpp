// The conversions between engine and native types.
#include "platform/linux/host/Conversions.h"

#include "VNStdC/DateTime.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/linux/host/DataProvider.h"
#include "platform/linux/host/NativeImage.h"
#include "platform/linux/host/WebViewBridge.h"
#include "qf/IInputStream.h"
#include "qf/System.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/TextureImage.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace qf {

namespace {

// Takes the place of a lone surrogate where the text becomes UTF-8, which cannot encode one.
constexpr char32_t kReplacement = 0xFFFD;

// The first half of a UTF-16 pair, which carries the upper ten bits of the code point's offset
// from 0x10000.
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The second half of a pair, which carries the lower ten bits.
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Calls `emit` with each code point of `text`; a surrogate without its
// partner is handed on as it stands.
template <class Emit>
void DecodeUTF16(const NativeString& text, Emit emit)
{
    const size_t count = text.size();
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = text[i];
        // The bound is tested before the next unit is read, so a high surrogate at the end of the
        // text is handed on alone.
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
            // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
            emit(char32_t(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            emit(char32_t(unit));
        }
    }
}

// Converting a float outside int's range is undefined in C++, so such values are clamped first and
// NaN becomes 0. The rest are cut towards zero: -1.7 gives -1.
int TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= float(INT_MIN))
        return INT_MIN;
    // INT_MAX is not a float; 2^31 is the first float past it.
    if (value >= 2147483648.0f)
        return INT_MAX;
    return int(value);
}

float Component(uint8_t byte)
{
    return float(byte) * (1.0f / 255.0f);
}

// The provider's callbacks; the info pointer is the stream.
size_t InputStreamGetBytes(void* info, void* buffer, size_t count)
{
    // The stream counts in int, so a larger request is cut to INT_MAX and answered with fewer
    // bytes than were asked for.
    const int asked = count > size_t(INT_MAX) ? INT_MAX : int(count);
    const int got = static_cast<IInputStream*>(info)->Read(buffer, asked);
    // A negative result cast to size_t would look like a huge count, so it is reported as no
    // bytes.
    return got > 0 ? size_t(got) : 0;
}

int64_t InputStreamSkipBytes(void* info, int64_t count)
{
    // A stream position is 32 bits; a backward skip is no skip.
    if (count <= 0)
        return 0;
    const int step = count > INT_MAX ? INT_MAX : int(count);
    static_cast<IInputStream*>(info)->SetPosition(step, IInputStream::SeekCurrent);
    return count;
}

void InputStreamRewind(void* info)
{
    // Goes to the start of the stream itself, not to where it stood when the provider was made.
    static_cast<IInputStream*>(info)->SetPosition(0, IInputStream::SeekStart);
}

// The provider only borrows the stream, so there is nothing to free.
void InputStreamRelease(void*)
{
}

} // namespace

// Turns 32-bit characters into UTF-16 units. A value above 0x10FFFF is dropped, and a lone
// surrogate passes through unchanged.
NativeString StringToNSString(const String& text)
{
    NativeString units;
    units.reserve(text.size());
    for (wchar_t character : text) {
        const uint32_t c = uint32_t(character);
        if (c < 0x10000) {
            units.push_back(char16_t(c));
        } else if (c <= 0x10FFFF) {
            // U+10437 has the offset 0x437: the upper bits give 1 and the lower ten 0x37, so the
            // pair is D801 DC37.
            const uint32_t offset = c - 0x10000;
            units.push_back(char16_t(0xD800 | (offset >> 10)));
            units.push_back(char16_t(0xDC00 | (offset & 0x3FF)));
        }
    }
    return units;
}

NativeString StringToNSString(const char* text)
{
    return StringToNSString(StringFromCString(text));
}

NativeString StringToNSString(const CString& text)
{
    // Only a pointer is passed on, so the text ends at its first null character.
    return StringToNSString(text.c_str());
}

// Gives one wide character for each code point. Lone surrogates are kept, unlike in the conversion
// to CString.
String StringFromNSString(const NativeString& text)
{
    String out;
    out.reserve(text.size());
    DecodeUTF16(text, [&out](char32_t c) { out.push_back(wchar_t(c)); });
    return out;
}

CString CStringFromNSString(const NativeString& text)
{
    String characters;
    characters.reserve(text.size());
    DecodeUTF16(text, [&characters](char32_t c) {
        characters.push_back(wchar_t(c >= 0xD800 && c <= 0xDFFF ? kReplacement : c));
    });
    return StringToCString(characters);
}

NativeRect RectangleToCGRect(const BaseRectangle<int>& rect)
{
    return NativeRect{float(rect.x), float(rect.y), float(rect.width), float(rect.height)};
}

// Each field is cut on its own, so the right edge can move: x 0.6 with width 1.6 becomes 0 and 1.
BaseRectangle<int> RectangleFromCGRect(const NativeRect& rect)
{
    return BaseRectangle<int>{TruncateToInt(rect.x), TruncateToInt(rect.y), TruncateToInt(rect.width),
                              TruncateToInt(rect.height)};
}

NativeColor ColorToUIColor(const Color& color)
{
    NativeColor out;
    out.m_Red = Component(color.m_R);
    out.m_Green = Component(color.m_G);
    out.m_Blue = Component(color.m_B);
    out.m_Alpha = Component(color.m_A);
    return out;
}

NativeColor ColorToCGColor(const Color& color)
{
    // Made on first use, safely from any thread, and kept for the process.
    static const NativeColorSpace s_DeviceRGB{3};
    NativeColor out = ColorToUIColor(color);
    // The colour holds a plain pointer to the space, which stays valid because the space is
    // static.
    out.m_ColorSpace = &s_DeviceRGB;
    return out;
}

NativeFont FontToUIFont(const std::shared_ptr<IFont>& font)
{
    // A null font fails the cast just as a font of another kind does, and both get the fallback
    // below.
    if (const FontUIFont* wrapper = dynamic_cast<const FontUIFont*>(font.get()))
        return NativeFont{wrapper->GetName(), wrapper->GetSize()};
    return NativeFont{"Helvetica", 12.0f};
}

NativeDate DateTimeToNSDate(const VN::StdC::DateTime& dateTime)
{
    VN::StdC::DateTime epoch;
    epoch.Set(1970, 1, 1, 0, 0, 0);
    // Both times count from the same origin, so their difference is the seconds since 1970;
    // midnight on 2 January 1970 gives 86400.
    return NativeDate{double(dateTime.GetSeconds() - epoch.GetSeconds())};
}

CString PathToURL(const CString& path)
{
    return WebViewBridge::PathToURL(path);
}

// The provider keeps the stream's address without owning it, so the caller must keep the stream
// alive as long as the provider.
std::unique_ptr<DataProvider> CGDataProviderCreateWithInputStream(IInputStream& stream)
{
    DataProviderSequentialCallbacks callbacks;
    callbacks.m_GetBytes = InputStreamGetBytes;
    callbacks.m_SkipForward = InputStreamSkipBytes;
    callbacks.m_Rewind = InputStreamRewind;
    callbacks.m_ReleaseInfo = InputStreamRelease;
    return std::make_unique<DataProvider>(&stream, callbacks);
}

// Copies the picture into a level with power-of-two sides, with its colours multiplied by alpha. A
// null image, or a level that is not as asked for, gives null.
midp::ReferenceCountedPointer<::m3g::Image2D> ImageToImage2D(const NativeImage* image)
{
    if (!image)
        return nullptr;
    const int32_t width = image->GetWidth();
    const int32_t height = image->GetHeight();
    const int32_t levelWidth = int32_t(NextPowerOfTwo(uint32_t(width)));
    const int32_t levelHeight = int32_t(NextPowerOfTwo(uint32_t(height)));

    midp::ReferenceCountedPointer<::m3g::Image2D> out(
        new ::m3g::Image2D(::m3g::Image2D::RGBA | ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY, levelWidth, levelHeight));
    uint8_t* level = reinterpret_cast<uint8_t*>(out->GetMipMapData(0));
    // The loops below write by the computed sizes, so the level must have exactly those.
    if (!level || out->GetWidth() != levelWidth || out->GetHeight() != levelHeight)
        return nullptr;
    const size_t levelRow = size_t(levelWidth) * 4;
    // The picture may not fill the level; what it leaves free stays transparent black.
    std::memset(level, 0, levelRow * size_t(levelHeight));

    // Drawn upside down into the level, as a bitmap whose first row is the
    // bottom of the picture, so that GL's texture rows (which start at the
    // bottom) show it upright.
    const uint8_t* pixels = image->GetPixels();
    for (int32_t row = 0; row < height; ++row) {
        // In a picture of 100 by 60, target row 0 reads source row 59, which starts at byte 23600.
        const uint8_t* source = pixels + size_t(height - 1 - row) * size_t(width) * 4;
        uint8_t* target = level + size_t(row) * levelRow;
        for (int32_t x = 0; x < width; ++x, source += 4, target += 4) {
            const unsigned alpha = source[3];
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255, which is
            // 100.
            for (int channel = 0; channel < 3; ++channel)
                target[channel] = uint8_t((source[channel] * alpha + 127) / 255);
            target[3] = uint8_t(alpha);
        }
    }
    return out;
}

std::shared_ptr<TextureImage> UIImageToTextureImage(const NativeImage* image)
{
    midp::ReferenceCountedPointer<::m3g::Image2D> image2D = ImageToImage2D(image);
    // A null image also ends here, so the image can be read freely below.
    if (!image2D)
        return nullptr;
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new ::m3g::Texture2D(image2D.get()));
    texture->SetWrapping(::m3g::Texture2D::WRAP_CLAMP, ::m3g::Texture2D::WRAP_CLAMP);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    // The second rectangle finds the picture inside the padded level: a height of 60 in a level of
    // 64 puts it at y 4.
    return std::make_shared<TextureImage>(texture, width, height, BaseRectangle<int>{0, 0, width, height},
                                          BaseRectangle<int>{0, image2D->GetHeight() - height, width, height},
                                          true, 1);
}

} // namespace qf
