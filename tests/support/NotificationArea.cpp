/*
 * Starts a panel or tray program on the test's display, waits until it can take icons, and clicks
 * the icon it shows. The constructor sets up the environment, starts the program, polls ready()
 * and then records the width of the still empty area. clickTheIcon() compares the current width
 * with that one to tell whether an icon is there, so no icon may be showing while the constructor
 * runs. The window is looked up afresh each time it is needed.
 */
#include "tests/support/NotificationArea.h"

#include "tests/support/XDisplay.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// One panel at the top-left corner, as narrow as its contents, holding the notification area
// alone.
constexpr char kPanelLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="1"/>
      <property name="length-adjust" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

// The folder and file name are where xfconf looks for the xfce4-panel channel below
// XDG_CONFIG_HOME. The size compared leaves out the array's terminating null, which write() does
// not send either; a shorter write counts as a failure.
void writePanelLayout(const QString& configHome) {
    const QString folder = configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
    QFile file(folder + QStringLiteral("/xfce4-panel.xml"));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(kPanelLayout) != qint64(sizeof kPanelLayout - 1))
        throw std::runtime_error("the panel's layout cannot be written");
}

// The status-notifier host that the panel registers once it can show items.
bool statusNotifierHostRegistered(const QString& busAddress) {
    // While nothing owns the watcher's name on the bus, dbus-send exits with an error. That reads
    // as "not registered yet", as a timeout does, so ready() can simply ask again.
    QProcess query;
    query.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--bus=") + busAddress, QStringLiteral("--print-reply"),
                 QStringLiteral("--dest=org.kde.StatusNotifierWatcher"),
                 QStringLiteral("/StatusNotifierWatcher"),
                 QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                 QStringLiteral("string:org.kde.StatusNotifierWatcher"),
                 QStringLiteral("string:IsStatusNotifierHostRegistered")});
    return query.waitForFinished(XDisplay::kWaitMs) && query.exitCode() == 0 &&
           query.readAllStandardOutput().contains("boolean true");
}

} // namespace

const char* NotificationArea::programName(Kind kind) {
    return kind == Kind::StatusNotifier ? "xfce4-panel" : "trayer";
}

NotificationArea::NotificationArea(Kind kind, const QString& busAddress, const QString& configHome)
    : kind_(kind)
    , busAddress_(busAddress) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only these two variables are replaced; the rest, DISPLAY included, comes from the test's own
    // environment.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    if (kind == Kind::StatusNotifier) {
        // The layout must be in place before the panel starts and asks for its settings.
        writePanelLayout(configHome);
        // Without this option the panel waits at its start for a window manager.
        process_.start(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")});
    } else {
        // The requested width type makes the strip as wide as its icons need. clickTheIcon()
        // depends on that, since a strip of fixed width would never grow past emptyWidth_.
        process_.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("left"), QStringLiteral("--widthtype"),
                        QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32"),
                        QStringLiteral("--expand"), QStringLiteral("false"),
                        QStringLiteral("--SetDockType"), QStringLiteral("true")});
    }
    if (!process_.waitForStarted(XDisplay::kWaitMs) ||
        !XDisplay::waitFor([this] { return ready(); }))
        throw std::runtime_error(std::string(programName(kind)) + " did not start");
    emptyWidth_ = XDisplay::geometry(window()).width();
}

NotificationArea::~NotificationArea() {
    // Asks the program to end first, and kills it only when it has not done so in time.
    process_.terminate();
    if (!process_.waitForFinished(XDisplay::kWaitMs)) {
        process_.kill();
        process_.waitForFinished(XDisplay::kWaitMs);
    }
}

// Gives an empty string while the program has no visible window; ready() and clickTheIcon() both
// take that as "not yet".
QString NotificationArea::window() const {
    const QStringList windows = XDisplay::visibleWindows(
        process_.processId(),
        kind_ == Kind::StatusNotifier ? QStringLiteral("xfce4-panel") : QStringLiteral("trayer"));
    return windows.isEmpty() ? QString() : windows.first();
}

bool NotificationArea::ready() const {
    if (window().isEmpty())
        return false;
    // The panel must also have told the bus that it shows status-notifier items: programs look
    // for that when they put up their icon.
    return kind_ == Kind::XEmbed || statusNotifierHostRegistered(busAddress_);
}

bool NotificationArea::clickTheIcon() {
    const QString area = window();
    if (area.isEmpty())
        return false;
    const QRect shown = XDisplay::geometry(area);
    // An area no wider than when it was empty has drawn no icon yet, so nothing is clicked and the
    // caller may try again. For example, with an empty width of 1, an area of 33 by 32 at (0, 0)
    // is clicked at (16, 15).
    if (shown.width() <= emptyWidth_)
        return false;
    XDisplay::clickAt(shown.center());
    return true;
}
