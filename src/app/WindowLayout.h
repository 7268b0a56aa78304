#pragma once
// Small layout helpers shared by the main windows.

#include <initializer_list>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace tobrane::app {

// The widgets side by side, close together like the words of one sentence; with trailing
// stretch when they should not grow.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool trailingStretch);
// "功能：" and the function switch on the left, the about button on the right.
QHBoxLayout* TopRow(QLabel* label, QWidget* function, QWidget* about);
// The progress label across the window, the run button on the right.
QHBoxLayout* BottomRow(QLabel* step, QWidget* run);
// Tab moves through the widgets in this order (the order they are read in, top to bottom).
void TabChain(std::initializer_list<QWidget*> widgets);
// A text box wide enough for the given number of digits.
void FitDigits(QLineEdit* box, int digits);

}  // namespace tobrane::app
