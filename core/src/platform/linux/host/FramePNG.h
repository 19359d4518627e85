// Frames read back from a GL view, written to and read from PNG files of the
// host's file system (screenshots, and tests that check what was drawn).
#pragma once

namespace qf {

namespace m3g {
struct FramePixels;
}

// Writes `frame` as an 8-bit RGBA PNG at `path`, through a temporary file
// beside it, so that a file at `path` is always whole. False when the frame
// is empty or inconsistent, or the file cannot be written.
bool WriteFramePNG(const char* path, const m3g::FramePixels& frame);
// Reads a PNG file as 8-bit RGBA; false when it is not a readable PNG.
bool ReadFramePNG(const char* path, m3g::FramePixels& frame);

} // namespace qf
