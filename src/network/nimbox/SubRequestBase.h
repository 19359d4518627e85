// One typed part of a bulk request to the cloud save service: it writes its
// class name and arguments, reads its answer, and holds its result (-1 until
// answered, -2 when the bulk request failed). SubRequest<T> adds the typed
// callback that runs on the run-loop thread once the bulk request succeeded.
#pragma once

#include "network/nimbox/RequestResult.h"
#include "qf/RefCounted.h"

#include <functional>

namespace qf::app::nimbox {

class NB_BinaryBlob_Class;

class SubRequestBase : public RefCounted {
public:
    ~SubRequestBase() override = default;

    virtual void CreateNimboxRequest(NB_BinaryBlob_Class& blob) = 0;
    // Reads the answer of a sub-request whose result is 0; false when the
    // answer does not read as it should.
    virtual bool SetNimboxResponse(NB_BinaryBlob_Class& blob);
    virtual bool HasCallback() const = 0;
    virtual void InvokeCallback() = 0;
    virtual int32_t GetRequestResult() const { return m_Result; }
    virtual void SetRequestResult(int32_t result) { m_Result = result; }

private:
    int32_t m_Result = RequestResult_InProgress;
};

template <class T>
class SubRequest : public SubRequestBase {
public:
    using Callback = std::function<void(T*)>;

    void SetCallback(Callback callback) { m_Callback = std::move(callback); }
    bool HasCallback() const override { return static_cast<bool>(m_Callback); }
    void InvokeCallback() override
    {
        if (m_Callback)
            m_Callback(static_cast<T*>(this));
    }

private:
    Callback m_Callback;
};

} // namespace qf::app::nimbox
