#pragma once

class QWidget;

// Leaves the caption of a top-level window empty on the window system. Qt gives a window whose
// title is empty the application's name as its caption; on X the two caption properties
// (_NET_WM_NAME and WM_NAME) are written empty again here, on Windows the window's text. Call it
// once the window exists on the window system, before it is mapped (from its show event); on
// other platforms of Qt (offscreen, Wayland) it does nothing.
void clearWindowCaption(QWidget* window);
