// Turns named layouts into widget trees whose nodes are the game's widget
// classes, chosen by each sub-layout's widget class name, and builds layouts
// whose root must be of a class the caller names and gets back typed.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
class Widget;
}

namespace qf::app {

class UILayoutFactory {
public:
    using EntityPtr = std::shared_ptr<scene2d_new::layouts::LayoutEntity>;
    using WidgetPtr = std::shared_ptr<scene2d_new::layouts::Widget>;
    // What the type-name table holds: a widget class's maker.
    using WidgetFunctionPointer = WidgetPtr (*)(const EntityPtr& entity);
    // Any maker of a widget from an entity; an empty result makes none.
    using WidgetFunction = std::function<WidgetPtr(const EntityPtr& entity)>;
    using TypeName = std::pair<const char*, WidgetFunctionPointer>;

    // The game's table of every widget class name. Its definition links every
    // subsystem that owns a widget class, so it lives in a target of its own
    // above them; the rest of the factory needs none of them.
    UILayoutFactory();
    // A factory over the given names (a later duplicate is ignored). Both
    // constructors make the layout cache's entities without a widget class,
    // and those whose class gives no widget, game LayoutWidgets from now on.
    explicit UILayoutFactory(std::initializer_list<TypeName> typeNames);
    UILayoutFactory(const UILayoutFactory&) = delete;
    UILayoutFactory& operator=(const UILayoutFactory&) = delete;

    // A new tree of the layout at the screen's size (or the layout's default
    // size when it has one other than 0 x 0), whose sub-layouts with a widget
    // class are made by `function`, with its texts localised. Never empty:
    // an unknown name gives a childless widget of the screen's size. The
    // cache's widget-class function is what it was before, also after
    // nested calls from widget constructors.
    static WidgetPtr CreateLayout(const CString& name, const WidgetFunction& function);
    // The same with the application factory's table as the function.
    static WidgetPtr CreateLayout(const CString& name);

    // The table's widget for the entity's widget class name, unchanged even
    // when empty; a plain LayoutWidget for a name the table lacks.
    WidgetPtr CustomWidgetFactory(const EntityPtr& entity) const;
    // A scrolling area whose options come from the letters after "Scroll"
    // in the widget class name.
    static WidgetPtr ScrollerWidgetFactory(const EntityPtr& entity);
    // The options of a widget class name: H 1, V 2, C 4, Y 8 and X 16 after
    // its first "Scroll", up to the first other character; 0 without one.
    static uint8_t ScrollerOptions(std::string_view widgetClass);

    template <class T>
    static WidgetPtr CreateWidgetOfType(const EntityPtr& entity)
    {
        return std::make_shared<T>(entity);
    }

    // The first function's widget, else the second's (asked only then).
    static WidgetPtr TwoFunctionOverride(const EntityPtr& entity, const WidgetFunction& first,
                                         const WidgetFunction& second);

    // A new T for the root entity of the layout `name`; empty for any other
    // entity.
    template <class T>
    static WidgetPtr CreateRootLayoutOfType(std::string_view name, const EntityPtr& entity)
    {
        if (!IsRootOfLayout(entity, name))
            return WidgetPtr();
        return std::make_shared<T>(entity);
    }
    template <class T>
    static WidgetPtr CreateRootLayoutOfType(const Symbol& identifier, std::string_view name, const EntityPtr& entity)
    {
        if (!IsRootOfLayout(entity, name))
            return WidgetPtr();
        return std::make_shared<T>(identifier, entity);
    }

    // The layout built with its root as a T and every other entity as
    // CreateLayout makes it; empty when the root is no T (an unknown layout,
    // a root without widget class or a "Button" root).
    template <class T>
    static std::shared_ptr<T> CreateLayoutOfType(const CString& name)
    {
        const std::string_view rootName(name.data(), name.size());
        return CreateTypedRoot<T>(
            name, [rootName](const EntityPtr& entity) { return CreateRootLayoutOfType<T>(rootName, entity); });
    }
    // The same, with `identifier` passed to the root's constructor alone.
    template <class T>
    static std::shared_ptr<T> CreateLayoutOfType(const Symbol& identifier, const CString& name)
    {
        const std::string_view rootName(name.data(), name.size());
        return CreateTypedRoot<T>(name, [identifier, rootName](const EntityPtr& entity) {
            return CreateRootLayoutOfType<T>(identifier, rootName, entity);
        });
    }

    size_t GetTypeNameCount() const { return m_TypeNames.size(); }

private:
    // Whether the entity is a sub-layout whose layout name is `name`, byte
    // for byte.
    static bool IsRootOfLayout(const EntityPtr& entity, std::string_view name);
    // CustomWidgetFactory of the application's factory; empty while the
    // application has none.
    static WidgetFunction ApplicationWidgetFunction();
    // Builds the layout with the root function asked before the table and
    // casts its root.
    template <class T>
    static std::shared_ptr<T> CreateTypedRoot(const CString& name, const WidgetFunction& rootFunction)
    {
        const WidgetFunction fallback = ApplicationWidgetFunction();
        const WidgetPtr root = CreateLayout(name, [&rootFunction, &fallback](const EntityPtr& entity) {
            return TwoFunctionOverride(entity, rootFunction, fallback);
        });
        return std::dynamic_pointer_cast<T>(root);
    }

    std::unordered_map<std::string, WidgetFunctionPointer> m_TypeNames;
};

} // namespace qf::app
