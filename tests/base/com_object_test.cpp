// The COM-style object bases: QueryInterface, reference counts, deletion at the last Release.
#include <gtest/gtest.h>

#include "base/com_object_root.h"
#include "base/simple_unknown.h"

// Exercises reference-counted object bases: templates that implement IUnknown for one to four
// interfaces, a variant that never deletes, and a root class with a lock. Small classes derive
// from them and record their destruction, in g_deleted or through a flag. The tests take
// references with AddRef and Query, give them back in varying order, and check both the returned
// counts and the moment of deletion.
struct ITestOne : IUnknown {
    virtual int One() = 0;
};
// Ties the IID to the type, so that __uuidof(I) in Query finds it. The four IIDs differ only in
// their second group.
DECLARE_UUIDOF(ITestOne, "{6A3C2F10-0001-4B5E-9D1A-0C1D2E3F4A51}");
struct ITestTwo : IUnknown {
    virtual int Two() = 0;
};
DECLARE_UUIDOF(ITestTwo, "{6A3C2F10-0002-4B5E-9D1A-0C1D2E3F4A51}");
struct ITestThree : IUnknown {
    virtual int Three() = 0;
};
DECLARE_UUIDOF(ITestThree, "{6A3C2F10-0003-4B5E-9D1A-0C1D2E3F4A51}");
struct ITestFour : IUnknown {
    virtual int Four() = 0;
};
DECLARE_UUIDOF(ITestFour, "{6A3C2F10-0004-4B5E-9D1A-0C1D2E3F4A51}");

namespace {

// Shares all but the second group with the test IIDs, so a comparison of only the first field
// would wrongly match it.
constexpr GUID kOtherIid = {0x6A3C2F10, 0x00FF, 0x4B5E, {0x9D, 0x1A, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x51}};

// Shared by the tests, so each test that checks it sets it to 0 first.
int g_deleted = 0;

class ObjOne : public SimpleUnknownImp1<ITestOne> {
public:
    ~ObjOne() override { ++g_deleted; }
    int One() override { return 1; }
};

class ObjFour : public SimpleUnknownImp4<ITestOne, ITestTwo, ITestThree, ITestFour> {
public:
    ~ObjFour() override { ++g_deleted; }
    int One() override { return 1; }
    int Two() override { return 2; }
    int Three() override { return 3; }
    int Four() override { return 4; }
};

class ObjTwo : public SimpleUnknownImp2<ITestOne, ITestTwo> {
public:
    ~ObjTwo() override { ++g_deleted; }
    int One() override { return 1; }
    int Two() override { return 2; }
};

class ObjThree : public SimpleUnknownImp3<ITestOne, ITestTwo, ITestThree> {
public:
    ~ObjThree() override { ++g_deleted; }
    int One() override { return 1; }
    int Two() override { return 2; }
    int Three() override { return 3; }
};

// Lives on the stack in its test, so its Release must not delete it.
class Embedded : public NoDeleteUnknownImp1<ITestOne> {
public:
    int One() override { return 1; }
};

// A successful query adds a reference that the caller has to release. The pointer starts as 1, so
// the check also shows that a failed query sets it to null.
template <class I> I* Query(IUnknown* unk) {
    void* p = reinterpret_cast<void*>(1);
    const HRESULT hr = unk->QueryInterface(__uuidof(I), &p);
    EXPECT_EQ(hr == S_OK, p != nullptr);
    return static_cast<I*>(p);
}

} // namespace

TEST(SimpleUnknownImp, CountsFromZeroAndDeletesAtTheLastRelease) {
    g_deleted = 0;
    ObjOne* obj = new ObjOne;
    // A new object has no reference yet; the creator must call AddRef before relying on Release.
    EXPECT_EQ(obj->GetRefCount(), 0);
    EXPECT_EQ(obj->AddRef(), 1u);
    ITestOne* face = Query<ITestOne>(obj);
    ASSERT_EQ(face, static_cast<ITestOne*>(obj));
    IUnknown* unk = Query<IUnknown>(obj);
    EXPECT_EQ(unk, static_cast<IUnknown*>(face));
    EXPECT_EQ(obj->GetRefCount(), 3);
    EXPECT_EQ(Query<ITestTwo>(obj), nullptr);
    void* p = &g_deleted;
    EXPECT_EQ(obj->QueryInterface(kOtherIid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(obj->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Three references were held, from AddRef and two successful queries. The 2 returned here
    // shows that the failed queries added none.
    EXPECT_EQ(unk->Release(), 2u);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(obj->Release(), 0u);
    EXPECT_EQ(g_deleted, 1);
}

TEST(SimpleUnknownImp, EveryFaceSharesOneCount) {
    g_deleted = 0;
    ObjFour* obj = new ObjFour;
    obj->AddRef();
    // Each interface brings its own IUnknown base, so a direct conversion would be ambiguous; the
    // cast goes through ITestOne.
    IUnknown* base = static_cast<ITestOne*>(obj);
    ITestOne* one = Query<ITestOne>(base);
    ITestTwo* two = Query<ITestTwo>(base);
    ITestThree* three = Query<ITestThree>(base);
    ITestFour* four = Query<ITestFour>(base);
    ASSERT_TRUE(one && two && three && four);
    EXPECT_EQ(one->One() + two->Two() + three->Three() + four->Four(), 10);
    // IUnknown is the first face, whichever face it is asked through.
    EXPECT_EQ(Query<IUnknown>(four), static_cast<IUnknown*>(one));
    EXPECT_EQ(Query<ITestTwo>(three), two);
    // One AddRef and six successful queries make 7.
    EXPECT_EQ(obj->GetRefCount(), 7);
    // Six releases through mixed faces leave one reference, whichever face took it. The last one
    // goes through the third face and must still delete the whole object.
    for (IUnknown* f : {static_cast<IUnknown*>(one), static_cast<IUnknown*>(two), static_cast<IUnknown*>(four),
                        static_cast<IUnknown*>(one), static_cast<IUnknown*>(two), static_cast<IUnknown*>(one)})
        f->Release();
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(three->Release(), 0u);
    EXPECT_EQ(g_deleted, 1);

    ObjTwo* two2 = new ObjTwo;
    ObjThree* three3 = new ObjThree;
    two2->AddRef();
    three3->AddRef();
    EXPECT_EQ(Query<ITestThree>(static_cast<ITestOne*>(two2)), nullptr);
    ITestThree* t = Query<ITestThree>(static_cast<ITestOne*>(three3));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Three(), 3);
    t->Release();
    EXPECT_EQ(two2->Release(), 0u);
    EXPECT_EQ(three3->Release(), 0u);
    // The ObjFour from above plus the two objects released here.
    EXPECT_EQ(g_deleted, 3);
}

TEST(SimpleUnknownImp, NoDeleteVariantOnlyCounts) {
    Embedded e;
    EXPECT_EQ(e.AddRef(), 1u);
    EXPECT_EQ(e.Release(), 0u);
    // The count simply runs on below zero: 1, 0, then -1, seen as an unsigned value.
    EXPECT_EQ(e.Release(), ULONG(-1)); // still alive: nothing was deleted
    EXPECT_EQ(e.One(), 1);
}

namespace {

// The destructor writes through the pointer, so the flag must outlive the object.
class Rooted : public Qor::CComObjectRoot {
public:
    explicit Rooted(bool* deleted) : m_deleted(deleted) {}
    ~Rooted() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

} // namespace

TEST(CComObjectRoot, CountsLocksAndDeletesWhenAsked) {
    bool deleted = false;
    Rooted* obj = new Rooted(&deleted);
    EXPECT_EQ(obj->GetRefCount(), 0);
    EXPECT_TRUE(obj->IsCriticalSectionSetUp());
    EXPECT_EQ(obj->InternalAddRef(), 1u);
    EXPECT_EQ(obj->InternalAddRef(), 2u);
    obj->Lock();
    obj->Lock(); // recursive on the owning thread
    obj->Unlock();
    obj->Unlock();
    EXPECT_EQ(obj->InternalRelease(), 1u); // plain release never deletes
    EXPECT_FALSE(deleted);
    // Takes the count from 1 to 0 and deletes, so obj must not be used afterwards.
    EXPECT_EQ(obj->InternalReleaseAndDelete(), 0u);
    EXPECT_TRUE(deleted);

    // Static objects use the plain release all the way down.
    Rooted stays(&deleted);
    // Clears the flag that the first object's destructor set. It is set again when stays leaves
    // scope, after the last check.
    deleted = false;
    stays.InternalAddRef();
    EXPECT_EQ(stays.InternalRelease(), 0u);
    EXPECT_FALSE(deleted);
}
