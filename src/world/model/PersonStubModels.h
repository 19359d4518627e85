// Person models until character creation makes its own: the appearance model
// factory's functions installed over one stub model file, whose every person
// is a copy of the stub, recoloured by the skin when modified.
#pragma once

#include "maz/MAZDescription.h"
#include "qf/String.h"

#include <memory>
#include <vector>

namespace qf::app {

class MAZModelFactory;

class PersonStubModels {
public:
    // What ModifyModel was asked, in order.
    struct Record {
        std::vector<MAZDescription> m_Modified;
    };

    // Installs CreateModel (a copy of "/published/models/" + modelName),
    // ModifyModel (recorded; the skin's colour tints the node) and
    // GetAnimData3D (the ".bin" beside the model) on the factory.
    static std::shared_ptr<Record> Install(MAZModelFactory& factory, const CString& modelName);
    // The tint a skin gives: its name's hash, opaque.
    static uint32_t SkinColour(const Symbol& skin);
};

} // namespace qf::app
