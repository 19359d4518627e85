// The pictures of the character-creation and edit-Zeb shops' lists: one per
// part and colour of the head, hair, torso, legs, feet and effect tables and
// one per outfit the screens list, each in the pack that the screens load
// for its panel ("maz_{root}_{pack}") under the name they ask the layout
// cache for.
#pragma once

#include "maz/MAZDescription.h"

#include <string>
#include <vector>

namespace qf::app {
class MAZModelFactory;
}

namespace zt::thumbnails {

struct CreationPicture {
    // The pack's name, "maz_{root}_{pack}" ("maz_toddler_hair").
    std::string m_Pack;
    // The picture's name in the pack: a part's thumbnail name, or an
    // outfit's "images_maz_{root}/maz_{base}_outfits_{n}.tif".
    std::string m_Name;
    // The Zeb it shows: a plain Zeb of the age and sex wearing the part,
    // or dressed in the outfit.
    qf::app::MAZDescription m_Record;
    // The share of the Zeb's height, from its feet, that the picture
    // frames: the body region the part dresses.
    float m_Bottom = 0.0f;
    float m_Top = 1.0f;
};

// Every picture of every age and sex the screen serves (grown-ups, tweens,
// toddlers of both sexes under the one root "toddler", babies), from the
// factory's loaded tables, ordered by pack and then name; a name met twice
// in one pack is drawn once.
std::vector<CreationPicture> ListCreationPictures(const qf::app::MAZModelFactory& factory);

// The file, below a folder of pack folders, that keeps the picture:
// "{pack}/{name}.png", or for a name in a subfolder ("x/y.tif") "{pack}/x/y.png",
// which the texture packer names back as the screen asks for it.
std::string CreationPictureFile(const CreationPicture& picture);

} // namespace zt::thumbnails
