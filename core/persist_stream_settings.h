// Tirova::PersistStreamSettings: the document's settings object and its IPersistStream, through which the host
// saves and loads the module's part of its document file: the settings record (version 9), the Table View data,
// then the Table View grid's column layout.
#pragma once

#include <objidl.h>

#include "base/simple_unknown.h"
#include "core/doc_settings.h"

namespace Qor {
class BinIStream;
class BinOStream;
} // namespace Qor

namespace Tirova {

class Document;

class PersistStreamSettings : public SimpleUnknownImp1<IPersistStream> {
public:
    static constexpr unsigned kVersion = 9;

    explicit PersistStreamSettings(Document* document) : document(document) {}

    // IUnknown: IPersist too.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    // IPersist
    HRESULT GetClassID(CLSID* id) override;
    // IPersistStream
    HRESULT IsDirty() override { return dirty ? S_OK : S_FALSE; }
    // S_OK; E_FAIL for a stream of version 1 (after telling the user); 0xA0048205 for stored data of a newer
    // version; 0xA0048203 for damaged or truncated data. Only a successful load changes the document.
    HRESULT Load(IStream* stream) override;
    // S_OK, or the first failure of the writes: a failed save never answers S_OK.
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    // The settings record in the stream's layout (the fields up to the table data).
    void WriteRecord(Qor::BinOStream& out);

    Document* document;
    bool loaded = false; // a stream has been loaded
    bool dirty = false;
    DocSettings record;
    bool optionA = false;
    bool optionB = false;
    bool markingBlocked = false; // no dose may be marked now
    bool saveCheck = false;      // the host ran its check before this save
};

} // namespace Tirova
