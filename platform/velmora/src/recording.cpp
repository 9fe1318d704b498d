// A Velmora recording document with its frame: channels, records of samples, comments, the Trazel View
// selection, sampling, the registries that modules join, and the frame's root message handler. User actions
// change the recording and notify the observers of its subject as Velmora does.
#include "host_state.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "data_sink.h"

namespace Velmora {

HWND CreateFrameWindow(const std::wstring& title); // frame_window.cpp

namespace {

// The values of one comment. InsertComment takes the serial from a rising counter, so comments at
// the same record and sample can be kept in the order they were added.
struct CommentData {
    LONG record;
    LONG sample;
    LONG channel;
    std::wstring text;
    DWORD classId;
    DWORD serial;
};

// Orders by record, then sample, then serial; the channel plays no part. Record 0, sample 900
// comes before record 1, sample 5, and two comments at that last place with serials 3 and 7 stay
// in that order.
bool Before(const CommentData& a, const CommentData& b) {
    if (a.record != b.record)
        return a.record < b.record;
    if (a.sample != b.sample)
        return a.sample < b.sample;
    return a.serial < b.serial;
}

// The record goes into the high 32 bits and the sample plus one into the low ones: record 2,
// sample 99 gives 0x0000000200000064. The cast to uint32_t keeps the sign of a negative sum from
// spreading into the record.
TrazelCommentPos EncodePosition(LONG record, LONG sample) {
    // Deliberately not the module's form: modules must convert through the data object.
    return (LONGLONG(record) << 32) | LONGLONG(uint32_t(sample + 1));
}

// Undoes EncodePosition. TrazelPosition lists the sample first, the reverse of that function's
// parameters, so 0x0000000200000064 gives {99, 2}. A position of 0 decodes to sample -1, which
// AddComment refuses.
TrazelPosition DecodePosition(TrazelCommentPos pos) {
    return TrazelPosition{LONG(uint32_t(pos) - 1u), LONG(pos >> 32)};
}

// The two special values widen different sides. TRAZEL_ANY_CHANNEL makes a search take comments of
// whatever channel; TRAZEL_ALL_CHANNELS on a comment makes it match a search for a single channel.
// A search for channel 1 thus finds comments on 1 and on all channels, but not those on 2.
bool ChannelMatches(LONG wanted, LONG commentChannel) {
    return wanted == TRAZEL_ANY_CHANNEL || commentChannel == wanted || commentChannel == TRAZEL_ALL_CHANNELS;
}

class RecordingImpl;

// A comment object: it keeps its data after the comment has been deleted from the recording.
class HostComment final : public ITrazelComment, public HostRefCount {
public:
    explicit HostComment(CommentData data) : data_(std::move(data)) {}
    VELMORA_COM_IMPL(HostComment, ITrazelComment)
    HRESULT Read(TrazelCommentPos* position, LONG* channel, DWORD* classId, IQorString** text) override {
        // Null pointers skip their value. Position and text are made at the time of the call, so a
        // comment that was moved or edited reads with its new values; the text is a new string
        // that the caller releases.
        if (position)
            *position = EncodePosition(data_.record, data_.sample);
        if (channel)
            *channel = data_.channel;
        if (classId)
            *classId = data_.classId;
        if (text)
            *text = MakeHostString(data_.text);
        return S_OK;
    }
    // Gives access to the live data. MoveComment and ChangeText write through it, and a module
    // that holds the comment sees the change at its next Read.
    CommentData& Data() { return data_; }

private:
    CommentData data_;
};

// Reads one channel of one record where the recording keeps it, as a host reads its file block by block: the
// reader holds the recording (not a copy of its samples) and stops at its end sample.
class SampleReader final : public ITrazelReader, public HostRefCount {
public:
    // recording and keepAlive stand for the same recording: the first is used for reading, the
    // second holds the reference that keeps the first valid. start and end are sample indexes, and
    // end is exclusive.
    SampleReader(const VelmoraTest::Recording* recording, IUnknown* keepAlive, LONG record, LONG channel, size_t start,
                 size_t end)
        : recording_(recording), keepAlive_(keepAlive), record_(record), channel_(channel), next_(start), end_(end) {}
    VELMORA_COM_IMPL(SampleReader, ITrazelReader)
    HRESULT GetPosition(TrazelPosition* position) override {
        // The position is that of the next sample to be read, not of the last one delivered.
        if (!position)
            return E_POINTER;
        *position = {LONG(next_), record_};
        return S_OK;
    }
    HRESULT Read(DWORD count, float* buffer, DWORD* read) override {
        if (read)
            *read = 0;
        if (!buffer && count)
            return E_POINTER;
        // The samples are looked up at each call, because an append between two reads may have
        // moved their storage.
        const std::vector<float>& samples = recording_->Samples(record_, channel_);
        const size_t end = std::min(end_, samples.size());
        // The count is cut to what remains. With next_ at 7, an end of 10 and a count of 5, three
        // samples are copied with S_OK and the following call copies none and returns S_FALSE.
        // S_OK can therefore mean a short read, and the caller has to look at the number read.
        size_t n = std::min<size_t>(count, next_ < end ? end - next_ : 0);
        std::copy_n(samples.begin() + ptrdiff_t(next_), n, buffer);
        next_ += n;
        if (read)
            *read = DWORD(n);
        return n ? S_OK : S_FALSE;
    }

private:
    const VelmoraTest::Recording* recording_;
    Ref<IUnknown> keepAlive_;
    LONG record_;
    LONG channel_;
    size_t next_;
    size_t end_;
};

class ChannelReaderImpl final : public ITrazelChannelReader, public HostRefCount {
public:
    ChannelReaderImpl(const VelmoraTest::Recording* recording, IUnknown* keepAlive, LONG record, LONG channel)
        : recording_(recording), keepAlive_(keepAlive), record_(record), channel_(channel) {}
    VELMORA_COM_IMPL(ChannelReaderImpl, ITrazelChannelReader)
    HRESULT Open(DWORD, LONG startSample, LONG endSample, DWORD, ITrazelReader** reader) override {
        if (!reader)
            return E_POINTER;
        *reader = nullptr;
        // The size is taken when the reader is opened. During sampling the reader covers the
        // samples present now; later ones need a new reader.
        const size_t size = recording_->Samples(record_, channel_).size();
        // A start without data is no error: the result is S_FALSE and the reader stays null, so
        // callers must not rely on SUCCEEDED alone.
        if (startSample < 0 || size_t(startSample) >= size)
            return S_FALSE;
        // 0x7FFFFFFF stands for the end of the channel. Another end is exclusive, raised to 0 if
        // negative and capped at the size: with 1000 samples, 1200 becomes 1000. An end at or
        // below the start gives a reader that delivers nothing.
        const size_t end = endSample == 0x7FFFFFFF ? size : std::min(size, size_t(std::max<LONG>(endSample, 0)));
        *reader = new SampleReader(recording_, keepAlive_.get(), record_, channel_, size_t(startSample), end);
        return S_OK;
    }

private:
    const VelmoraTest::Recording* recording_;
    Ref<IUnknown> keepAlive_;
    LONG record_;
    LONG channel_;
};

// Comments one at a time, forward or backward, within one record.
class CommentEnumImpl final : public ITrazelCommentEnum, public HostRefCount {
public:
    // The items must already be in the order of travel, as CommentsWhere returns them. They are a
    // snapshot: comments added later do not appear, and deleted ones stay readable through the
    // references held here.
    CommentEnumImpl(std::vector<Ref<HostComment>> items, bool forward) : items_(std::move(items)), forward_(forward) {}
    VELMORA_COM_IMPL(CommentEnumImpl, ITrazelCommentEnum)
    HRESULT Next(DWORD count, LONG limitSample, ITrazelComment** comment, DWORD* fetched) override {
        if (fetched)
            *fetched = 0;
        if (!comment)
            return E_POINTER;
        *comment = nullptr;
        // The count only tells zero from the rest, because a call returns one comment at most.
        if (count == 0)
            return S_OK;
        if (next_ >= items_.size())
            return S_FALSE;
        HostComment* c = items_[next_].get();
        LONG sample = c->Data().sample;
        // A comment beyond the limit is not used up, since next_ stays where it is. Going forward
        // over comments at 50 and 300 with limit 200, the second call returns S_FALSE; a later
        // call with limit 400 delivers the one at 300.
        if (forward_ ? sample > limitSample : sample < limitSample)
            return S_FALSE;
        ++next_;
        // This reference belongs to the caller; the list keeps its own.
        c->AddRef();
        *comment = c;
        if (fetched)
            *fetched = 1;
        return S_OK;
    }

private:
    std::vector<Ref<HostComment>> items_;
    bool forward_;
    size_t next_ = 0;
};

// Comments in batches from a position to the end of the data.
class CommentBatchEnumImpl final : public ITrazelCommentBatchEnum, public HostRefCount {
public:
    explicit CommentBatchEnumImpl(std::vector<Ref<HostComment>> items) : items_(std::move(items)) {}
    VELMORA_COM_IMPL(CommentBatchEnumImpl, ITrazelCommentBatchEnum)
    HRESULT Next(DWORD count, ITrazelComment** items, DWORD* fetched) override {
        if (!items && count)
            return E_POINTER;
        DWORD n = 0;
        // Each comment handed out gets a reference for the caller to release. Of 5 comments with a
        // count of 3, the first call gives 3 with S_OK and the second gives 2 with S_FALSE, so
        // S_FALSE may still bring items and fetched has to be read.
        for (; n < count && next_ < items_.size(); ++n, ++next_) {
            items[n] = items_[next_].get();
            items[n]->AddRef();
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }

private:
    std::vector<Ref<HostComment>> items_;
    size_t next_ = 0;
};

class ChildDataListImpl final : public ITrazelChildDataList, public HostRefCount {
public:
    VELMORA_COM_IMPL(ChildDataListImpl, ITrazelChildDataList)
    HRESULT Add(DWORD, ITrazelDataChildData* child) override {
        if (!child)
            return E_POINTER;
        // The list holds a reference on the child. Duplicates are not looked for, and Remove takes
        // out one entry per call, so a child added twice has to be removed twice.
        items_.emplace_back(child);
        return S_OK;
    }
    HRESULT Remove(ITrazelDataChildData* child) override {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->get() == child) {
                items_.erase(it);
                return S_OK;
            }
        return S_FALSE;
    }
    HRESULT GetCount(DWORD* count) override { return ReturnValue(count, DWORD(items_.size())); }
    void Clear() { items_.clear(); }

private:
    std::vector<Ref<ITrazelDataChildData>> items_;
};

// The host selection message: routed to a frame, it sets that recording's selection.
class SelectionMessage final : public IMessage, public ITrazelSelectionMessage, public HostRefCount {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryFaces<SelectionMessage, IMessage, IPersistObject, ITrazelSelectionMessage>(this, iid, out);
    }
    VELMORA_REFCOUNT_IMPL

    HRESULT LoadObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SaveObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetTypeId(DWORD* typeId) override { return GetId(typeId); }
    HRESULT GetId(DWORD* id) override {
        // The high word is the index that IndexOfGuid gives for the GUID, which is why the id is
        // computed and not a constant. An index of 3 would give 0x00030014.
        if (!id)
            return E_POINTER;
        *id = (DWORD(IndexOfGuid(GUID_C203FC30)) << 16) | 20;
        return S_OK;
    }
    HRESULT GetFlags(DWORD* flags) override { return ReturnValue(flags, 0); }
    HRESULT Clone(IMessage** copy) override {
        if (!copy)
            return E_POINTER;
        // The copy carries range, channels and sender over but starts with a reference count of
        // its own.
        auto* m = new SelectionMessage(*this);
        *copy = m;
        return S_OK;
    }
    HRESULT GetPayload(ULONG_PTR* payload) override {
        if (payload)
            *payload = 0;
        return S_OK;
    }
    HRESULT SetSender(ULONG_PTR sender) override {
        sender_ = sender;
        return S_OK;
    }
    HRESULT IsSender(ULONG_PTR sender, VARIANT_BOOL* result) override {
        return ReturnValue(result, sender == sender_ ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT Reset() override {
        // The sender survives a reset; only what is to be selected is cleared.
        hasRange_ = false;
        channels_.clear();
        return S_OK;
    }
    HRESULT SetRange(const TrazelPosition* start, const TrazelPosition* end) override {
        if (!start || !end)
            return E_POINTER;
        start_ = *start;
        end_ = *end;
        hasRange_ = true;
        return S_OK;
    }
    HRESULT SetAllChannels(LONG, DWORD) override {
        // An empty list means all channels: once the message is applied, UsableChannel takes it as
        // no restriction.
        channels_.clear();
        return S_OK;
    }
    HRESULT SetChannels(LONG channel, IUnknown*) override {
        // Adds to the channels named before, so several calls build up a list. Reset or
        // SetAllChannels starts it afresh.
        channels_.push_back(channel);
        return S_OK;
    }

    SelectionMessage() = default;
    // The bases are initialised as new and not copied. Copying the reference count would make the
    // clone wait for holders it does not have.
    SelectionMessage(const SelectionMessage& o)
        : IMessage(), ITrazelSelectionMessage(), HostRefCount(), start_(o.start_), end_(o.end_), hasRange_(o.hasRange_),
          channels_(o.channels_), sender_(o.sender_) {}

    TrazelPosition start_{};
    TrazelPosition end_{};
    // While this is false, ApplySelectionMessage leaves the recording's range as it is and applies
    // only the channels.
    bool hasRange_ = false;
    std::vector<LONG> channels_;
    ULONG_PTR sender_ = 0;
};

class RecordingImpl;

// Sub-objects of a recording answer for their own faces and share the recording's reference count.
#define VELMORA_PART_OF_RECORDING(Self, ...)                                                                           \
    HRESULT QueryInterface(REFIID iid, void** out) override { return QueryFaces<Self, __VA_ARGS__>(this, iid, out); }  \
    ULONG AddRef() override;                                                                                           \
    ULONG Release() override;

// The data as modules see it. It stores no data of its own and answers from rec_. Being a member
// of the recording, it needs no reference on it: references on this object are counted on the
// recording and so keep both alive.
class DataObjectImpl final : public ITrazelDataObject,
                             public ITrazelDataAccess,
                             public ITrazelCommentSource,
                             public ITrazelCommentAccess,
                             public ITrazelEnumSource,
                             public IOnlineDataSinkRegistry {
public:
    explicit DataObjectImpl(RecordingImpl* r) : rec_(r) {}
    // Also the acquisition face and the data sink, which the recording keeps.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    bool RecordOpen(LONG record) const;

    // ITrazelDataObject
    HRESULT GetDataEnd(DWORD, LONG* recordingSize) override;
    HRESULT GetRecordCount(DWORD, LONG* count) override;
    HRESULT GetRecordOfPosition(const TrazelPosition* position, LONG* record) override;
    HRESULT GetSampleInterval(LONG record, double* interval) override;
    HRESULT GetChannelTitle(DWORD, LONG channel, DWORD, IQorString** title) override;
    HRESULT GetChildDataList(ITrazelChildDataList** list) override;
    // Plain arithmetic in both directions: whether the record or sample exists is not checked here
    // but by the methods that use the position.
    HRESULT ToHostPosition(const TrazelPosition* position, TrazelCommentPos* hostPosition) override {
        if (!position || !hostPosition)
            return E_POINTER;
        *hostPosition = EncodePosition(position->record, position->sample);
        return S_OK;
    }
    HRESULT FromHostPosition(TrazelCommentPos hostPosition, TrazelPosition* position) override {
        if (!position)
            return E_POINTER;
        *position = DecodePosition(hostPosition);
        return S_OK;
    }
    HRESULT GetDataSpan(DWORD, TrazelPosition* first, TrazelPosition* last) override;

    // ITrazelDataAccess
    HRESULT OpenReader(DWORD kind, LONG channel, LONG startSample, LONG startRecord, LONG endSample, LONG endRecord,
                       ITrazelReader** reader) override;
    HRESULT GetChannelReader(DWORD kind, LONG record, LONG channel, IUnknown** channelReader) override;
    HRESULT GetRecordEnd(DWORD, LONG record, double* time) override;
    HRESULT AdjustEnd(DWORD kind, LONG record, LONG channel, double* time) override;
    HRESULT GetSampleCount(DWORD kind, LONG record, LONG* count) override;
    HRESULT HasData(DWORD flags, LONG position, LONG channel, VARIANT_BOOL* result) override;
    HRESULT GetUnitsText(DWORD flags, LONG record, LONG channel, IQorString** units) override;

    // ITrazelCommentSource
    HRESULT OpenForward(DWORD flags, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
                        ITrazelCommentEnum** enumerator) override {
        // The flags are dropped. Both directions share Open, which swaps the bounds for the
        // backward one.
        return Open(true, channel, start, endSample, classId, enumerator);
    }
    HRESULT OpenBackward(DWORD flags, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
                         ITrazelCommentEnum** enumerator) override {
        return Open(false, channel, start, endSample, classId, enumerator);
    }
    // ITrazelCommentAccess
    HRESULT OpenEnumerator(DWORD flags, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
                           ITrazelCommentBatchEnum** enumerator) override;
    // ITrazelEnumSource
    HRESULT GetChannelEnumerator(DWORD, LONG channel, IUnknown** enumerator) override {
        if (!enumerator)
            return E_POINTER;
        ITrazelReader* reader = nullptr;
        // Covers the channel in record 0 from its first sample to its last. OpenReader clears the
        // pointer first, so a failure or a channel without data leaves null in the result along
        // with the code passed on.
        HRESULT hr = OpenReader(TRAZEL_KIND_SAMPLES, channel, 0, 0, 0x7FFFFFFF, 0, &reader);
        *enumerator = reader;
        return hr;
    }
    // IOnlineDataSinkRegistry
    HRESULT Register(IOnlineDataSink* sink) override;
    HRESULT Unregister(IOnlineDataSink* sink) override;

private:
    HRESULT Open(bool forward, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
                 ITrazelCommentEnum** enumerator);
    RecordingImpl* rec_;
};

class SelectionImpl final : public ITrazelViewSelection {
public:
    explicit SelectionImpl(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(SelectionImpl, ITrazelViewSelection)
    HRESULT GetSelection(DWORD, TrazelPosition* start, TrazelPosition* end) override;
    HRESULT IsViewPresent(VARIANT_BOOL* result) override;
    HRESULT HasRange(VARIANT_BOOL* result) override;
    HRESULT HasActivePoint(VARIANT_BOOL* result) override;
    HRESULT IsChannelUsable(LONG channel, VARIANT_BOOL* result) override;
    HRESULT EndSelectionUpdate() override;

private:
    RecordingImpl* rec_;
};

class ViewObjectImpl final : public ITrazelView {
public:
    explicit ViewObjectImpl(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(ViewObjectImpl, ITrazelView)

private:
    RecordingImpl* rec_;
};

class RecordingSubject final : public ISubject {
public:
    explicit RecordingSubject(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(RecordingSubject, ISubject)
    HRESULT Notify(DWORD id, void* data) override { return SubjectRegistry()->Notify(this, id, data); }
    HRESULT Attach(IObserver* observer) override { return SubjectRegistry()->Attach(this, observer); }
    HRESULT Detach(IObserver* observer) override { return SubjectRegistry()->Detach(this, observer); }
    HRESULT AttachForId(IObserver* observer, DWORD id, DWORD x) override {
        return SubjectRegistry()->AttachForId(this, observer, id, x);
    }

private:
    RecordingImpl* rec_;
};

class RootHandler final : public IMessageHandler {
public:
    explicit RootHandler(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(RootHandler, IMessageHandler, ISimpleMessageHandler)
    ULONG Handle(IMessage* message) override;
    HRESULT AddSubHandler(IMessageHandler* handler) override {
        if (!handler)
            return E_POINTER;
        // The list keeps the handler alive. Duplicates are not looked for: a handler added twice
        // would be offered a message twice.
        subHandlers_.emplace_back(handler);
        handler->SetParent(this);
        return S_OK;
    }
    HRESULT RemoveSubHandler(IMessageHandler* handler) override {
        if (!handler)
            return S_FALSE;
        // The parent is cleared before the erase, which may drop the last reference to the
        // handler. It is cleared even when the handler is not in the list, in which case the
        // result is E_FAIL.
        handler->SetParent(nullptr);
        for (auto it = subHandlers_.begin(); it != subHandlers_.end(); ++it)
            if (it->get() == handler) {
                subHandlers_.erase(it);
                return S_OK;
            }
        return E_FAIL;
    }
    HRESULT SetParent(IMessageHandler*) override { return S_OK; }
    HRESULT GetTarget(IMessageHandler** target) override {
        if (!target)
            return E_POINTER;
        // The reference is counted on the recording, so whoever keeps the target keeps the whole
        // recording alive.
        AddRef();
        *target = this;
        return S_OK;
    }
    BOOL AcceptMessage(IMessage*) override { return TRUE; }
    void Clear() { subHandlers_.clear(); }

private:
    RecordingImpl* rec_;
    std::vector<Ref<IMessageHandler>> subHandlers_;
};

class HotkeyManagerImpl final : public IShortcutKeyManager {
public:
    explicit HotkeyManagerImpl(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(HotkeyManagerImpl, IShortcutKeyManager)
    HRESULT GetCode(IQorString* category, IQorString* name, DWORD* code) override {
        // The key is category, bar and name, such as "File|Print". Define, SetCode and HotkeyCode
        // build the same form, so a change here has to be made in all of them. An unknown key
        // leaves the caller's code untouched.
        auto it = codes_.find(TextOf(category) + L"|" + TextOf(name));
        if (it == codes_.end())
            return E_FAIL;
        if (code)
            *code = it->second;
        return S_OK;
    }
    HRESULT Define(DWORD, DWORD defaultCode, DWORD, IQorString* category, IQorString* name, DWORD*, IQorString** t1,
                   IQorString** t2, IQorString** t3) override {
        // Stores without looking for an earlier entry, so the latest of Define and SetCode decides
        // the code.
        codes_[TextOf(category) + L"|" + TextOf(name)] = defaultCode;
        for (IQorString** t : {t1, t2, t3})
            if (t)
                *t = nullptr;
        return S_OK;
    }
    HRESULT SetCode(DWORD, DWORD code, DWORD, IQorString* category, IQorString* name, IQorString*) override {
        codes_[TextOf(category) + L"|" + TextOf(name)] = code;
        return S_OK;
    }
    DWORD Code(const std::wstring& key) const {
        auto it = codes_.find(key);
        // Gives 0 for an unknown key where GetCode reports an error, so 0 does not tell a missing
        // key from a code of 0.
        return it == codes_.end() ? 0 : it->second;
    }

private:
    RecordingImpl* rec_;
    std::map<std::wstring, DWORD> codes_;
};

class DataPadImpl final : public ITrazelDataPad {
public:
    explicit DataPadImpl(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(DataPadImpl, ITrazelDataPad)
    HRESULT GetPadCellText(DWORD, DWORD, LONG row, LONG column, IQorString** text) override {
        if (row < 0 || column < 0)
            return E_INVALIDARG;
        // A cell that was not written reads as empty text; only negative indexes are errors.
        std::wstring t;
        if (size_t(row) < cells_.size() && size_t(column) < cells_[size_t(row)].size())
            t = cells_[size_t(row)][size_t(column)];
        return ReturnString(t, text);
    }
    HRESULT SetPadCellText(DWORD, DWORD, LONG row, LONG column, IQorString* text, VARIANT_BOOL) override {
        if (row < 0 || column < 0)
            return E_INVALIDARG;
        // The pad grows as needed and its rows may differ in length. Writing row 2, column 1 into
        // an empty pad makes three rows, the last with two cells and the other two with none.
        if (cells_.size() <= size_t(row))
            cells_.resize(size_t(row) + 1);
        auto& line = cells_[size_t(row)];
        if (line.size() <= size_t(column))
            line.resize(size_t(column) + 1);
        line[size_t(column)] = TextOf(text);
        return S_OK;
    }
    std::vector<std::vector<std::wstring>> cells_;

private:
    RecordingImpl* rec_;
};

// The recording's name, as the host document object gives it to modules (window titles, printouts, exports).
class DocumentNameImpl final : public ICustomDocument {
public:
    explicit DocumentNameImpl(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(DocumentNameImpl, ICustomDocument)
    HRESULT GetName(BSTR* name) override;
    HRESULT GetVersion(WORD* version) override { return ReturnValue(version, WORD(1)); }
    HRESULT ReleaseHostLinks() override { return S_OK; }
    HRESULT Op4(void** out) override { return ReturnValue(out, static_cast<void*>(nullptr)); }
    HRESULT GetFlags(DWORD* flags) override { return ReturnValue(flags, DWORD(0)); }
    HRESULT GetHostExtension(IUnknown** extension) override {
        return ReturnValue(extension, static_cast<IUnknown*>(nullptr));
    }

private:
    RecordingImpl* rec_;
};

class AppFrameImpl final : public IVynAppFrame {
public:
    explicit AppFrameImpl(RecordingImpl* r) : rec_(r) {}
    VELMORA_PART_OF_RECORDING(AppFrameImpl, IVynAppFrame)
    HRESULT GetWindow(HWND* window) override {
        // State() is shared between recordings, so it is read under its lock. The mutex is
        // recursive, which lets a thread that already holds the lock call in here.
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        return ReturnValue(window, State().mainWindow);
    }
    HRESULT ShowHelp(IQorString* topic, IQorString* helpFile) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        // The request is only noted down. The help file comes first in the entry, the reverse of
        // the parameter order.
        State().help.push_back({TextOf(helpFile), TextOf(topic)});
        return S_OK;
    }
    HRESULT GetPrintService(IVynPrintService** service) override { return GetHostPrintService(service); }

private:
    RecordingImpl* rec_;
};

// The interface that views are given for their document: it answers for the frame and the module document.
class ViewSite final : public IVynViewDocument, public HostRefCount {
public:
    // Both are held by reference, so document and frame stay valid for as long as a view keeps its
    // site.
    ViewSite(IUnknown* document, IDocumentFrame* frame) : document_(document), frame_(frame) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // The frame answers for itself, so the pointer returned is the frame's own and later
        // queries on it no longer come to the site.
        if (out && iid == __uuidof(IDocumentFrame)) {
            frame_->AddRef();
            *out = frame_.get();
            return S_OK;
        }
        HRESULT hr = QueryFaces<ViewSite, IVynViewDocument>(this, iid, out);
        // The site's own faces take precedence, and the document is asked only for what the site
        // lacks. Another error, as for a null out pointer, is returned at once.
        if (hr == E_NOINTERFACE && document_)
            hr = document_->QueryInterface(iid, out);
        return hr;
    }
    VELMORA_REFCOUNT_IMPL
    HRESULT CanClose(IUnknown*, WORD* canClose) override {
        if (canClose)
            *canClose = 0xFFFF;
        return S_OK;
    }
    HRESULT ViewClosed(IUnknown*) override { return S_OK; }
    HRESULT Activate(IUnknown*) override { return S_OK; }

private:
    Ref<IUnknown> document_;
    Ref<IDocumentFrame> frame_;
};

// Holds the state of one recording. The parts, such as data_, selection_ and subject_, are members
// that point back here, read these fields and count their references here. A user action changes
// the fields and sends a notification through Send, and observers then come back through the parts
// to read. Modules get the parts from the Get methods, each with a reference of its own.
class RecordingImpl final : public VelmoraTest::Recording,
                            public RecordingWriter,
                            public ITrazelDocument,
                            public IDocumentFrame,
                            public IMessageHookRegistry,
                            public IHostDocument,
                            public ITrazelExportHost,
                            public HostRefCount {
public:
    explicit RecordingImpl(VelmoraTest::RecordingDesc desc)
        : desc_(std::move(desc)), data_(this), selection_(this), view_(this), subject_(this), root_(this),
          hotkeys_(this), pad_(this), name_(this), appFrame_(this) {
        // The given comments are inserted one by one, which numbers and sorts them without a
        // notification. From then on comments_ counts and desc_.comments is not kept up to date,
        // so Description replaces it in the copy it returns.
        for (const auto& c : desc_.comments)
            InsertComment(c.record, c.sample, c.channel, c.text, c.classId);
        childData_ = new ChildDataListImpl;
    }
    // The list is a counted object of its own and outlives the recording if a module still holds
    // it.
    ~RecordingImpl() override { SafeRelease(childData_); }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        // These faces belong to parts. The query is passed to the part, so further queries on the
        // returned pointer are answered by the part and not by the recording.
        if (out && iid == __uuidof(IOnlineDataSinkRegistry))
            return data_.QueryInterface(iid, out);
        // The frame's subject (the document's observers are told through it) and the document's name.
        if (out && iid == __uuidof(ISubject))
            return subject_.QueryInterface(iid, out);
        if (out && iid == __uuidof(ICustomDocument))
            return name_.QueryInterface(iid, out);
        return QueryFaces<RecordingImpl, ITrazelDocument, IDocumentFrame, IMessageHookRegistry, IHostDocument,
                          ITrazelExportHost>(this, iid, out);
    }
    VELMORA_REFCOUNT_IMPL

    // ---- ITrazelDocument
    HRESULT GetDataObject(DWORD, IUnknown** dataObject) override {
        // The data object has several IUnknown bases, so the cast has to name one. DataObject()
        // uses the same one, and so both give the same address.
        return Hand(static_cast<ITrazelDataObject*>(&data_), dataObject);
    }
    HRESULT GetSelectionObject(IUnknown** object) override { return Hand(&selection_, object); }
    HRESULT GetDisplayObject(IUnknown** object) override { return Hand(&appFrame_, object); }
    HRESULT GetEventObject(IUnknown** object) override { return Hand(&subject_, object); }
    HRESULT GetChannelListMaker(IUnknown** object) override {
        return Hand(static_cast<ITrazelDataObject*>(&data_), object);
    }
    HRESULT GetRecordingObject(IUnknown** object) override { return Hand(static_cast<ITrazelDocument*>(this), object); }
    HRESULT GetViewObject(IUnknown** object) override { return Hand(&view_, object); }
    HRESULT GetChannelCount(DWORD, LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = ChannelCount();
        return S_OK;
    }
    HRESULT AddComment(DWORD, LONG channel, TrazelCommentPos position, IQorString* text, DWORD classId,
                       DWORD) override {
        // The record must exist, the sample must not be negative, and the channel must exist or
        // stand for all. A sample past the record's end is accepted. No notification is sent,
        // unlike for the comment a user adds through the other AddComment.
        TrazelPosition p = DecodePosition(position);
        if (p.record < 0 || p.record >= RecordCount() || p.sample < 0 ||
            (channel < 0 && channel != TRAZEL_ALL_CHANNELS) || channel >= ChannelCount())
            return E_INVALIDARG;
        InsertComment(p.record, p.sample, channel, TextOf(text), classId);
        return S_OK;
    }
    HRESULT DeleteComments(DWORD count, ITrazelComment** comments) override {
        if (!comments && count)
            return E_POINTER;
        // A null array is fine with a count of 0, and then nothing is sent. Pointers that are not
        // comments of this recording are passed over without an error.
        std::vector<ITrazelComment*> list(comments, comments + count);
        RemoveComments(list);
        return S_OK;
    }
    HRESULT SetCommentText(DWORD, ITrazelComment* comment, IQorString* text) override {
        // Only comments now in the recording are found, so one that was deleted, or that belongs
        // to another recording, is refused.
        HostComment* c = Find(comment);
        if (!c)
            return E_INVALIDARG;
        ChangeText(c, TextOf(text));
        return S_OK;
    }
    HRESULT GetAttachedObject(DWORD id, DWORD, IUnknown** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // The id is the GUID's index in the high word with a low word of 0: index 5 would be
        // 0x00050000. Other ids are refused with the out pointer already null.
        if (id == DWORD(IndexOfGuid(GUID_DataPad)) << 16)
            return Hand(&pad_, object);
        return E_INVALIDARG;
    }
    HRESULT IsCommentAddingLocked(DWORD, VARIANT_BOOL* result) override { return Bool(markingBlocked_, result); }
    // Editing is locked while a record is being sampled, whereas adding depends only on the block
    // set by BlockMarking.
    HRESULT IsCommentEditingLocked(DWORD, VARIANT_BOOL* result) override { return Bool(sampling_, result); }

    // ---- IDocumentFrame
    HRESULT GetParentWindow(HWND* window) override { return ReturnValue(window, FrameWindow()); }
    HRESULT Close() override { return S_OK; }
    HRESULT GetFrameObject(IVynAppFrame** frame) override {
        if (!frame)
            return E_POINTER;
        // Counted on the recording, like a reference on another part.
        appFrame_.AddRef();
        *frame = &appFrame_;
        return S_OK;
    }
    HRESULT GetObjectById(DWORD id, IUnknown** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (id == DWORD(IndexOfGuid(GUID_A01E0F88)) << 16)
            return Hand(&hotkeys_, object);
        return E_INVALIDARG;
    }
    HRESULT GetHostDocument(IUnknown** document) override {
        return Hand(static_cast<ITrazelDocument*>(this), document);
    }
    HRESULT GetParentFrame(IDocumentFrame** parent) override {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        return S_FALSE;
    }
    HRESULT GetPrintService(IVynPrintService** service) override { return GetHostPrintService(service); }

    // ---- IMessageHookRegistry (the registries of sinks live on the data object)
    HRESULT Register(IMessageHook* hook) override {
        if (!hook)
            return E_POINTER;
        // Hooks are plain pointers without a reference, and the root handler calls them for each
        // message, so a hook must unregister before it is destroyed. Duplicates are kept and
        // called once per entry.
        hooks_.push_back(hook);
        return S_OK;
    }
    HRESULT Unregister(IMessageHook* hook) override {
        auto it = std::find(hooks_.begin(), hooks_.end(), hook);
        if (it == hooks_.end())
            return S_FALSE;
        hooks_.erase(it);
        return S_OK;
    }

    // ---- IHostDocument
    HRESULT StreamChanged(IDocumentFrame*, DWORD, IUnknown*, DWORD, DWORD, IQorString** text) override {
        streamChanges_.push_back(desc_.title);
        if (text)
            *text = nullptr;
        return S_OK;
    }
    HRESULT GetExportFolder(IQorString** folder) override { return ReturnString(L"", folder); }

    // ---- VelmoraTest::Recording
    IUnknown* HostObject() override { return static_cast<ITrazelDocument*>(this); }
    ITrazelDocument* Document() override { return this; }
    IUnknown* DataObject() override { return static_cast<ITrazelDataObject*>(&data_); }
    ISubject* Subject() override { return &subject_; }
    IMessageHandler* RootHandler() override { return &root_; }

    LONG ChannelCount() const override { return LONG(desc_.channels.size()); }
    LONG RecordCount() const override { return LONG(desc_.records.size()); }
    const std::vector<float>& Samples(LONG record, LONG channel) const override {
        static const std::vector<float> none;
        // Bad numbers give a shared empty vector, so callers can work with the result without a
        // check. The channel is measured against the record's own columns. A real result points
        // into the recording and goes stale when BeginRecord or DeclareChannel adds to the
        // vectors, so it should be fetched anew for each use.
        if (!ValidRecord(record) || channel < 0 || size_t(channel) >= desc_.records[size_t(record)].samples.size())
            return none;
        return desc_.records[size_t(record)].samples[size_t(channel)];
    }
    double SampleInterval(LONG record) const override {
        return ValidRecord(record) ? desc_.records[size_t(record)].sampleInterval : 0.0;
    }
    LONG SampleCount(LONG record) const {
        if (!ValidRecord(record) || desc_.records[size_t(record)].samples.empty())
            return 0;
        // Channel 0 stands for the record's length. The readers go by the size of their own
        // channel instead.
        return LONG(desc_.records[size_t(record)].samples[0].size());
    }
    bool ValidRecord(LONG record) const { return record >= 0 && size_t(record) < desc_.records.size(); }
    std::vector<VelmoraTest::CommentDesc> Comments() const override {
        std::vector<VelmoraTest::CommentDesc> out;
        for (const auto& c : comments_)
            out.push_back({c->Data().record, c->Data().sample, c->Data().channel, c->Data().text, c->Data().classId});
        return out;
    }
    void GetSelection(TrazelPosition& start, TrazelPosition& end) const override {
        start = selStart_;
        end = selEnd_;
    }
    TrazelCommentPos ToHostPosition(TrazelPosition position) const override {
        return EncodePosition(position.record, position.sample);
    }

    void SelectRange(TrazelPosition start, TrazelPosition end) override {
        // The fields are set before Send, because observers read the new selection while they are
        // being notified.
        selStart_ = start;
        selEnd_ = end;
        hasRange_ = true;
        hasActivePoint_ = false;
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_SELECTION), nullptr, 0);
    }
    void SetActivePoint(TrazelPosition point) override {
        // A point is kept as two equal positions, so GetSelection returns the same place as start
        // and end.
        selStart_ = selEnd_ = point;
        hasRange_ = false;
        hasActivePoint_ = true;
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_SELECTION), nullptr, 0);
    }
    void ClearSelection() override {
        // The positions stay as they were; it is the two flags that make GetSelection answer
        // S_FALSE and IsChannelUsable say no.
        hasRange_ = hasActivePoint_ = false;
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_SELECTION), nullptr, 0);
    }
    void SetSelectedChannels(const std::vector<LONG>& channels) override {
        // Choosing the channels already chosen changes nothing, and the host says nothing.
        if (channels == selectedChannels_)
            return;
        selectedChannels_ = channels;
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_SELECTION), nullptr, 0);
    }
    ITrazelComment* AddComment(LONG record, LONG sample, LONG channel, const std::wstring& text) override {
        HostComment* c = InsertComment(record, sample, channel, text, 0);
        // The comment is in the recording before it is offered, so observers can already find it
        // by enumeration. The pointer returned carries no reference for the caller; comments_
        // holds that.
        VynNotifyOfferComment offer{};
        offer.comment = c;
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_OFFER_COMMENT), &offer, sizeof offer);
        return c;
    }
    bool EditCommentText(size_t index, const std::wstring& text) override {
        // The index is a place in the sorted list, as Comments() returns it. Adding, moving or
        // deleting a comment can shift it.
        if (index >= comments_.size())
            return false;
        ChangeText(comments_[index].get(), text);
        return true;
    }
    bool MoveComment(size_t index, TrazelPosition to) override {
        if (index >= comments_.size() || !ValidRecord(to.record) || to.sample < 0)
            return false;
        // Keeps the comment alive on its own while the list is sorted and the observers run.
        Ref<HostComment> c = comments_[index];
        // The old place is noted before the data changes, sample first as in TrazelPosition.
        VynNotifyCommentMoved moved{c.get(), {c->Data().sample, c->Data().record}, to, 0};
        c->Data().record = to.record;
        c->Data().sample = to.sample;
        // Sorted before the notice, so observers meet the new order. The index may then name
        // another comment: with comments at 10, 20 and 30 in one record, moving index 0 to 25
        // leaves it at index 1.
        SortComments();
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_COMMENT_MOVED), &moved, sizeof moved);
        return true;
    }
    bool DeleteComment(size_t index) override {
        if (index >= comments_.size())
            return false;
        std::vector<ITrazelComment*> list{comments_[index].get()};
        RemoveComments(list);
        return true;
    }
    bool EditData(LONG record, LONG channel, LONG fromSample, const std::vector<float>& values) override {
        if (!ValidRecord(record) || channel < 0 || channel >= ChannelCount() || fromSample < 0 ||
            fromSample >= SampleCount(record))
            return false;
        // The place of the first edited sample; the same structure goes with the notices before
        // and after the edit.
        VynNotifyEditAt at{{fromSample, record}, 0, 0};
        // An observer that refuses the edit throws out of its notification: the edit is then abandoned.
        try {
            Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_EDIT_BEGIN), &at, sizeof at);
            Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_BEFORE_EDIT_AT), &at, sizeof at);
        } catch (const std::exception&) {
            // Sent on a refusal as well, so an observer that saw the edit begin also sees it end.
            // No sample has been written yet.
            Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_EDIT_DONE), nullptr, 0);
            return false;
        }
        auto& samples = desc_.records[size_t(record)].samples[size_t(channel)];
        // Only existing samples are overwritten and the record does not grow: of 5 values given
        // from sample 98 in a channel of 100, two are written and three dropped.
        for (size_t i = 0; i < values.size() && size_t(fromSample) + i < samples.size(); ++i)
            samples[size_t(fromSample) + i] = values[i];
        // The closing notices come after the samples are written, so an observer that reads now
        // gets the new values.
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_AFTER_EDIT_AT), &at, sizeof at);
        VynNotifyWords4 finish{};
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_EDIT_FINISH), &finish, sizeof finish);
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_EDIT_DONE), nullptr, 0);
        return true;
    }
    void BlockMarking(bool blocked) override {
        markingBlocked_ = blocked;
        // The notification says whether marking is possible again, the opposite of the block.
        VynNotifyBool b{!blocked};
        Send(VelmoraTest::DocumentNotificationId(TRAZEL_A_MARKING_BLOCK), &b, sizeof b);
    }
    // Continues with the interval of the last record and falls back to 0.001 in a recording that
    // has none.
    void StartSampling() override { BeginRecord(desc_.records.empty() ? 0.001 : desc_.records.back().sampleInterval); }
    void BeginRecord(double interval) override {
        // At most one record is open at a time, so a second start changes nothing and the sinks
        // are not told.
        if (sampling_)
            return;
        // The flag and the new record are in place before the first sink is called: one that asks
        // about the recording during PrepareSampling already finds the open, still empty record.
        sampling_ = true;
        // A new record receives the samples.
        VelmoraTest::RecordDesc record;
        record.sampleInterval = interval;
        // One empty column per channel, because AppendSamples adds only to columns that exist.
        record.samples.resize(desc_.channels.size());
        desc_.records.push_back(record);
        // Separate passes make sure that all sinks are prepared before one is started, and all are
        // started before the record is announced. Each pass takes its own copy of the list, so a
        // sink that unregisters is left out of the next pass and the running loop is not
        // disturbed.
        for (IOnlineDataSink* sink : Sinks())
            sink->PrepareSampling(0);
        for (IOnlineDataSink* sink : Sinks())
            sink->StartSampling(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, markingBlocked_ ? VARIANT_FALSE : VARIANT_TRUE);
        for (IOnlineDataSink* sink : Sinks())
            sink->RecordStarted(RecordCount() - 1);
    }
    void AppendSamples(const std::vector<std::vector<float>>& samples) override {
        if (!sampling_)
            return;
        auto& record = desc_.records.back();
        // The outer index is the channel. Columns beyond the record's channels are ignored, and
        // channels without a column stay as they are.
        for (size_t c = 0; c < record.samples.size() && c < samples.size(); ++c)
            record.samples[c].insert(record.samples[c].end(), samples[c].begin(), samples[c].end());
        // Sinks are told the record's new total and not the size of the batch: after batches of
        // 100 and 50 samples the second call says 150. It is taken from channel 0.
        for (IOnlineDataSink* sink : Sinks())
            sink->DataAvailable(RecordCount() - 1, SampleCount(RecordCount() - 1));
    }
    void StopSampling() override {
        if (!sampling_)
            return;
        // Cleared first, so a sink that asks during RecordEnded already finds the record closed.
        // The three passes below keep the sinks in step: all hear of the end before one is
        // stopped, and all are stopped before one is finished.
        sampling_ = false;
        for (IOnlineDataSink* sink : Sinks())
            sink->RecordEnded(RecordCount() - 1);
        for (IOnlineDataSink* sink : Sinks()) {
            DWORD result = 0;
            sink->StopSampling(&result);
        }
        for (IOnlineDataSink* sink : Sinks())
            sink->FinishSampling(0);
    }
    bool Sampling() const override { return sampling_; }

    // ---- RecordingWriter
    IUnknown* Owner() override { return static_cast<ITrazelDocument*>(this); }
    void DeclareChannel(LONG index, const std::wstring& units) override {
        // Fills the list up to index: with one channel, index 3 adds "Channel 2", "Channel 3" and
        // "Channel 4". The index must be 0 or more, because the cast turns a negative one into a
        // huge bound.
        while (desc_.channels.size() <= size_t(index)) {
            // In records that exist already, the new channel is filled with NaN to the length of
            // channel 0. The columns added thus match the record's length, and the gap is not
            // taken for measured zeros.
            desc_.channels.push_back({L"Channel " + std::to_wstring(desc_.channels.size() + 1), L""});
            for (auto& record : desc_.records)
                record.samples.emplace_back(record.samples.empty() ? 0 : record.samples[0].size(),
                                            std::numeric_limits<float>::quiet_NaN());
        }
        desc_.channels[size_t(index)].units = units;
    }
    LONG Channels() const override { return ChannelCount(); }
    void AppendTicks(const std::vector<std::vector<float>>& samples) override { AppendSamples(samples); }
    void EndRecord() override { StopSampling(); }
    bool RecordOpen() const override { return sampling_; }
    void OpenComplete() override {
        VynNotifyWords2 w{};
        Send(VYN_NOTIFY_OPEN_COMPLETE, &w, sizeof w);
    }

    IUnknown* OpenDocument(ICustomDocClass* documentClass) override {
        if (!documentClass)
            return nullptr;
        documentClass->SetUpCommands(nullptr);
        IUnknown* document = nullptr;
        if (FAILED(documentClass->CreateDocument(0, HostObject(), 0, &document)) || !document)
            return nullptr;
        // Takes over the reference that CreateDocument returned; false means no further one is
        // added. The pointer handed back to the caller is therefore borrowed and good until
        // CloseDocument.
        documents_.emplace_back(document, false);
        Ref<IDocumentClass> docClass;
        if (SUCCEEDED(documentClass->QueryInterface(__uuidof(IDocumentClass), (void**)docClass.put())))
            docClass->SetHotkeyDocument(document);
        // Each role is optional. A document without the interface is left out of the messages, or
        // below of the notifications, and still counts as open.
        Ref<IMessageHandler> handler;
        if (SUCCEEDED(document->QueryInterface(__uuidof(IMessageHandler), (void**)handler.put())))
            root_.AddSubHandler(handler.get());
        Ref<IObserver> observer;
        if (SUCCEEDED(document->QueryInterface(__uuidof(IObserver), (void**)observer.put())))
            subject_.Attach(observer.get());
        // Comes after the connections, so messages and notifications sent during the set-up
        // already reach the document.
        Ref<ICustomDocument2> custom;
        if (SUCCEEDED(document->QueryInterface(__uuidof(ICustomDocument2), (void**)custom.put())))
            custom->SetUpDocument(0);
        // The class has the same index as its document in documents_. Until this line the new
        // document has no entry here, which is why the other methods check the bounds before they
        // look up the class.
        docClasses_.emplace_back(documentClass);
        return document;
    }
    void CloseDocument(IUnknown* document) override {
        for (size_t i = 0; i < documents_.size(); ++i) {
            if (documents_[i].get() != document)
                continue;
            // Holds the document until its connections are undone, because the list's own
            // reference goes with the erase below.
            Ref<IUnknown> keep = documents_[i];
            Ref<ICustomDocument> custom;
            // The document lets go of the host first, while it is still connected; the hot keys,
            // messages and notifications are then undone in the order in which they were set up.
            if (SUCCEEDED(document->QueryInterface(__uuidof(ICustomDocument), (void**)custom.put())))
                custom->ReleaseHostLinks();
            Ref<IDocumentClass> docClass;
            if (i < docClasses_.size() &&
                SUCCEEDED(docClasses_[i]->QueryInterface(__uuidof(IDocumentClass), (void**)docClass.put())))
                docClass->ClearHotkeyDocument(document);
            Ref<IMessageHandler> handler;
            if (SUCCEEDED(document->QueryInterface(__uuidof(IMessageHandler), (void**)handler.put())))
                root_.RemoveSubHandler(handler.get());
            Ref<IObserver> observer;
            if (SUCCEEDED(document->QueryInterface(__uuidof(IObserver), (void**)observer.put())))
                subject_.Detach(observer.get());
            // Both lists lose the same index, which keeps the remaining documents matched with
            // their classes.
            documents_.erase(documents_.begin() + ptrdiff_t(i));
            if (i < docClasses_.size())
                docClasses_.erase(docClasses_.begin() + ptrdiff_t(i));
            return;
        }
    }

    std::vector<OpenDocumentInfo> OpenDocuments() const override {
        std::vector<OpenDocumentInfo> out;
        // The pointers carry no references and hold only while the documents stay open.
        for (size_t i = 0; i < documents_.size(); ++i)
            out.push_back({documents_[i].get(), i < docClasses_.size() ? docClasses_[i].get() : nullptr});
        return out;
    }
    VelmoraTest::RecordingDesc Description() const override {
        VelmoraTest::RecordingDesc desc = desc_;
        // The live comments replace those the recording was opened with.
        desc.comments = Comments();
        return desc;
    }
    VelmoraTest::RecordingDesc DescriptionWithoutSamples() const override {
        // Built up field by field instead of copying desc_, so the samples are not copied just to
        // be thrown away.
        VelmoraTest::RecordingDesc desc;
        desc.title = desc_.title;
        desc.channels = desc_.channels;
        for (const auto& record : desc_.records)
            desc.records.push_back({record.sampleInterval, {}});
        desc.comments = Comments();
        return desc;
    }
    void KeepModuleChunk(std::string chunk) override { keptChunks_.push_back(std::move(chunk)); }
    const std::vector<std::string>& KeptModuleChunks() const override { return keptChunks_; }
    HWND FrameWindow() override {
        // The window is made at the first request, so a recording whose window is not asked for
        // has none. A handle whose window has been destroyed meanwhile is replaced by a new one.
        if (!frame_ || !IsWindow(frame_))
            frame_ = CreateFrameWindow(desc_.title);
        return frame_;
    }

    std::vector<VelmoraTest::ObservedNotification> Observed() const override { return observed_; }
    void ClearObserved() override { observed_.clear(); }
    std::vector<std::wstring> StreamChanges() const override { return streamChanges_; }
    int SinkCount() const override { return int(sinks_.size()); }
    int MessageHookCount() const override { return int(hooks_.size()); }
    std::vector<std::vector<std::wstring>> DataPad() const override { return pad_.cells_; }
    DWORD HotkeyCode(const std::wstring& category, const std::wstring& name) const override {
        return hotkeys_.Code(category + L"|" + name);
    }

    // ---- Used by the parts.
    void CloseAll() {
        // Views close before their documents: each lets go of its window and its document.
        for (auto& view : views_) {
            Ref<IDocView2> docView;
            if (SUCCEEDED(view->QueryInterface(__uuidof(IDocView2), (void**)docView.put())))
                docView->Close();
        }
        // Drops the views' references, and with them what the views still held of their site,
        // document and frame.
        views_.clear();
        viewWindows_.clear();
        // CloseDocument erases the entry, which is what ends the loop. Going from the back closes
        // the latest document first.
        while (!documents_.empty())
            CloseDocument(documents_.back().get());
        root_.Clear();
        // The subject dies with the recording, so the registry must drop its address before the
        // last reference goes.
        SubjectRegistry()->ForgetSubject(&subject_);
        // Destroying a window destroys its children too, so this waits until the views have closed
        // their own windows.
        if (frame_ && IsWindow(frame_))
            DestroyWindow(frame_);
        frame_ = nullptr;
    }
    std::vector<IOnlineDataSink*> Sinks() const { return sinks_; }
    // Both bounds are inclusive and lie in the one record; a classId of 0 takes comments of each
    // class. comments_ is sorted, so the result is as well, and the backward order only needs a
    // reversal. Bounds of 10 and 50 over comments at 10, 50 and 90 give 10, 50 forward and 50, 10
    // backward.
    std::vector<Ref<HostComment>> CommentsWhere(LONG record, LONG from, LONG to, LONG channel, DWORD classId,
                                                bool forward) const {
        std::vector<Ref<HostComment>> out;
        for (const auto& c : comments_) {
            const CommentData& d = c->Data();
            if (d.record != record || d.sample < from || d.sample > to || !ChannelMatches(channel, d.channel) ||
                (classId && d.classId != classId))
                continue;
            out.push_back(c);
        }
        if (!forward)
            std::reverse(out.begin(), out.end());
        return out;
    }
    // Runs on over the following records, unlike CommentsWhere. From record 1, sample 100, a
    // comment at record 2, sample 0 is included and one at record 1, sample 99 is not.
    std::vector<Ref<HostComment>> CommentsFrom(TrazelPosition start, LONG channel, DWORD classId) const {
        std::vector<Ref<HostComment>> out;
        for (const auto& c : comments_) {
            const CommentData& d = c->Data();
            if ((d.record < start.record || (d.record == start.record && d.sample < start.sample)) ||
                !ChannelMatches(channel, d.channel) || (classId && d.classId != classId))
                continue;
            out.push_back(c);
        }
        return out;
    }
    bool UsableChannel(LONG channel) const {
        // The question here is whether there is a channel at all, so the user's choice of channels
        // is not looked at.
        if (channel == TRAZEL_ANY_CHANNEL)
            return ChannelCount() > 0;
        if (channel < 0 || channel >= ChannelCount())
            return false;
        // An empty choice means no restriction, so each existing channel counts as usable.
        return selectedChannels_.empty() ||
               std::find(selectedChannels_.begin(), selectedChannels_.end(), channel) != selectedChannels_.end();
    }
    void ApplySelectionMessage(const SelectionMessage& m) {
        // A message without a range leaves position and flags alone. With one, equal ends make an
        // active point and not a range, as when both are sample 500 of record 1; a difference in
        // sample or record makes a range.
        if (m.hasRange_) {
            selStart_ = m.start_;
            selEnd_ = m.end_;
            hasRange_ = !(m.start_.sample == m.end_.sample && m.start_.record == m.end_.record);
            hasActivePoint_ = !hasRange_;
        }
        // The message's channels replace the old choice, and an empty list lifts the restriction.
        // Unlike SetSelectedChannels, the notification goes out even if nothing has changed.
        selectedChannels_ = m.channels_;
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_SELECTION), nullptr, 0);
    }
    bool OpenView(DWORD viewTypeId);
    // The view that holds the keyboard focus, else the one opened last.
    IMessageHandler* ActiveViewHandler() {
        HWND focus = GetFocus();
        IMessageHandler* last = nullptr;
        // Goes from the newest view to the oldest, so the first handler met is the one to fall
        // back on. The decrement inside the condition lets the unsigned index stop cleanly after
        // 0.
        for (size_t i = views_.size(); i-- > 0;) {
            IMessageHandler* h = nullptr;
            if (FAILED(views_[i]->QueryInterface(__uuidof(IMessageHandler), (void**)&h)))
                continue;
            h->Release(); // the view keeps itself alive in views_
            HWND window = viewWindows_[i];
            // The focus is often on a control inside the view, hence the test for a child window.
            // A view without a window is passed over here but can still be the fallback.
            if (focus && window && IsWindow(window) && (focus == window || IsChild(window, focus)))
                return h;
            if (!last)
                last = h;
        }
        return last;
    }
    std::vector<IMessageHook*> Hooks() const { return hooks_; }

    VelmoraTest::RecordingDesc desc_;
    std::vector<std::string> keptChunks_;
    // Kept in the order of Before after each insertion and move. The calls that take an index and
    // the enumerators rely on it.
    std::vector<Ref<HostComment>> comments_;
    // Plain pointers without references, so a sink must unregister before it is destroyed.
    std::vector<IOnlineDataSink*> sinks_;
    ChildDataListImpl* childData_ = nullptr;
    // The two positions count only while one of the flags below is set. The flags are not both
    // true at once: each method that sets one clears the other.
    TrazelPosition selStart_{0, 0};
    TrazelPosition selEnd_{0, 0};
    bool hasRange_ = false;
    bool hasActivePoint_ = false;
    bool markingBlocked_ = false;

private:
    // Gives a part to a caller with a reference added. The face must convert to IUnknown in one
    // way only, so an object with several interface bases has to be cast to one of them first.
    template <class T> static HRESULT Hand(T* face, IUnknown** out) {
        if (!out)
            return E_POINTER;
        face->AddRef();
        *out = static_cast<IUnknown*>(face);
        return S_OK;
    }
    static HRESULT Bool(bool value, VARIANT_BOOL* out) {
        return ReturnValue(out, value ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // The recording's own notifications go through here. The bytes are copied into observed_
    // before the observers run, so the log shows what was sent even if an observer changes the
    // structure or throws. The copy is shallow: pointers inside it are logged as addresses and may
    // outlive what they point to.
    void Send(DWORD id, const void* data, size_t size) {
        VelmoraTest::ObservedNotification n{id, {}};
        if (data)
            n.data.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
        observed_.push_back(n);
        subject_.Notify(id, const_cast<void*>(data));
    }
    // Nothing is checked and nothing is sent; both are left to the callers. comments_ takes over
    // the first reference, so the pointer returned is borrowed.
    HostComment* InsertComment(LONG record, LONG sample, LONG channel, const std::wstring& text, DWORD classId) {
        auto* c = new HostComment({record, sample, channel, text, classId, nextSerial_++});
        comments_.emplace_back(c, false);
        SortComments();
        return c;
    }
    void SortComments() {
        std::stable_sort(comments_.begin(), comments_.end(), [](const Ref<HostComment>& a, const Ref<HostComment>& b) {
            return Before(a->Data(), b->Data());
        });
    }
    // Only addresses are compared and the argument is not dereferenced, so null or a comment from
    // elsewhere simply yields null.
    HostComment* Find(ITrazelComment* comment) const {
        for (const auto& c : comments_)
            if (static_cast<ITrazelComment*>(c.get()) == comment)
                return c.get();
        return nullptr;
    }
    void ChangeText(HostComment* c, const std::wstring& text) {
        // Keeps the comment valid if an observer deletes it during the notice.
        Ref<HostComment> keep(c);
        IQorString* newText = MakeHostString(text);
        // Observers are told before the change: the notice carries the new text while the comment
        // still reads with the old one, so they can compare the two.
        VynNotifyCommentText changing{c, newText, 0};
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_COMMENT_TEXT_CHANGING), &changing, sizeof changing);
        newText->Release();
        c->Data().text = text;
    }
    void RemoveComments(const std::vector<ITrazelComment*>& list) {
        // These references keep the comments alive until the function ends, past their removal
        // from the list, and so keep the pointers in the notice valid.
        std::vector<Ref<HostComment>> removed;
        for (ITrazelComment* item : list)
            if (HostComment* c = Find(item))
                removed.emplace_back(c);
        // With none of the given comments in the recording, observers hear nothing.
        if (removed.empty())
            return;
        std::vector<ITrazelComment*> pointers;
        for (auto& r : removed)
            pointers.push_back(r.get());
        // Observers read the comments while they are still in the recording.
        VynNotifyCommentsRemoved notice{DWORD(pointers.size()), pointers.data(), 0};
        Send(VelmoraTest::RecordingNotificationId(TRAZEL_B_COMMENTS_REMOVED), &notice, sizeof notice);
        // Goes by address and not by index, because an observer may have changed the list during
        // the notice.
        std::erase_if(comments_, [&](const Ref<HostComment>& c) {
            return std::find(pointers.begin(), pointers.end(), static_cast<ITrazelComment*>(c.get())) != pointers.end();
        });
    }

    // The parts are members and not objects of their own, so they live exactly as long as the
    // recording, and their pointers back to it need no reference.
    DataObjectImpl data_;
    DataSinkImpl sink_{this};
    SelectionImpl selection_;
    ViewObjectImpl view_;
    RecordingSubject subject_;
    // The name is qualified because inside this class the method RootHandler() hides the class of
    // the same name.
    Velmora::RootHandler root_;
    HotkeyManagerImpl hotkeys_;
    DataPadImpl pad_;
    DocumentNameImpl name_;
    AppFrameImpl appFrame_;
    std::vector<IMessageHook*> hooks_;
    std::vector<Ref<IUnknown>> documents_;
    std::vector<Ref<ICustomDocClass>> docClasses_;
    // views_ and viewWindows_ run in parallel: OpenView adds to both and CloseAll clears both, so
    // an index means the same view in each. The window is null for a view that made none.
    std::vector<Ref<IUnknown>> views_;
    std::vector<HWND> viewWindows_; // each view's window, as it made it
    std::vector<VelmoraTest::ObservedNotification> observed_;
    std::vector<std::wstring> streamChanges_;
    std::vector<LONG> selectedChannels_;
    bool sampling_ = false;
    DWORD nextSerial_ = 1;
    HWND frame_ = nullptr;

    friend class Velmora::RootHandler;
    friend class DataObjectImpl;
};

// Has to stand after RecordingImpl, because the cast needs the complete class. It names
// ITrazelDocument since the recording inherits AddRef and Release from several interfaces, all
// leading to the one count.
#define VELMORA_PART_REFS(Class)                                                                                       \
    ULONG Class::AddRef() { return static_cast<ITrazelDocument*>(rec_)->AddRef(); }                                    \
    ULONG Class::Release() { return static_cast<ITrazelDocument*>(rec_)->Release(); }
VELMORA_PART_REFS(DataObjectImpl)

HRESULT DataObjectImpl::QueryInterface(REFIID iid, void** out) {
    // These two are answered by the recording's sink_, although modules ask the data object for
    // them.
    if (out && (iid == __uuidof(ITrazelAcquisition) || iid == __uuidof(ITrazelDataSink)))
        return rec_->sink_.QueryInterface(iid, out);
    return QueryFaces<DataObjectImpl, ITrazelDataObject, ITrazelDataAccess, ITrazelCommentSource, ITrazelCommentAccess,
                      ITrazelEnumSource, IOnlineDataSinkRegistry>(this, iid, out);
}
// New records are added at the end, so only the last one can be open, and only while sampling
// runs.
bool DataObjectImpl::RecordOpen(LONG record) const { return rec_->Sampling() && record == rec_->RecordCount() - 1; }
VELMORA_PART_REFS(SelectionImpl)
VELMORA_PART_REFS(ViewObjectImpl)
VELMORA_PART_REFS(RecordingSubject)
VELMORA_PART_REFS(HotkeyManagerImpl)
VELMORA_PART_REFS(DataPadImpl)
VELMORA_PART_REFS(DocumentNameImpl)
VELMORA_PART_REFS(AppFrameImpl)

HRESULT DocumentNameImpl::GetName(BSTR* name) {
    if (!name)
        return E_POINTER;
    const std::wstring& title = rec_->desc_.title;
    *name = title.empty() ? nullptr : SysAllocStringLen(title.c_str(), UINT(title.size()));
    return S_OK;
}

// ---- Data object --------------------------------------------------------------------------------------------------

HRESULT DataObjectImpl::GetDataEnd(DWORD, LONG* recordingSize) {
    if (!recordingSize)
        return E_POINTER;
    LONG n = 0;
    // The result is one past the last record that has samples. Sample counts of 100, 0, 50 and 0
    // give 3: an empty record in between is counted, an empty one at the end is not.
    for (LONG r = 0; r < rec_->RecordCount(); ++r)
        if (rec_->SampleCount(r) > 0)
            n = r + 1;
    *recordingSize = n;
    return S_OK;
}
HRESULT DataObjectImpl::GetRecordCount(DWORD, LONG* count) {
    if (!count)
        return E_POINTER;
    *count = rec_->RecordCount();
    return S_OK;
}
HRESULT DataObjectImpl::GetRecordOfPosition(const TrazelPosition* position, LONG* record) {
    if (!position || !record)
        return E_POINTER;
    if (!rec_->ValidRecord(position->record))
        return E_INVALIDARG;
    *record = position->record;
    return S_OK;
}
HRESULT DataObjectImpl::GetSampleInterval(LONG record, double* interval) {
    if (!interval)
        return E_POINTER;
    if (!rec_->ValidRecord(record))
        return E_INVALIDARG;
    *interval = rec_->SampleInterval(record);
    return S_OK;
}
HRESULT DataObjectImpl::GetChannelTitle(DWORD, LONG channel, DWORD, IQorString** title) {
    if (!title)
        return E_POINTER;
    *title = nullptr;
    // An unknown channel is no error here but S_FALSE with a null title, whereas GetUnitsText
    // refuses it with E_INVALIDARG.
    if (channel < 0 || channel >= rec_->ChannelCount())
        return S_FALSE;
    return ReturnString(rec_->desc_.channels[size_t(channel)].title, title);
}
HRESULT DataObjectImpl::GetChildDataList(ITrazelChildDataList** list) {
    if (!list)
        return E_POINTER;
    // The caller gets a reference on the list itself and not on the recording, so it may keep the
    // list longer.
    rec_->childData_->AddRef();
    *list = rec_->childData_;
    return S_OK;
}
HRESULT DataObjectImpl::GetDataSpan(DWORD, TrazelPosition* first, TrazelPosition* last) {
    LONG records = rec_->RecordCount();
    if (first)
        *first = {0, 0};
    // The last position is that of the last sample and not one past it: 500 samples in record 2
    // give {499, 2}. If that record is still empty, the maximum turns -1 into 0 and the result is
    // {0, 2}.
    if (last)
        *last = records ? TrazelPosition{std::max<LONG>(0, rec_->SampleCount(records - 1) - 1), records - 1}
                        : TrazelPosition{0, 0};
    return records ? S_OK : S_FALSE;
}
HRESULT DataObjectImpl::OpenReader(DWORD, LONG channel, LONG startSample, LONG startRecord, LONG endSample,
                                   LONG endRecord, ITrazelReader** reader) {
    if (!reader)
        return E_POINTER;
    *reader = nullptr;
    // Channel and record numbers that do not exist are refused; a start outside the record has no data.
    if (!rec_->ValidRecord(startRecord) || channel < 0 || channel >= rec_->ChannelCount())
        return E_INVALIDARG;
    const std::vector<float>& samples = rec_->Samples(startRecord, channel);
    if (startSample < 0 || size_t(startSample) >= samples.size())
        return S_FALSE;
    size_t end = samples.size();
    // A reader stays in its start record, so an end in another record means reading to the end of
    // this one. Otherwise the end is exclusive and kept between start and size: with 1000 samples
    // and a start of 200, an end of 5000 becomes 1000 and one of 150 becomes 200, which reads
    // nothing.
    if (endSample != 0x7FFFFFFF && endRecord == startRecord)
        end = std::min(end, size_t(std::max<LONG>(endSample, startSample)));
    *reader = new SampleReader(rec_, rec_->Document(), startRecord, channel, size_t(startSample), end);
    return S_OK;
}
HRESULT DataObjectImpl::GetChannelReader(DWORD, LONG record, LONG channel, IUnknown** channelReader) {
    if (!channelReader)
        return E_POINTER;
    *channelReader = nullptr;
    if (!rec_->ValidRecord(record) || channel < 0 || channel >= rec_->ChannelCount())
        return E_INVALIDARG;
    *channelReader = new ChannelReaderImpl(rec_, rec_->Document(), record, channel);
    return S_OK;
}
HRESULT DataObjectImpl::GetRecordEnd(DWORD, LONG record, double* time) {
    if (!time)
        return E_POINTER;
    // The end time counts from the record's own start as samples times interval: 2000 samples at
    // 0.001 give 2.0, one interval after the last sample.
    if (!rec_->ValidRecord(record))
        return E_INVALIDARG;
    *time = rec_->SampleCount(record) * rec_->SampleInterval(record);
    return S_OK;
}
HRESULT DataObjectImpl::AdjustEnd(DWORD, LONG record, LONG channel, double* time) {
    if (!time)
        return E_POINTER;
    // The time is in-out and is only ever lowered: in a record that ends at 2.0, 3.5 becomes 2.0
    // and 1.5 stays.
    if (!rec_->ValidRecord(record) || channel < 0 || channel >= rec_->ChannelCount())
        return E_INVALIDARG;
    *time = std::min(*time, rec_->SampleCount(record) * rec_->SampleInterval(record));
    return S_OK;
}
HRESULT DataObjectImpl::GetSampleCount(DWORD, LONG record, LONG* count) {
    if (!count)
        return E_POINTER;
    // A record that does not exist has 0 samples and gives S_FALSE, so a caller that tests only
    // for failure still gets a number it can use.
    if (!rec_->ValidRecord(record)) {
        *count = 0;
        return S_FALSE;
    }
    *count = rec_->SampleCount(record);
    return S_OK;
}
HRESULT DataObjectImpl::HasData(DWORD, LONG position, LONG channel, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    // The call names no record, so the position is looked up in record 0. Numbers out of range
    // give a plain no with S_OK.
    bool has = channel >= 0 && channel < rec_->ChannelCount() && rec_->RecordCount() > 0 && position >= 0 &&
               position < rec_->SampleCount(0);
    *result = has ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT DataObjectImpl::GetUnitsText(DWORD, LONG record, LONG channel, IQorString** units) {
    if (!units)
        return E_POINTER;
    *units = nullptr;
    if (!rec_->ValidRecord(record) || channel < 0 || channel >= rec_->ChannelCount())
        return E_INVALIDARG;
    return ReturnString(rec_->desc_.channels[size_t(channel)].units, units);
}
HRESULT DataObjectImpl::Open(bool forward, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
                             ITrazelCommentEnum** enumerator) {
    if (!start || !enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    if (!rec_->ValidRecord(start->record))
        return E_INVALIDARG;
    // CommentsWhere wants the lower bound first. Going backward, the start is the upper one: a
    // start of 800 with an end of 200 becomes 200 to 800, and the list is then reversed.
    LONG from = forward ? start->sample : endSample;
    LONG to = forward ? endSample : start->sample;
    *enumerator = new CommentEnumImpl(rec_->CommentsWhere(start->record, from, to, channel, classId, forward), forward);
    return S_OK;
}
HRESULT DataObjectImpl::OpenEnumerator(DWORD, LONG channel, const TrazelPosition* start, LONG, DWORD classId,
                                       ITrazelCommentBatchEnum** enumerator) {
    // The record of start is not checked: one past the last simply gives an empty enumerator. The
    // end sample is ignored.
    if (!start || !enumerator)
        return E_POINTER;
    *enumerator = new CommentBatchEnumImpl(rec_->CommentsFrom(*start, channel, classId));
    return S_OK;
}
HRESULT DataObjectImpl::Register(IOnlineDataSink* sink) {
    if (!sink)
        return E_POINTER;
    // A sink is listed once at most, as it would otherwise get each batch twice. A repeated
    // registration returns S_FALSE and needs no second Unregister.
    if (std::find(rec_->sinks_.begin(), rec_->sinks_.end(), sink) != rec_->sinks_.end())
        return S_FALSE;
    rec_->sinks_.push_back(sink);
    return S_OK;
}
HRESULT DataObjectImpl::Unregister(IOnlineDataSink* sink) {
    auto it = std::find(rec_->sinks_.begin(), rec_->sinks_.end(), sink);
    if (it == rec_->sinks_.end())
        return S_FALSE;
    rec_->sinks_.erase(it);
    return S_OK;
}

// ---- Selection ----------------------------------------------------------------------------------------------------

HRESULT SelectionImpl::GetSelection(DWORD, TrazelPosition* start, TrazelPosition* end) {
    if (!start || !end)
        return E_POINTER;
    *start = rec_->selStart_;
    *end = rec_->selEnd_;
    // The positions are filled in even when nothing is selected; S_FALSE then says that they are
    // left over from before or still at their initial zeros.
    return rec_->hasRange_ || rec_->hasActivePoint_ ? S_OK : S_FALSE;
}
HRESULT SelectionImpl::IsViewPresent(VARIANT_BOOL* result) { return ReturnValue(result, VARIANT_TRUE); }
HRESULT SelectionImpl::HasRange(VARIANT_BOOL* result) {
    return ReturnValue(result, rec_->hasRange_ ? VARIANT_TRUE : VARIANT_FALSE);
}
HRESULT SelectionImpl::HasActivePoint(VARIANT_BOOL* result) {
    return ReturnValue(result, rec_->hasActivePoint_ ? VARIANT_TRUE : VARIANT_FALSE);
}
HRESULT SelectionImpl::IsChannelUsable(LONG channel, VARIANT_BOOL* result) {
    // Two conditions must hold: there is a range or an active point, and the channel passes the
    // choice of channels. Without a selection no channel is usable, even one the user has chosen.
    if (!result)
        return E_POINTER;
    *result = (rec_->hasRange_ || rec_->hasActivePoint_) && rec_->UsableChannel(channel) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT SelectionImpl::EndSelectionUpdate() { return S_OK; }

// ---- Root handler and views ---------------------------------------------------------------------------------------

ULONG RootHandler::AddRef() { return static_cast<ITrazelDocument*>(rec_)->AddRef(); }
ULONG RootHandler::Release() { return static_cast<ITrazelDocument*>(rec_)->Release(); }

ULONG RootHandler::Handle(IMessage* message) {
    if (!message)
        return 0;
    // Hooks see each message before it is delivered, whoever takes it in the end. The loop runs
    // over a copy of the list, so a hook may unregister itself from inside the call.
    for (IMessageHook* hook : rec_->Hooks())
        hook->OnMessage(message);
    DWORD id = 0;
    message->GetId(&id);
    if (id == VYN_MSG_OPEN_VIEW) {
        Ref<IVynMessageData> data;
        const BYTE* bytes = nullptr;
        DWORD size = 0;
        // Without the data face, or with fewer than 4 bytes, the view type stays 0. The bytes are
        // copied with memcpy because they need not be aligned for a DWORD.
        if (SUCCEEDED(message->QueryInterface(__uuidof(IVynMessageData), (void**)data.put())))
            data->GetData(&bytes, &size);
        DWORD viewType = 0;
        if (size >= 4)
            std::memcpy(&viewType, bytes, 4);
        // The delivery ends here even if no view could be opened; the documents are not offered
        // this message.
        return rec_->OpenView(viewType) ? 1 : 0;
    }
    Ref<ITrazelSelectionMessage> selection;
    // The selection message is known by its interface, so its id plays no part here.
    if (SUCCEEDED(message->QueryInterface(__uuidof(ITrazelSelectionMessage), (void**)selection.put()))) {
        rec_->ApplySelectionMessage(*static_cast<SelectionMessage*>(selection.get()));
        return 1;
    }
    // The edit and print commands go to the view the user works in.
    if (id == VYN_MSG_COPY || id == VYN_MSG_PRINT || id == VYN_MSG_PRINT_PREVIEW || id == VYN_MSG_SELECT_ALL)
        if (IMessageHandler* view = rec_->ActiveViewHandler())
            return view->Handle(message);
    // Offered to the documents in turn; the first that takes it ends the delivery.
    std::vector<Ref<IMessageHandler>> handlers = subHandlers_;
    // The list was copied with references, so a document that closes while it handles the message
    // stays valid until the loop ends. A handler that accepts but returns 0 from Handle passes the
    // message on. The copy and print commands come this far only when there is no view with a
    // message handler.
    for (auto& h : handlers)
        if (h->AcceptMessage(message) && h->Handle(message))
            return 1;
    return 0;
}

bool RecordingImpl::OpenView(DWORD viewTypeId) {
    // A view needs a document to show. The site made below gives it the first one that was opened.
    if (documents_.empty())
        return false;
    // The first class with the wanted type decides. If it fails to make its view, the search ends
    // and no other class is tried.
    for (IUnknown* object : VelmoraTest::RegisteredClassObjects()) {
        Ref<IDocViewClass> viewClass;
        if (FAILED(object->QueryInterface(__uuidof(IDocViewClass), (void**)viewClass.put())))
            continue;
        DWORD type = 0;
        if (FAILED(viewClass->GetViewTypeId(&type)) || type != viewTypeId)
            continue;
        // The site starts with the one reference held here. A view that wants to use it after
        // CreateDocView has to add its own.
        Ref<ViewSite> site(new ViewSite(documents_.front().get(), static_cast<IDocumentFrame*>(this)), false);
        IDocView2* view = nullptr;
        if (FAILED(viewClass->CreateDocView(0, static_cast<IVynViewDocument*>(site.get()), &view)) || !view)
            return false;
        // Takes over the reference from CreateDocView; the entry in views_ adds another, so the
        // view lives on when this one goes.
        Ref<IUnknown> keep(view, false);
        Ref<IClientWindow> window;
        // Stays null for a view without IClientWindow. It is stored all the same, so that
        // viewWindows_ keeps step with views_.
        HWND hwnd = nullptr;
        if (SUCCEEDED(view->QueryInterface(__uuidof(IClientWindow), (void**)window.put())))
            window->CreateClientWindow(static_cast<IDocumentFrame*>(this), &hwnd);
        // The views lie over each other in the one frame: each clips the others, as the children of a
        // multiple-document frame do, so that a view below never paints over the one above.
        if (hwnd)
            SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_CLIPSIBLINGS);
        // The window exists by now, but the view is not yet in views_, so ActiveViewHandler does
        // not find it during this call.
        view->Activate();
        views_.push_back(keep);
        viewWindows_.push_back(hwnd);
        return true;
    }
    return false;
}

} // namespace

// The message has two interface bases, each with an IUnknown, so the cast picks the one that is
// returned.
IUnknown* NewSelectionMessage() { return static_cast<IMessage*>(new SelectionMessage); }

bool RecordStillOpen(IUnknown* dataObject, LONG record) {
    Ref<ITrazelDataObject> data;
    if (!dataObject || FAILED(dataObject->QueryInterface(__uuidof(ITrazelDataObject), (void**)data.put())))
        return false;
    // Recognises the host's own data object. Another implementation of the interface gives null
    // and counts as not open.
    auto* ours = dynamic_cast<DataObjectImpl*>(data.get());
    return ours && ours->RecordOpen(record);
}

std::wstring TitleOfHostObject(IUnknown* hostObject) {
    if (!hostObject)
        return std::wstring();
    ITrazelDocument* doc = nullptr;
    if (FAILED(hostObject->QueryInterface(__uuidof(ITrazelDocument), (void**)&doc)))
        return std::wstring();
    auto* rec = dynamic_cast<RecordingImpl*>(doc);
    // The title is copied before the Release below, after which the recording may be gone. An
    // object that is not the host's own recording has an empty title.
    std::wstring title = rec ? rec->desc_.title : std::wstring();
    doc->Release();
    return title;
}

} // namespace Velmora

namespace VelmoraTest {

Recording* OpenRecording(const RecordingDesc& desc) { return new Velmora::RecordingImpl(desc); }
// Hands the sample vectors on without copying them, while the overload above leaves the caller's
// description intact at the price of a copy.
Recording* OpenRecording(RecordingDesc&& desc) { return new Velmora::RecordingImpl(std::move(desc)); }

void CloseRecording(Recording* recording) {
    auto* rec = dynamic_cast<Velmora::RecordingImpl*>(recording);
    if (!rec)
        return;
    // Comes before the Release because the sites of open views hold references on the recording;
    // giving up only the caller's reference would leave those standing.
    rec->CloseAll();
    // Gives up the reference that OpenRecording returned. If a module still holds a part or a
    // reader, the recording lives on, with its views and documents closed, until that is released.
    static_cast<ITrazelDocument*>(rec)->Release();
}

} // namespace VelmoraTest
