#include "platform/window/WindowCaption.h"

#include <QGuiApplication>
#include <QWidget>
#include <windows.h>

void clearWindowCaption(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("windows") ||
        !window->testAttribute(Qt::WA_WState_Created))
        return;
    ::SetWindowTextW(reinterpret_cast<HWND>(window->winId()), L"");
}
