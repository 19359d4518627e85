// Test support for lists: an item made in code, initialised, with an explicit box at the
// origin.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace zt {

inline std::shared_ptr<qf::app::UIListItem> MakeTestListItem(const char* name, float width, float height)
{
    auto item = std::make_shared<qf::app::UIListItem>(qf::app::Symbol(name), nullptr);
    item->Init();
    item->SetBox(0.0f, 0.0f, width, height, false);
    return item;
}

} // namespace zt
