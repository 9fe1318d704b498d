// What the targets over the module's document share: the stand-in host started with the module's document class
// registered and the table-view framework's managers in place, a recording with the module's document on it, and
// the document's stream saved and loaded the way the host does it (its check before a save, a memory IStream,
// IPersistStream::Save and ::Load).
#pragma once

#include "core/document.h"
#include "fuzz/fuzz_support.h"
#include "velmora_test.h"

namespace FuzzDocument {

struct Open {
    VelmoraTest::Recording* recording = nullptr;
    IUnknown* document = nullptr; // the recording keeps it
    Tirova::Document* doc = nullptr;
};

// The built-in sample experiment with a document on it, made once for the process as the host makes it.
const Open& SampleDocument();

// The bytes the document saves after the host's check, as the host saves them into its file.
FuzzBytes Save(IUnknown* document);
// Loads bytes through a memory IStream as the host does; the load's result.
HRESULT Load(IUnknown* document, const FuzzBytes& bytes);

// The stream's version word (behind the header, when there is one); 0 when the bytes end before it.
uint32_t StreamVersion(const FuzzBytes& bytes);

// How many child data objects (the document's tables) the host keeps for the recording.
unsigned ChildDataCount(const Open& open);

// What a fuzz iteration must not let grow: the prompts the version-1 message leaves and the recording's log.
void ClearLogs(const Open& open);

// The seeds every document target starts from: the module's own saves of a new document and of one with doses,
// run labels and settings of its own, and (when TIROVA_FUZZ_DEMO_DOCUMENT names `velmora demo`'s sample.vlm) of
// the demo document.
std::vector<FuzzSeed> SavedDocuments();

} // namespace FuzzDocument
