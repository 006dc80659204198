#pragma once

#include "validation/workflow/ValidationDisplay.h"

#include <QWidget>

// A panel filled with a vertical gradient from ColorBegin (top) to ColorEnd (bottom), without
// a border.
class TGradient : public QWidget {
    Q_OBJECT

public:
    explicit TGradient(QWidget* parent);

    TColor ColorBegin() const { return colorBegin_; }
    TColor ColorEnd() const { return colorEnd_; }
    void setColorBegin(TColor color);
    void setColorEnd(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor colorBegin_ = 16777215;
    TColor colorEnd_ = 16777215;
};
