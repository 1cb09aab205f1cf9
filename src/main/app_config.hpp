// The application's identity, shown in the window and carried by the embedded page.
#pragma once

namespace tarnwick::main::config {

inline constexpr const char* product_name = "Tarnwick";
inline constexpr const char* version = "2.6.0";
inline constexpr const char* identifier = "org.tarnwick.app";
inline constexpr const char* description = "Portable invoicing app";
inline constexpr const char* package_name = "tarnwick";

inline constexpr int window_width = 1320;
inline constexpr int window_height = 900;
inline constexpr int window_min_width = 820;
inline constexpr int window_min_height = 600;

}  // namespace tarnwick::main::config
