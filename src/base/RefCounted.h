#pragma once
// The root of sprites, actions and sound objects: a reference count that starts at 0. Every
// list that holds an object holds one reference; the last Release deletes it.

#include <cstdint>

class CRefCounted {
public:
    virtual ~CRefCounted() = default;
    void AddRef() { ++references_; }
    void Release() {
        if (--references_ <= 0) delete this;
    }
    std::int32_t References() const { return references_; }

protected:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

private:
    std::int32_t references_ = 0;
};
