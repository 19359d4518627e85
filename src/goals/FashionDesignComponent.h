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
    // ---- context menu and interface hooks ----
    // The player stopped the slot machine with the result: true when the
    // stop is accepted, with done telling whether the design is finished.
    // The fashion work judges the designs; until then no stop is accepted.
    virtual bool OnIconTapped(ZebObject* person, int result, bool& done)
    {
        (void)person;
        (void)result;
        done = false;
        return false;
    }

private:
    ZebObject* m_Owner;
};

} // namespace qf::app
