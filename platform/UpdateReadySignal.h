#pragma once

#include <QObject>
#include <functional>
#include <memory>

// The signal by which the updater tells every validator of the desktop session to end, because
// it is about to replace the program's files. It carries nothing, and a validator accepts it
// whoever sends it. Linux: the D-Bus signal WM_TAMPILEUR_UPDATE_READY of the object
// /com/astrelin/Tampileur, interface com.astrelin.Tampileur, on the session bus. Windows: the
// registered window message "WM_TAMPILEUR_UPDATE_READY" posted to every top-level window of the
// desktop (HWND_BROADCAST).

// Sends the signal and returns once every validator could hear it (Linux: the bus has taken
// it). Without a session bus nothing is sent; the caller goes on all the same.
void broadcastUpdateReady();

// Calls `received` from the calling thread's event loop each time the signal arrives, for as
// long as the returned object lives. Without a session bus nothing ever arrives.
std::unique_ptr<QObject> listenForUpdateReady(std::function<void()> received);
