// QorControls::BitmapWindow: a bitmap in a dialog's static control, with the colour of its top-left pixel left
// out so the dialog's face shows through. The Settings Warning dialog shows the invalid-settings mark with it.
#pragma once

#include <owl/gdiobjec.h>
#include <owl/static.h>

#include <memory>

namespace QorControls {

class BitmapWindow : public owl::TStatic {
public:
    static constexpr int ControlId = 1166;

    // Over control 1166 of the dialog; the window owns the bitmap (none: an empty face).
    BitmapWindow(owl::TWindow* parentDialog, owl::TBitmap* bitmap);
    ~BitmapWindow() override;

    void SetupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

private:
    std::unique_ptr<owl::TBitmap> Bitmap;
    owl::TRect DrawRect;

    DECLARE_RESPONSE_TABLE(BitmapWindow);
};

} // namespace QorControls
