// Tirova::ConvertCommentsDlg: the dialog of the "Convert Comments" command. It lists the comments of the Trazel
// View selection on the search channel and, beside each, the dose comment it will become ("QZ: <dose> <run
// label>") or "<Not converted>"; the user picks rows and types or accepts their dose and run label. Convert stores
// the channels in the document's settings record and hands both lists to the document, whose worker writes the
// dose comments.
#pragma once

#include <vector>

#include <owl/edit.h>

#include "controls/dialog_base.h"
#include "core/doc_settings.h"
#include "core/dose_comment_ref.h"

namespace owl {
class TButton;
class TComboBox;
class TListBox;
class TStatic;
} // namespace owl
namespace QorControls {
class TBmpTxtButton;
}

namespace Tirova {

class Document;

// An edit over a dialog's control, with a text limit of 255 characters.
class StringEdit : public owl::TEdit {
public:
    StringEdit(owl::TWindow* parent, int resourceId) : owl::TEdit(parent, resourceId, 255) {}
};

class ConvertCommentsDlg : public Qor::DialogBase {
public:
    ConvertCommentsDlg(owl::TWindow* parent, owl::TResId resId, Document* document, DocSettings* settings);
    ~ConvertCommentsDlg() override;

    bool EvInitDialog(HWND focus) override;
    void SetupWindow() override;
    bool CanClose() override;

    // For the tests.
    const DocSettings& WorkingCopy() const { return Copy; }
    const std::vector<DoseCommentRef>& SourceList() const { return Sources; }
    const std::vector<DoseCommentRef>& ConversionList() const { return Conversions; }
    bool Changed() const { return ChangedFlag; }

protected:
    void EvSearchChannelSelChange();
    void EvRunLabelChange();
    void EvDoseChange();
    void CmAdd();
    void CmRemove();
    void EvUnconvertedSelChange();
    void EvConvertedSelChange();
    void ShowHelp();
    void EvHelp(const HELPINFO&);

private:
    bool WriteControls(DocSettings& s);
    void FillCommentLists();
    // The text of the two fields converting every selected row (the run label field's change takes each row's
    // dose out of its own comment when several rows are selected).
    void ConvertSelectedRows(bool fromRunLabel);
    // Conversion i becomes the text, in its list row too, which stays selected.
    void ConvertRow(int i, const Qor::String& text);
    // "QZ: <dose> <run label>", with the dose as the table stores it when a row of the table has that dose.
    Qor::String DoseCommentTextOf(Qor::String doseText, const Qor::String& runLabel);
    // Search list: item 0 is the comments made on all channels (-1), item k + 1 channel k, no item -2.
    int SearchChannel() const;
    void SelectSearchChannel(int channel);
    void RememberEdit();

    Document* Doc;
    DocSettings* Settings; // the document's record, written on Convert
    DocSettings Copy;
    std::vector<DoseCommentRef> Sources;
    std::vector<DoseCommentRef> Conversions;
    bool Ready = false;
    bool ChangedFlag = false;
    int LastEditIndex = -1;
    QorControls::TBmpTxtButton* Help;
    owl::TComboBox* SearchList;
    owl::TStatic* OutputPlace;
    owl::TComboBox* OutputList;
    StringEdit* RunLabelField;
    StringEdit* DoseField;
    owl::TButton* AddButton;
    owl::TButton* RemoveButton;
    owl::TListBox* SourceBox;
    owl::TListBox* ConvertedBox;

    DECLARE_RESPONSE_TABLE(ConvertCommentsDlg);
};

} // namespace Tirova
