#pragma once

#include "ClickableLabel.h"
#include "common/platform/UrlOpener.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace tobrane::app {

// Title, version and the two links; modal over every window of the program.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(QWidget* owner, platform::UrlOpener& urls);

    QLabel* Image1;
    QLabel* lblVersion;
    ClickableLabel* lblPage;
    ClickableLabel* Label1;
    QPushButton* CmdOK;

    void lblPage_Click();
    void Label1_Click();
    void CmdOK_Click();

private:
    void Form_Load();
    platform::UrlOpener& urls_;
};

}  // namespace tobrane::app
