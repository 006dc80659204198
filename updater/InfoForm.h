#pragma once

#include "uWebUpdate.h"

#include <QDialog>

class QCheckBox;
class QTextBrowser;

// The update engine's information window: the information page, OK, Cancel, and a check box
// the caller presets. The updater itself never shows it.
class TInfoForm : public QDialog, public TInfoWindow {
    Q_OBJECT

public:
    explicit TInfoForm(QWidget* parent = nullptr);

    bool Execute(const QStringList& page, bool& CheckForUpdate) override;

    QTextBrowser* Page;
    QCheckBox* CheckBoxCheckForUpdate;
};
