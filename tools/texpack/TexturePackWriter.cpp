// Trims, packs and writes the pictures of a texture pack. Pages hold
// premultiplied RGBA with their rows stored bottom first, as the engine's
// images are; boxes are measured from the page's top.
#include "TexturePackWriter.h"

#include "SceneGraphWriter.h"

#include "microedition/m3g/Image2D.h"
#include "qf/BoxAllocator.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace ztexpack {

namespace {

// The white patch of every page, and the part of it its box names: the
// patch's outer texels stay unnamed, so that linear filtering inside the box
// reads white only.
constexpr int kBlankPatchSide = 4;
// With a patch side of 4 and an inset of 1, the box is the middle 2 x 2 texels. A linear sample at
// the box's edge reaches half a texel outside it and still lands on the white ring.
constexpr int kBlankBoxInset = 1;

std::string SizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// One page being filled: its allocator and its premultiplied pixels, rows
// top first until the page is written.
struct PackPage {
    // The pixels start as zeros, so texels nothing is drawn on, padding included, stay transparent
    // black.
    PackPage(int width, int height)
        : m_Allocator(width, height), m_Pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0)
    {
    }
    qf::BoxAllocator m_Allocator;
    std::vector<uint8_t> m_Pixels;
};

// The table of contents as an object database image: a "Rectangle" struct,
// the premultiplied flag and one ad-hoc object a box.
std::vector<uint8_t> PackTableOfContents(const std::vector<PackedBox>& boxes)
{
    using qf::serialization::FieldType;
    qf::serialization::Database database;
    qf::serialization::Struct rectangle = database.CreateStruct("Rectangle");
    for (const char* field : {"x", "y", "width", "height"})
        rectangle.AddField(field, FieldType(qf::serialization::TYPE_INT32, 0));
    // Values of the struct type are identified by the struct's index, so the struct has to be
    // created before this type can be named.
    const FieldType rectangleType(qf::serialization::TYPE_STRUCT, rectangle.GetIndex());

    qf::serialization::Object root = database.GetRoot();
    root.Set("is_alpha_premultiplied", true);
    qf::serialization::Array array =
        root.GetOrCreateArray("boxes", FieldType(qf::serialization::TYPE_OBJECT, 0), static_cast<int>(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const PackedBox& box = boxes[i];
        // Entries keep the order of `boxes`, and "texture" holds the page number, which has to
        // match the order in which Write adds the page images to the file.
        qf::serialization::Object stored = array.GetOrCreateObject(static_cast<int>(i));
        stored.Set("name", box.m_Name.c_str());
        stored.Set("texture", box.m_Page);
        stored.Set("source_width", box.m_SourceWidth);
        stored.Set("source_height", box.m_SourceHeight);
        stored.Set("content_scale", box.m_ContentScale);
        // Both rectangles share one struct layout: "source_rect" lies in the untrimmed picture and
        // "dest_rect" on the page, both measured from the top.
        const std::pair<const char*, qf::BaseRectangle<int>> rects[] = {{"source_rect", box.m_SourceRect},
                                                                       {"dest_rect", box.m_DestRect}};
        for (const auto& [key, value] : rects) {
            qf::serialization::Object rect = database.CreateObject(rectangle);
            rect.Set("x", value.x);
            rect.Set("y", value.y);
            rect.Set("width", value.width);
            rect.Set("height", value.height);
            if (!stored.Set(key, rect, rectangleType))
                return {};
        }
    }
    qf::MemoryBuffer bytes;
    qf::MemoryBufferStream stream(bytes);
    // An empty result is the failure signal here as well as above; Write turns it into an error
    // text.
    if (!database.Save(stream))
        return {};
    return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
}

// The page as an immutable RGBA image whose first row is the page's bottom.
midp::ReferenceCountedPointer<m3g::Image2D> PackPageImage(const PackPage& page, int width, int height)
{
    // Turns the rows upside down: on a page 4 rows high, row 0 is copied to row 3 and row 3 to row
    // 0. Boxes are not converted, as they stay measured from the top.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomFirst(page.m_Pixels.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&bottomFirst[static_cast<size_t>(height - 1 - row) * rowBytes],
                    &page.m_Pixels[static_cast<size_t>(row) * rowBytes], rowBytes);
    midp::ReferenceCountedPointer<m3g::Image2D> image(
        new m3g::Image2D(m3g::Image2D::RGBA | m3g::Image2D::FLAG_BASE_LEVEL_ONLY, width, height));
    // The image has to come out at the size asked for, because the copied rows are laid out for
    // exactly that size. A null result makes Write fail.
    if (image->GetWidth() != width || image->GetHeight() != height)
        return nullptr;
    image->Commit(bottomFirst.data(), false);
    return image;
}

} // namespace

// Finds the smallest rectangle holding every pixel whose alpha is not 0; colour under zero alpha
// does not count. The edges start inverted, so the first visible pixel sets all four. Visible
// pixels at x = 1 and x = 3 give left 1 and width 3 - 1 + 1 = 3.
qf::BaseRectangle<int> TrimEmptyBorders(const RgbaPicture& picture)
{
    int left = picture.m_Width;
    int top = picture.m_Height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < picture.m_Height; ++y) {
        const uint8_t* row = &picture.m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.m_Width) * 4];
        for (int x = 0; x < picture.m_Width; ++x) {
            if (row[x * 4 + 3] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // No visible pixel was found. One transparent pixel is kept, so that the picture still gets a
    // box of non-zero size under its name.
    if (right < 0)
        return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

TexturePackWriter::TexturePackWriter(const PackOptions& options) : m_Options(options)
{
}

// The result is always false, so a bool method can return the call directly. Write instead drops
// the result and returns empty bytes.
bool TexturePackWriter::Fail(const std::string& origin, const std::string& reason)
{
    m_Error = origin.empty() ? reason : origin + ": " + reason;
    return false;
}

// The path serves as the origin too, so a later packing error names the file and not only the
// picture.
bool TexturePackWriter::AddPng(const std::string& name, const std::string& path, int contentScale)
{
    RgbaPicture picture;
    std::string reason;
    if (!ReadPng(path, picture, reason))
        return Fail(path, reason);
    return AddPicture(name, path, std::move(picture), contentScale);
}

// Checks everything before storing, so a refused picture leaves the earlier ones untouched. The
// picture is taken by value and moved into the source list; it is packed only when Write runs.
bool TexturePackWriter::AddPicture(const std::string& name, const std::string& origin, RgbaPicture picture,
                                   int contentScale)
{
    // Trimming and copying compute byte offsets from width and height alone, so the buffer must
    // hold exactly 4 bytes a pixel.
    if (picture.m_Width <= 0 || picture.m_Height <= 0 ||
        picture.m_Pixels.size() != static_cast<size_t>(picture.m_Width) * static_cast<size_t>(picture.m_Height) * 4)
        return Fail(origin, "the picture has no pixels");
    if (contentScale < 1)
        return Fail(origin, "content scale " + std::to_string(contentScale) + " is below 1");
    // Write adds boxes under these two names itself; a picture using one would make the name
    // ambiguous.
    if (name == qf::TexturePack::kBlankImageName || name == qf::TexturePack::kGlyphsImageName)
        return Fail(origin, "the name \"" + name + "\" is the pack's own");
    for (const Source& source : m_Sources) {
        if (source.m_Name == name)
            return Fail(origin, "the name \"" + name + "\" is already taken by " + source.m_Origin);
    }
    // Has to run before the push below, which moves the pixels out of `picture`.
    const qf::BaseRectangle<int> trimmed = TrimEmptyBorders(picture);
    m_Sources.push_back(Source{name, origin, std::move(picture), contentScale, trimmed});
    return true;
}

// Places the stored pictures on pages, records a box for each, then writes pages and boxes as one
// scene file. Empty bytes mean failure, with the reason in m_Error. Sources are only read and the
// boxes start afresh, so a second call packs the same pictures again.
std::vector<uint8_t> TexturePackWriter::Write()
{
    m_Boxes.clear();
    m_Error.clear();
    const int pageWidth = m_Options.m_PageWidth;
    const int pageHeight = m_Options.m_PageHeight;
    // A negative padding counts as none; otherwise the reserved places would be smaller than what
    // is drawn in them.
    const int padding = std::max(m_Options.m_Padding, 0);
    const std::string pageText = SizeText(pageWidth, pageHeight);
    if (pageWidth <= 0 || pageHeight <= 0 || pageWidth > kMaxPictureSide || pageHeight > kMaxPictureSide) {
        Fail("", "a page of " + pageText + " texels is not accepted");
        return {};
    }

    std::vector<std::unique_ptr<PackPage>> pages;
    // A new page starts with its blank patch (and the first with the glyph
    // region); false when they do not fit.
    auto addPage = [&]() {
        auto page = std::make_unique<PackPage>(pageWidth, pageHeight);
        // Taken before the page joins the list, so the current size is the index the page will
        // have.
        const int pageIndex = static_cast<int>(pages.size());
        qf::BaseRectangle<int> place;
        // Padding is reserved on both sides. With padding 2 the place is 8 x 8, the white patch
        // covers texels 2 to 5 of it, and its box starts at 3 and is 2 wide.
        const int blankSide = kBlankPatchSide + 2 * padding;
        if (!page->m_Allocator.Alloc(blankSide, blankSide, place))
            return Fail("", "a page of " + pageText + " texels cannot hold its blank patch");
        for (int y = 0; y < kBlankPatchSide; ++y) {
            uint8_t* row = &page->m_Pixels[(static_cast<size_t>(place.y + padding + y) * pageWidth +
                                            static_cast<size_t>(place.x + padding)) * 4];
            // All four channels at 255 are opaque white, which premultiplying would leave
            // unchanged.
            std::memset(row, 0xFF, kBlankPatchSide * 4);
        }
        const int blankBoxSide = kBlankPatchSide - 2 * kBlankBoxInset;
        // Every page gets a box of this same name, and only the page index tells them apart.
        m_Boxes.push_back(PackedBox{qf::TexturePack::kBlankImageName, pageIndex, blankBoxSide, blankBoxSide, 1,
                                    {0, 0, blankBoxSide, blankBoxSide},
                                    {place.x + padding + kBlankBoxInset, place.y + padding + kBlankBoxInset,
                                     blankBoxSide, blankBoxSide}});
        const int glyphsWidth = m_Options.m_GlyphsWidth;
        const int glyphsHeight = m_Options.m_GlyphsHeight;
        // The region is reserved only if both sides are positive. No pixels are drawn into it, so
        // it stays transparent in the written page.
        if (pageIndex == 0 && glyphsWidth > 0 && glyphsHeight > 0) {
            if (!page->m_Allocator.Alloc(glyphsWidth + 2 * padding, glyphsHeight + 2 * padding, place))
                return Fail("", "the glyph region of " + SizeText(glyphsWidth, glyphsHeight) +
                                    " texels does not fit on a page of " + pageText);
            m_Boxes.push_back(PackedBox{qf::TexturePack::kGlyphsImageName, 0, glyphsWidth, glyphsHeight, 1,
                                        {0, 0, glyphsWidth, glyphsHeight},
                                        {place.x + padding, place.y + padding, glyphsWidth, glyphsHeight}});
        }
        pages.push_back(std::move(page));
        return true;
    };
    // The first page is made even when there are no pictures, so a pack always has a blank patch
    // and there is a first image to carry the table of contents.
    if (!addPage())
        return {};

    // Tallest first, then widest, then in the given order: a deterministic
    // order that packs shelves of similar pictures well.
    std::vector<size_t> order(m_Sources.size());
    // Indices are sorted rather than the sources, which keep the order they were added in.
    std::iota(order.begin(), order.end(), size_t(0));
    // Trimmed sizes are compared, as those are what takes up room. Pictures of 10 x 20, 30 x 20
    // and 5 x 40 are placed as 5 x 40, 30 x 20, 10 x 20.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const qf::BaseRectangle<int>& first = m_Sources[a].m_Trimmed;
        const qf::BaseRectangle<int>& second = m_Sources[b].m_Trimmed;
        if (first.height != second.height)
            return first.height > second.height;
        return first.width > second.width;
    });

    for (size_t index : order) {
        const Source& source = m_Sources[index];
        const qf::BaseRectangle<int>& trimmed = source.m_Trimmed;
        const int needWidth = trimmed.width + 2 * padding;
        const int needHeight = trimmed.height + 2 * padding;
        const std::string tooLarge = "its " + SizeText(trimmed.width, trimmed.height) +
                                     " pixels (empty borders trimmed) are larger than a page of " + pageText +
                                     " texels holds beside its blank patch";
        qf::BaseRectangle<int> place;
        size_t pageIndex = 0;
        // Tries the pages from the oldest on and stops at the first with room, so small pictures
        // late in the order can still fill gaps on early pages. `place` is then the spot on the
        // page `pageIndex` names.
        while (pageIndex < pages.size() && !pages[pageIndex]->m_Allocator.Alloc(needWidth, needHeight, place))
            ++pageIndex;
        if (pageIndex == pages.size()) {
            // Such a picture would not fit even on an empty page, so it fails before another page
            // is made.
            if (needWidth > pageWidth || needHeight > pageHeight) {
                Fail(source.m_Origin, tooLarge);
                return {};
            }
            if (!addPage())
                return {};
            // A fresh page can still refuse, since its blank patch is already placed: without
            // padding, a 64 x 64 picture passes the check above on a 64 x 64 page but finds no
            // room beside the patch.
            if (!pages.back()->m_Allocator.Alloc(needWidth, needHeight, place)) {
                Fail(source.m_Origin, tooLarge);
                return {};
            }
        }
        // The box leaves the padding out, so it covers exactly the pixels copied below.
        const qf::BaseRectangle<int> dest{place.x + padding, place.y + padding, trimmed.width, trimmed.height};
        PackPage& page = *pages[pageIndex];
        for (int y = 0; y < trimmed.height; ++y) {
            // Starts at the trimmed corner but steps by the full width of the source picture, as
            // its pixels are stored untrimmed.
            const uint8_t* from = &source.m_Picture.m_Pixels[(static_cast<size_t>(trimmed.y + y) *
                                                                  static_cast<size_t>(source.m_Picture.m_Width) +
                                                              static_cast<size_t>(trimmed.x)) * 4];
            uint8_t* to = &page.m_Pixels[(static_cast<size_t>(dest.y + y) * pageWidth + static_cast<size_t>(dest.x)) * 4];
            for (int x = 0; x < trimmed.width; ++x, from += 4, to += 4) {
                const unsigned alpha = from[3];
                // Adding 127 before the division rounds to the nearest value: 200 at alpha 128
                // gives (25600 + 127) / 255 = 100. Alpha 255 keeps a colour as it is and alpha 0
                // makes it 0.
                for (int channel = 0; channel < 3; ++channel)
                    to[channel] = static_cast<uint8_t>((from[channel] * alpha + 127) / 255);
                to[3] = static_cast<uint8_t>(alpha);
            }
        }
        // The untrimmed size is stored along with both rectangles, so the empty borders cut off
        // here can be accounted for when the picture is placed.
        m_Boxes.push_back(PackedBox{source.m_Name, static_cast<int>(pageIndex), source.m_Picture.m_Width,
                                    source.m_Picture.m_Height, source.m_ContentScale, trimmed, dest});
    }

    // Made only now, when the last picture has its box and page number.
    const std::vector<uint8_t> contents = PackTableOfContents(m_Boxes);
    if (contents.empty()) {
        Fail("", "the table of contents cannot be written");
        return {};
    }
    zm3g::GraphOptions options;
    options.m_File.m_Gzip = true;
    options.m_File.m_SizePrefix = true;
    zm3g::SceneGraphWriter writer(options);
    std::vector<midp::ReferenceCountedPointer<m3g::Image2D>> images;
    // The images are held in this list until the file is written, because the writer is given
    // plain pointers to them.
    for (const auto& page : pages) {
        images.push_back(PackPageImage(*page, pageWidth, pageHeight));
        if (!images.back()) {
            Fail("", "a page of " + pageText + " texels cannot be made");
            return {};
        }
    }
    // The loader lists the pages in the order they are written; the first
    // carries the table of contents.
    writer.AddUserParameter(images.front().get(), qf::TexturePack::kTableOfContentsUserData, contents);
    // Pages are added in index order, so that the page number stored in each box matches the
    // page's position in the file.
    for (const auto& image : images) {
        if (!writer.AddRoot(image.get())) {
            Fail("", writer.GetError());
            return {};
        }
    }
    std::vector<uint8_t> file = writer.Write();
    if (file.empty())
        Fail("", "the scene file cannot be written");
    return file;
}

} // namespace ztexpack
