/*
 * Hands each step to the zip log, shows the notices of its outcome in their order, then reduces
 * that outcome to a yes or no for the caller.
 */
#include "app/zip_log_window.h"

#include "catalogue/zip_log_messages.h"
#include "platform/desktop_runtime.h"

ZipLogWindow::ZipLogWindow(Catalogue& catalogue, FileSystem& files, DesktopRuntime& runtime)
    : zipLog_(catalogue, files), runtime_(runtime) {}

template <typename Outcome> Outcome ZipLogWindow::Shown(Outcome outcome) {
    for (const ZipLogNotice::Any& notice : outcome.notices) {
        runtime_.ShowMessage(ZipLogMessages::Told(notice));
    }
    return outcome;
}

bool ZipLogWindow::LoadZipLog() {
    return Shown(zipLog_.LoadZipLog()).read;
}

bool ZipLogWindow::SaveZipLog() {
    return Shown(zipLog_.SaveZipLog()).tookInOutsideChange;
}

bool ZipLogWindow::ReadAgainIfChangedOutside() {
    return Shown(zipLog_.ReadAgainIfChangedOutside()).changed;
}

bool ZipLogWindow::MayEndProgram() {
    const CloseOutcome outcome = Shown(zipLog_.SaveBeforeEnd());
    // Without a refusal the || stops here and no question is asked; with one, the user's answer
    // decides.
    return !outcome.refusal || runtime_.AskYesOrNo(ZipLogMessages::CloseAnyway(*outcome.refusal));
}
