// Entry of the desktop program kontavista. It takes no arguments of its own
// (WebDriver passes some when it starts the test build kontavista_automated;
// they are ignored).
#include "desktop/shell/lib.hpp"

int main() { return quorvel::shell::run(); }
