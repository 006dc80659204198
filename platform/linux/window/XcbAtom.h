#pragma once

#include <xcb/xcb.h>

// The atom of `name` on the connection's server, XCB_ATOM_NONE when the server gives none.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
