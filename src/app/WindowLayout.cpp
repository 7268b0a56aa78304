/*
 * Builds the rows, tab order and box widths that the windows share. The row functions return
 * layouts without a parent, and the caller must add them to a layout of its own, which then takes
 * ownership. Sizes come from size hints and font metrics, so they follow the font in use.
 */
#include "WindowLayout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tobrane::app {

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool trailingStretch) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (QWidget* w : widgets) {
        row->addWidget(w);
    }
    if (trailingStretch) {
        row->addStretch(1);
    }
    return row;
}

QHBoxLayout* TopRow(QLabel* label, QWidget* function, QWidget* about) {
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(function);
    row->addStretch(1);
    row->addWidget(about);
    // Room beyond the hint, so a hint of 80 gives a minimum of 96.
    function->setMinimumWidth(function->sizeHint().width() + 16);
    return row;
}

QHBoxLayout* BottomRow(QLabel* step, QWidget* run) {
    auto* row = new QHBoxLayout;
    step->setMinimumWidth(0);
    // With the width hint ignored, a long progress text cannot widen the window; the label takes
    // what the button leaves.
    step->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Keeps one line of height even while the caption is empty.
    step->setMinimumHeight(step->fontMetrics().height() + 4);
    row->addWidget(step, 1);
    run->setMinimumWidth(run->sizeHint().width() + 32);
    run->setMinimumHeight(run->sizeHint().height() + 6);
    row->addWidget(run);
    return row;
}

void TabChain(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        // Links neighbours pairwise: A, B, C gives A to B, then B to C. The widgets must already
        // be in the same window.
        if (previous) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

void FitDigits(QLineEdit* box, int digits) {
    const QFontMetrics fm(box->font());
    // Measures a string of zeros in the box's own font; the extra 16 pixels leave room for frame
    // and margins.
    box->setFixedWidth(fm.horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
}

}  // namespace tobrane::app
