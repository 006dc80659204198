#include "InfoForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

TInfoForm::TInfoForm(QWidget* parent)
    : QDialog(parent)
    , Page(new QTextBrowser(this))
    , CheckBoxCheckForUpdate(
          new QCheckBox(QStringLiteral("Vérifier les mises à jour au démarrage"), this)) {
    setWindowTitle(QStringLiteral("Mise à jour disponible"));
    // The page comes from the network: shown, never followed.
    Page->setOpenLinks(false);
    Page->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Page);
    layout->addWidget(CheckBoxCheckForUpdate);
    layout->addWidget(buttons);
    resize(480, 360);
}

bool TInfoForm::Execute(const QStringList& page, bool& CheckForUpdate) {
    Page->setHtml(page.join(QLatin1Char('\n')));
    CheckBoxCheckForUpdate->setChecked(CheckForUpdate);
    const bool accepted = exec() == QDialog::Accepted;
    CheckForUpdate = CheckBoxCheckForUpdate->isChecked();
    return accepted;
}
