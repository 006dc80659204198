#include "uFormMain.h"

TFormMain::TFormMain(QWidget* parent)
    : QWidget(parent) {}
