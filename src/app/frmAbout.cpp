/*
 * Builds the about dialog in code, fills in the build's title and version, and sends clicks on its
 * two link labels to the UrlOpener it was given. The constructor creates the widgets, lays them
 * out, connects the signals to the handlers and calls Form_Load last. The opener is held by
 * reference and must outlive the dialog.
 */
#include "frmAbout.h"

#include "AppIcon.h"
#include "ClickableLabel.h"
#include "common/BuildConfig.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobrane::app {

namespace {

// Gives the label the look of a link only; the click itself arrives through ClickableLabel's
// signal. Text interaction is switched off so that the label does not handle the mouse for
// selection or embedded links.
void StyleAsLink(ClickableLabel* label) {
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}

}  // namespace

frmAbout::frmAbout(QWidget* owner, platform::UrlOpener& urls)
    : QDialog(owner),
      Image1(new QLabel(this)),
      lblVersion(new QLabel(this)),
      lblPage(
          new ClickableLabel(QStringLiteral("主页：") + QStringLiteral(TOBRANE_HOMEPAGE), this)),
      Label1(new ClickableLabel(QStringLiteral("技术支持：") + QStringLiteral(TOBRANE_SUPPORT_MAIL),
                                this)),
      CmdOK(new QPushButton(QStringLiteral("确定"), this)),
      urls_(urls) {
    setObjectName(QStringLiteral("frmAbout"));
    // Set before the dialog is shown, because modality does not change on a visible window. This
    // also makes the box modal when it is opened with show() instead of exec().
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Image1->setPixmap(AppIcon().pixmap(64, 64));
    Image1->setFixedSize(64, 64);
    QFont big = lblVersion->font();
    // The floating-point size keeps fractions: 9 points become 11.7.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    lblVersion->setFont(big);
    StyleAsLink(lblPage);
    StyleAsLink(Label1);
    // Enter presses this button.
    CmdOK->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblVersion);
    texts->addSpacing(8);
    texts->addWidget(lblPage);
    texts->addWidget(Label1);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it and it follows the version
    // text that Form_Load sets afterwards.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(lblPage, &ClickableLabel::clicked, this, [this] { lblPage_Click(); });
    connect(Label1, &ClickableLabel::clicked, this, [this] { Label1_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    Form_Load();
}

void frmAbout::Form_Load() {
    setWindowTitle(QStringLiteral(TOBRANE_APP_TITLE));
    setWindowIcon(AppIcon());
    lblVersion->setText(QStringLiteral(TOBRANE_APP_TITLE) + QStringLiteral(TOBRANE_VERSION_TEXT));
}

void frmAbout::lblPage_Click() {
    urls_.OpenUrl(QStringLiteral(TOBRANE_HOMEPAGE));
}

void frmAbout::Label1_Click() {
    // The mailto: scheme makes the desktop open a mail program; the label shows the address
    // without it.
    urls_.OpenUrl(QStringLiteral("mailto:") + QStringLiteral(TOBRANE_SUPPORT_MAIL));
}

void frmAbout::CmdOK_Click() {
    // Ends exec() in the blocking form; with WA_DeleteOnClose set, it also deletes the dialog.
    accept();
}

}  // namespace tobrane::app
