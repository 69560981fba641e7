// The extractor's serving mode, which only Rotulix uses: started once for a
// whole run, it runs one call after another, each as a fresh start of the
// program would run it, the calls coming over a socket (see
// host/posix/extractor_protocol.h).
#pragma once

namespace extract {

// What the serving mode is started with.
struct ServeStart {
  int socket = -1;  // a SOCK_SEQPACKET socket
  int page = -1;    // the memory file of the shared page
};

// The serving mode's descriptors when argv asks for it ("--rotulix-resident-
// socket N M"), else socket -1: an ordinary call.
ServeStart serving_start(int argc, char** argv);

// Serves calls until Rotulix closes its end of the socket; the exit status.
int serve(ServeStart start);

}  // namespace extract
