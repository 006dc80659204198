#pragma once

#include <QProcess>
#include <QString>

// A real notification area on the test's X display, as a desktop has one, on the session bus
// at `busAddress`: xfce4-panel, whose notification area hosts the status-notifier items of
// D-Bus as Xfce, KDE Plasma, LXQt and Cinnamon do (and the older XEmbed icons), or trayer, which
// hosts XEmbed icons only. The constructor returns once programs that start from then on find
// the area; the area ends with the object. Either area is a window of its own at the top-left
// corner of the screen, sized to the icons it shows.
class NotificationArea {
public:
    enum class Kind { StatusNotifier, XEmbed };

    // `configHome` is the XDG_CONFIG_HOME of the session bus's own programs, where the panel's
    // settings service reads the panel's layout.
    NotificationArea(Kind kind, const QString& busAddress, const QString& configHome);
    ~NotificationArea();
    NotificationArea(const NotificationArea&) = delete;
    NotificationArea& operator=(const NotificationArea&) = delete;

    // Clicks the middle of the area, where the one icon shown is; true when the area showed
    // an icon to click. Icons come and go as their programs ask, and the area may take a
    // moment to draw one.
    bool clickTheIcon();

    // The name of the area's program, for test names.
    static const char* programName(Kind kind);

private:
    QString window() const;
    bool ready() const;

    Kind kind_;
    QString busAddress_;
    QProcess process_;
    // The width of the area without any icon.
    int emptyWidth_ = 0;
};
