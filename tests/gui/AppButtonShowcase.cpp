// A plain main window with the caption-bar button attached as the validator attaches it, for
// looking at the button under a real window manager (tests/gui/appbutton_screenshot.sh).
#include "app/uAppButton.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget main;
    main.setWindowTitle(QStringLiteral("Tampileur"));
    main.setGeometry(120, 100, 460, 280);
    auto* layout = new QVBoxLayout(&main);
    auto* label = new QLabel(QStringLiteral("Scannez votre ticket"), &main);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);

    QMenu menu;
    menu.addAction(QStringLiteral("&Aide"));
    menu.addAction(QStringLiteral("A &propos"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Vérifier les mises à jour"));
    menu.addSeparator();
    QAction* test = menu.addAction(QStringLiteral("&Tester la connexion Internet"));
    menu.setDefaultAction(test);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Quitter"), &application, &QApplication::quit);

    auto* button = new TAppButton(&main);
    button->setDropDownMenu(&menu);
    button->setCaption(QStringLiteral("Tampileur"));
    button->setColor(7621411);
    main.show();
    return application.exec();
}
