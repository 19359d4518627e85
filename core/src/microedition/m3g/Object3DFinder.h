// The state of one search of a scene tree by user ID or by name.
#pragma once

#include "qf/String.h"

#include <cstdint>

namespace m3g {

class Object3D;

class Object3DFinder {
public:
    // A search by user ID.
    explicit Object3DFinder(int32_t userID) : m_UserID(userID), m_Result(nullptr) {}
    // A search by name (user ID -1 marks it).
    explicit Object3DFinder(const qf::CString& name) : m_UserID(-1), m_Name(name), m_Result(nullptr) {}

    // While nothing is found yet: searches `object` and what it references.
    void Search(Object3D* object);

    bool IsFound() const { return m_Result != nullptr; }

    int32_t m_UserID;
    qf::CString m_Name;
    Object3D* m_Result;
};

} // namespace m3g
