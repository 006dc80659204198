#pragma once

#include "updater/engine/uWebUpdate.h"

#include <QDialog>

class QCheckBox;
class QTextBrowser;

// The update engine's information window: the information page, OK, Cancel, and a check box
// the caller presets. The updater itself never shows it.
class InfoForm : public QDialog, public InfoWindow {
    Q_OBJECT

public:
    explicit InfoForm(QWidget* parent = nullptr);

    bool execute(const QStringList& page, bool& CheckForUpdate) override;

    QTextBrowser* pageView;
    QCheckBox* checkForUpdateBox;
};
