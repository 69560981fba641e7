// The messages between Rotulix and its resident extractor, over a socket
// pair of SOCK_SEQPACKET sockets (one message a datagram, in order). The
// extractor says it is ready once, at its start; then each request carries
// the call's argument vector, the current directory as an open descriptor
// and, when it differs from the last one sent, the environment; each answer
// carries the call's exit status. The extractor's serving mode and
// Rotulix's side share this codec.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The arguments that start our extractor serving: argv[1], then the
// descriptor numbers of the socket and of the shared page as argv[2] and
// argv[3]. No call of the extractor takes them.
inline constexpr std::string_view kServeArgument = "--rotulix-resident-socket";

// A page both sides map (a memory file handed over at the start): the
// extractor counts there each request it has taken, before it acts on it,
// so that a death before the request was taken (nothing done, the call can
// still start afresh) is told from a death during the call.
struct SharedPage {
  std::atomic<std::uint64_t> taken;
};
inline constexpr std::size_t kSharedPageSize = 4096;

// The largest message either side sends; a request that would not fit is
// run by a fresh process instead.
inline constexpr std::size_t kMaxMessage = 192 * 1024;

struct ExtractorRequest {
  std::vector<std::string> args;
  bool has_environment = false;
  std::vector<std::string> environment;
};

enum class AnswerKind : std::uint32_t {
  kReady = 1,    // the extractor has started and serves
  kRan = 2,      // the call ran; status is its exit status
  kRefused = 3,  // the call was not run (it could not be made as a fresh start)
};

struct ExtractorAnswer {
  AnswerKind kind = AnswerKind::kRefused;
  int status = 0;
};

std::string encode_request(const ExtractorRequest& request);
bool decode_request(std::string_view bytes, ExtractorRequest& out);
std::string encode_answer(const ExtractorAnswer& answer);
bool decode_answer(std::string_view bytes, ExtractorAnswer& out);

// Sends one message, with `fd` passed along when it is not -1; 0 or errno.
// Never raises SIGPIPE.
int send_message(int socket, std::string_view bytes, int fd);

// Receives one message into `buffer` (grown once to hold the largest),
// its bytes in `bytes`, and the descriptor that came with it (close-on-exec)
// into `fd`, -1 when none did. 1: a message; 0: the other end is closed;
// -1: errno says why (EMSGSIZE for a message cut short).
int receive_message(int socket, std::vector<char>& buffer, std::string_view& bytes, int& fd, bool wait);

}  // namespace host
