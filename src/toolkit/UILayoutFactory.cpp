// The layout factory's instantiation, its widget functions and the chaining
// of two of them; the table of the game's widget class names is filled in the
// registry target.
#include "toolkit/UILayoutFactory.h"

#include "toolkit/LayoutWidget.h"
#include "toolkit/Scrollable.h"
#include "game/IGameApplication.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/Widget.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

using scene2d_new::layouts::LayoutCache;
using scene2d_new::layouts::SubLayoutEntity;

// The text whose first occurrence in a widget class name starts the
// scroller's option letters.
constexpr std::string_view kLayoutFactoryScrollPrefix = "Scroll";

} // namespace

UILayoutFactory::UILayoutFactory(std::initializer_list<TypeName> typeNames)
{
    for (const TypeName& typeName : typeNames)
        m_TypeNames.emplace(typeName.first, typeName.second);
    if (LayoutCache* cache = LayoutCache::GetLayoutCache())
        cache->m_DefaultWidgetFactory = &CreateWidgetOfType<LayoutWidget>;
}

UILayoutFactory::WidgetPtr UILayoutFactory::CreateLayout(const CString& name, const WidgetFunction& function)
{
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    if (cache == nullptr)
        return std::make_shared<LayoutWidget>();
    IGameApplication* application = GetApplication();
    int width = application != nullptr ? application->GetWidth() : 0;
    int height = application != nullptr ? application->GetHeight() : 0;
    // Held until the tree is built, so that the layout loads once.
    const std::shared_ptr<SubLayoutEntity> layout = cache->GetLayoutData(name);
    if (layout) {
        const SubLayoutEntity::Size& size = layout->m_DefaultSize;
        if (size.m_Width != 0 || size.m_Height != 0) {
            width = size.m_Width;
            height = size.m_Height;
        }
    }
    // The cache calls its function while a widget constructor may make a
    // layout of its own; so the function in the cache is only ever moved,
    // never destroyed while it runs, and it reads nothing of itself after
    // calling `function`.
    WidgetPtr root;
    {
        struct Restore {
            LayoutCache* m_Cache;
            WidgetFunction m_Kept;
            ~Restore() { m_Cache->m_WidgetClassFactory = std::move(m_Kept); }
        } restore{cache, std::move(cache->m_WidgetClassFactory)};
        if (function)
            cache->m_WidgetClassFactory = [&function](const EntityPtr& entity) { return function(entity); };
        else
            cache->m_WidgetClassFactory = nullptr;
        root = cache->GetLayout(name, static_cast<float>(width), static_cast<float>(height));
    }
    StringHelper::GetInstance().LocalizeWidget(root);
    return root;
}

UILayoutFactory::WidgetPtr UILayoutFactory::CreateLayout(const CString& name)
{
    return CreateLayout(name, ApplicationWidgetFunction());
}

UILayoutFactory::WidgetPtr UILayoutFactory::CustomWidgetFactory(const EntityPtr& entity) const
{
    const auto* subLayout = dynamic_cast<const SubLayoutEntity*>(entity.get());
    if (subLayout != nullptr) {
        const CString& widgetClass = subLayout->m_WidgetClass;
        const auto found = m_TypeNames.find(std::string(widgetClass.data(), widgetClass.size()));
        if (found != m_TypeNames.end())
            return found->second(entity);
    }
    return std::make_shared<LayoutWidget>(entity);
}

uint8_t UILayoutFactory::ScrollerOptions(std::string_view widgetClass)
{
    const size_t start = widgetClass.find(kLayoutFactoryScrollPrefix);
    if (start == std::string_view::npos)
        return 0;
    uint8_t options = 0;
    for (const char letter : widgetClass.substr(start + kLayoutFactoryScrollPrefix.size())) {
        switch (letter) {
        case 'H': options |= 1; break;
        case 'V': options |= 2; break;
        case 'C': options |= 4; break;
        case 'Y': options |= 8; break;
        case 'X': options |= 16; break;
        default: return options;
        }
    }
    return options;
}

UILayoutFactory::WidgetPtr UILayoutFactory::ScrollerWidgetFactory(const EntityPtr& entity)
{
    const auto* subLayout = dynamic_cast<const SubLayoutEntity*>(entity.get());
    uint8_t options = 0;
    if (subLayout != nullptr)
        options = ScrollerOptions(std::string_view(subLayout->m_WidgetClass.data(), subLayout->m_WidgetClass.size()));
    return std::make_shared<Scrollable>(entity, options);
}

UILayoutFactory::WidgetPtr UILayoutFactory::TwoFunctionOverride(const EntityPtr& entity, const WidgetFunction& first,
                                                                const WidgetFunction& second)
{
    if (first) {
        if (WidgetPtr widget = first(entity))
            return widget;
    }
    return second ? second(entity) : WidgetPtr();
}

bool UILayoutFactory::IsRootOfLayout(const EntityPtr& entity, std::string_view name)
{
    const auto* subLayout = dynamic_cast<const SubLayoutEntity*>(entity.get());
    return subLayout != nullptr &&
           std::string_view(subLayout->m_LayoutName.data(), subLayout->m_LayoutName.size()) == name;
}

UILayoutFactory::WidgetFunction UILayoutFactory::ApplicationWidgetFunction()
{
    IGameApplication* application = GetApplication();
    UILayoutFactory* factory = application != nullptr ? application->GetLayoutFactory() : nullptr;
    if (factory == nullptr)
        return WidgetFunction();
    return [factory](const EntityPtr& entity) { return factory->CustomWidgetFactory(entity); };
}

} // namespace qf::app
