// Reading pack contents from the data set.
#include "store/InventoryPackData.h"

#include "qf/SystemShutdownItem.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <mutex>

namespace qf::app {

InventoryPackData::InventoryPackData(const CString& dataSetName) : m_DataSet(dataSetName)
{
    // Pack contents are read at each call, so a newer copy simply replaces
    // the current one.
    m_DataSet.SetChangedHandler([](const UpdatableDatabase&) {});
}

void InventoryPackData::GetPackContents(const Symbol& pack, PackContents& out) const
{
    out.clear();
    const serialization::Array packs = m_DataSet.GetRoot().GetArray("inventory_packs");
    const int packCount = packs.Size();
    for (int index = 0; index < packCount; ++index) {
        const serialization::Object entry = packs.GetObject(index);
        if (entry.Get<Symbol>("packid") != pack)
            continue;
        const serialization::Array contents = entry.GetArray("contents");
        const int contentCount = contents.Size();
        for (int item = 0; item < contentCount; ++item) {
            const serialization::Object element = contents.GetObject(item);
            out.emplace_back(element.Get<Symbol>("type"), element.Get<int32_t>("count", 0));
        }
        return;
    }
}

void InventoryPackData::GetPackTypesAndQuantities(const Symbol& pack, PackContents& out)
{
    // Made on first use and kept until the ordered shutdown; the item itself
    // is never deleted, so a late caller finds it empty.
    static std::once_flag s_Once;
    static SystemShutdownPointer<InventoryPackData>* s_Item = nullptr;
    std::call_once(s_Once, [] { s_Item = new SystemShutdownPointer<InventoryPackData>(new InventoryPackData()); });
    const InventoryPackData* data = s_Item->Get();
    if (!data)
        return;
    PackContents contents;
    data->GetPackContents(pack, contents);
    out.insert(out.end(), contents.begin(), contents.end());
}

} // namespace qf::app
