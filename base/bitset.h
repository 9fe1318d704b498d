// Qor::Bitset: a growable set of bits stored as 32-bit words, with a fill word (0 or all ones) that stands for
// every word past the stored ones, so a set may be infinite. Bit i is bit (i mod 32) of word (i div 32).
//
// Stored form (32-bit little-endian words): version 1, the fill word, the word count n, the check -n, the n words.
#pragma once

#include <cstddef>

#include <windows.h>

#include "base/simple_unknown.h"

struct IQorBitset : IUnknown {
    // 1 for this library's representation.
    STDMETHOD_(ULONG, GetKind)() = 0;
    // Deletes the representation; E_FAIL while it is still referenced.
    STDMETHOD(Destroy)() = 0;
    STDMETHOD(GetWordCount)(ULONG* count) = 0;
    // Copies min(capacity, n) words and the fill word; S_FALSE when words were cut.
    STDMETHOD(GetWords)(ULONG capacity, ULONG* words, ULONG* fill) = 0;
    // A new representation with a copy of the words (at least 2), handed out with one reference.
    STDMETHOD(Clone)(IQorBitset** copy) = 0;

protected:
    virtual ~IQorBitset() = default;
};
DECLARE_UUIDOF(IQorBitset, "{0ED42EEC-5E8E-4D50-83DA-BCD139B6BB40}");
#define IID_IQorBitset __uuidof(IQorBitset)

namespace Qor {

class BinIStream;
class BinOStream;

// One heap block: the header (interface, count, word count, fill word) followed by the words.
class BitsetRep final : public SimpleUnknownImp1<IQorBitset, 0> {
public:
    // Every set the library builds stores at least this many words.
    static constexpr unsigned kMinWords = 2;

    // A new representation of max(words, 2) words, all equal to fill; its count is 1.
    static BitsetRep* Create(unsigned words, ULONG fill = 0);
    // A deep copy with max(minWords, n, 2) words (new words take the fill word); its count is 1.
    static BitsetRep* Copy(const BitsetRep& other, unsigned minWords = 0);

    STDMETHOD_(ULONG, GetKind)() override { return 1; }
    STDMETHOD(Destroy)() override;
    STDMETHOD(GetWordCount)(ULONG* count) override;
    STDMETHOD(GetWords)(ULONG capacity, ULONG* words, ULONG* fill) override;
    STDMETHOD(Clone)(IQorBitset** copy) override;

    unsigned WordCount() const { return m_wordCount; }
    ULONG Fill() const { return m_fill; }
    void SetFill(ULONG fill) { m_fill = fill; }
    ULONG* Words() { return reinterpret_cast<ULONG*>(this + 1); }
    const ULONG* Words() const { return reinterpret_cast<const ULONG*>(this + 1); }

    // Interlocked decrement that deletes nothing; the owner destroys the representation at 0.
    LONG DropReference() { return InterlockedDecrement(&m_refCount); }

    static void* operator new(std::size_t header, unsigned words);
    static void operator delete(void* block);
    static void operator delete(void* block, unsigned words);

private:
    BitsetRep(unsigned words, ULONG fill);
    ~BitsetRep() override = default;

    unsigned m_wordCount;
    ULONG m_fill;
};

static_assert(sizeof(BitsetRep) % alignof(ULONG) == 0, "words follow the header directly");

class Bitset {
public:
    // Two zero words, fill 0.
    Bitset();
    // Deep: the copy has its own representation with max(2, n) words.
    Bitset(const Bitset& other);
    Bitset& operator=(const Bitset& other);
    ~Bitset();

    // Word k; a k past the stored words first grows the set to max(k + 1, n, 2) words, the new ones taking the
    // fill word.
    ULONG& WordRef(unsigned k);
    // Word k as the set reads it: the stored word, or the fill word past them.
    ULONG GetWord(unsigned k) const;
    unsigned GetWordCount() const { return m_rep->WordCount(); }
    ULONG GetFill() const { return m_rep->Fill(); }
    void SetFill(ULONG fill) { m_rep->SetFill(fill); }

    bool Test(unsigned bit) const { return (GetWord(bit / 32) >> (bit % 32)) & 1u; }
    void Set(unsigned bit) { WordRef(bit / 32) |= 1u << (bit % 32); }
    void Reset(unsigned bit);
    // True when the fill word and every stored word are 0.
    bool IsEmpty() const;

    // Sets bits 0 to n - 1 (the first argument is not used).
    void SetFirstBits(unsigned unused, unsigned n);
    // Clears bits [from, to); nothing when from >= to.
    void ClearRange(unsigned from, unsigned to);
    // The number of set bits, or -1 when the fill word is not 0 (infinitely many).
    int Count() const;

    // Equal as infinite bit sequences, the fill words compared by being 0 or not.
    bool operator==(const Bitset& other) const;
    bool operator!=(const Bitset& other) const { return !(*this == other); }
    Bitset& operator|=(const Bitset& other);
    Bitset& operator^=(const Bitset& other);

    // Writes the stored form; E_FAIL when the stream's state is bad afterwards.
    HRESULT Write(BinOStream& stream) const;
    // Reads the stored form. A newer version throws XQor 0xA0048205; a count that fails its check, a count of 0
    // or one beyond the rest of the stream, or a fill word other than 0 and all ones throws XQor 0xA0048203; a
    // refused set is left as it was. On a bad stream, or one that ends inside the header, the fill word becomes
    // 0 and E_FAIL is returned; a stream that ends inside the words keeps the words that arrived.
    HRESULT Read(BinIStream& stream);

    BitsetRep* GetRep() const { return m_rep; }
    IQorBitset* GetInterface() const { return m_rep; }

private:
    static void ReleaseRep(BitsetRep* rep);

    BitsetRep* m_rep;
};

} // namespace Qor
