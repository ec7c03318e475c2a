// Which build of the desktop program this is. The shipped program `kontavista`
// has no WebDriver hook at all: the code is not compiled in and nothing at run
// time can switch it on. The test build `kontavista_automated` compiles the
// same sources with QUORVEL_WEBDRIVER_HOOK defined; it lets a WebDriver session
// drive the window and ends a failed start without a dialog, since nobody is
// there to close one.
#pragma once

namespace quorvel::shell {

#ifdef QUORVEL_WEBDRIVER_HOOK
inline constexpr bool kWebDriverBuild = true;
#else
inline constexpr bool kWebDriverBuild = false;
#endif

}  // namespace quorvel::shell
