#pragma once

#include <QString>

// The calling thread's stack as the platform can tell it, innermost frame first, frames
// separated by " | "; empty when the platform cannot tell.
QString currentStackTrace();
