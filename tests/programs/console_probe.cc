// A small program that drives the console on its own, for end-to-end tests:
// it opens the console, clears the screen and answers replies until an empty
// one. Replies that are commands:
//   lines N     N lines "line 1".."line N"
//   number N    "Error irrecuperable, código " and the number line of N
//   text X      ShowText of X
//   run CMD     CMD through /bin/sh between ReleaseConsole and ReclaimConsole
//   fail        the untrapped-error report, the key prompt, CloseConsole
//   crash       an exception that nothing catches (std::terminate)
// Anything else is shown back as "<reply>". An empty reply ends the run
// normally; a break gives the key prompt; an end signal ends by the signal.
#include <cstdlib>
#include <memory>
#include <string>

#include "base/console.h"
#include "base/errors.h"
#include "base/run_exceptions.h"
#include "host/posix/console_factory.h"
#include "host/posix/end_signals.h"

namespace {

int run(base::Console& console) {
  try {
    console.open_console();
    console.clear_screen();
    for (;;) {
      const std::string reply = console.ask_reply("Ruta ficheros comprimidos [unidad:\\ruta]: ");
      if (reply.empty()) break;
      if (reply.rfind("lines ", 0) == 0) {
        const int n = std::atoi(reply.c_str() + 6);
        for (int i = 1; i <= n; ++i) console.show_line("line " + std::to_string(i));
      } else if (reply.rfind("number ", 0) == 0) {
        console.show_text("Error irrecuperable, c\xA2" "digo ");
        console.show_number_line(static_cast<std::int16_t>(std::atoi(reply.c_str() + 7)));
      } else if (reply.rfind("text ", 0) == 0) {
        console.show_text(reply.substr(5));
      } else if (reply.rfind("run ", 0) == 0) {
        console.release_console();
        const int ignored = std::system(reply.substr(4).c_str());
        (void)ignored;
        console.reclaim_console();
      } else if (reply == "crash") {
        throw 1;
      } else if (reply == "fail") {
        console.write_report("\r\nDisk full in line 0 of module ROTULX10 at address 0000:0000\r\n");
        console.key_prompt();
        console.close_console();
        return 0;
      } else {
        console.show_line("<" + reply + ">");
      }
    }
    console.show_line("fin");
    console.close_console();
    return 0;
  } catch (const base::BreakTyped&) {
    console.key_prompt();
    console.close_console();
    return 0;
  } catch (const base::RaisedError& e) {
    console.write_report("\r\n" + std::string(base::error_text(e.code())) + "\r\n");
    console.key_prompt();
    console.close_console();
    return 0;
  } catch (const base::EndSignal& e) {
    console.close_console();
    host::die_by_signal(e.signal);
  }
}

}  // namespace

int main() {
  std::unique_ptr<base::Console> console = host::make_console();
  host::install_end_signal_handlers();
  return run(*console);
}
