#include "app/zip_log_window.h"

#include "catalogue/zip_log_messages.h"
#include "platform/desktop_runtime.h"

ZipLogWindow::ZipLogWindow(Catalogue& catalogue, FileSystem& files, DesktopRuntime& runtime)
    : zipLog_(catalogue, files), runtime_(runtime) {}

bool ZipLogWindow::LoadZipLog() {
    const LoadOutcome outcome = zipLog_.LoadZipLog();
    Show(outcome.notices);
    return outcome.read;
}

bool ZipLogWindow::SaveZipLog() {
    const SaveOutcome outcome = zipLog_.SaveZipLog();
    Show(outcome.notices);
    return outcome.tookInOutsideChange;
}

bool ZipLogWindow::ReadAgainIfChangedOutside() {
    const ReloadOutcome outcome = zipLog_.ReadAgainIfChangedOutside();
    Show(outcome.notices);
    return outcome.changed;
}

bool ZipLogWindow::MayEndProgram() {
    const CloseOutcome outcome = zipLog_.SaveBeforeEnd();
    Show(outcome.notices);
    return !outcome.refusal || runtime_.AskYesOrNo(ZipLogMessages::CloseAnyway(*outcome.refusal));
}

void ZipLogWindow::Show(const ZipLogNotices& notices) {
    for (const ZipLogNotice::Any& notice : notices) {
        runtime_.ShowMessage(ZipLogMessages::Told(notice));
    }
}
