// Dose comments: their text and parser, the scans over the host's comments, the writer, Mark Dose, the notice
// that the module's stream changed, and the cell flags that follow them.
#include <algorithm>
#include <string>
#include <vector>

#include "base/format_stream.h"
#include "base/number_text.h"
#include "base/string_stream.h"
#include "core/com_query.h"
#include "core/document.h"
#include "core/missing_result.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"
#include "host/msg_id.h"

namespace Tirova {

namespace {

// Splits a stretch of a comment outside brackets into tokens: '<', '>', ';' and '_' separate like blanks.
void AppendLooseTokens(std::wstring part, std::vector<Qor::String>& tokens) {
    for (wchar_t& ch : part)
        if (ch == L'<' || ch == L'>' || ch == L';' || ch == L'_')
            ch = L' ';
    size_t at = 0;
    while (at < part.size()) {
        const size_t blank = part.find(L' ', at);
        const size_t end = blank == std::wstring::npos ? part.size() : blank;
        if (end > at)
            tokens.push_back(Qor::String(part.substr(at, end - at)).Trimmed());
        at = end + 1;
    }
}

// The tokens of a comment in text order: a field in brackets is one token, read whole (blanks, '_' and ';'
// included), so that every label the module writes reads back; text outside brackets splits at blanks.
std::vector<Qor::String> CommentTokens(const std::wstring& text) {
    std::vector<Qor::String> tokens;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'<', at);
        const size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'>', open + 1);
        if (close == std::wstring::npos) {
            AppendLooseTokens(text.substr(at), tokens);
            break;
        }
        AppendLooseTokens(text.substr(at, open - at), tokens);
        tokens.push_back(Qor::String(text.substr(open + 1, close - open - 1)).Trimmed());
        at = close + 1;
    }
    return tokens;
}

// The next comment up to the limit sample (the caller's reference), or null at the end or on a failure.
ITrazelComment* NextComment(ITrazelCommentEnum* comments, LONG limitSample) {
    ITrazelComment* comment = nullptr;
    DWORD fetched = 0;
    if (FAILED(comments->Next(1, limitSample, &comment, &fetched)))
        return nullptr;
    return comment;
}

// A comment's channel fits a requested one: -2 asks for any, a comment of all channels (-1) fits every request.
bool ChannelFits(int wanted, LONG channel) { return wanted == -2 || channel == -1 || channel == wanted; }

struct ReadComment {
    TrazelCommentPos host = 0;
    LONG channel = -1;
    Qor::String text;
};

ReadComment Read(ITrazelComment* comment) {
    ReadComment r;
    DWORD classId = 0;
    IQorString* text = nullptr;
    comment->Read(&r.host, &r.channel, &classId, &text);
    r.text.Attach(text);
    return r;
}

} // namespace

Qor::String Document::DoseCommentText(const Qor::String& doseText, const Qor::String& runLabel) {
    return Qor::Format(ModuleText(IDS_DOSE_COMMENT_FORMAT), doseText, runLabel);
}

bool Document::ParseDoseComment(Qor::String text, Qor::String& doseText, Qor::String& runLabel) {
    doseText = Qor::String();
    runLabel = Qor::String();
    const Qor::String finder = Lowered(ModuleText(IDS_DOSE_COMMENT_FINDER));
    bool haveDose = false, haveLabel = false;
    for (const Qor::String& token : CommentTokens(text.Trimmed().wstr())) {
        double value = 0.0;
        if (!ParseLocaleDouble(token, value))
            value = 0.0;
        if (!haveDose && value > 0) {
            Qor::OStringStream written;
            written << value;
            doseText = written.str();
            haveDose = true;
        } else if (!haveLabel && !token.IsEmpty() && finder.wstr().find(Lowered(token).wstr()) == std::wstring::npos) {
            runLabel = token;
            haveLabel = true;
        }
        if (haveDose && haveLabel)
            break;
    }
    return haveDose && haveLabel;
}

ITrazelCommentSource* Document::ScanSource() {
    ITrazelCommentSource* source = QueryFace<ITrazelCommentSource>(dataObject);
    if (source && (!DataObject() || !dataAccess)) {
        source->Release();
        return nullptr;
    }
    return source;
}

bool Document::ScanCommentsInRange(int channel, Qor::String finder, unsigned& count, ScanMode mode, Qor::String newText,
                                   bool stopAtFirst, RecordPosition start, RecordPosition end) {
    workText = Qor::String();
    workPosition = RecordPosition(0, 0);
    count = 0;
    foundDoseComments.clear();
    if (finder.IsEmpty())
        freeComments.clear();
    const Qor::String lowerFinder = Lowered(finder);

    ITrazelDataObject* object = DataObject();
    ITrazelCommentSource* source = ScanSource();
    if (!source)
        return false;
    auto toRecord = [object](TrazelCommentPos host) {
        TrazelPosition p{0, 0};
        object->FromHostPosition(host, &p);
        return RecordPosition(p);
    };
    bool result = false;
    for (LONG r = start.record; r <= end.record && !result; ++r) {
        LONG n = 0;
        dataAccess->GetSampleCount(0, r, &n);
        const LONG first = r == start.record ? (start.sample == n ? n - 1 : start.sample) : 0;
        const LONG last = r == end.record ? end.sample : n;
        const TrazelPosition from{first, r};
        ITrazelCommentEnum* comments = nullptr;
        if (FAILED(source->OpenForward(2, -2, &from, last, 0, &comments)) || !comments)
            continue;
        while (ITrazelComment* comment = NextComment(comments, last)) {
            const ReadComment c = Read(comment);
            const Qor::String trimmed = c.text.Trimmed();
            const bool candidate = finder.IsEmpty() || ContainsLowered(c.text, lowerFinder);
            if (finder.IsEmpty()) {
                DoseCommentRef ref{trimmed, toRecord(c.host), c.channel};
                if (!MarkedCellOwns(ref))
                    freeComments.push_back(ref);
            }
            if (!candidate || !ChannelFits(channel, c.channel)) {
                comment->Release();
                continue;
            }
            const RecordPosition at = toRecord(c.host);
            Qor::String dose, label;
            if (c.channel != -1 && ParseDoseComment(trimmed, dose, label)) {
                foundDoseComments.push_back(DoseCommentRef{trimmed, at, c.channel});
                ++count;
            }
            if (mode == ScanFind && stopAtFirst) {
                workText = c.text;
                workPosition = at;
                result = true;
            } else if (mode != ScanFind &&
                       (at == start || (at.record == start.record && at.sample + 1 == start.sample))) {
                if (mode == ScanDelete) {
                    commentDeleteInProgress = true;
                    trazelDocument->DeleteComments(1, &comment);
                    commentDeleteInProgress = false;
                } else {
                    commentEditInProgress = true;
                    trazelDocument->SetCommentText(0, comment, newText.GetIQorString());
                    commentEditInProgress = false;
                }
                result = stopAtFirst;
            }
            comment->Release();
            if (result)
                break;
        }
        comments->Release();
    }
    source->Release();
    return result;
}

bool Document::MarkedCellOwns(const DoseCommentRef& ref) {
    if (!tableData || !matrix)
        return false;
    const Qor::String text = Lowered(ref.text);
    const int rows = int(matrix->GetRowCount()), columns = int(matrix->GetColumnCount());
    for (int r = int(TableViewMatrix::kFirstDataRow); r < rows; ++r)
        for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
            TableViewElem* cell = tableData->GetCell(r, c);
            const Qor::String expected =
                Lowered(DoseCommentText(tableData->GetCell(r, 1)->text, tableData->GetCell(1, c)->text));
            if (expected == text && cell->doseMark == ref.position &&
                StringToInt(tableData->GetCell(3, c)->text.NarrowStr()) == ref.channel)
                return cell->marked != 0;
        }
    return false;
}

bool Document::FindPreviousComment(int channel, Qor::String finder, RecordPosition from, RecordPosition to) {
    workText = Qor::String();
    workPosition = RecordPosition(0, 0);
    const Qor::String lowerFinder = Lowered(finder);
    ITrazelDataObject* object = DataObject();
    ITrazelCommentSource* source = ScanSource();
    if (!source)
        return false;
    bool found = false;
    for (LONG r = from.record; r >= to.record && !found; --r) {
        LONG n = 0;
        dataAccess->GetSampleCount(0, r, &n);
        const TrazelPosition start{r == from.record ? from.sample : n, r};
        const LONG last = r == to.record ? to.sample : 0;
        ITrazelCommentEnum* comments = nullptr;
        if (FAILED(source->OpenBackward(2, -2, &start, last, 0, &comments)) || !comments)
            continue;
        while (ITrazelComment* comment = NextComment(comments, last)) {
            const ReadComment c = Read(comment);
            comment->Release();
            if ((finder.IsEmpty() || ContainsLowered(c.text, lowerFinder)) && ChannelFits(channel, c.channel)) {
                TrazelPosition p{0, 0};
                object->FromHostPosition(c.host, &p);
                workText = c.text;
                workPosition = p;
                found = true;
                break;
            }
        }
        comments->Release();
    }
    source->Release();
    return found;
}

bool Document::CommentExistsAt(ITrazelCommentEnum* enumerator, int channel, int limitSample, const Qor::String& text) {
    if (!enumerator || sampling)
        return false;
    while (ITrazelComment* comment = NextComment(enumerator, limitSample)) {
        const ReadComment c = Read(comment);
        comment->Release();
        if (c.channel == channel && c.text == text)
            return true;
    }
    return false;
}

bool Document::WriteDoseComment(const RecordPosition& at, Qor::Bitset channels, const Qor::String& text,
                                const unsigned& commentClass) {
    ITrazelDataObject* object = DataObject();
    ITrazelCommentSource* source = QueryFace<ITrazelCommentSource>(dataObject);
    if (!object || !trazelDocument) {
        if (source)
            source->Release();
        return false;
    }
    const TrazelPosition where = at;
    TrazelCommentPos host = 0;
    object->ToHostPosition(&where, &host);

    auto existsFor = [&](int channel) {
        ITrazelCommentEnum* comments = nullptr;
        if (!source || FAILED(source->OpenForward(0, -2, &where, at.sample + 1, commentClass, &comments)))
            return false;
        const bool exists = CommentExistsAt(comments, channel, at.sample + 1, text);
        if (comments)
            comments->Release();
        return exists;
    };
    // Every channel's add must succeed: an add that failed is not hidden by a later one that worked.
    bool added = false, failed = false;
    auto add = [&](LONG channel) {
        const HRESULT hr = trazelDocument->AddComment(0, channel, host, text.GetIQorString(), commentClass, 0xF7F40000);
        (SUCCEEDED(hr) ? added : failed) = true;
    };

    bool allChannels = channels.GetFill() != 0;
    for (unsigned k = 0; k < channels.GetWordCount() && allChannels; ++k)
        allChannels = channels.GetWord(k) == 0xFFFFFFFFu;
    if (allChannels) {
        if (!existsFor(-1))
            add(-1);
    } else {
        const int count = GetChannelTitleCount(trazelDocument);
        for (int c = 0; c < count; ++c)
            if (channels.Test(unsigned(c)) && !existsFor(c))
                add(c);
    }
    if (source)
        source->Release();
    return added && !failed;
}

Qor::Bitset Document::ChannelBits(int channel) {
    Qor::Bitset channels;
    if (channel < 0) {
        channels.SetFill(0xFFFFFFFFu);
        for (unsigned k = 0; k < channels.GetWordCount(); ++k)
            channels.WordRef(k) = 0xFFFFFFFFu;
    } else {
        channels.Set(unsigned(channel));
    }
    return channels;
}

bool Document::MarkDose(Qor::String doseText, Qor::String runLabel, int channel, int row, int column,
                        bool keepSelection, bool report) {
    if (!tableData || !matrix || !settings)
        return false;
    // Only a data cell of a run can carry a dose mark, and only a positive dose can be marked: a comment that
    // no cell owns, or one whose dose reads as no number, would be a dose comment that nothing can use.
    if (row < int(TableViewMatrix::kFirstDataRow) || column < int(TableViewMatrix::kFirstRunColumn) ||
        unsigned(row) >= matrix->GetRowCount() || unsigned(column) >= matrix->GetColumnCount())
        return false;
    double dose = 0.0;
    if (!ParseLocaleDouble(doseText, dose) || !(dose > 0.0) || !IsFiniteValue(dose)) {
        if (report)
            ShowModuleMessage(IDS_DOSE_NOT_MARKABLE, IDS_WRONG_CHANNEL_CAPTION, MB_ICONERROR);
        return false;
    }
    if (channel < 0 && channel != -2)
        return false;

    const Qor::String text = DoseCommentText(doseText, runLabel);
    if (!sampling && channel != -2 && !IsChannelUsable(channel)) {
        if (report)
            ShowModuleMessage(IDS_WRONG_CHANNEL, IDS_WRONG_CHANNEL_CAPTION, MB_ICONERROR);
        return false;
    }

    const Qor::Bitset channels = ChannelBits(channel);

    if (sampling && !keepSelection && dataAccess) {
        LONG n = 0;
        dataAccess->GetSampleCount(0, selection[0].record, &n);
        selection[0] = selection[1] = RecordPosition(n - 1, selection[0].record);
    }

    unsigned count = 0;
    if (ScanCommentsInRange(channel, text, count, ScanFind, Qor::String(), true, selection[0],
                            RecordPosition(selection[0].sample + 1, selection[0].record))) {
        if (report)
            ShowModuleMessage(IDS_ALREADY_COMMENTED, IDS_ALREADY_COMMENTED_CAPTION, MB_ICONERROR);
        return false;
    }
    const unsigned commentClass = MsgIdClass<&GUID_BE34F202, 0>::GetId();
    if (!WriteDoseComment(selection[0], channels, text, commentClass))
        return false;

    TableViewElem* cell = tableData->GetCell(row, column);
    cell->channel = channel;
    cell->windowStart = selection[0];
    cell->windowEnd = selection[1];
    cell->doseMark = selection[0];
    cell->marked = 1;
    MarkStreamDirty();
    return true;
}

void Document::MarkStreamDirty() {
    // Every change is reported, also after a load: the host must learn that the document changed.
    IHostDocument* host = QueryFace<IHostDocument>(trazelDocument);
    if (!host)
        return;
    IQorString* text = nullptr;
    host->StreamChanged(hostFrame, 0, static_cast<IPersistStream*>(settings), 0, 0, &text);
    if (text)
        text->Release();
    host->Release();
}

bool Document::IsDoseMarked(int row, int column) {
    TableViewElem* cell = tableData ? tableData->GetCell(row, column) : nullptr;
    return cell && cell->marked;
}

bool Document::HasCellResponse(int row, int column) {
    TableViewElem* cell = tableData ? tableData->GetCell(row, column) : nullptr;
    return cell && cell->hasResponse;
}

void Document::ClearDoseMark(int row, int column) {
    TableViewElem* cell = tableData ? tableData->GetCell(row, column) : nullptr;
    if (!cell)
        return;
    cell->marked = 0;
    cell->text = Qor::String();
    cell->value = 0.0;
    cell->doseMark = RecordPosition(0, 0);
}

void Document::SetCellHasResponse(int row, int column, bool has) {
    TableViewElem* cell = tableData ? tableData->GetCell(row, column) : nullptr;
    if (!cell)
        return;
    cell->hasResponse = has ? 1 : 0;
    if (has)
        return;
    cell->result = 0.0;
    cell->windowStart = RecordPosition(0, 0);
    cell->windowEnd = RecordPosition(0, 0);
    RefreshAllViews();
}

} // namespace Tirova
