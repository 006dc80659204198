// The validator started by its desktop entries in a Wayland session (with_wayland_compositor.sh
// --xwayland: headless Weston with its X server): it runs as an X client, where it can bring its
// window to the front and keep the caption-bar button over the window's frame.
#include "tests/support/XDisplay.h"
#include "tests/system/CounterInstallation.h"
#include "tests/system/DrivenValidator.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kInstalledProgram = QStringLiteral("/opt/astrelin/tampileur/tampileur");

// The command line of the entry's Exec key (no quoting in the project's entries), with the
// installed program replaced by the driven one built here.
QStringList execOf(const QString& entry) {
    QFile file(QStringLiteral(TAMPILEUR_PACKAGING_DIR "/") + entry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        QStringList command = line.mid(5).split(' ', Qt::SkipEmptyParts);
        command.replaceInStrings(kInstalledProgram, QStringLiteral(TAMPILEUR_DRIVEN));
        return command;
    }
    return {};
}

class DesktopEntryTest : public testing::TestWithParam<const char*>,
                         protected CounterInstallation {};

TEST_P(DesktopEntryTest, StartsTheValidatorAsAnXClientInAWaylandSession) {
    ASSERT_EQ(qgetenv("XDG_SESSION_TYPE"), "wayland");
    ASSERT_FALSE(qgetenv("WAYLAND_DISPLAY").isEmpty());
    ASSERT_FALSE(qgetenv("DISPLAY").isEmpty());
    const QStringList command = execOf(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(command.contains(QStringLiteral(TAMPILEUR_DRIVEN)))
        << command.join(' ').toStdString();

    // The session asks Qt programs for Wayland, as recent Qt does by itself in a Wayland
    // session; the entry has the last word.
    ASSERT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland");
    DrivenValidator validator(bus, command.first(), command.mid(1),
                              QProcessEnvironment::systemEnvironment(), QString());
    ASSERT_TRUE(validator.waitForLine(QStringLiteral("ready"))) << validator.errors().constData();
    validator.say("options");
    const std::optional<QString> options = validator.nextLine(QStringLiteral("options "));
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->startsWith(QStringLiteral("platform=xcb "))) << options->toStdString();
    // The caption-bar button is a window of its own, titled with its caption, placed by the
    // program over the frame.
    EXPECT_FALSE(
        XDisplay::waitForWindowTitled(validator.pid(), QStringLiteral("Tampileur")).isEmpty());
    sendUpdateReady();
    EXPECT_TRUE(validator.waitForEnd());
}

INSTANTIATE_TEST_SUITE_P(Entries, DesktopEntryTest,
                         testing::Values("tampileur.desktop", "tampileur-autostart.desktop"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "tampileur.desktop" ? "Menu"
                                                                                   : "Autostart";
                         });

} // namespace
