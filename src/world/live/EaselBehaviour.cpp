// How an easel shows its canvas.
#include "world/live/EaselBehaviour.h"

#include "world/live/MapObject.h"
#include "world/model/Model.h"

namespace qf::app {

namespace {

// Maps a canvas number to a root node of the model, switches the model to it and stores the
// number, so that ShowStoredCanvas can bring the same view back later. The number is stored even
// when the object has no model.
struct EaselSymbols {
    Symbol EmptyCanvas { "USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS" };
    Symbol FillingCanvas { "USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS" };
    Symbol Paintings[6] { Symbol("USERID_LOCATOR_PAINTING_01"), Symbol("USERID_LOCATOR_PAINTING_02"),
                          Symbol("USERID_LOCATOR_PAINTING_03"), Symbol("USERID_LOCATOR_PAINTING_04"),
                          Symbol("USERID_LOCATOR_PAINTING_05"), Symbol("USERID_LOCATOR_PAINTING_06") };
};

const EaselSymbols& EaselNames()
{
    static const EaselSymbols s_Names;
    return s_Names;
}

} // namespace

void EaselBehaviour::SwitchCanvas(MapObject& object, int state)
{
    const EaselSymbols& n = EaselNames();
    Symbol root;
    if (state == 0) {
        root = n.EmptyCanvas;
        object.SetPersistentValue("appreciated", false);
    } else if (state == 1) {
        root = n.FillingCanvas;
    } else if (state >= 2 && state <= 7) {
        // States 2 to 7 become indices 0 to 5, so 2 shows the first painting and 7 the sixth.
        root = n.Paintings[state - 2];
    }
    // A state outside 0 to 7 picks no root, so the model keeps its present one.
    if (root != Symbol() && object.GetModel() != nullptr)
        object.GetModel()->SwitchRoot(root);
    object.SetPersistentValue("current_canvas", state);
}

void EaselBehaviour::ShowStoredCanvas()
{
    // Restoring 0, which is also the default when nothing is stored, clears "appreciated" just as
    // a fresh switch does.
    SwitchCanvas(m_Object, m_Object.GetPersistentValue("current_canvas", 0));
}

} // namespace qf::app
