#include "updater/InfoForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

InfoForm::InfoForm(QWidget* parent)
    : QDialog(parent)
    , pageView(new QTextBrowser(this))
    , checkForUpdateBox(
          new QCheckBox(QStringLiteral("Vérifier les mises à jour au démarrage"), this)) {
    setWindowTitle(QStringLiteral("Mise à jour disponible"));
    // The page comes from the network: shown, never followed.
    pageView->setOpenLinks(false);
    pageView->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageView);
    layout->addWidget(checkForUpdateBox);
    layout->addWidget(buttons);
    resize(480, 360);
}

bool InfoForm::execute(const QStringList& page, bool& CheckForUpdate) {
    pageView->setHtml(page.join(QLatin1Char('\n')));
    checkForUpdateBox->setChecked(CheckForUpdate);
    const bool accepted = exec() == QDialog::Accepted;
    CheckForUpdate = checkForUpdateBox->isChecked();
    return accepted;
}
