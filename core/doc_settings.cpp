// Tirova::DocSettings: defaults and comparison.
#include "core/doc_settings.h"

#include <cmath>

#include "core/module_texts.h"

namespace Tirova {

DocSettings::DocSettings() : methodName(ModuleText(IDS_CALC_AVERAGE)) { shownRuns.Set(0); }

bool DocSettings::operator==(const DocSettings& o) const {
    auto close = [](double a, double b) { return std::fabs(a - b) < 1e-15; };
    for (int i = 0; i < 8; ++i)
        if (!(axisRanges[i] == o.axisRanges[i]))
            return false;
    return autoAnalyzeChannel == o.autoAnalyzeChannel && autoAnalyzeIndex == o.autoAnalyzeIndex && text == o.text &&
           close(autoAnalyzeStart, o.autoAnalyzeStart) && close(autoAnalyzeStop, o.autoAnalyzeStop) &&
           method == o.method && methodName == o.methodName && gridStyleFlag == o.gridStyleFlag &&
           scientific == o.scientific && perDoseBaseline == o.perDoseBaseline &&
           significantFigures == o.significantFigures && advanceAfterAdd == o.advanceAfterAdd &&
           convertSearchChannel == o.convertSearchChannel && convertOutputChannel == o.convertOutputChannel &&
           shownRuns == o.shownRuns && bottomToZero == o.bottomToZero && normalize == o.normalize &&
           fixHillSlope == o.fixHillSlope && showLegend == o.showLegend && currentRow == o.currentRow &&
           currentColumn == o.currentColumn && axisRangesLoaded == o.axisRangesLoaded;
}

} // namespace Tirova
