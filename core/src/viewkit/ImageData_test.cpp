// Images decoded from bytes: PNG and JPEG pictures at their size, and bytes
// that are neither, or damaged, give no image; images by name from the
// installed pack, also by a picture's file name.
#include "viewkit/ImageView.h"

#include "qf/PlatformImage.h"
#include "qf/scene2dnew/TexturePack.h"
#include "viewkit/ViewKitTestSupport.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::ui::Image;
using qf::ui::Size;

// Encodes a flat picture, every byte 0x80, through libpng's simplified writer, which is called
// twice: with no buffer it reports the room needed, then it writes into a buffer of that size. A
// failure of either call gives an empty vector, which the tests assert against before they use the
// bytes.
std::vector<uint8_t> EncodePNG(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 0x80);
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        return {};
    // The second call leaves in `size` the count of bytes it really wrote, so the buffer is
    // trimmed to the file itself.
    bytes.resize(size);
    return bytes;
}

// A pack holding pictures by name, each `width` wide.
class NamedPack : public qf::TexturePack {
public:
    explicit NamedPack(std::map<std::string, int> widths) : m_Widths(std::move(widths)) {}
    std::shared_ptr<qf::TextureImage> GetImage(const qf::CString& name, GetImageWarnings) const override
    {
        const auto found = m_Widths.find(name.c_str());
        // The width stored under a name becomes the width of the image handed out, so a test can
        // tell from the size which entry answered.
        return found == m_Widths.end() ? nullptr : qf::ui::test::MakeImage(found->second, 2)->texture();
    }

private:
    std::map<std::string, int> m_Widths;
};

TEST(ViewKitImageData, APackIsAskedByTheNameOrAPicturesFileName)
{
    // The pack mixes keys with and without an extension, and each has its own width: 3, 5 or 7.
    Image::setImagePack(std::make_shared<NamedPack>(std::map<std::string, int>{{"global_bg", 3}, {"dots.png", 5},
                                                                              {"plain", 7}}));
    struct Case {
        const char* name;
        float width;  // 0: no image
    };
    // "global_bg.png" is not a key, so it is found on the second ask, without its extension, while
    // "dots.png" is found as it stands. "plain.tif" gives nothing although "plain" exists, because
    // .tif is not an ending that gets cut off. ".png" is cut down to an empty name, which this
    // pack does not hold.
    const Case cases[] = {
        {"global_bg.png", 3}, {"global_bg.jpg", 3}, {"global_bg", 3}, {"dots.png", 5}, {"plain", 7},
        {"plain.tif", 0},     {"missing.png", 0},   {".png", 0},      {"", 0},
    };
    for (const Case& c : cases) {
        const auto image = Image::imageNamed(c.name);
        EXPECT_EQ(image ? image->size().width : 0.0f, c.width) << c.name;
    }
    // The pack is shared by the whole process, so it is taken away again here; with none
    // installed, even a name that was found above gives null.
    Image::setImagePack(nullptr);
    EXPECT_EQ(Image::imagePack(), nullptr);
    EXPECT_EQ(Image::imageNamed("global_bg.png"), nullptr);
}

TEST(ViewKitImageData, DecodesPNGAndJPEGAndRefusesTheRest)
{
    const std::vector<uint8_t> png = EncodePNG(6, 4);
    ASSERT_FALSE(png.empty());
    const qf::PlatformImage picture(5, 3, std::vector<uint8_t>(5 * 3 * 4, 0x40));
    const std::vector<uint8_t> jpeg = picture.ToJPEG(0.9f);
    ASSERT_FALSE(jpeg.empty());
    std::vector<uint8_t> damaged = png;
    // Half the file still starts with the full PNG signature, so these bytes go to the PNG decoder
    // and fail there, not at the signature check.
    damaged.resize(png.size() / 2);
    const std::vector<uint8_t> text{'h', 't', 'm', 'l'};
    struct Case {
        const char* m_Name;
        const std::vector<uint8_t>* m_Bytes;
        bool m_Decodes;
        Size m_Size;
    };
    const Case cases[] = {
        {"png", &png, true, {6, 4}},
        {"jpeg", &jpeg, true, {5, 3}},
        {"cut-off png", &damaged, false, {}},
        {"neither", &text, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const auto image = Image::imageWithData(c.m_Bytes->data(), c.m_Bytes->size());
        ASSERT_EQ(image != nullptr, c.m_Decodes);
        if (image) {
            EXPECT_EQ(image->size(), c.m_Size);
        }
    }
    // A null pointer is refused whatever size comes with it, before any byte is looked at.
    EXPECT_EQ(Image::imageWithData(nullptr, 10), nullptr);
}

TEST(ViewKitImageData, RefusesPicturesWiderOrHigherThanTheLargestSide)
{
    const auto jpeg = [](int width, int height) {
        return qf::PlatformImage(width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4), 0x40))
            .ToJPEG(0.5f);
    };
    constexpr int kSide = Image::kLargestSide;
    // The sizes below are built from kSide; this stops the build when the limit changes, so that
    // the cases are looked at again.
    static_assert(kSide == 4096);
    struct Case {
        const char* m_Name;
        std::vector<uint8_t> m_Bytes;
        bool m_Decodes;
    };
    // Each picture is one pixel thick in its other direction, so going one past the limit costs
    // little: 4097 x 1 pixels are 16388 bytes of RGBA. The limit itself, 4096, must still decode.
    const Case cases[] = {
        {"png at the width", EncodePNG(kSide, 1), true},
        {"png wider", EncodePNG(kSide + 1, 1), false},
        {"png higher", EncodePNG(1, kSide + 1), false},
        {"jpeg at the height", jpeg(1, kSide), true},
        {"jpeg wider", jpeg(kSide + 1, 1), false},
        {"jpeg higher", jpeg(1, kSide + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Without this, an encoder that failed would hand over no bytes, and the cases that expect
        // a refusal would pass for the wrong reason.
        ASSERT_FALSE(c.m_Bytes.empty());
        const auto image = Image::imageWithData(c.m_Bytes.data(), c.m_Bytes.size());
        EXPECT_EQ(image != nullptr, c.m_Decodes);
    }
}

} // namespace
