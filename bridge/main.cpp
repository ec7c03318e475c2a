// draftrelay: the native messaging host that Chrome starts for the browser
// extension. One start handles one draft; `--register` and `--unregister`
// install or remove the host for the current user instead.
#include <csignal>
#include <string>
#include <string_view>

#include "bridge/io.hpp"
#include "bridge/receive.hpp"
#include "bridge/registration.hpp"

int main(int argc, char** argv) {
  using namespace quorvel::bridge;
  // A reader that has gone away must turn into a reported write failure, not
  // a silent death of the process.
  std::signal(SIGPIPE, SIG_IGN);

  // Only the first argument is looked at: Chrome passes the caller's origin
  // (and on some systems a window handle), which mean nothing here.
  const std::string_view mode = argc > 1 ? argv[1] : "";
  quorvel::Status status;
  if (mode == "--register") {
    status = register_host();
  } else if (mode == "--unregister") {
    unregister_host();
  } else {
    status = receive_draft(0, 1);
  }
  if (status) return 0;
  (void)write_all(2, status.error() + "\n");  // nothing more can be done if this fails
  return 1;
}
