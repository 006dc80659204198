#pragma once

#include <vector>
#include <windows.h>

// The security identifier of the account this process runs as (SYSTEM for a service), as its
// bytes; empty when the process's token cannot be read.
std::vector<BYTE> processAccountSid();
