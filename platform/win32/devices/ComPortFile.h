#pragma once

#include "platform/win32/Handle.h"

#include <QString>

// Opens the COM port `name` ("COM5") for reading and writing, through the device namespace
// ("\\.\COM5", which also reaches COM10 and above), for this program alone: Windows keeps a port
// to the program that opened it. Invalid on failure, GetLastError() telling why.
Handle openComPort(const QString& name);
