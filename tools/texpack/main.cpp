// ztexpack: writes a texture pack from PNG files. Each picture is given as
// NAME=FILE, or NAME=FILE@SCALE for pictures made for SCALE pixels a point.
// A picture that does not read, does not fit a page or repeats a name stops
// the command with the file's name and the reason, and nothing is written.
#include "TexturePackWriter.h"
#include "WriteWholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit statuses: 1 when a well-formed command could not be carried out, 2 when the command line
// itself is wrong.
constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: ztexpack OUT [--page W H] [--glyphs W H] [--padding N] NAME=FILE.png[@SCALE]...\n"
    "  packs the pictures onto pages of W x H texels (1024 x 1024 unless given),\n"
    "  with a \"__blank\" patch on every page and, with --glyphs, an empty\n"
    "  \"__glyphs\" region of W x H on the first, and writes the pack to OUT\n";

int Usage()
{
    std::fputs(kUsageText, stderr);
    return kUsage;
}

int Error(const std::string& message)
{
    std::fprintf(stderr, "ztexpack: %s\n", message.c_str());
    return kFailure;
}

// A whole positive number, or false.
bool ParseCount(const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters as in "12x", and negative numbers, while 0 passes.
    // strtol saturates on overflow and the saturated value is above the cap, so errno needs no
    // check, and the cap also keeps the cast to int lossless. On failure `value` keeps what it
    // had.
    if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

struct PictureArgument {
    std::string m_Name;
    std::string m_Path;
    int m_ContentScale = 1;
};

bool ParsePicture(const std::string& text, PictureArgument& picture)
{
    // The first '=' splits, so a name cannot hold one but a path may.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return false;
    picture.m_Name = text.substr(0, equals);
    picture.m_Path = text.substr(equals + 1);
    // The last '@' starts the scale: "a=x.png@2" gives the path "x.png" and scale 2. A path with
    // an '@' of its own needs an explicit scale after it, since whatever follows the last '@' must
    // parse as a count.
    const size_t at = picture.m_Path.rfind('@');
    if (at != std::string::npos) {
        if (!ParseCount(picture.m_Path.c_str() + at + 1, picture.m_ContentScale))
            return false;
        picture.m_Path.resize(at);
    }
    return !picture.m_Path.empty();
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string out = argv[1];
    ztexpack::PackOptions options;
    std::vector<PictureArgument> pictures;
    // The whole line is read before the writer is built, so options may follow pictures, and a
    // repeated option overrides the earlier one. An option at the end without its values falls
    // through to ParsePicture, which finds no '=' in it and leads to the usage text.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--page") == 0 && i + 2 < argc) {
            if (!ParseCount(argv[i + 1], options.m_PageWidth) || !ParseCount(argv[i + 2], options.m_PageHeight))
                return Usage();
            i += 2;
        } else if (std::strcmp(argv[i], "--glyphs") == 0 && i + 2 < argc) {
            if (!ParseCount(argv[i + 1], options.m_GlyphsWidth) || !ParseCount(argv[i + 2], options.m_GlyphsHeight))
                return Usage();
            i += 2;
        } else if (std::strcmp(argv[i], "--padding") == 0 && i + 1 < argc) {
            if (!ParseCount(argv[i + 1], options.m_Padding))
                return Usage();
            ++i;
        } else {
            PictureArgument picture;
            if (!ParsePicture(argv[i], picture))
                return Usage();
            pictures.push_back(picture);
        }
    }

    ztexpack::TexturePackWriter writer(options);
    for (const PictureArgument& picture : pictures) {
        if (!writer.AddPng(picture.m_Name, picture.m_Path, picture.m_ContentScale))
            return Error(writer.GetError());
    }
    // An empty result is the sign of failure. The output path is first touched after this check,
    // so a refused picture leaves no file behind.
    const std::vector<uint8_t> file = writer.Write();
    if (file.empty())
        return Error(writer.GetError());
    if (!zt::tools::WriteWholeFile(out, file))
        return Error("cannot write " + out);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv);
}
