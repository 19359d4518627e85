// Layouts built with a root of a named class: the root function is asked
// before the table, the other entities are made as usual, the identifier of
// the symbol form reaches the root alone, and a root of another class gives
// nothing.
#include "toolkit/UILayoutFactory.h"

#include "LayoutFactoryTestSupport.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIToggle.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "worldview/ui/ClickableWorldspaceWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using qf::CString;
using qf::app::LayoutFactoryTestApplication;
using qf::app::LayoutWidget;
using qf::app::MessageBoxDialog;
using qf::app::Symbol;
using qf::app::UILayoutFactory;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::LayoutTestSave;
using qf::scene2d_new::layouts::SubLayoutEntity;
using qf::scene2d_new::layouts::Widget;
using qf::serialization::Object;

// Registers "typed_auto" (root "Auto", a "UIButton" child and a child
// without class), "typed_plain" (root without class), "typed_button" (root
// "Button") and "typed_ident" (root "Auto" with a child layout "Auto").
class UILayoutFactoryTyped : public testing::Test {
protected:
    // Runs once, before the first test of the suite and before any application object of the
    // fixture exists, so it may only build and register layouts. The tests then read these layouts
    // and must not depend on one another's widgets.
    static void SetUpTestSuite()
    {
        LayoutTestLayouts db;
        // The two leaves are layouts of their own, because a child entity refers to its layout by
        // name through MakeSubLayout. The class of a child is therefore set on the leaf and not on
        // the entity.
        db.AddLayout("typed_leaf_button").Set("widget_class", "UIButton");
        db.AddLayout("typed_leaf_plain");
        Object autoRoot = db.AddLayout("typed_auto");
        autoRoot.Set("widget_class", "Auto");
        db.AddEntity(autoRoot, "button", db.MakeSubLayout("typed_leaf_button"));
        db.AddEntity(autoRoot, "plain", db.MakeSubLayout("typed_leaf_plain"));
        db.AddLayout("typed_plain");
        db.AddLayout("typed_button").Set("widget_class", "Button");
        Object ident = db.AddLayout("typed_ident");
        ident.Set("widget_class", "Auto");
        // The child carries the same class name as its root on purpose: if the root function were
        // also asked for children, the child would become a second widget of the typed class.
        db.AddLayout("typed_ident_child").Set("widget_class", "Auto");
        db.AddEntity(ident, "child", db.MakeSubLayout("typed_ident_child"));
        // A root whose class the table makes as a toggle.
        db.AddLayout("typed_toggle_root").Set("widget_class", "UIToggle");
        qf::app::RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "factory_typed.sb"));
    }

    // The test framework makes a new fixture object for each test, so each test starts with its
    // own application, while the layouts registered above stay for the whole suite.
    LayoutFactoryTestApplication m_Application;
};

TEST_F(UILayoutFactoryTyped, RootFunctionIsAskedBeforeTheTable)
{
    const std::shared_ptr<MessageBoxDialog> dialog =
        UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>("typed_auto");
    ASSERT_TRUE(dialog);
    // An assertion that stops the test, since the next lines index both children. Children keep
    // the order in which the entities were added: 0 is "button", 1 is "plain".
    ASSERT_EQ(dialog->GetChildren().size(), 2u);
    // Comparing the typeid of the dereferenced pointer looks at the dynamic type, so a class
    // derived from UIButton would not pass.
    EXPECT_EQ(typeid(*dialog->GetChildren()[0]), typeid(qf::app::UIButton));
    EXPECT_EQ(typeid(*dialog->GetChildren()[1]), typeid(LayoutWidget));
}

TEST_F(UILayoutFactoryTyped, ARootRegisteredAsAnotherClassIsStillMadeAsT)
{
    // The table makes a UIToggle for this root's class name, so a UIButton here shows that the
    // type asked for decides and the table is not used for the root.
    const std::shared_ptr<qf::app::UIButton> button =
        UILayoutFactory::CreateLayoutOfType<qf::app::UIButton>("typed_toggle_root");
    ASSERT_TRUE(button);
    EXPECT_EQ(typeid(*button), typeid(qf::app::UIButton));
    // Untyped, the table's class is made.
    EXPECT_EQ(typeid(*UILayoutFactory::CreateLayout("typed_toggle_root")), typeid(qf::app::UIToggle));
}

TEST_F(UILayoutFactoryTyped, RootOfAnotherClassGivesNothing)
{
    struct Case {
        const char* m_Layout;
        bool m_DialogMade;
        bool m_LayoutWidgetMade;
    };
    // Each layout is asked for twice, once as a dialog and once as a plain LayoutWidget.
    // "typed_button" gives neither, because its root is the engine's Button. "typed_missing" also
    // gives neither, although the untyped form makes a widget even for an unknown layout.
    const Case cases[] = {
        {"typed_auto", true, true},
        // Without a widget class the root is the default function's
        // LayoutWidget, never asked of the root function.
        {"typed_plain", false, true},
        {"typed_button", false, false},
        {"typed_missing", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>(c.m_Layout) != nullptr, c.m_DialogMade)
            << c.m_Layout;
        EXPECT_EQ(UILayoutFactory::CreateLayoutOfType<LayoutWidget>(c.m_Layout) != nullptr, c.m_LayoutWidgetMade)
            << c.m_Layout;
    }
}

// Keeps the identifier every instance was made with.
class TypedIdentifiedWidget : public LayoutWidget {
public:
    // The symbol form of CreateLayoutOfType needs a constructor that takes the identifier first
    // and the entity second. The base class gets the entity only.
    TypedIdentifiedWidget(const Symbol& identifier, const std::shared_ptr<LayoutEntity>& entity)
        : LayoutWidget(entity)
    {
        s_Identifiers.push_back(identifier);
    }
    // Static, because the widgets are made inside the factory and the test has no other way to see
    // how often the constructor ran.
    static std::vector<Symbol> s_Identifiers;
};
std::vector<Symbol> TypedIdentifiedWidget::s_Identifiers;

TEST_F(UILayoutFactoryTyped, IdentifierReachesTheRootConstructorOnly)
{
    // The list outlives a single run of the test, so without this a repeated run in the same
    // process would find two entries and fail the count below.
    TypedIdentifiedWidget::s_Identifiers.clear();
    const Symbol identifier("TYPED_IDENTIFIER");
    const auto root = UILayoutFactory::CreateLayoutOfType<TypedIdentifiedWidget>(identifier, "typed_ident");
    ASSERT_TRUE(root);
    // One entry for two entities of class "Auto": the root went through the typed constructor, the
    // child through the table, which made the LayoutWidget checked further down.
    ASSERT_EQ(TypedIdentifiedWidget::s_Identifiers.size(), 1u);
    EXPECT_TRUE(TypedIdentifiedWidget::s_Identifiers[0] == identifier);
    ASSERT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(typeid(*root->GetChildren()[0]), typeid(LayoutWidget));

    // A class of the game made the same way.
    const auto icon =
        UILayoutFactory::CreateLayoutOfType<qf::app::ClickableWorldspaceWidget>(identifier, "typed_ident");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->GetIdentifier() == identifier);
}

TEST_F(UILayoutFactoryTyped, RootIsTheEntityOfThatLayoutNameByteForByte)
{
    struct Case {
        const char* m_EntityLayout;
        // A std::string and not a C string, so that the last case can hold its zero byte:
        // "dialog\0" is seven bytes long, and a comparison that stopped at the zero would wrongly
        // take it for "dialog".
        std::string m_Name;
        bool m_Made;
    };
    const Case cases[] = {
        {"dialog", "dialog", true},
        {"dialog", "dialo", false},
        {"dialog", "dialog_x", false},
        {"dialog", "Dialog", false},
        {"", "", true},
        {"dialog", std::string("dialog\0", 7), false},
    };
    for (const Case& c : cases) {
        // The entity is made by hand and given straight to the root function, so no registered
        // layout is needed and only the comparison of the two names decides the result.
        auto entity = std::make_shared<SubLayoutEntity>(SubLayoutEntity::EntityLayoutRoot);
        entity->m_LayoutName = c.m_EntityLayout;
        const auto widget = UILayoutFactory::CreateRootLayoutOfType<MessageBoxDialog>(c.m_Name, entity);
        EXPECT_EQ(widget != nullptr, c.m_Made) << c.m_EntityLayout << " / " << c.m_Name;
        if (widget) {
            EXPECT_EQ(typeid(*widget), typeid(MessageBoxDialog));
        }
    }
}

TEST(UILayoutFactory, TwoFunctionOverrideAsksTheSecondOnlyWhenTheFirstGivesNothing)
{
    struct Case {
        bool m_FirstGives;
        bool m_SecondGives;
        // How often the second function must have run. Checking the result alone would not tell
        // {true, true} apart from a version that asks both.
        int m_SecondCalls;
        bool m_Result;
    };
    const Case cases[] = {
        {true, true, 0, true},
        {true, false, 0, true},
        {false, true, 1, true},
        // The second's empty answer is the answer.
        {false, false, 1, false},
    };
    const auto entity = std::make_shared<SubLayoutEntity>(SubLayoutEntity::EntitySubLayout);
    for (const Case& c : cases) {
        // Starts at 0 for each case. The second function holds it by reference, so that function
        // must not be kept beyond this pass of the loop.
        int secondCalls = 0;
        const auto first = [&c](const UILayoutFactory::EntityPtr& e) -> UILayoutFactory::WidgetPtr {
            return c.m_FirstGives ? std::make_shared<LayoutWidget>(e) : nullptr;
        };
        const auto second = [&c, &secondCalls](const UILayoutFactory::EntityPtr& e) -> UILayoutFactory::WidgetPtr {
            ++secondCalls;
            return c.m_SecondGives ? std::make_shared<LayoutWidget>(e) : nullptr;
        };
        // With {false, true} the first gives nothing, the second runs once and its widget is
        // returned. With {true, false} the second is not run, so its empty answer cannot replace
        // the first one's widget.
        const auto widget = UILayoutFactory::TwoFunctionOverride(entity, first, second);
        EXPECT_EQ(widget != nullptr, c.m_Result);
        EXPECT_EQ(secondCalls, c.m_SecondCalls);
    }
}

} // namespace
