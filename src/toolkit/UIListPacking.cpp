// The list widget's pack functions: a row, a column, and grids filled by columns or by rows,
// each with its cross-axis action.
#include "toolkit/UIList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qf::app {

namespace {

float UIListPackWidth(const scene2d_new::Node& node)
{
    return node.GetRight() - node.GetLeft();
}

float UIListPackHeight(const scene2d_new::Node& node)
{
    return node.GetBottom() - node.GetTop();
}

// A layout widget that is hidden or fully transparent takes no space and is not placed.
bool UIListPackSkips(const LayoutWidget* widget)
{
    return widget != nullptr && (!widget->GetVisible() || widget->GetColor().m_A == 0);
}

// A row (`horizontal`) or a column: the main axis sums the children, the cross axis takes the
// largest of them, or the list's own extent when the action is not 0.
void UIListPackLine(UIList& list, float& width, float& height, int action, bool horizontal)
{
    const bool fromFarEnd = (action & UIList::PackFromFarEnd) != 0;
    const int crossAction = action & ~UIList::PackFromFarEnd;
    float main = 0.0f;
    float cross = 0.0f;
    for (const scene2d_new::NodePtr& child : list.GetChildren()) {
        auto* widget = dynamic_cast<LayoutWidget*>(child.get());
        if (UIListPackSkips(widget))
            continue;
        if (widget != nullptr)
            widget->Repack();
        main += horizontal ? UIListPackWidth(*child) : UIListPackHeight(*child);
        cross = std::max(cross, horizontal ? UIListPackHeight(*child) : UIListPackWidth(*child));
    }
    if (crossAction != UIList::PackAlignNear)
        cross = horizontal ? UIListPackHeight(list) : UIListPackWidth(list);

    const float nearMain = horizontal ? list.GetLeft() : list.GetTop();
    const float nearCross = horizontal ? list.GetTop() : list.GetLeft();
    const float listMain = horizontal ? UIListPackWidth(list) : UIListPackHeight(list);
    float cursor = 0.0f;
    for (const scene2d_new::NodePtr& child : list.GetChildren()) {
        auto* widget = dynamic_cast<LayoutWidget*>(child.get());
        if (UIListPackSkips(widget))
            continue;
        if (widget != nullptr) {
            const float childMain = horizontal ? UIListPackWidth(*child) : UIListPackHeight(*child);
            const float childCross = horizontal ? UIListPackHeight(*child) : UIListPackWidth(*child);
            const float along = fromFarEnd ? (nearMain + listMain - cursor) - childMain : nearMain + cursor;
            float across = nearCross;
            bool place = true;
            switch (crossAction) {
            case UIList::PackAlignNear:
                break;
            case UIList::PackCentre:
                across = nearCross + (cross - childCross) * 0.5f;
                break;
            case UIList::PackStretch:
                if (horizontal)
                    child->SetBox(along, nearCross, childMain, cross, true);
                else
                    child->SetBox(nearCross, along, cross, childMain, true);
                place = false;
                break;
            case UIList::PackAlignFar:
                // The far edge is defined for rows only; a column leaves the child where it is.
                across = nearCross + cross - childCross;
                place = horizontal;
                break;
            default:
                place = false;
                break;
            }
            if (place) {
                if (horizontal)
                    child->SetBoxPosition(along, across, true);
                else
                    child->SetBoxPosition(across, along, true);
            }
        }
        cursor += horizontal ? UIListPackWidth(*child) : UIListPackHeight(*child);
    }
    width = horizontal ? main : cross;
    height = horizontal ? cross : main;
}

// A grid: `columnsFirst` fills columns top to bottom (the horizontal grid), otherwise rows
// left to right. The first child, whatever it is, gives the cell size.
void UIListPackGrid(UIList& list, float& width, float& height, int action, bool columnsFirst)
{
    const float listWidth = UIListPackWidth(list);
    const float listHeight = UIListPackHeight(list);
    width = listWidth;
    height = listHeight;
    uint32_t counted = 0;
    for (const scene2d_new::NodePtr& child : list.GetChildren()) {
        auto* widget = dynamic_cast<LayoutWidget*>(child.get());
        if (widget != nullptr && !UIListPackSkips(widget))
            ++counted;
    }
    if (counted == 0 || (columnsFirst && (listWidth == 0.0f || listHeight == 0.0f)))
        return;
    const scene2d_new::Node& first = *list.GetChildren().front();
    const float cellWidth = UIListPackWidth(first);
    const float cellHeight = UIListPackHeight(first);
    // A cell under one unit along the filled axis gives no whole count: the list keeps its own
    // size, as for a count of 0.
    const float cellAlong = std::floor(columnsFirst ? cellHeight : cellWidth);
    if (!(cellAlong >= 1.0f))
        return;
    const float extentAlong = columnsFirst ? listHeight : listWidth;
    if (!(extentAlong >= cellAlong))
        return;
    const uint32_t perLine = static_cast<uint32_t>(extentAlong) / static_cast<uint32_t>(cellAlong);
    if (perLine == 0)
        return;
    const float cellStep = columnsFirst ? cellHeight : cellWidth;
    const float spacing = (action & ~UIList::PackFromFarEnd) == UIList::PackCentre
                              ? (extentAlong - static_cast<float>(perLine) * cellStep) / static_cast<float>(perLine + 1)
                              : 0.0f;
    const uint32_t lines = (counted + perLine - 1) / perLine;
    if (columnsFirst)
        width = static_cast<float>(lines) * cellWidth;
    else
        height = static_cast<float>(lines) * cellHeight;

    const float lineStep = columnsFirst ? cellWidth : cellHeight;
    float lineStart = columnsFirst ? list.GetLeft() : list.GetTop();
    const float alongStart = (columnsFirst ? list.GetTop() : list.GetLeft()) + spacing;
    float along = alongStart;
    uint32_t inLine = 0;
    for (const scene2d_new::NodePtr& child : list.GetChildren()) {
        auto* widget = dynamic_cast<LayoutWidget*>(child.get());
        if (widget == nullptr || UIListPackSkips(widget))
            continue;
        if (inLine == perLine) {
            inLine = 0;
            lineStart += lineStep;
            along = alongStart;
        }
        if (columnsFirst)
            child->SetBoxPosition(lineStart, along, true);
        else
            child->SetBoxPosition(along, lineStart, true);
        along += cellStep + spacing;
        ++inLine;
    }
}

} // namespace

void UIList::PackHorizontally(UIList& list, float& width, float& height, int action)
{
    UIListPackLine(list, width, height, action, true);
}

void UIList::PackVertically(UIList& list, float& width, float& height, int action)
{
    UIListPackLine(list, width, height, action, false);
}

void UIList::PackHorizontalGrid(UIList& list, float& width, float& height, int action)
{
    UIListPackGrid(list, width, height, action, true);
}

void UIList::PackVerticalGrid(UIList& list, float& width, float& height, int action)
{
    UIListPackGrid(list, width, height, action, false);
}

} // namespace qf::app
