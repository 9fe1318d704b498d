// Tirova::AutoAnalyzeSelDlg: the dialog of the "Auto-Analyze Selection" command. The user picks the channel whose
// dose comments count and the time window after each comment; while the user edits, it shows how many dose
// comments the selection holds and marks invalid or doubtful fields. Analyze stores the choices in the document's
// settings record; the document's worker then analyses the comments.
#pragma once

#include "controls/dialog_base.h"
#include "core/doc_settings.h"

class DoubleEdit;
namespace owl {
class TComboBox;
class TStatic;
} // namespace owl
namespace QorControls {
class ErrorProvider;
class TBmpTxtButton;
} // namespace QorControls

namespace Tirova {

class Document;

class AutoAnalyzeSelDlg : public Qor::DialogBase {
public:
    // The time fields accept seconds in this range.
    static constexpr double kMinimumTime = -3600.0;
    static constexpr double kMaximumTime = 3600.0;

    AutoAnalyzeSelDlg(owl::TWindow* parent, owl::TResId resId, Document* document, DocSettings* settings);
    ~AutoAnalyzeSelDlg() override;

    bool EvInitDialog(HWND focus) override;
    void SetupWindow() override;
    bool CanClose() override;

    // For the tests.
    const DocSettings& WorkingCopy() const { return Copy; }
    const QorControls::ErrorProvider& CountMarker() const { return *CountMark; }
    const QorControls::ErrorProvider& StartMarker() const { return *StartMark; }
    const QorControls::ErrorProvider& StopMarker() const { return *StopMark; }

protected:
    void EvChannelSelChange();
    void ValidateStartTime();
    void ValidateStopTime();
    void ShowHelp();
    void EvHelp(const HELPINFO&);

private:
    bool ReadControls(DocSettings& s);
    bool WriteControls(const DocSettings& s);
    bool UpdateDoseCommentCount();
    // The channel of the list's selection: item 0 (or none) is any channel, item k + 1 channel k.
    int SelectedChannel() const;
    void SelectChannel(int channel);
    void ShowNotEnoughSamples();

    Document* Doc;
    DocSettings* Settings; // the document's record, written on Analyze
    DocSettings Copy;
    QorControls::TBmpTxtButton* Help = nullptr;
    owl::TComboBox* ChannelList = nullptr;
    owl::TStatic* ColumnText = nullptr;
    owl::TStatic* CountText = nullptr;
    DoubleEdit* StartField = nullptr;
    DoubleEdit* StopField = nullptr;
    QorControls::ErrorProvider* CountMark = nullptr;
    QorControls::ErrorProvider* StartMark = nullptr;
    QorControls::ErrorProvider* StopMark = nullptr;
    bool Ready = false;

    DECLARE_RESPONSE_TABLE(AutoAnalyzeSelDlg);
};

} // namespace Tirova
