#include "ShowAbout.h"

#include "frmAbout.h"

namespace tobrane::MdlPublic {

void ShowAbout(QWidget* owner, platform::UrlOpener& urls) {
    app::frmAbout about(owner, urls);
    about.exec();
}

}  // namespace tobrane::MdlPublic
