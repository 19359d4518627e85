// Font faces over FreeType, shared by the file fonts and the platform fonts.
#include "platform/linux/freetype/FreeTypeFace.h"

#include "platform/linux/freetype/BitmapContext.h"
#include "qf/IInputStream.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace qf {

namespace {

// FreeType's library and faces are not safe for concurrent use; one lock
// covers them all.
std::mutex& FreeTypeLock()
{
    // A std::mutex is not recursive: a method that holds it must not call another that takes it,
    // which is why DrawGlyphs asks FreeType for advances itself instead of calling GetAdvance.
    static std::mutex s_Lock;
    return s_Lock;
}

// Called under the lock. Null when FreeType cannot start.
FT_Library FreeTypeLibrary()
{
    // The lambda runs once, on the first call. A failed start is remembered as null, so every
    // later OpenBytes then returns null as well.
    static FT_Library s_Library = [] {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return FT_Library(nullptr);
        return library;
    }();
    return s_Library;
}

// Picks the shortest UTF-8 form for the code. For example 0xE9 takes the two-byte branch and
// becomes 0xC3 0xA9.
void FreeTypeAppendUtf8(CString& out, uint32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// A 'name' record as text: UTF-16 big-endian on the Unicode and Windows
// platforms, single bytes elsewhere.
CString FreeTypeNameText(const FT_SfntName& name)
{
    CString text;
    if (name.platform_id == TT_PLATFORM_APPLE_UNICODE || name.platform_id == TT_PLATFORM_MICROSOFT) {
        // The test on i + 1 leaves out an odd last byte, which has no partner to form a unit with.
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            uint32_t unit = (uint32_t(name.string[i]) << 8) | name.string[i + 1];
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < name.string_len) {
                const uint32_t low = (uint32_t(name.string[i + 2]) << 8) | name.string[i + 3];
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Joins a surrogate pair into one code: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600. The extra step of i then skips the low half, which would
                    // otherwise be appended a second time.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            FreeTypeAppendUtf8(text, unit);
        }
    } else {
        for (FT_UInt i = 0; i < name.string_len; ++i)
            FreeTypeAppendUtf8(text, name.string[i]);
    }
    return text;
}

uint8_t FreeTypeToByte(float value)
{
    // Adding 0.5 before the cast rounds to the nearest byte instead of cutting down: 0.5 becomes
    // 128. The clamp comes first because converting an out-of-range float to a byte is undefined.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Lays a coverage bitmap with its top-left corner at pixel (left, top),
// counted from the image's top, over the context's pixels as white times
// coverage (premultiplied): glyph pages are tinted when they are drawn.
void FreeTypeComposite(BitmapContext& context, const FT_Bitmap& bitmap, int left, int top)
{
    // The loop below reads one byte per pixel with rows running downwards, so other layouts are
    // skipped. A glyph without ink, such as a space, also ends here.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch <= 0 || !bitmap.buffer)
        return;
    for (int row = 0; row < int(bitmap.rows); ++row) {
        // Rows and columns are clipped one at a time, so a glyph partly outside the image still
        // draws its visible part. With a height of 10, y = 2 lands in memory row 10 - 1 - 2 = 7.
        const int y = top + row;
        if (y < 0 || y >= context.m_Height)
            continue;
        // The engine's images store their rows bottom first.
        uint8_t* line = context.m_Pixels + size_t(context.m_Height - 1 - y) * size_t(context.m_BytesPerRow);
        const uint8_t* source = bitmap.buffer + size_t(row) * size_t(bitmap.pitch);
        for (int column = 0; column < int(bitmap.width); ++column) {
            const int x = left + column;
            if (x < 0 || x >= context.m_Width || source[column] == 0)
                continue;
            const float coverage = float(source[column]) / 255.0f;
            // What the glyph does not cover keeps its old value. Coverage 51 (0.2) over a pixel of
            // 100 gives 51 + 100 * 0.8 = 131; full coverage gives 255 whatever was there.
            const float keep = 1.0f - coverage;
            uint8_t* pixel = line + size_t(x) * size_t(context.m_BytesPerPixel);
            if (context.m_BytesPerPixel == 4) {
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = FreeTypeToByte(coverage + float(pixel[channel]) / 255.0f * keep);
                pixel[3] = FreeTypeToByte(coverage + float(pixel[3]) / 255.0f * keep);
            } else if (context.m_BytesPerPixel == 1) {
                pixel[0] = FreeTypeToByte(coverage + float(pixel[0]) / 255.0f * keep);
            }
        }
    }
}

} // namespace

// FreeType does not copy a memory font but reads from m_Bytes for as long as the face is open. The
// vector must therefore stay unchanged and outlive m_Face.
struct FreeTypeFaceData {
    std::vector<uint8_t> m_Bytes;
    FT_Face m_Face = nullptr;
};

std::shared_ptr<FreeTypeFace> FreeTypeFace::Open(IInputStream& stream)
{
    std::vector<uint8_t> bytes;
    // Fonts are read at start-up: a stream that tells its length fills one
    // block, where growing it chunk by chunk would copy each byte again at
    // every doubling.
    const int size = stream.GetSize();
    const int position = stream.GetPosition();
    // The length is only a hint for the reserve; the loop below reads until the stream gives no
    // more, whatever GetSize said.
    if (size > 0 && position >= 0 && position < size)
        bytes.reserve(size_t(std::min(size - position, kMaxFontBytes)));
    uint8_t chunk[16384];
    for (;;) {
        const int got = stream.Read(chunk, int(sizeof(chunk)));
        if (got <= 0)
            break;
        // Checked before the insert, so the buffer never grows past the limit; a font of exactly
        // kMaxFontBytes still passes.
        if (bytes.size() + size_t(got) > size_t(kMaxFontBytes))
            return nullptr;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return OpenBytes(std::move(bytes));
}

std::shared_ptr<FreeTypeFace> FreeTypeFace::OpenBytes(std::vector<uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > size_t(kMaxFontBytes))
        return nullptr;
    auto data = std::make_unique<FreeTypeFaceData>();
    // The bytes must be in their final place before FreeType gets their address. Moving the
    // unique_ptr later does not move them.
    data->m_Bytes = std::move(bytes);
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Library library = FreeTypeLibrary();
    if (!library)
        return nullptr;
    // Face index 0 takes the first face when the data is a collection.
    if (FT_New_Memory_Face(library, data->m_Bytes.data(), FT_Long(data->m_Bytes.size()), 0, &data->m_Face) != 0)
        return nullptr;
    // Only outline fonts with a design grid can be scaled to any size.
    if (!FT_IS_SCALABLE(data->m_Face) || data->m_Face->units_per_EM == 0) {
        // FreeTypeFaceData has no destructor that closes the face, so it is closed by hand here,
        // while the lock is held and the bytes still exist.
        FT_Done_Face(data->m_Face);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<FreeTypeFace>(new FreeTypeFace(std::move(data)));
}

FreeTypeFace::FreeTypeFace(std::unique_ptr<FreeTypeFaceData> data) : m_Data(std::move(data))
{
}

FreeTypeFace::~FreeTypeFace()
{
    // The destructor's body runs before m_Data is released, so the face is closed while its bytes
    // are still in memory.
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Done_Face(m_Data->m_Face);
}

int FreeTypeFace::GetUnitsPerEm() const
{
    // Read without the lock: this value, like the ascender and descender below, is set when the
    // face is opened, and drawing at another size does not change it.
    return m_Data->m_Face->units_per_EM;
}

int FreeTypeFace::GetAscent() const
{
    return m_Data->m_Face->ascender;
}

int FreeTypeFace::GetDescent() const
{
    return m_Data->m_Face->descender;
}

int FreeTypeFace::GetLineGap() const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Face face = m_Data->m_Face;
    if (const auto* header = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
        return header->Line_Gap;
    // Without a horizontal header, the gap is what the line height leaves over. A height of 1200
    // with ascender 900 and descender -250 gives 1200 - 1150 = 50; a negative rest counts as 0.
    return std::max(0, int(face->height) - (int(face->ascender) - int(face->descender)));
}

CString FreeTypeFace::GetFullName() const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Face face = m_Data->m_Face;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    CString fallback;
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FULL_NAME)
            continue;
        CString text = FreeTypeNameText(name);
        // The first Microsoft full name wins at once, wherever it stands in the table. The first
        // non-empty name from another platform is only kept in case no Microsoft one follows.
        if (name.platform_id == TT_PLATFORM_MICROSOFT)
            return text;
        if (fallback.empty())
            fallback = text;
    }
    if (!fallback.empty())
        return fallback;
    // With no usable full name record, family and style are joined with a space. Either may be
    // null in FreeType, and the result is empty when both are missing.
    CString name = face->family_name ? face->family_name : "";
    if (face->style_name && *face->style_name) {
        if (!name.empty())
            name += " ";
        name += face->style_name;
    }
    return name;
}

std::vector<uint8_t> FreeTypeFace::CopyTable(const char tag[4]) const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    const FT_ULong key = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
    FT_ULong length = 0;
    // With a null buffer and a length of 0, FreeType only reports the table's size; the second
    // call copies that many bytes. A missing table and an empty one both give an empty vector.
    if (FT_Load_Sfnt_Table(m_Data->m_Face, key, 0, nullptr, &length) != 0 || length == 0)
        return {};
    std::vector<uint8_t> bytes(length);
    if (FT_Load_Sfnt_Table(m_Data->m_Face, key, 0, bytes.data(), &length) != 0)
        return {};
    bytes.resize(length);
    return bytes;
}

uint16_t FreeTypeFace::GetGlyphIndex(wchar_t character) const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    // Going through uint32_t first keeps a negative wchar_t from being sign-extended into a wider
    // FT_ULong.
    return uint16_t(FT_Get_Char_Index(m_Data->m_Face, FT_ULong(uint32_t(character))));
}

int FreeTypeFace::GetAdvance(uint16_t glyph) const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE makes the result independent of the size DrawGlyphs last set on the shared
    // face. A failure gives 0, which looks the same as a glyph of zero width.
    if (FT_Get_Advance(m_Data->m_Face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        return 0;
    return int(advance);
}

BaseRectangle<float> FreeTypeFace::GetBox(uint16_t glyph) const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Face face = m_Data->m_Face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0)
        return {};
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    // The bearing is the box's top edge above the baseline, so its bottom is the bearing less the
    // height: 700 - 900 = -200 for a glyph that reaches below the baseline.
    return {float(metrics.horiBearingX), float(metrics.horiBearingY - metrics.height), float(metrics.width),
            float(metrics.height)};
}

void FreeTypeFace::DrawGlyphs(BitmapContext& context, const uint16_t* glyphs, size_t count, float pointSize,
                              float x, float y) const
{
    // Written as !(pointSize > 0) so that NaN is refused too; the range tests below are negated
    // for the same reason.
    if (!context.m_Pixels || count == 0 || !(pointSize > 0.0f))
        return;
    const float pixelsX = pointSize * context.m_ScaleX;
    const float pixelsY = pointSize * context.m_ScaleY;
    // Far beyond any text on a screen; keeps FreeType's sizes in range.
    if (!(pixelsX > 0.0f && pixelsY > 0.0f && pixelsX < 4096.0f && pixelsY < 4096.0f))
        return;
    // Pens far off any bitmap draw nothing (and stay within int range).
    const double kPenLimit = 1e7;
    const double startX = double(context.m_OriginX) + double(x) * double(context.m_ScaleX);
    const double startY = double(context.m_OriginY) + double(y) * double(context.m_ScaleY);
    if (!(std::fabs(startX) < kPenLimit && std::fabs(startY) < kPenLimit))
        return;
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Face face = m_Data->m_Face;
    // FreeType takes sizes in 1/64 points, and at 72 dpi a point is one pixel: 12.5 pixels are
    // passed as 800.
    if (FT_Set_Char_Size(face, FT_F26Dot6(pixelsX * 64.0f), FT_F26Dot6(pixelsY * 64.0f), 72, 72) != 0)
        return;
    // At 16 pixels and 2048 units per em, an advance of 1024 units moves the pen 8 pixels.
    const double unitsToPixels = double(pixelsX) / double(face->units_per_EM);
    double penX = startX;
    // The baseline is rounded to a whole pixel row once for the run; only the horizontal position
    // keeps its fraction.
    const int penY = int(std::lround(startY));
    for (size_t i = 0; i < count && std::fabs(penX) < kPenLimit; ++i) {
        const double whole = std::floor(penX);
        // The fraction of the pen goes into the outline, in 1/64 pixels, and the whole part into
        // the bitmap's position. A pen at 10.75 gives 10 and 48; floor keeps the shift positive
        // left of zero, so -0.25 gives -1 and 48.
        FT_Vector shift{FT_Pos((penX - whole) * 64.0), 0};
        FT_Set_Transform(face, nullptr, &shift);
        // Unhinted: the shapes keep the design metrics that measuring uses.
        if (FT_Load_Glyph(face, glyphs[i], FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            // bitmap_top counts upwards from the baseline while y here counts downwards, hence the
            // subtraction.
            FreeTypeComposite(context, slot->bitmap, int(whole) + slot->bitmap_left, penY - slot->bitmap_top);
        }
        FT_Fixed advance = 0;
        // Outside the drawing branch, so a glyph that fails to render still takes up its width.
        if (FT_Get_Advance(face, glyphs[i], FT_LOAD_NO_SCALE, &advance) == 0)
            penX += double(advance) * unitsToPixels;
    }
    // The shift is stored on the face, which later calls share, so it is put back to none before
    // the lock is released.
    FT_Set_Transform(face, nullptr, nullptr);
}

} // namespace qf
