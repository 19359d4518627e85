// The full appearance editor as the character-creation screen holds it; the
// editors' work gives it the edit step's cached record and the questions
// before paid parts go.
#pragma once

#include "maz/MAZEditor.h"

namespace qf::app {

class MAZEditorUI : public MAZEditor {
public:
    using MAZEditor::MAZEditor;
};

} // namespace qf::app
