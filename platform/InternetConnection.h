#pragma once

// Whether the operating system sees a connection to a network beyond this machine. The answer
// says nothing about whether any given server can be reached. Never fails: a system call that
// fails reads as "no connection".
bool hasInternetConnection() noexcept;
