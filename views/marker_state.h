// The dialogs' error markers: their picture (error or warning) and clearing them.
#pragma once

#include "base/qor_string.h"
#include "controls/error_provider.h"

namespace Tirova {

inline void SetMarkerToError(QorControls::ErrorProvider& marker) {
    marker.Style = (marker.Style | QorControls::ErrorProvider::ErrorImage) &
                   ~(QorControls::ErrorProvider::WarningImage | QorControls::ErrorProvider::InformationImage);
    marker.Invalidate();
}

inline void SetMarkerToWarning(QorControls::ErrorProvider& marker) {
    marker.Style = (marker.Style | QorControls::ErrorProvider::WarningImage) &
                   ~(QorControls::ErrorProvider::ErrorImage | QorControls::ErrorProvider::InformationImage);
    marker.Invalidate();
}

inline void ClearMarker(QorControls::ErrorProvider& marker) { marker.SetError(false, Qor::String(), Qor::String()); }

} // namespace Tirova
