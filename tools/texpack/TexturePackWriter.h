// Writes texture packs: pictures trimmed of their empty borders and packed
// onto pages, a blank patch on every page, an optional empty glyph region,
// and the table of contents that names them, as one scene file.
#pragma once

#include "PngReader.h"

#include "qf/BaseRectangle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ztexpack {

struct PackOptions {
    // Every page has this size in texels.
    int m_PageWidth = 1024;
    int m_PageHeight = 1024;
    // A region of this size named "__glyphs" on the first page; none when 0.
    int m_GlyphsWidth = 0;
    int m_GlyphsHeight = 0;
    // Empty texels kept around every box, so that linear filtering at a
    // box's edge never reads its neighbour.
    int m_Padding = 1;
};

// Where one box went, as the table of contents says it.
struct PackedBox {
    std::string m_Name;
    int m_Page = 0;
    int m_SourceWidth = 0;
    int m_SourceHeight = 0;
    int m_ContentScale = 1;
    qf::BaseRectangle<int> m_SourceRect;
    qf::BaseRectangle<int> m_DestRect;
};

class TexturePackWriter {
public:
    explicit TexturePackWriter(const PackOptions& options = PackOptions());

    // Reads the PNG and adds it under `name`; false (with GetError() naming
    // the file and the reason) when it does not read, its name was given
    // before, or its scale is below 1.
    bool AddPng(const std::string& name, const std::string& path, int contentScale);
    // Adds a picture already in memory; `origin` names it in errors.
    bool AddPicture(const std::string& name, const std::string& origin, RgbaPicture picture, int contentScale);

    // The scene file of the pack; empty, with GetError() set, when a picture
    // is larger than a page or the pages cannot be written.
    std::vector<uint8_t> Write();
    // The boxes of the last Write, pages' blanks and the glyph region included.
    const std::vector<PackedBox>& GetBoxes() const { return m_Boxes; }
    const std::string& GetError() const { return m_Error; }

private:
    struct Source {
        std::string m_Name;
        std::string m_Origin;
        RgbaPicture m_Picture;
        int m_ContentScale;
        qf::BaseRectangle<int> m_Trimmed;
    };

    bool Fail(const std::string& origin, const std::string& reason);

    PackOptions m_Options;
    std::vector<Source> m_Sources;
    std::vector<PackedBox> m_Boxes;
    std::string m_Error;
};

// The part of the picture whose pixels are not fully transparent; a fully
// transparent picture keeps its top-left pixel.
qf::BaseRectangle<int> TrimEmptyBorders(const RgbaPicture& picture);

} // namespace ztexpack
