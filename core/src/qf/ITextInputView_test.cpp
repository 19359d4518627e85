// The engine's way to native text fields: through the factory a host
// installs, and without one no field and a line in the log.
#include "qf/ITextInputView.h"

#include "qf/IEventListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// What the factory was last given, and how often it ran since SetUp.
struct FactoryCall {
    qf::IEventListener* m_Listener = nullptr;
    qf::BaseRectangle<int> m_Bounds{};
    int m_Count = 0;
};
FactoryCall s_Call;
// The field the factory hands out. A test sets it first and keeps this reference, so it can
// compare what comes back.
std::shared_ptr<qf::ITextInputView> s_Made;

// Factory is a plain function pointer and cannot carry captured state, so the call is recorded in
// s_Call at file level.
std::shared_ptr<qf::ITextInputView> RecordingFactory(qf::IEventListener* listener, qf::BaseRectangle<int> bounds)
{
    s_Call.m_Listener = listener;
    s_Call.m_Bounds = bounds;
    ++s_Call.m_Count;
    return s_Made;
}

struct SilentListener : qf::IEventListener {
    bool OnEvent(const qf::Event&) override { return false; }
};

// A field that does nothing: only its identity is compared.
class InertField final : public qf::ITextInputView {
public:
    qf::ViewHandle GetViewHandle() override { return {}; }
    void SetSize(int, int) override {}
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    int GetScreenID() override { return 0; }
    void ClearInput() override {}
    qf::IEventListener* GetListener() override { return nullptr; }
    void SetBounds(qf::BaseRectangle<int>) override {}
    qf::BaseRectangle<int> GetBounds() override { return {}; }
    void SetPrompt(const qf::String&) override {}
    qf::String GetPrompt() override { return {}; }
    void SetText(const qf::String&) override {}
    qf::String GetText() override { return {}; }
    void SetTextColor(qf::Color) override {}
    qf::Color GetTextColor() override { return {}; }
    void SetFont(std::shared_ptr<qf::IFont>) override {}
    const std::shared_ptr<qf::IFont>& GetFont() override { return m_Font; }
    void SetStyle(qf::TextInputStyle) override {}
    qf::TextInputStyle GetStyle() override { return qf::TEXT_INPUT_STYLE_DEFAULT; }
    void EnableAutoCorrect(bool) override {}
    void EnableAutoCapitalization(bool) override {}
    void Focus() override {}
    void Unfocus() override {}
    bool HasFocus() override { return false; }
    void SetVisible(bool) override {}
    bool IsVisible() override { return false; }

private:
    // GetFont returns a reference, so an empty pointer has to live in the object for it to refer
    // to.
    std::shared_ptr<qf::IFont> m_Font;
};

// Puts back the state without a factory whatever the test installed.
struct TextInputViewFactoryTest : testing::Test {
    void SetUp() override
    {
        // The installed factory is shared by the whole process, so each test starts from none,
        // with the call count back at 0.
        qf::ITextInputView::InstallFactory(nullptr);
        s_Call = FactoryCall{};
        s_Made.reset();
    }
    void TearDown() override
    {
        // Otherwise a later test in the same program would still reach RecordingFactory.
        qf::ITextInputView::InstallFactory(nullptr);
        s_Made.reset();
    }
};

TEST_F(TextInputViewFactoryTest, WithoutAHostThereIsNoFieldAndOneLineInTheLog)
{
    SilentListener listener;
    testing::internal::CaptureStderr();
    std::shared_ptr<qf::ITextInputView> field = qf::ITextInputView::CreateTextInputView(&listener, {1, 2, 3, 4});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(field, nullptr);
    EXPECT_NE(log.find("No native text field"), std::string::npos) << log;
    // The message has a single newline, at its end, so a count of 1 means it was logged once and
    // nothing else was.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(TextInputViewFactoryTest, TheInstalledFactoryMakesTheFieldUntilItIsRemoved)
{
    SilentListener listener;
    s_Made = std::make_shared<InertField>();
    qf::ITextInputView::InstallFactory(&RecordingFactory);

    testing::internal::CaptureStderr();
    std::shared_ptr<qf::ITextInputView> field = qf::ITextInputView::CreateTextInputView(&listener, {5, 6, 70, 80});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Comparing shared pointers compares addresses: this is the very object the factory returned,
    // not another field like it.
    EXPECT_EQ(field, s_Made);
    EXPECT_EQ(s_Call.m_Count, 1);
    EXPECT_EQ(s_Call.m_Listener, &listener);
    EXPECT_EQ(s_Call.m_Bounds, (qf::BaseRectangle<int>{5, 6, 70, 80}));

    // CreateTextInputView loads the factory anew on every call, so the removal shows at the next
    // one.
    qf::ITextInputView::InstallFactory(nullptr);
    testing::internal::CaptureStderr();
    // s_Made still holds a field here, so null can only mean that the factory was not asked.
    EXPECT_EQ(qf::ITextInputView::CreateTextInputView(&listener, {5, 6, 70, 80}), nullptr);
    // Ends the capture and drops the expected warning, whose text the test above already checks.
    testing::internal::GetCapturedStderr();
    // Still the one call from before the removal.
    EXPECT_EQ(s_Call.m_Count, 1);
}

} // namespace
