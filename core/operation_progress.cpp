// OperationProgress.
#include "core/operation_progress.h"

#include <string>

#include "core/module_texts.h"
#include "host/show_comment_msg.h"

namespace Tirova {

OperationProgress::OperationProgress(const Qor::String& title, int& lastPercent)
    : progress_(CreateHostProgress(title, Qor::String(), Qor::String())), lastPercent_(lastPercent) {}

OperationProgress::~OperationProgress() {
    if (progress_)
        progress_->Release();
}

bool OperationProgress::Step(unsigned done, unsigned count) {
    if (!progress_)
        return false;
    const int percent = count ? int(double(done) * 100.0 / double(count)) : 100;
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        const Qor::String text(std::to_wstring(percent) + L" %");
        progress_->SetText(text.GetIQorString());
        progress_->SetButtonText(0, ModuleText(IDS_PROGRESS_STOP).GetIQorString());
    }
    return progress_->SetPosition(percent) != 0;
}

void OperationProgress::Finish() {
    if (progress_)
        progress_->SetPosition(100);
}

} // namespace Tirova
