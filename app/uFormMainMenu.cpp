// The main window's popup menu and its five commands.
#include "app/ModalWait.h"
#include "app/uFormAboutBox.h"
#include "app/uFormHelp.h"
#include "app/uFormMain.h"
#include "validation/uUtils.h"

#include <QCoreApplication>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>

void TFormMain::buildMenu() {
    JvPopupMenu1 = new QMenu(this);
    JvPopupMenu1->setObjectName(QStringLiteral("JvPopupMenu1"));
    const auto addItem = [this](const char* name, const QString& caption, const QString& picture,
                                void (TFormMain::*handler)()) {
        QAction* item = JvPopupMenu1->addAction(
            QIcon(QStringLiteral(":/pictures/menu/%1.png").arg(picture)), caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    addItem("Aide1", QStringLiteral("&Aide"), QStringLiteral("help"), &TFormMain::pmHelpClick);
    addItem("Apropos1", QStringLiteral("A &propos"), QStringLiteral("user_go"),
            &TFormMain::pmAboutClick);
    JvPopupMenu1->addSeparator();
    addItem("Vrifierlesmisesjour1", QStringLiteral("Vérifier les mises à jour"),
            QStringLiteral("brick_add"), &TFormMain::pmCheckForUpdateClick);
    JvPopupMenu1->addSeparator();
    QAction* testConnection =
        addItem("esterlaconnexionInternet1", QStringLiteral("&Tester la connexion Internet"),
                QStringLiteral("update"), &TFormMain::ppMenuTestConnectInternetClick);
    // The menu's default item, shown in bold.
    QFont bold = testConnection->font();
    bold.setBold(true);
    testConnection->setFont(bold);
    JvPopupMenu1->setDefaultAction(testConnection);
    JvPopupMenu1->addSeparator();
    addItem("Quitter1", QStringLiteral("&Quitter"), QStringLiteral("door_out"),
            &TFormMain::pmQuitClick);

    TrayIcon1->setContextMenu(JvPopupMenu1);
}

void TFormMain::pmHelpClick() {
    formHelp_ = new TFormHelp(this);
    formHelp_->show();
}

void TFormMain::pmAboutClick() {
    FFormAboutBox = new TFormAboutBox(settings_.publisherName, this);
    FFormAboutBox->ImageClose()->setVisible(true);
    FFormAboutBox->show();
}

void TFormMain::pmCheckForUpdateClick() {
    // The updater next to this program, never one found through the current folder. When it
    // cannot be started nothing is shown; it ends this program itself when it finds an update.
    QProcess::startDetached(QCoreApplication::applicationDirPath() + QStringLiteral("/updater"),
                            {});
}

void TFormMain::ppMenuTestConnectInternetClick() {
    const QStringList close{QStringLiteral("fermer")};
    if (!TUtils::IsInternetConnected()) {
        TUtils::MessageDlg(
            QStringLiteral("Le test a échoué, veuillez vérifier votre connexion internet."),
            mtError, TMsgDlgButtons{mbOK}, close, QStringLiteral("Erreur"));
        return;
    }
    TUtils::MessageDlg(QStringLiteral("Votre connexion internet fonctionne normalement."),
                       mtInformation, TMsgDlgButtons{mbOK}, close, QStringLiteral("Info"));
    // The window waits for the server and takes no input meanwhile, but the program can still
    // be told to end: the test is then abandoned and shows nothing more.
    const std::optional<bool> reachable = ModalWait::result<bool>(tasks_, [this] {
        return TUtils::TestGetUrl(settings_.serviceRootUrl, settings_.serviceCaFile,
                                  &connectionTestCancellation_);
    });
    if (!reachable)
        return;
    if (*reachable) {
        TUtils::MessageDlg(
            QStringLiteral("Nos serveurs sont joignables. Tout est opérationel pour Valider."),
            mtInformation, TMsgDlgButtons{mbOK}, close, QStringLiteral("Info"));
    } else {
        TUtils::MessageDlg(
            QStringLiteral("Impossible de joindre nos serveurs. Veuillez recommencer plus tard."),
            mtWarning, TMsgDlgButtons{mbOK}, close, QStringLiteral("Erreur"));
    }
}

void TFormMain::pmQuitClick() {
    QCoreApplication::exit(0);
}
