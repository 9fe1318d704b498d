// The pointer-array family: growth rules, range removal, and the element policies (release, delete, nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/array.h"
#include "base/carray_ctor.h"
#include "base/ciarray.h"
#include "base/interface_array.h"
#include "base/qor_string.h"

namespace {

// Logs its id when released; never deletes itself (the test owns it).
struct LoggedUnknown final : IUnknown {
    LoggedUnknown(int id, std::vector<int>& log) : id(id), log(log) {}
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        log.push_back(id);
        return --refs;
    }
    int id;
    std::vector<int>& log;
    ULONG refs = 1;
};

// Logs its id when deleted.
struct LoggedObject {
    LoggedObject(int id, std::vector<int>& log) : id(id), log(log) {}
    ~LoggedObject() { log.push_back(id); }
    int id;
    std::vector<int>& log;
};

struct Unknowns {
    std::vector<int> log;
    std::vector<LoggedUnknown> items;
    explicit Unknowns(int n) {
        items.reserve(n);
        for (int i = 0; i < n; ++i)
            items.emplace_back(i, log);
    }
};

std::vector<int> Ids(const IUnknownArray& a) {
    std::vector<int> ids;
    for (unsigned i = 0; i < a.GetCount(); ++i)
        ids.push_back(a.GetAt(i) ? static_cast<LoggedUnknown*>(a.GetAt(i))->id : -1);
    return ids;
}

} // namespace

TEST(Array, GrowthDoublesOrStepsByGrowBy) {
    struct Case {
        unsigned capacity, growBy;
        bool doubling;
        std::vector<unsigned> capacities; // after appends 1, 2, ... as the capacity changes
    } cases[] = {
        {8, 8, true, {8, 16, 32}}, {8, 8, false, {8, 16, 24}}, {0, 8, true, {8, 16, 32}},
        {2, 8, true, {2, 8, 16}},  {0, 0, true, {1, 2, 4}}, // no grow-by still makes room
    };
    for (const Case& c : cases) {
        Array<void*> a(c.capacity, c.growBy, true, c.doubling);
        std::vector<unsigned> seen;
        int dummy = 0;
        while (seen.size() < c.capacities.size()) {
            a.Append(&dummy);
            if (seen.empty() || seen.back() != a.GetCapacity())
                seen.push_back(a.GetCapacity());
        }
        EXPECT_EQ(seen, c.capacities) << c.capacity << "/" << c.growBy << "/" << c.doubling;
    }

    Array<void*> a; // as the system builds them
    int x = 0;
    for (int i = 0; i < 8; ++i)
        a.Append(&x);
    EXPECT_EQ(a.GetCapacity(), 8u);
    a.Append(&x); // the ninth
    EXPECT_EQ(a.GetCapacity(), 16u);
    EXPECT_EQ(a.GetCount(), 9u);
}

TEST(Array, RemoveRangeReleasesFromTheEndAndClosesTheGap) {
    Unknowns u(5);
    {
        IUnknownArray a;
        for (auto& item : u.items)
            a.Append(&item);
        EXPECT_TRUE(a.RemoveRange(1, 3, true));
        EXPECT_EQ(u.log, (std::vector<int>{2, 1}));
        EXPECT_EQ(Ids(a), (std::vector<int>{0, 3, 4}));

        EXPECT_TRUE(a.RemoveRange(0, 1, false)); // kept alive: the caller takes the reference
        EXPECT_EQ(u.log, (std::vector<int>{2, 1}));
        EXPECT_EQ(Ids(a), (std::vector<int>{3, 4}));

        EXPECT_FALSE(a.RemoveRange(2, 9, true)); // from at the count: nothing
        EXPECT_FALSE(a.RemoveRange(1, 1, true));
        EXPECT_TRUE(a.RemoveRange(1, 100, true)); // end clamped
        EXPECT_EQ(u.log, (std::vector<int>{2, 1, 4}));
        EXPECT_EQ(Ids(a), (std::vector<int>{3}));
        u.log.clear();
    }
    EXPECT_EQ(u.log, (std::vector<int>{3})); // the destructor releases what is left
}

TEST(Array, InterfaceArrayDestructorAndRemoveAtRelease) {
    Unknowns u(4);
    {
        InterfaceArray<IUnknown> a;
        for (auto& item : u.items)
            a.Append(&item);
        a.InsertAt(1, nullptr); // null entries are skipped by the policy
        a.RemoveAt(3);          // item 2
        a.RemoveAt(99);         // nothing
        EXPECT_EQ(u.log, (std::vector<int>{2}));
        EXPECT_EQ(a.Find(&u.items[3]), 3);
        EXPECT_EQ(a.Find(&u.items[2]), -1);
        u.log.clear();
    }
    EXPECT_EQ(u.log, (std::vector<int>{3, 1, 0}));

    // An array that does not own its entries disposes of nothing.
    Unknowns weak(2);
    {
        IUnknownArray a(8, 8, false, true);
        a.Append(&weak.items[0]);
        a.Append(&weak.items[1]);
        a.RemoveRange(0, 1, true);
    }
    EXPECT_TRUE(weak.log.empty());
}

TEST(Array, CIArrayPoliciesDeleteOrKeep) {
    std::vector<int> log;
    LoggedObject* kept = new LoggedObject(9, log);
    {
        CIArray<LoggedObject, CIArray_CallDelete<LoggedObject>> owning;
        for (int i = 0; i < 4; ++i)
            owning.Append(new LoggedObject(i, log));
        owning.Append(kept);
        EXPECT_EQ(owning.IndexOf(kept), 4);
        EXPECT_EQ(owning.IndexOf(nullptr), -1);
        owning.RemoveRange(4, 5, false); // handed back to us
        EXPECT_TRUE(owning.RemoveAt(1));
        EXPECT_EQ(log, (std::vector<int>{1}));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<int>{3, 2, 0})); // from the end backwards
    log.clear();
    {
        WeakInterfaceArray<LoggedObject> weak;
        weak.Append(kept);
        CIArray<LoggedObject, CIArray_NeverCallDeleteAtRuntime<LoggedObject>> never;
        never.Append(kept);
        never.RemoveAll(true);
        EXPECT_EQ(never.GetCount(), 0u);
    }
    EXPECT_TRUE(log.empty());
    delete kept;
}

TEST(Array, InterfaceVectorAndOneReleasesTheVectorThenTheOne) {
    Unknowns u(3);
    {
        InterfaceVectorAndOne<IUnknown> record;
        record.items = {&u.items[0], nullptr, &u.items[1]};
        record.one = &u.items[2];
    }
    EXPECT_EQ(u.log, (std::vector<int>{0, 1, 2}));
}

TEST(CArrayCtor, GrowsByDoublingAndKeepsStringsIntact) {
    CArrayCtor<Qor::String> a;
    EXPECT_EQ(a.GetCapacity(), 0u);
    a.Append(Qor::String(L"first"));
    EXPECT_EQ(a.GetCapacity(), 8u);
    Qor::String shared(L"shared");
    for (int i = 1; i < 9; ++i)
        a.Append(shared);
    EXPECT_EQ(a.GetCapacity(), 16u);
    EXPECT_EQ(a.GetCount(), 9u);
    EXPECT_EQ(shared.RefCount(), 9u); // moving the block neither copied nor dropped references
    EXPECT_EQ(a[0].wstr(), L"first");

    a.InsertAt(1, Qor::String(L"second"));
    a.RemoveAt(2);
    EXPECT_EQ(a[1].wstr(), L"second");
    EXPECT_EQ(a.GetCount(), 9u);
    EXPECT_EQ(shared.RefCount(), 8u);

    a.Append(a[0]); // an element of the array itself
    EXPECT_EQ(a[9].wstr(), L"first");

    CArrayCtor<Qor::String> copy(a);
    EXPECT_EQ(copy.GetCount(), a.GetCount());
    EXPECT_EQ(shared.RefCount(), 15u);
    a.Clear();
    copy.Clear();
    EXPECT_EQ(shared.RefCount(), 1u);
}
