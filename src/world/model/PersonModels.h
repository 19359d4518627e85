// Person models from the appearance databases: the model file that the mesh
// group of a record's base model names, copied for each person.
#pragma once

#include "maz/MAZDescription.h"
#include "qf/String.h"

namespace qf::app {

class MAZModelFactory;

class PersonModels {
public:
    // Installs on the factory: CreateModel (a copy of the first model file
    // of the base model's mesh group; none for a base model without one),
    // ModifyModel (the skin's colour tints the node) and GetAnimData3D (the
    // ".bin" beside that file). The factory outlives what it installs.
    static void Install(MAZModelFactory& factory);

    // The model file, below "/published/", of the base model's mesh group
    // in the factory's databases: the "basemodels" record names the group,
    // the group's first "meshes" path is the file, else that of the group
    // it extends ("base"); empty when there is none.
    static CString GetModelFile(const MAZModelFactory& factory, const Symbol& baseModel);
};

} // namespace qf::app
