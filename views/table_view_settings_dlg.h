// Tirova::TableViewSettingsDlg: the Settings dialog of the Table View options (calculation method, significant
// figures, scientific notation, per-dose baseline, advance direction). It edits a copy of the document's settings
// record and assigns the copy to the record only when the user confirms valid values.
#pragma once

#include "controls/dialog_base.h"
#include "core/doc_settings.h"
#include "core/response_plugins.h"
#include "views/settings_controls.h"

namespace owl {
class TRadioButton;
class TUpDown;
} // namespace owl
namespace QorControls {
class ErrorProvider;
class TBmpTxtButton;
} // namespace QorControls

namespace Tirova {

class Document;

class TableViewSettingsDlg : public Qor::DialogBase {
public:
    TableViewSettingsDlg(owl::TWindow* parent, owl::TResId resId, Document* document, DocSettings* settings);
    ~TableViewSettingsDlg() override;

    void SetupWindow() override;
    bool CanClose() override;

    // For the tests: the working copy and the error marker of the significant figures.
    const DocSettings& WorkingCopy() const { return Copy; }
    const QorControls::ErrorProvider& FiguresMarker() const { return *Marker; }

protected:
    void EvMethodChanged();
    void EvFiguresChanged();
    void EvHelpButton();
    void EvHelp(const HELPINFO&);

private:
    void LoadControls();

    [[maybe_unused]] Document* Doc; // the document the dialog was opened for
    DocSettings* Settings; // the record written on OK
    DocSettings Copy;
    TypedComboBox<ECalcType>* MethodList;
    TwoStateCheckBox* Scientific;
    BaselineCheckbox* Baseline;
    QorControls::TBmpTxtButton* Help;
    owl::TRadioButton* Down;
    owl::TRadioButton* Across;
    SimpleIntEdit* Figures;
    owl::TUpDown* Spin;
    QorControls::ErrorProvider* Marker;
    bool SetUp = false;

    DECLARE_RESPONSE_TABLE(TableViewSettingsDlg);
};

} // namespace Tirova
