// IUnknown implementations for classes with one to four interfaces. The count starts at 0 and changes by
// interlocked operations; the last Release marks the object destroyed (0xC0000001) and deletes it, except in the
// no-delete variant, whose objects live inside others.
#pragma once

#include <unknwn.h>
#include <windows.h>

namespace QorUnknownDetail {

// The mark a COM object's count takes just before the object deletes itself.
inline constexpr LONG kDestroyedObjectCount = LONG(0xC0000001u);

// The first interface followed by the reference count, so the count sits right behind the first face.
template <class I> class FirstFaceWithCount : public I {
protected:
    LONG m_refCount = 0;
};

template <class I> inline bool AnswerFace(REFIID riid, I* face, void** ppv) {
    if (!IsEqualIID(riid, __uuidof(I)))
        return false;
    *ppv = face;
    return true;
}

// One shared count behind the first face, the further faces after it in the order listed. IUnknown is answered
// with the first face. Deletes itself at the last Release unless it lives inside another object.
template <bool DeleteAtLastRelease, class I1, class... Further>
class CountedFaces : public FirstFaceWithCount<I1>, public Further... {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || AnswerFace<I1>(riid, static_cast<I1*>(this), ppv))
            *ppv = static_cast<I1*>(this);
        else if (!(AnswerFace<Further>(riid, static_cast<Further*>(this), ppv) || ...))
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(InterlockedIncrement(&this->m_refCount)); }
    ULONG Release() override {
        const LONG n = InterlockedDecrement(&this->m_refCount);
        if constexpr (DeleteAtLastRelease) {
            if (n == 0) {
                this->m_refCount = kDestroyedObjectCount;
                delete this;
            }
        }
        return ULONG(n);
    }
    LONG GetRefCount() const { return this->m_refCount; }

    virtual ~CountedFaces() = default;
};

} // namespace QorUnknownDetail

template <class I, int Flag = 0> class SimpleUnknownImp1 : public QorUnknownDetail::CountedFaces<true, I> {};

template <class I1, class I2, int Flag = 0>
class SimpleUnknownImp2 : public QorUnknownDetail::CountedFaces<true, I1, I2> {};

template <class I1, class I2, class I3, int Flag = 0>
class SimpleUnknownImp3 : public QorUnknownDetail::CountedFaces<true, I1, I2, I3> {};

template <class I1, class I2, class I3, class I4, int Flag = 0>
class SimpleUnknownImp4 : public QorUnknownDetail::CountedFaces<true, I1, I2, I3, I4> {};

// For objects embedded in others: counts, never deletes.
template <class I> class NoDeleteUnknownImp1 : public QorUnknownDetail::CountedFaces<false, I> {};
