// A person's fashion-design state: the slot machine of its clothing designs.
// The fashion work builds its keys and designs; until then it keeps none and
// spins at speed 1.
#pragma once

namespace qf::serialization {
class Object;
}

namespace qf::app {

class ZebObject;

class FashionDesignComponent {
public:
    explicit FashionDesignComponent(ZebObject* owner) : m_Owner(owner) {}
    virtual ~FashionDesignComponent() = default;
    FashionDesignComponent(const FashionDesignComponent&) = delete;
    FashionDesignComponent& operator=(const FashionDesignComponent&) = delete;

    ZebObject* GetOwner() const { return m_Owner; }
    virtual float GetSpinSpeed() const { return 1.0f; }

private:
    ZebObject* m_Owner;
};

} // namespace qf::app
