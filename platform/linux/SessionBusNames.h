#pragma once

// The validator's names on the session bus: the update-ready signal and the running copy's
// method share the program's object and interface.
namespace SessionBusNames {

inline constexpr char kService[] = "com.astrelin.Tampileur";
inline constexpr char kPath[] = "/com/astrelin/Tampileur";
inline constexpr char kInterface[] = "com.astrelin.Tampileur";
inline constexpr char kUpdateReady[] = "WM_TAMPILEUR_UPDATE_READY";

} // namespace SessionBusNames
