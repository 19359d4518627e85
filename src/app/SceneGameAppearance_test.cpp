// The character editor a person opens through the game scene: behind a
// loading screen with the editor's load, in the editor's own scene.
#include "app/SceneGameCheatsTestScene.h"

#include "app/GameLoadingTask.h"
#include "maz/ui/MAZLayer.h"

#include <gtest/gtest.h>

namespace qf::app::test {
namespace {

using AppearanceEditorScene = SceneGameCheatsTest;

TEST_F(AppearanceEditorScene, APersonsEditorRunsBehindALoadingScreenInTheEditorsScene)
{
    struct Case {
        const char* name;
        bool newPerson;
        int mode;
    };
    const Case cases[] = {
        {"its own look", false, 2},
        {"a new person's", true, 10},
    };
    CheatsZeb* bob = m_Scene->Zeb("BOB");
    ASSERT_NE(bob, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the previous case's loading screen makes sure that the one examined below was
        // set by this case's call.
        m_Scene->m_LoadingLayer.reset();
        if (c.newPerson)
            bob->NewAppearance({}, 1, 0, 0);
        else
            bob->EditAppearance();

        ASSERT_NE(m_Scene->m_LoadingLayer, nullptr);
        const auto* editor = dynamic_cast<MAZLayer*>(m_Scene->m_LoadingLayer->GetNextLayer().get());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetMode(), c.mode);
        // The editor must hold the person's own record, compared by pointer, so that it works on
        // that person and not on a copy.
        EXPECT_EQ(editor->GetZebRecord(), bob->GetRecordPointer());
        const auto* task = dynamic_cast<GameLoadingTask*>(m_Scene->m_LoadingLayer->GetTask().get());
        ASSERT_NE(task, nullptr);
        // The mask is written out as a number instead of the constant the scene passes to the
        // task, so a change to that constant shows up here.
        EXPECT_EQ(task->GetMask(), 263u);
        EXPECT_TRUE(m_Engine->HasPendingSceneChange());
    }
}

} // namespace
} // namespace qf::app::test
