#pragma once

// Tells every validator of the desktop session to end, because their files are about to be
// replaced: sends the update-ready signal on the session bus and waits until the bus has taken
// it, so that nothing is downloaded before the validators could hear it. Without a session bus
// nothing is sent; the caller goes on all the same.
void broadcastUpdateReady();
