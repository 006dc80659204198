#pragma once

// The signal by which the updater tells every validator of the desktop session to end, because
// it is about to replace the program's files: a D-Bus signal on the session bus, no arguments.
// The validator accepts it whoever sends it.
namespace UpdateReadySignal {

inline constexpr char kPath[] = "/com/astrelin/Tampileur";
inline constexpr char kInterface[] = "com.astrelin.Tampileur";
inline constexpr char kMember[] = "WM_TAMPILEUR_UPDATE_READY";

} // namespace UpdateReadySignal
