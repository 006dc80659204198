#pragma once

#include <QWidget>

// The validator's main window.
class TFormMain : public QWidget {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
};
