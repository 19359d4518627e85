// zthumbnails: draws catalogue pictures of object types from the published
// content into PNG files named by the type, or the character-creation lists'
// pictures into a folder per pack, one process for the whole set. A
// developer runs it after changing a model or a part table and keeps the
// pictures as content sources; the content build never runs it.
#include "CreationPictures.h"
#include "ThumbnailRenderer.h"

#include "platform/linux/host/FramePNG.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Shown when fewer than three arguments follow the program name. The 64 in the text is typed by
// hand from kDefaultSide, so a change of that constant needs a change here too.
const char kUsageText[] =
    "usage: zthumbnails PUBLISHED OUTDIR [--side N] (--catalogue | --creation | TYPEID...)\n"
    "  draws each type's model (every type the catalogue offers with\n"
    "  --catalogue) into OUTDIR/TYPEID.png, N x N pixels (64 unless given);\n"
    "  --creation draws every picture of the character-creation lists into\n"
    "  OUTDIR/PACK/NAME.png, one folder per pack (remove the old folders first)\n";

// Every picture of the creation lists into its pack's folder.
int DrawCreationPictures(zt::thumbnails::ThumbnailRenderer& renderer, const std::string& folder)
{
    std::string error;
    // The tables have to load first: GetAppearance is null until then, and the list below
    // dereferences it.
    if (!renderer.LoadAppearance(error)) {
        std::fprintf(stderr, "zthumbnails: %s\n", error.c_str());
        return 1;
    }
    const std::vector<zt::thumbnails::CreationPicture> pictures =
        zt::thumbnails::ListCreationPictures(*renderer.GetAppearance());
    size_t drawn = 0;
    // The pack named by the last skip message. Comparing with it gives one line for a run of
    // skipped pictures of the same pack: packs A, A, B print two lines, not three.
    std::string skippedPack;
    for (const zt::thumbnails::CreationPicture& picture : pictures) {
        // Ages without a people model have no pictures to draw.
        if (!renderer.HasPeopleModel(picture.m_Record)) {
            if (picture.m_Pack != skippedPack)
                std::printf("zthumbnails: %s: no people model for %s\n", picture.m_Pack.c_str(),
                            picture.m_Record.GetBaseModel().c_str());
            skippedPack = picture.m_Pack;
            continue;
        }
        qf::m3g::FramePixels pixels;
        // The first failure ends the whole run with status 1; pictures written before it stay on
        // disk.
        if (!renderer.RenderZeb(picture, pixels, error)) {
            std::fprintf(stderr, "zthumbnails: %s\n", error.c_str());
            return 1;
        }
        const std::filesystem::path path = std::filesystem::path(folder) / zt::thumbnails::CreationPictureFile(picture);
        // With an error code the call does not throw. The code is not looked at, because a folder
        // that could not be made shows up as the failed write just below.
        std::error_code made;
        std::filesystem::create_directories(path.parent_path(), made);
        if (!qf::WriteFramePNG(path.c_str(), pixels)) {
            std::fprintf(stderr, "zthumbnails: %s does not write\n", path.c_str());
            return 1;
        }
        ++drawn;
    }
    std::printf("zthumbnails: %zu creation pictures in %s\n", drawn, folder.c_str());
    return 0;
}

// Returns 0 when everything was drawn, 1 when loading, drawing or writing fails, and 2 when the
// command line is wrong.
int Run(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs(kUsageText, stderr);
        return 2;
    }
    const std::string published = argv[1];
    const std::string folder = argv[2];
    int side = zt::thumbnails::kDefaultSide;
    bool catalogue = false;
    bool creation = false;
    std::vector<std::string> wanted;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--side") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, so "--side abc" is turned down by the
            // lower bound, just as "--side 0" is.
            side = std::atoi(argv[++i]);
            if (side < 1 || side > zt::thumbnails::kMaxSide) {
                std::fprintf(stderr, "zthumbnails: the side is 1 to %d pixels\n", zt::thumbnails::kMaxSide);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--catalogue") == 0) {
            catalogue = true;
        } else if (std::strcmp(argv[i], "--creation") == 0) {
            creation = true;
        } else {
            wanted.push_back(argv[i]);
        }
    }

    // Made only after the whole command line is read, since the side fixes the size of the
    // context.
    zt::thumbnails::ThumbnailRenderer renderer(published, side);
    if (!renderer.IsReady()) {
        std::fputs("zthumbnails: no offscreen GL context\n", stderr);
        return 1;
    }
    // This mode comes first: with --creation, type names and --catalogue have no effect, and the
    // objects database is not read.
    if (creation)
        return DrawCreationPictures(renderer, folder);
    std::vector<zt::thumbnails::CatalogueType> types;
    std::string error;
    if (!zt::thumbnails::ReadCatalogueTypes(types, error)) {
        std::fprintf(stderr, "zthumbnails: %s\n", error.c_str());
        return 1;
    }
    // Points into types, so that vector must not grow or be reordered until the drawing loop is
    // done.
    std::vector<const zt::thumbnails::CatalogueType*> chosen;
    for (const std::string& id : wanted) {
        const zt::thumbnails::CatalogueType* found = nullptr;
        for (const auto& type : types)
            if (type.m_Id == id)
                found = &type;
        // Each name is looked up before the first picture is drawn, so a misspelt type ends the
        // run without writing a file.
        if (!found) {
            std::fprintf(stderr, "zthumbnails: %s is no type with a model\n", id.c_str());
            return 1;
        }
        chosen.push_back(found);
    }
    if (catalogue)
        for (const auto& type : types)
            if (type.m_InCatalogue)
                chosen.push_back(&type);

    for (const auto* type : chosen) {
        qf::m3g::FramePixels pixels;
        if (!renderer.Render(type->m_Mesh, pixels, error)) {
            std::fprintf(stderr, "zthumbnails: %s: %s\n", type->m_Id.c_str(), error.c_str());
            return 1;
        }
        const std::string path = folder + "/" + type->m_Id + ".png";
        if (!qf::WriteFramePNG(path.c_str(), pixels)) {
            std::fprintf(stderr, "zthumbnails: %s does not write\n", path.c_str());
            return 1;
        }
    }
    std::printf("zthumbnails: %zu pictures in %s\n", chosen.size(), folder.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv);
}
