// The pet rename dialog over a real save's record and the host's own text
// field: it opens with the pet's first name, keeps ten characters, takes the
// done key only once shown and focused (and not while native views are
// force-hidden), stores what was typed (an empty name too), and leaves the
// name alone on back.
#include "maz/ui/ChangePetNameDialog.h"

#include "MessageBoxTestSupport.h"
#include "TestProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/TextEntryTestSupport.h"
#include "toolkit/UIButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using text_entry_test::HostField;
using text_entry_test::TextInputScreen;

// The dialog as its layout builds it: the name field "INPUT_NAME" and the
// back button, on the screen, queued with the application's director and
// set up with the pet's record.
struct PetDialog {
    explicit PetDialog(const std::shared_ptr<ZebRecord>& pet, bool transitionIn = false)
    {
        dialog->SetBox(0.0f, 0.0f, 480.0f, 320.0f, false);
        auto field = std::make_shared<TextInputWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        field->SetIdentifier(qf::Symbol("INPUT_NAME"));
        field->SetBox(40.0f, 60.0f, 200.0f, 30.0f, false);
        auto text = std::make_shared<scene2d_new::Text>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        text->SetBox(50.0f, 65.0f, 180.0f, 20.0f, false);
        field->AppendChild(text);
        dialog->AppendChild(field);
        auto back = std::make_shared<UIButton>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        back->SetIdentifier(qf::Symbol("BTN_BACK"));
        dialog->AppendChild(back);
        screen.m_Layer->GetLayoutRoot()->AppendChild(dialog);
        dialog->Setup(pet);
        if (transitionIn)
            dialog->SetTransitionState(NotificationWidget::TRANSITION_STATE_IN);
        application.GetNotificationDirector()->AddNotification(dialog);
    }
    ~PetDialog() { dialog->RemoveSafely(); }

    // Types into the host's field, as the keyboard does, and lets the game
    // thread hear it.
    void Type(const wchar_t* keys)
    {
        for (const wchar_t* key = keys; *key != 0; ++key) {
            HostField(dialog->GetTextInput()->GetView()).InsertText(String(1, *key));
            screen.Frame();
        }
    }
    void PressDone()
    {
        HostField(dialog->GetTextInput()->GetView()).Return();
        screen.Frame();
    }

    MessageBoxTestApplication application;
    TextInputScreen screen;
    std::shared_ptr<ChangePetNameDialog> dialog =
        std::make_shared<ChangePetNameDialog>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
};

class ChangePetNameDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Pet = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
        ASSERT_NE(m_Pet, nullptr);
        m_Pet->SetFirstName(String(L"Rex"));
    }
    void TearDown() override { VFS::GetVFS()->Clear(); }

    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<ZebRecord> m_Pet;
};

TEST_F(ChangePetNameDialogTest, OpensWithTheNameAndRenamesWithTheTypedTextOnceShownAndFocused)
{
    zt::RunInChildProcess([this] {
        PetDialog pet(m_Pet, true);
        const std::shared_ptr<TextInputWidget>& field = pet.dialog->GetTextInput();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->GetText(), String(L"Rex"));
        EXPECT_EQ(field->GetMaximumLength(), ChangePetNameDialog::kMaxNameLength);

        // Opening: no focus, no field on the screen, the done key refused.
        pet.screen.Frame();
        pet.screen.Frame();
        EXPECT_EQ(pet.dialog->GetFocusState(), ChangePetNameDialog::FocusStateWanted);
        EXPECT_FALSE(pet.dialog->ShouldTextInputShow());
        pet.PressDone();
        EXPECT_EQ(m_Pet->GetFirstName(), String(L"Rex"));
        EXPECT_FALSE(pet.dialog->IsClosing());

        // Shown: the next update takes the focus; typing stops at ten.
        pet.dialog->OnTransitionInEnded();
        ASSERT_EQ(pet.dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
        pet.screen.Frame();
        pet.screen.Frame();
        EXPECT_EQ(pet.dialog->GetFocusState(), ChangePetNameDialog::FocusStateFocused);
        EXPECT_TRUE(pet.dialog->ShouldTextInputShow());
        EXPECT_TRUE(field->GetView()->HasFocus()) << "the keyboard comes up once the dialog stands";
        pet.Type(L"ington_III");
        EXPECT_EQ(field->GetText(), String(L"Rexington_")) << "an eleventh character is refused";
        pet.PressDone();
        EXPECT_EQ(m_Pet->GetFirstName(), String(L"Rexington_"));
        EXPECT_TRUE(pet.dialog->IsClosing());
    });
}

TEST_F(ChangePetNameDialogTest, AForceHideRefusesTheDoneKeyUntilAnAllowUnhideAndTheNextUpdate)
{
    zt::RunInChildProcess([this] {
        PetDialog pet(m_Pet);
        pet.screen.Frame();
        pet.screen.Frame();
        ASSERT_EQ(pet.dialog->GetFocusState(), ChangePetNameDialog::FocusStateFocused);
        pet.dialog->OnEvent(Event(EventForceHideNativeViews));
        EXPECT_EQ(pet.dialog->GetFocusState(), ChangePetNameDialog::FocusStateKeptAway);
        pet.screen.Frame();
        pet.PressDone();
        EXPECT_EQ(m_Pet->GetFirstName(), String(L"Rex"));
        EXPECT_FALSE(pet.dialog->IsClosing());

        pet.dialog->OnEvent(Event(EventAllowUnhideNativeViews));
        EXPECT_EQ(pet.dialog->GetFocusState(), ChangePetNameDialog::FocusStateWanted);
        EXPECT_FALSE(pet.dialog->CanAccept()) << "accepting waits for the next update";
        pet.screen.Frame();
        EXPECT_TRUE(pet.dialog->CanAccept());
        pet.Type(L"y");
        pet.PressDone();
        EXPECT_EQ(m_Pet->GetFirstName(), String(L"Rexy"));
    });
}

TEST_F(ChangePetNameDialogTest, AnEmptyNameIsStoredAndBackLeavesTheNameAlone)
{
    zt::RunInChildProcess([this] {
        {
            PetDialog pet(m_Pet);
            pet.screen.Frame();
            pet.screen.Frame();
            pet.Type(L"Fido");
            ASSERT_TRUE(pet.dialog->GetTextInput()->GetView());
            pet.dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"))->OnClick();
            EXPECT_EQ(m_Pet->GetFirstName(), String(L"Rex")) << "back keeps the name";
            EXPECT_TRUE(pet.dialog->IsClosing());
            pet.dialog->OnNotificationRemoved();
            EXPECT_EQ(pet.dialog->GetFocusState(), ChangePetNameDialog::FocusStateWanted);
            EXPECT_FALSE(pet.dialog->GetTextInput()->GetView()->HasFocus()) << "removal releases the keyboard";
        }
        m_Pet->SetFirstName(String());
        const String unnamed = m_Pet->GetFirstName();
        m_Pet->SetFirstName(String(L"Rex"));
        PetDialog pet(m_Pet);
        pet.screen.Frame();
        pet.screen.Frame();
        // The keyboard's done key needs text; the field hands an empty one
        // over all the same (a paste of nothing, a cleared field).
        pet.dialog->OnAcceptName(pet.dialog->GetTextInput().get(), String());
        EXPECT_EQ(m_Pet->GetFirstName(), unnamed) << "an empty name is stored: the record shows its given name";
        EXPECT_TRUE(pet.dialog->IsClosing());
    });
}

} // namespace
} // namespace qf::app
