// The holder of one engine class's static type: made and registered on first
// use or by its init function, unregistered and released by its shutdown
// function. Holders are constant-initialised, so they work during static
// initialisation and are never torn down at exit.
#pragma once

namespace qf::reflect {

class Type;

namespace internal {

class StaticTypeSlot {
public:
    // Makes the type (with one reference held for the slot).
    using Factory = Type* (*)();

    constexpr explicit StaticTypeSlot(Factory factory) : m_Factory(factory), m_Type(nullptr) {}
    StaticTypeSlot(const StaticTypeSlot&) = delete;
    StaticTypeSlot& operator=(const StaticTypeSlot&) = delete;

    // The type, made and registered when absent.
    const Type* Get();
    void Init();
    // Unregisters and releases the type; a later Get makes it again.
    void Shutdown();

private:
    Factory m_Factory;
    Type* m_Type;
};

} // namespace internal
} // namespace qf::reflect
