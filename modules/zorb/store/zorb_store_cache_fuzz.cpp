// Any bytes as a stored catalogue cache: the list's products and categories
// read as records or are refused, and what reads is stored and read back
// the same, never a crash.
#include "zorb/core/Value.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/MTXRecords.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(const zorb::Value& entry)
{
    zorb::MTXProduct product;
    if (zorb::DecodeMTXProduct(entry, product)) {
        (void)zorb::DescribeMTXProduct(product);
        zorb::MTXProduct again;
        if (!zorb::DecodeMTXProduct(zorb::EncodeMTXProduct(product), again) || again.m_iSellId != product.m_iSellId ||
            again.m_Title != product.m_Title || again.m_BinPack != product.m_BinPack)
            __builtin_trap();
    }
    zorb::MTXCategory category;
    if (zorb::DecodeMTXCategory(entry, category)) {
        zorb::MTXCategory again;
        if (!zorb::DecodeMTXCategory(zorb::EncodeMTXCategory(category), again) ||
            again.m_iCategoryId != category.m_iCategoryId || again.m_RegImgData != category.m_RegImgData)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zorb::Value root;
    if (!zorb::UnarchiveValue(data, size, root))
        return 0;
    Check(root);
    for (const zorb::Value& entry : root.Elements()) {
        Check(entry);
        for (const auto& [key, value] : entry.Entries())
            Check(value);
    }
    return 0;
}
