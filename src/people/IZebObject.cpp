// The live Zebs by id, filled while Zebs are in the scene.
#include "people/IZebObject.h"

#include "qf/vnstl.h"

namespace qf::app {

namespace {

vnstl::hash_map<Symbol, IZebObject*>& LiveZebObjects()
{
    static vnstl::hash_map<Symbol, IZebObject*> s_Zebs;
    return s_Zebs;
}

} // namespace

IZebObject* IZebObject::Find(const Symbol& zebId)
{
    const auto& zebs = LiveZebObjects();
    const auto found = zebs.find(zebId);
    return found == zebs.end() ? nullptr : found->second;
}

void IZebObject::Register(const Symbol& zebId, IZebObject* zeb)
{
    if (zeb)
        LiveZebObjects()[zebId] = zeb;
    else
        LiveZebObjects().erase(zebId);
}

namespace {

IZebObject::MealIconFunction s_MealIcon = nullptr;

} // namespace

const char* IZebObject::GetMealIcon(const Symbol& meal)
{
    const char* icon = s_MealIcon ? s_MealIcon(meal) : nullptr;
    return icon ? icon : "";
}

void IZebObject::InstallMealIcon(MealIconFunction function)
{
    s_MealIcon = function;
}

void IZebObject::UnregisterAll()
{
    LiveZebObjects().clear();
}

} // namespace qf::app

// ---- The placed object's context menu: the scene's person as a live Zeb ----
namespace qf::app {

namespace {

IZebObject::FromZebObjectFunction s_FromZebObject = nullptr;

} // namespace

IZebObject* IZebObject::FromZebObject(ZebObject* zeb)
{
    return zeb && s_FromZebObject ? s_FromZebObject(zeb) : nullptr;
}

void IZebObject::InstallFromZebObject(FromZebObjectFunction function)
{
    s_FromZebObject = function;
}

} // namespace qf::app
