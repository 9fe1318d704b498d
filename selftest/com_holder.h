// Holds one reference to a COM object for the life of a scope: the self-tests release what they made also when
// a failed check leaves the test early.
#pragma once

#include <unknwn.h>

#include <utility>

template <class T> class ComHolder {
public:
    ComHolder() = default;
    // Takes over a reference the caller already has.
    explicit ComHolder(T* adopted) : mPointer(adopted) {}
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;
    ~ComHolder() { Reset(); }

    T* get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    explicit operator bool() const { return mPointer != nullptr; }
    // Releases what is held; the out parameter of a call that hands out a new reference.
    T** put() {
        Reset();
        return &mPointer;
    }
    void Reset() {
        if (mPointer) {
            T* p = mPointer;
            mPointer = nullptr;
            p->Release();
        }
    }

private:
    T* mPointer = nullptr;
};

// Asks an object for another of its faces; null when it has none.
template <class T> T* QueryFace(IUnknown* object) {
    T* face = nullptr;
    if (!object || FAILED(object->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&face))))
        return nullptr;
    return face;
}

// A new object of a class whose count starts at 0, with the caller's one reference.
template <class T, class... Args> T* NewWithReference(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->AddRef();
    return object;
}
