// The SDK store and more-games panel as the core calls them. The SDK store
// fills it; until then the product list is empty, nothing is loaded and the
// panel calls do nothing.
#pragma once

#include "zorb/core/Value.h"

#include <map>
#include <string>

namespace zorb {

struct Social_Info;

// A catalogue product, as far as the core reads it.
struct MTXProduct {
    int m_iSellId = 0;
    int m_iPackSize = 0;
    std::string m_BinPackURL;
    Value::Bytes m_BinPack;
};

class IZorbStore {
public:
    virtual ~IZorbStore() = default;
    // Sell id text to product; null while no list exists.
    virtual std::map<std::string, MTXProduct>* mtxProdsList() = 0;
    // Loads the stored product data ("mtxprods").
    virtual void LoadProductsData() = 0;
    virtual void MTXStore_Pause() = 0;
    virtual void MTXStore_Resume() = 0;
    // Starts the more-games panel's module (the social info may be null).
    virtual void MTXPVQ_StartUp(Social_Info* socialInfo) = 0;
    virtual bool MTXPVQ_IsMoreGamesShowing() = 0;
    virtual void MTXPVQ_PauseMoreGames() = 0;
    virtual void MTXPVQ_ResumeMoreGames() = 0;
};

class DefaultZorbStore : public IZorbStore {
public:
    std::map<std::string, MTXProduct>* mtxProdsList() override { return nullptr; }
    void LoadProductsData() override {}
    void MTXStore_Pause() override {}
    void MTXStore_Resume() override {}
    void MTXPVQ_StartUp(Social_Info*) override {}
    bool MTXPVQ_IsMoreGamesShowing() override { return false; }
    void MTXPVQ_PauseMoreGames() override {}
    void MTXPVQ_ResumeMoreGames() override {}
};

// The installed store; null restores the default.
IZorbStore& ZorbStore();
void SetZorbStore(IZorbStore* store);

} // namespace zorb
