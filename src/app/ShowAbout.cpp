/*
 * Offers the about box in a blocking and a non-blocking form; in the second, urls must outlive the
 * open dialog.
 */
#include "ShowAbout.h"

#include "frmAbout.h"

namespace tobrane::MdlPublic {

void ShowAbout(QWidget* owner, platform::UrlOpener& urls) {
    app::frmAbout about(owner, urls);
    about.exec();
}

void OpenAbout(QWidget* owner, platform::UrlOpener& urls) {
    auto* about = new app::frmAbout(owner, urls);
    // No caller keeps the pointer, so the dialog deletes itself once closed.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

}  // namespace tobrane::MdlPublic
