// For tests, fuzzing and benchmarks of code that builds layouts: a game
// application that owns a layout factory and a screen size and registers
// itself while it lives, and the registration of layouts written in code with
// the process's layout cache.
#pragma once

#include "toolkit/UILayoutFactory.h"
#include "game/IGameApplication.h"
#include "qf/String.h"
#include "qf/scene2dnew/LayoutCache.h"

#include <initializer_list>

namespace qf::app {

class LayoutFactoryTestApplication final : public IGameApplication {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    // With the game's whole table of widget class names (the registry).
    LayoutFactoryTestApplication() { RegisterApplication(this); }
    // With a table of the given names only.
    explicit LayoutFactoryTestApplication(std::initializer_list<UILayoutFactory::TypeName> typeNames)
        : m_Factory(typeNames)
    {
        RegisterApplication(this);
    }
    ~LayoutFactoryTestApplication() { DeregisterApplication(this); }
    LayoutFactoryTestApplication(const LayoutFactoryTestApplication&) = delete;
    LayoutFactoryTestApplication& operator=(const LayoutFactoryTestApplication&) = delete;

    // None unless a test gives one that outlives its use.
    MAZModelFactory* GetMAZModelFactory() override { return m_MAZModelFactory; }
    void SetMAZModelFactory(MAZModelFactory* factory) { m_MAZModelFactory = factory; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }

    UILayoutFactory& GetFactory() { return m_Factory; }

private:
    UILayoutFactory m_Factory;
    MAZModelFactory* m_MAZModelFactory = nullptr;
};

// Registers every layout of the layout database at `path` with the
// process's cache.
inline void RegisterTestLayouts(const CString& path)
{
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, false);
}

} // namespace qf::app
