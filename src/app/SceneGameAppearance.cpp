// The scene's side of a person's look: the character editor that a person
// opens runs behind a loading screen in the editor's own scene.
#include "app/SceneGame.h"

#include "app/AppEngine.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "maz/ui/MAZLayer.h"
#include "people/live/ZebObject.h"

#include <memory>

namespace qf::app {

void SceneGame::ShowAppearanceEditor(const std::shared_ptr<MAZLayer>& editor)
{
    if (!editor)
        return;
    auto task = std::make_shared<GameLoadingTask>(ZebObject::kAppearanceEditorLoadMask);
    auto screen = std::make_shared<LoadingScreenLayer>(task);
    screen->SetNextLayer(editor);
    // The screen stays faded out until the editor shows.
    screen->SetFadeInAllowed(false);
    SetApplicationLoadingLayer(screen);
    if (AppEngine* engine = GetEngine())
        engine->ChangeScene(AppEngine::kSceneCharacterCreation, -1, Symbol(), false);
}

} // namespace qf::app
