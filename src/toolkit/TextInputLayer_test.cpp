// The modal text entry layer over the host's native field: the fixed field
// with the focus, the text it hears, the layers below it kept from events and
// updates, and the dismissal that calls the handler once and takes the layer
// and its field away.
#include "toolkit/TextInputLayer.h"

#include "toolkit/TextEntryTestSupport.h"
#include "qf/PointerEvent.h"
#include "qf/TextInputEvents.h"
#include "qf/layer/Layer.h"
#include "qf/math/Color.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

using text_entry_test::HostField;
using text_entry_test::ShownText;
using text_entry_test::TextInputScreen;

// A layer below the text entry that counts what reaches it.
class CountingLayer : public Layer {
public:
    CountingLayer() : Layer("CountingLayer") {}
    bool OnEvent(const Event& event) override
    {
        if (event.m_Type == EventPointerPress)
            ++m_Presses;
        return Layer::OnEvent(event);
    }
    bool OnUpdate(const Timestep&) override
    {
        ++m_Updates;
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}

    int m_Presses = 0;
    int m_Updates = 0;
};

TEST(TextInputLayer, SetupShowsAFocusedFieldAtItsFixedPlace)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto layer = std::make_shared<TextInputLayer>();
        EXPECT_STREQ(layer->GetName(), "TextInputLayer");
        layer->Setup(L"Zed", nullptr);
        const std::shared_ptr<ITextInputView>& view = layer->GetView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetBounds(), (BaseRectangle<int>{384, 24, 256, 32}));
        EXPECT_EQ(view->GetText(), String(L"Zed"));
        const Color color = view->GetTextColor();
        EXPECT_EQ(color.m_R + color.m_G + color.m_B + color.m_A, 4 * 255) << "white";
        EXPECT_EQ(view->GetStyle(), TEXT_INPUT_STYLE_DEFAULT);
        EXPECT_TRUE(view->HasFocus());
        EXPECT_EQ(ShownText(view), String(L"Zed"));

        // A second set-up keeps the field and takes the new text and handler.
        int calls = 0;
        ITextInputView* first = view.get();
        layer->Setup(L"Other", [&calls](const String&) { ++calls; });
        EXPECT_EQ(layer->GetView().get(), first);
        EXPECT_EQ(layer->GetText(), String(L"Other"));
        layer->OnEvent(TextDismissEvent(first));
        EXPECT_EQ(calls, 1);
        layer->CleanupTextEntry();
    });
}

TEST(TextInputLayer, IsModalUntilTheDismissalCallsTheHandlerOnceAndTakesTheFieldAway)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto below = std::make_shared<CountingLayer>();
        screen.m_Stack.Push(below);
        auto layer = std::make_shared<TextInputLayer>();
        std::vector<String> handled;
        layer->Setup(L"", [&handled](const String& text) { handled.push_back(text); });
        screen.m_Stack.Push(layer);
        Platform* platform = Platform::GetPlatform();
        const size_t views = platform->GetViewCount(0);

        EXPECT_TRUE(screen.m_Stack.OnEvent(PointerPressEvent(10.0f, 10.0f, 0)));
        TextInput& field = HostField(layer->GetView());
        field.InsertText(L"B");
        field.InsertText(L"o");
        screen.Frame();
        screen.Frame();
        EXPECT_EQ(below->m_Presses, 0);
        EXPECT_EQ(below->m_Updates, 0);
        EXPECT_EQ(layer->GetText(), String(L"Bo"));
        EXPECT_TRUE(handled.empty());

        field.Return();
        screen.Frame();
        EXPECT_EQ(handled, std::vector<String>{String(L"Bo")});
        EXPECT_FALSE(layer->GetView()) << "the field went with the layer-removed event";
        EXPECT_EQ(platform->GetViewCount(0), views - 1);
        EXPECT_EQ(layer->GetStack(), nullptr);
        EXPECT_EQ(screen.m_Stack.FindLayerReference(*layer), nullptr);

        // The layers below take events and updates again.
        screen.m_Stack.OnEvent(PointerPressEvent(10.0f, 10.0f, 0));
        screen.Frame();
        EXPECT_EQ(below->m_Presses, 1);
        EXPECT_GE(below->m_Updates, 1);
        EXPECT_EQ(handled.size(), 1u);
    });
}

TEST(TextInputLayer, AnyFieldsTextIsHeardAndTheRemovalAloneTakesTheField)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto layer = std::make_shared<TextInputLayer>();
        layer->Setup(L"", nullptr);
        screen.m_Stack.Push(layer);
        // A text event of another field still fills the layer's text.
        std::shared_ptr<ITextInputView> other = TextInputEventRelay::CreateField(BaseRectangle<int>{0, 0, 10, 10});
        layer->OnEvent(TextInputEvent(other.get(), L"elsewhere"));
        EXPECT_EQ(layer->GetText(), String(L"elsewhere"));
        EXPECT_TRUE(layer->GetView());
        screen.m_Stack.Remove(layer);
        EXPECT_FALSE(layer->GetView());
        layer->CleanupTextEntry();
    });
}

} // namespace
} // namespace qf::app
