// Saving and loading the module's part of the host's document file: the settings record (version 9 with its
// version gates), the Table View data, then the Table View grid's column layout; the hand-out of the persistence
// object and the host's check before a save.
#include "base/storage_stream.h"
#include "base/xqor.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "host/host_accessors.h"
#include "host/msg_id.h"

namespace Tirova {

namespace {

void WriteBool(Qor::BinOStream& out, bool value) { out.WriteUInt32(value ? 1 : 0); }

void WriteWord(Qor::BinOStream& out, int value) { out.WriteUInt32(unsigned(value)); }

int ReadInt(Qor::BinIStream& in) { return int(in.ReadUInt32()); }

[[noreturn]] void Corrupt() { ThrowXQor(QOR_E_CORRUPT_DATA); }

} // namespace

HRESULT PersistStreamSettings::QueryInterface(REFIID iid, void** out) {
    if (out && iid == __uuidof(IPersist)) {
        *out = static_cast<IPersist*>(this);
        AddRef();
        return S_OK;
    }
    return SimpleUnknownImp1::QueryInterface(iid, out);
}

HRESULT PersistStreamSettings::GetClassID(CLSID* id) {
    if (!id)
        return E_POINTER;
    *id = TirovaDocumentGUID;
    return S_OK;
}

void PersistStreamSettings::WriteRecord(Qor::BinOStream& out) {
    const DocSettings& r = record;
    out.WriteUInt32(kVersion);
    WriteBool(out, markingBlocked);
    WriteBool(out, optionA);
    WriteBool(out, optionB);
    WriteBool(out, saveCheck);
    saveCheck = false;
    WriteWord(out, r.autoAnalyzeChannel);
    WriteWord(out, r.autoAnalyzeIndex);
    out.WriteString(r.text);
    out.WriteDouble(r.autoAnalyzeStart);
    out.WriteDouble(r.autoAnalyzeStop);
    WriteWord(out, r.method);
    out.WriteString(r.methodName);
    WriteBool(out, r.gridStyleFlag);
    WriteBool(out, r.scientific);
    WriteBool(out, r.perDoseBaseline);
    WriteWord(out, r.significantFigures);
    WriteWord(out, r.convertSearchChannel);
    WriteWord(out, r.convertOutputChannel);
    r.shownRuns.Write(out);
    WriteBool(out, r.bottomToZero);
    WriteBool(out, r.normalize);
    WriteBool(out, r.fixHillSlope);
    WriteBool(out, r.showLegend);
    WriteWord(out, r.currentRow);
    WriteWord(out, r.currentColumn);
    const RecordPosition* selection = document ? document->selection : nullptr;
    for (int i = 0; i < 2; ++i) {
        WriteWord(out, selection ? selection[i].record : 0);
        WriteWord(out, selection ? selection[i].sample : 0);
    }
    WriteBool(out, r.advanceAfterAdd);
    for (double range : r.axisRanges)
        out.WriteDouble(range);
}

HRESULT PersistStreamSettings::Save(IStream* stream, BOOL clearDirty) {
    StorageBinOStreamLite out(stream);
    WriteRecord(out);
    const bool reduced = document && document->saveReduced;
    const TableViewData none(nullptr);
    const TableViewData* table = document && document->tableData ? document->tableData : &none;
    table->SaveTableData(out, reduced);
    // A reduced save is chosen for one save only.
    if (document)
        document->saveReduced = false;
    if (document && document->tableManager)
        document->tableManager->SaveLayout(0, &out);
    out.Close();
    if (!out.IsGood())
        return FAILED(out.GetStreamError()) ? out.GetStreamError() : STG_E_WRITEFAULT;
    if (clearDirty)
        dirty = false;
    return S_OK;
}

HRESULT PersistStreamSettings::Load(IStream* stream) {
    if (!document)
        return E_FAIL;
    StorageBinIStreamLite in(stream);
    const unsigned version = in.IsGood() ? in.ReadUInt32() : 0;
    if (!in.IsGood() || version == 0)
        return QOR_E_CORRUPT_DATA;
    if (version == 1) {
        loaded = true;
        dirty = false;
        MessageBoxW(FindOwnerWindow(),
                    L"This demo file can only be read\nby the Tirova Alpha 1 Demo.\nThe Table View cells cannot be "
                    L"loaded.",
                    L"Tirova", MB_ICONERROR);
        document->CreateTableData();
        return E_FAIL;
    }
    if (version > kVersion)
        return QOR_E_NEWER_VERSION;

    // Everything is read into copies; the document changes only when the whole stream has been read.
    DocSettings r(record);
    bool blocked = markingBlocked, a = optionA, b = optionB, check = saveCheck;
    RecordPosition saved[2] = {document->savedSelection[0], document->savedSelection[1]};
    TableModels models;
    try {
        blocked = in.ReadBool32();
        a = in.ReadBool32();
        b = in.ReadBool32();
        check = in.ReadBool32();
        r.autoAnalyzeChannel = ReadInt(in);
        r.autoAnalyzeIndex = ReadInt(in);
        in.ReadString(r.text);
        r.autoAnalyzeStart = in.ReadDouble();
        r.autoAnalyzeStop = in.ReadDouble();
        const int method = ReadInt(in);
        in.ReadString(r.methodName);
        if (version >= 2) {
            r.gridStyleFlag = in.ReadBool32();
            r.scientific = in.ReadBool32();
        }
        r.perDoseBaseline = in.ReadBool32();
        r.significantFigures = ReadInt(in);
        if (version >= 3)
            r.convertSearchChannel = ReadInt(in);
        if (version >= 4) {
            r.convertOutputChannel = ReadInt(in);
            if (version >= 7) {
                // Into a new set: a read keeps the words past the stored ones, which would carry on runs shown in
                // the settings loaded before.
                Qor::Bitset runs;
                if (runs.Read(in) != S_OK)
                    Corrupt();
                r.shownRuns = runs;
            } else {
                Qor::Bitset runs;
                runs.WordRef(0) = in.ReadUInt32();
                r.shownRuns = runs;
            }
            r.bottomToZero = in.ReadBool32();
            r.normalize = in.ReadBool32();
            r.fixHillSlope = in.ReadBool32();
            r.showLegend = in.ReadBool32();
        }
        if (version >= 5) {
            r.currentRow = ReadInt(in);
            r.currentColumn = ReadInt(in);
        }
        if (version >= 6)
            for (RecordPosition& p : saved) {
                p.record = ReadInt(in);
                p.sample = ReadInt(in);
            }
        if (version >= 8)
            r.advanceAfterAdd = in.ReadBool32();
        if (version >= 9)
            for (double& range : r.axisRanges)
                range = in.ReadDouble();
        if (!in.IsGood())
            Corrupt();
        // A method or number format that the module cannot apply is damage, not a setting.
        if (method < 0 || method > 4 || r.significantFigures < 1 || r.significantFigures > 10)
            Corrupt();
        r.method = method;
        r.axisRangesLoaded = version >= 9;

        models = document->MakeTableModels();
        if (models.tableData->LoadTableData(in, document->RecordingIsEmpty(), r.significantFigures, r.scientific) !=
            S_OK)
            Corrupt();
        if (models.tableManager && (models.tableManager->LoadLayout(0, &in) != S_OK || !in.IsGood()))
            Corrupt();
    } catch (const XQor& error) {
        Document::DiscardTableModels(models);
        return error.GetHResult();
    }

    record = r;
    markingBlocked = blocked;
    optionA = a;
    optionB = b;
    saveCheck = check;
    document->savedSelection[0] = saved[0];
    document->savedSelection[1] = saved[1];
    loaded = true;
    dirty = false;
    document->InstallTableModels(models);
    return S_OK;
}

bool Document::RecordingIsEmpty() {
    ITrazelDataObject* object = DataObject();
    TrazelPosition first{0, 0}, last{0, 0};
    if (object)
        object->GetDataSpan(0xC0000000, &first, &last);
    return last.sample == 0 && last.record == 0;
}

HRESULT Document::GetPersistObject(DWORD kind, DWORD flags, DWORD* other, IPersistStream** persist) {
    if (other)
        *other = 0;
    if (!persist)
        return E_POINTER;
    *persist = nullptr;
    if (kind != 0 || flags != 2)
        return S_FALSE;
    if (settings) {
        *persist = static_cast<IPersistStream*>(settings);
        settings->AddRef();
    }
    return S_OK;
}

HRESULT Document::CheckBeforeSave(DWORD, DWORD, DWORD saveKind, DWORD messageId, DWORD) {
    if (settings)
        settings->saveCheck = true;
    const DWORD reducedSave = (DWORD(GuidIndexGetter<&GUID_FA80FC3E>::Get()) << 16) | 2;
    const bool reduced = messageId == reducedSave || saveKind == 2;
    saveReduced = false;
    if (!reduced)
        return S_OK;
    // Whatever made the save a reduced one, the user is asked before responses and marks are dropped.
    if ((HasAnyDoseMark() || HasAnyResponse()) &&
        ShowModuleMessage(IDS_NOTHING_SAVED, IDS_NOTHING_SAVED_CAPTION, MB_YESNO | MB_ICONWARNING) != IDYES)
        throw XQor(QOR_E_CANCELLED);
    saveReduced = true;
    return S_OK;
}

} // namespace Tirova
