// Synthetic data sources: records made without hardware through the host's recording path. A source declares
// its channels to the data object's data sink, starts a record and adds ticks, which the host pulls from the
// source's channel enumerators, exactly as a live acquisition would. FormulaDataAdder's channels are computed
// by the host's calculation service from formulas of the time t; VectorDataAdder's are given sample vectors.
#pragma once

#include <string>
#include <vector>

#include "base/bitset.h"
#include "base/com_object_root.h"
#include "velmora.h"

class DataAdderBase : public ITrazelDataSource, public Qor::CComObjectRoot {
public:
    // The data object is used without a reference (the caller keeps it alive); without one the source makes its
    // own. The object starts with no reference.
    explicit DataAdderBase(ITrazelDataAccess* dataObject);
    ~DataAdderBase() override;

    // IUnknown and ITrazelDataSource only.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }
    HRESULT GetSourceInfo() override { return E_NOTIMPL; }
    HRESULT GetChannelEnumerator(DWORD, LONG, IEnumFloatEx**) override { return E_NOTIMPL; }
    HRESULT GetSourceOptions() override { return E_NOTIMPL; }
    HRESULT GetRecordTicks(LONGLONG* ticks) override { return GetTickCount(ticks); }
    HRESULT GetTickCount(LONGLONG* ticks) override;

    virtual void SetChannels(Qor::Bitset channels);
    virtual void AddChannels(const Qor::Bitset& channels);
    virtual void RemoveChannels(const Qor::Bitset& channels);
    // Bit 31 of a channel's word gives its unit the range +-10 instead of +-infinity.
    virtual void SetChannelFlags(std::vector<DWORD> flags);
    virtual void SetRecordOption(DWORD option);

    // Declares the channels and opens a record; a start time of 0.0 means now.
    void StartRecord(double startTime);
    // Adds ticks to the open record, at most up to the record's length.
    void AddTicks(LONG count);
    // Stops and finishes the record.
    void EndRecord();

    ITrazelDataAccess* DataObject() const { return mDataObject; }

protected:
    ITrazelDataAccess* mDataObject;
    ITrazelDataAccess* mOwnedDataObject = nullptr;
    ITrazelDataSink* mSink = nullptr; // of the open record; without a reference
    Qor::Bitset mChannels;
    std::vector<double> mSampleRates;
    double mTickRate = 0.0;
    LONG mTicks = -1;
    std::vector<DWORD> mChannelFlags;
    DWORD mRecordOption = 0;
    LONG mTicksAdded = 0;
    LONG mRecord = 0; // the open record's number

private:
    void DeclareChannels(const Qor::Bitset& enabled);
};

class FormulaDataAdder : public DataAdderBase {
public:
    explicit FormulaDataAdder(ITrazelDataAccess* dataObject);

    // One formula and rate per channel; no formulas give one channel "1" at 1000 samples per second.
    void SetFormulas(const std::vector<std::wstring>& formulas, LONG ticks, std::vector<double> rates);
    // One finished record.
    void AddRecord(const std::vector<std::wstring>& formulas, LONG ticks, const std::vector<double>& rates,
                   double startTime);
    void AddRecord(const std::vector<std::wstring>& formulas, LONG ticks, double tickRate, double startTime);
    // An open record: the caller adds ticks and ends it.
    void BeginRecord(const std::vector<std::wstring>& formulas, LONG ticks, const std::vector<double>& rates,
                     double startTime);
    void BeginRecord(const std::vector<std::wstring>& formulas, LONG ticks, double tickRate, double startTime);

    // The channel computed by the host from its formula ("0" for a channel without one).
    HRESULT GetChannelEnumerator(DWORD, LONG chan, IEnumFloatEx** enumerator) override;

private:
    std::vector<std::wstring> mExpressions;
};

class VectorDataAdder : public DataAdderBase {
public:
    explicit VectorDataAdder(ITrazelDataAccess* dataObject);

    // One vector and rate per channel; all channels must cover the same time. The record is as many ticks long
    // as that time holds at the fastest rate.
    void SetVectors(const std::vector<std::vector<float>>& vecs, std::vector<double> rates);
    // One finished record, started now.
    void AddRecord(const std::vector<std::vector<float>>& vecs, const std::vector<double>& samplerates);
    void AddRecord(const std::vector<std::vector<float>>& vecs, double samplerate);

    HRESULT GetChannelEnumerator(DWORD, LONG chan, IEnumFloatEx** enumerator) override;

private:
    std::vector<std::vector<float>> mVectors;
};
