// The text field's events: their identifiers, their fields, their copies and
// their printed names.
#include "qf/TextInputEvents.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Builds both events on one view pointer, clones each through the base class and checks that class
// and fields survive the copy.
TEST(TextInputEvents, CarryTheViewAndTextAndCloneAsTheirOwnClass)
{
    // No view exists at this address, so the events may carry and compare the pointer but not call
    // through it.
    auto* view = reinterpret_cast<qf::ITextInputView*>(0x1234);
    const qf::TextInputEvent input(view, qf::String(L"Zeb\u00e9"));
    const qf::TextDismissEvent dismiss(view);
    EXPECT_EQ(input.m_Type, 17);
    EXPECT_EQ(dismiss.m_Type, 18);

    // The class check must stop the test before the static_cast, which would be undefined on a
    // copy sliced to the base.
    std::shared_ptr<qf::Event> inputCopy = input.Clone();
    ASSERT_TRUE(inputCopy);
    ASSERT_EQ(typeid(*inputCopy), typeid(qf::TextInputEvent));
    const auto& typed = static_cast<const qf::TextInputEvent&>(*inputCopy);
    EXPECT_EQ(typed.m_Type, 17);
    EXPECT_EQ(typed.m_View, view);
    EXPECT_EQ(typed.m_Text, qf::String(L"Zeb\u00e9"));

    // Checked for null first, since typeid on a dereferenced null pointer throws.
    std::shared_ptr<qf::Event> dismissCopy = dismiss.Clone();
    ASSERT_TRUE(dismissCopy);
    ASSERT_EQ(typeid(*dismissCopy), typeid(qf::TextDismissEvent));
    EXPECT_EQ(static_cast<const qf::TextDismissEvent&>(*dismissCopy).m_View, view);

    // Printed by their class names.
    EXPECT_STREQ(input.ToCString().c_str(), "qf::TextInputEvent");
    EXPECT_STREQ(dismiss.ToCString().c_str(), "qf::TextDismissEvent");
}

} // namespace
