// Render tests' comparison of a frame with a reference PNG kept in the
// repository: at most 2/255 per channel, with at most 0.5 % of the pixels
// beyond that. A failure names the worst pixel and leaves the actual frame
// and a difference image in the test's temporary folder.
#pragma once

#include "qf/renderer/FramePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zt {

// The environment variable that, set to 1 by a developer (never by CI),
// rewrites the references with the frames the tests draw.
constexpr const char* kUpdateReferencesVariable = "ZT_UPDATE_GL_REFERENCES";

constexpr int32_t kReferenceChannelTolerance = 2;
// Pixels beyond the channel tolerance, in thousandths of the frame.
constexpr int32_t kReferenceOutlierPermille = 5;

struct ImageComparison {
    bool m_SameSize = false;
    // Pixels with a channel more than the tolerance away.
    int64_t m_PixelsBeyond = 0;
    int32_t m_WorstX = -1;
    int32_t m_WorstY = -1;
    // The worst pixel's largest channel difference.
    int32_t m_WorstDifference = 0;
    // Per pixel, the absolute difference of each channel, alpha opaque.
    qf::m3g::FramePixels m_Difference;

    bool Passes() const;
};

ImageComparison CompareImages(const qf::m3g::FramePixels& actual, const qf::m3g::FramePixels& expected);

// Compares `actual` with the PNG at `referencePath`, relative to the
// repository's root ("core/tests/gl-references/ClearProbe.png") unless it
// starts with '/'.
testing::AssertionResult MatchesReferenceImage(const qf::m3g::FramePixels& actual, const std::string& referencePath);

// Where reference images live: the repository's root.
std::string GetSourceRoot();

} // namespace zt
