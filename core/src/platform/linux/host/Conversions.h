// Free functions that turn the engine's own types (strings, rectangles,
// colours, fonts, dates, virtual paths, streams, images) into the host's
// native ones and back.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "platform/linux/host/NativeTypes.h"
#include "qf/BaseRectangle.h"
#include "qf/String.h"

#include <memory>

namespace VN::StdC {
class DateTime;
}

namespace m3g {
class Image2D;
}

namespace qf {

class Color;
class DataProvider;
class IFont;
class IInputStream;
class NativeImage;
class TextureImage;

// Characters above U+10FFFF have no UTF-16 form and are dropped.
NativeString StringToNSString(const String& text);
// The UTF-8 bytes up to the first zero byte; null gives the empty string.
NativeString StringToNSString(const char* text);
NativeString StringToNSString(const CString& text);
// Surrogate pairs become one character; a surrogate without its partner is
// kept as a character of its own value, so that the text converts back to
// the same units.
String StringFromNSString(const NativeString& text);
// UTF-8; a surrogate without its partner, which UTF-8 cannot hold, becomes
// U+FFFD.
CString CStringFromNSString(const NativeString& text);

NativeRect RectangleToCGRect(const BaseRectangle<int>& rect);
// Truncated toward zero; values beyond int's range stop at its ends and a
// value that is not a number becomes 0.
BaseRectangle<int> RectangleFromCGRect(const NativeRect& rect);

// Each channel as byte / 255; no colour space.
NativeColor ColorToUIColor(const Color& color);
// The same components in the device RGB colour space, which is made once
// and shared by every colour for the life of the process.
NativeColor ColorToCGColor(const Color& color);

// The font a FontUIFont wraps; "Helvetica" 12 for any other font and for none.
NativeFont FontToUIFont(const std::shared_ptr<IFont>& font);

// The date-time taken as universal time.
NativeDate DateTimeToNSDate(const VN::StdC::DateTime& dateTime);

// "file://" and the escaped native path when the virtual path resolves to
// the platform's own file system; empty (no URL) otherwise.
CString PathToURL(const CString& path);

// A sequential provider reading `stream`, which it does not own and which
// must outlive it.
std::unique_ptr<DataProvider> CGDataProviderCreateWithInputStream(IInputStream& stream);

// A new RGBA image of the next power-of-two size holding the picture in its
// first rows, bottom row first, with premultiplied alpha and the rest
// transparent black. Null for no picture or one whose image cannot be made.
midp::ReferenceCountedPointer<::m3g::Image2D> ImageToImage2D(const NativeImage* image);
// The picture as a clamped texture with the texture rectangle over the rows
// that hold it. Null when ImageToImage2D gives null.
std::shared_ptr<TextureImage> UIImageToTextureImage(const NativeImage* image);

} // namespace qf
