// Comparing frames with reference PNGs, and rewriting the references when a
// developer asks for it.
#include "ReferenceImage.h"

#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifndef ZT_SOURCE_DIR
#error "ZT_SOURCE_DIR names the repository's root"
#endif

namespace zt {

namespace {

// Judges a rendered frame against a stored PNG and leaves evidence when they differ.
// MatchesReferenceImage resolves the path, then either overwrites the reference or reads it and
// hands both frames to CompareImages. That gathers a tally of outlying pixels, the worst pixel and
// a difference image, and ImageComparison::Passes turns the tally into a verdict. Only a failed
// verdict creates a temporary folder and a detailed message.
std::string FormatReferencePixel(const qf::m3g::FramePixels& frame, int32_t x, int32_t y)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", frame.GetPixel(x, y));
    return text;
}

// Every path character that would make a folder name awkward becomes '_'.
std::string ReferenceArtifactStem(const std::string& referencePath)
{
    // Keeps the file name alone: "core/tests/gl-references/ClearProbe.png" gives "ClearProbe". The
    // folder part goes first, so a dot in a folder name can't cut the stem short.
    std::string stem = referencePath;
    const size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos)
        stem = stem.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos)
        stem = stem.substr(0, dot);
    return stem;
}

} // namespace

bool ImageComparison::Passes() const
{
    if (!m_SameSize)
        return false;
    // Widened before multiplying, so a large frame can't overflow 32 bits.
    const int64_t pixels = static_cast<int64_t>(m_Difference.m_Width) * m_Difference.m_Height;
    // Cross-multiplied to avoid the rounding of an integer division. A 320 x 240 frame has 76800
    // pixels, so 384 outliers pass (384000 <= 384000) and 385 fail.
    return m_PixelsBeyond * 1000 <= pixels * kReferenceOutlierPermille;
}

ImageComparison CompareImages(const qf::m3g::FramePixels& actual, const qf::m3g::FramePixels& expected)
{
    ImageComparison result;
    const size_t bytes = static_cast<size_t>(actual.m_Width) * static_cast<size_t>(actual.m_Height) * 4;
    // The loops below index both buffers without further checks, so the dimensions and the byte
    // counts must agree here. Empty frames are refused too; otherwise zero outliers among zero
    // pixels would pass.
    result.m_SameSize = actual.m_Width == expected.m_Width && actual.m_Height == expected.m_Height &&
                        actual.m_Width > 0 && actual.m_Height > 0 && actual.m_RGBA.size() == bytes &&
                        expected.m_RGBA.size() == bytes;
    if (!result.m_SameSize)
        return result;
    result.m_Difference.m_Width = actual.m_Width;
    result.m_Difference.m_Height = actual.m_Height;
    result.m_Difference.m_RGBA.assign(bytes, 0);
    for (int32_t y = 0; y < actual.m_Height; ++y) {
        for (int32_t x = 0; x < actual.m_Width; ++x) {
            // Rows are packed without padding, four bytes a pixel: in a frame 10 wide, x = 3, y =
            // 2 starts at byte (20 + 3) * 4 = 92.
            const size_t at =
                (static_cast<size_t>(y) * static_cast<size_t>(actual.m_Width) + static_cast<size_t>(x)) * 4;
            int32_t largest = 0;
            for (size_t channel = 0; channel < 4; ++channel) {
                const int32_t difference = std::abs(static_cast<int32_t>(actual.m_RGBA[at + channel]) -
                                                    static_cast<int32_t>(expected.m_RGBA[at + channel]));
                largest = std::max(largest, difference);
                result.m_Difference.m_RGBA[at + channel] = static_cast<uint8_t>(difference);
            }
            // Alpha has already counted towards `largest`; it is overwritten so the picture stays
            // visible. A pixel that differs in alpha alone therefore shows as black yet is still
            // tallied.
            result.m_Difference.m_RGBA[at + 3] = 255;
            // Counted once per pixel however many channels are off. A difference of 2 is accepted,
            // 3 is not.
            if (largest > kReferenceChannelTolerance)
                ++result.m_PixelsBeyond;
            // Strictly greater, so the first pixel in row order wins a tie, and identical frames
            // leave the position at -1, -1.
            if (largest > result.m_WorstDifference) {
                result.m_WorstDifference = largest;
                result.m_WorstX = x;
                result.m_WorstY = y;
            }
        }
    }
    return result;
}

std::string GetSourceRoot()
{
    return ZT_SOURCE_DIR;
}

testing::AssertionResult MatchesReferenceImage(const qf::m3g::FramePixels& actual, const std::string& referencePath)
{
    const std::string path = !referencePath.empty() && referencePath[0] == '/' ? referencePath
                                                                                : GetSourceRoot() + "/" + referencePath;
    const char* update = std::getenv(kUpdateReferencesVariable);
    // Only the exact value "1" rewrites; anything else compares as usual. In this mode nothing is
    // compared, so the test passes if the file can be written.
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        if (!qf::WriteFramePNG(path.c_str(), actual))
            return testing::AssertionFailure() << "could not rewrite the reference " << path;
        return testing::AssertionSuccess() << "rewrote the reference " << path;
    }
    qf::m3g::FramePixels expected;
    if (!qf::ReadFramePNG(path.c_str(), expected)) {
        return testing::AssertionFailure() << "no readable reference " << path << " (a developer makes it with "
                                           << kUpdateReferencesVariable << "=1)";
    }
    const ImageComparison comparison = CompareImages(actual, expected);
    if (comparison.Passes())
        return testing::AssertionSuccess();

    const std::string folder = MakeTempDir(("gl-" + ReferenceArtifactStem(referencePath)).c_str());
    const std::string actualPath = folder + "/actual.png";
    const std::string differencePath = folder + "/difference.png";
    qf::WriteFramePNG(actualPath.c_str(), actual);
    // Frames of different sizes return from CompareImages before any difference pixels are made,
    // so there is no image to write.
    if (comparison.m_SameSize)
        qf::WriteFramePNG(differencePath.c_str(), comparison.m_Difference);
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the frame differs from " << referencePath;
    if (!comparison.m_SameSize) {
        failure << ": it is " << actual.m_Width << " x " << actual.m_Height << ", the reference "
                << expected.m_Width << " x " << expected.m_Height;
    } else {
        // Reaching this branch means at least one pixel was beyond the tolerance, so the worst
        // position is a real one and can be looked up in both frames.
        failure << ": " << comparison.m_PixelsBeyond << " pixels beyond " << kReferenceChannelTolerance
                << "/255 (at most " << kReferenceOutlierPermille << " per thousand allowed); worst at ("
                << comparison.m_WorstX << ", " << comparison.m_WorstY << "), "
                << FormatReferencePixel(actual, comparison.m_WorstX, comparison.m_WorstY) << " against "
                << FormatReferencePixel(expected, comparison.m_WorstX, comparison.m_WorstY);
    }
    failure << "; actual and difference images in " << folder << " (kept with ZT_KEEP_TEST_TMP=1)";
    return failure;
}

} // namespace zt
