// One program answering to three names: "pkunzip ARCHIVE NAME...",
// "unrar x ARCHIVE NAME..." and "arj e ARCHIVE NAME...". Each NAME is the
// member whose last path part equals it ignoring the case of A-Z (a member at
// the top level winning over one in a folder), written into the current
// directory under NAME as given: a regular file, fresh, written only once the
// member has been read whole and checked, at most 1 MiB. Before that, every
// file of that name in any letter case goes, so that a failure leaves none.
// Each name reads its own format, from the archive's own signature. Nothing
// is ever asked. Exit status 0 only when every NAME was extracted; 3 when
// one could not be written for a reason of the host; 2 for a wrong call.
// Started by Rotulix with the arguments of the serving mode, it runs the
// calls Rotulix sends it instead (serve.h).
#include <string>
#include <vector>

#include "call.h"
#include "serve.h"

int main(int argc, char** argv) {
  if (const extract::ServeStart serving = extract::serving_start(argc, argv); serving.socket >= 0) {
    return extract::serve(serving);
  }
  extract::set_up_process();
  return extract::run_call(std::vector<std::string>(argv, argv + argc));
}
