/*
 * Words start-up's two notices and shows each in a message box with a single button.
 */
#include "app/StartupMessages.h"

#include "validation/uUtils.h"

#include <cstdio>

void StartupMessages::showAlreadyRunning() {
    TUtils::MessageDlg(QStringLiteral("Le Tampileur est déjà lancé."), mtWarning,
                       TMsgDlgButtons{mbCancel}, {QStringLiteral("Annuler")},
                       QStringLiteral("Avertissement"));
}

void StartupMessages::showStartupFailure(const QString& reason) {
    // Written before the box opens, so a terminal or script has the reason while the box still
    // waits.
    std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
    TUtils::MessageDlg(reason, mtError, TMsgDlgButtons{mbOK}, {}, QStringLiteral("Erreur"));
}
