// Catalogue pictures of object types and the character-creation lists'
// pictures: a type's model or a Zeb, assembled as the game assembles them,
// drawn headless on an offscreen GL context seen from the front, a little
// above and to its right, framed by its bounding box (a Zeb's by the body
// region the picture is of) on a clear background. A developer tool writes
// them as the PNGs that the content keeps as sources; the content build
// only packs those files.
#pragma once

#include "qf/renderer/FramePixels.h"

#include <memory>

#include <string>
#include <vector>

namespace m3g {
class Node;
}

namespace qf::app {
class MAZDescription;
class MAZModelFactory;
}

namespace zt::thumbnails {

struct CreationPicture;

// The picture side in pixels, and the most a caller may ask for.
constexpr int kDefaultSide = 64;
constexpr int kMaxSide = 256;

// One type of the published objects database: its model and whether the
// catalogue offers it (it has a buy category and the BuildSelectable flag,
// its own or inherited as the object factory inherits them).
struct CatalogueType {
    std::string m_Id;
    std::string m_Mesh;
    bool m_InCatalogue = false;
};

// Reads "/published/data/objects.sb" (mounted by the caller): every
// non-abstract type with a model, in database order, with the model and
// the buy category taken from the supertype chain when the type has none.
// False with a message when the database does not read.
bool ReadCatalogueTypes(std::vector<CatalogueType>& types, std::string& error);

class ThumbnailRenderer {
public:
    // Mounts `publishedDir` at "/published" and makes a context of
    // `side` x `side` pixels.
    ThumbnailRenderer(const std::string& publishedDir, int side);
    ~ThumbnailRenderer();
    ThumbnailRenderer(const ThumbnailRenderer&) = delete;
    ThumbnailRenderer& operator=(const ThumbnailRenderer&) = delete;

    // Whether the context was made.
    bool IsReady() const;

    // Draws the model file (as named by a type's "mesh", below
    // "/published/models/") into `pixels`. False with a message when the
    // model does not load or draw.
    bool Render(const std::string& mesh, qf::m3g::FramePixels& pixels, std::string& error);

    // Loads the published appearance tables (with their newest price
    // modifications) as the game does at start-up, for RenderZeb; false
    // with a message when none reads.
    bool LoadAppearance(std::string& error);
    // The tables LoadAppearance read; null before.
    const qf::app::MAZModelFactory* GetAppearance() const;
    // Whether the description's base model has a people model to draw
    // (only some ages have one); false before LoadAppearance.
    bool HasPeopleModel(const qf::app::MAZDescription& record);
    // Draws the picture's Zeb standing idle, framed on its body region.
    // False with a message when the Zeb does not assemble or draw.
    bool RenderZeb(const CreationPicture& picture, qf::m3g::FramePixels& pixels, std::string& error);

private:
    // Frames the box [low, high] of the node seen turned and pitched by the
    // angles (by its height alone unless `acrossToo`), and reads the frame
    // back.
    bool Draw(::m3g::Node* node, const float low[3], const float high[3], float turnDegrees, float pitchDegrees,
              bool acrossToo, qf::m3g::FramePixels& pixels);

    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace zt::thumbnails
