#pragma once
// A holder of one reference of a reference-counted object (a sprite, an action, a sound): it
// adds its reference when it takes the object and gives it back when it lets go, so ownership
// is the holder's type, not a comment. Copies hold a reference each; a moved-from holder holds
// none. The object's type must be complete where a holder takes or lets go of it.

#include <utility>

template <typename T>
class CRefPtr {
public:
    CRefPtr() = default;
    CRefPtr(T* object) : object_(object) {  // NOLINT: taking a raw pointer is the point
        if (object_) object_->AddRef();
    }
    CRefPtr(const CRefPtr& other) : CRefPtr(other.object_) {}
    CRefPtr(CRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~CRefPtr() { Reset(); }

    CRefPtr& operator=(CRefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Lets go of the object: the last reference deletes it.
    void Reset() {
        if (T* object = std::exchange(object_, nullptr)) object->Release();
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Compares without taking a reference: a new object counts none until its first holder.
    bool operator==(const T* object) const { return object_ == object; }
    bool operator==(const CRefPtr& other) const { return object_ == other.object_; }

private:
    T* object_ = nullptr;
};
