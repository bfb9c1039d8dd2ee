// Window message numbers the frame understands; private messages are
// WM_USER + n, as the installer's windows expect.
#pragma once

#include <cstdint>

namespace uikit {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr unsigned WM_TIMER = 0x0113;
inline constexpr unsigned WM_USER = 0x0400;

inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_RESTORE = 0xF120;

// Modal results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

}  // namespace uikit
