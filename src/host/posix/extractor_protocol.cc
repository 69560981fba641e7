/*
 * Packs requests and answers into flat byte messages, unpacks them, and moves one message at a
 * time over a socket with at most one descriptor beside it. Numbers are 32-bit words and strings
 * are a length followed by their bytes; a leading magic word tells a request from an answer. Both
 * decoders read through Reader, which checks lengths against the bytes left, and they refuse a
 * message with bytes left over. An encoder and its decoder must change together.
 */
#include "host/posix/extractor_protocol.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace host {
namespace {

constexpr std::uint32_t kRequestMagic = 0x52585251;  // "QRXR"
constexpr std::uint32_t kAnswerMagic = 0x52585241;   // "ARXR"

// Low byte first whatever the machine's order: 0x52585251 goes out as 51 52 58 52.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The list {"ab"} becomes the words 1 and 2, then the two letters: 10 bytes. With lengths in
// front, a string may hold a zero byte.
void put_strings(std::string& out, const std::vector<std::string>& strings) {
  put_u32(out, static_cast<std::uint32_t>(strings.size()));
  for (const std::string& s : strings) {
    put_u32(out, static_cast<std::uint32_t>(s.size()));
    out += s;
  }
}

// Eats a view from its front and copies only the strings. A failed read may have consumed part of
// the view, so a decoder gives up at the first failure.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool u32(std::uint32_t& v) {
    if (bytes_.size() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)])) << (8 * i);
    bytes_.remove_prefix(4);
    return true;
  }
  bool strings(std::vector<std::string>& out) {
    std::uint32_t count = 0;
    // Each string needs at least its four length bytes, so 8 bytes left allow a count of 2 at
    // most. Checked before reserve, so that a false count cannot ask for huge memory.
    if (!u32(count) || count > bytes_.size() / 4) return false;
    out.clear();
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t size = 0;
      if (!u32(size) || size > bytes_.size()) return false;
      out.emplace_back(bytes_.substr(0, size));
      bytes_.remove_prefix(size);
    }
    return true;
  }
  bool done() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

}  // namespace

std::string encode_request(const ExtractorRequest& request) {
  std::string out;
  put_u32(out, kRequestMagic);
  put_u32(out, request.has_environment ? 1 : 0);
  put_strings(out, request.args);
  if (request.has_environment) put_strings(out, request.environment);
  return out;
}

// On false, out may already be partly overwritten. An empty argument list is refused.
bool decode_request(std::string_view bytes, ExtractorRequest& out) {
  Reader r(bytes);
  std::uint32_t magic = 0, flags = 0;
  if (!r.u32(magic) || magic != kRequestMagic || !r.u32(flags) || flags > 1) return false;
  if (!r.strings(out.args) || out.args.empty()) return false;
  out.has_environment = flags == 1;
  out.environment.clear();
  if (out.has_environment && !r.strings(out.environment)) return false;
  return r.done();
}

std::string encode_answer(const ExtractorAnswer& answer) {
  std::string out;
  put_u32(out, kAnswerMagic);
  put_u32(out, static_cast<std::uint32_t>(answer.kind));
  put_u32(out, static_cast<std::uint32_t>(answer.status));
  return out;
}

bool decode_answer(std::string_view bytes, ExtractorAnswer& out) {
  Reader r(bytes);
  std::uint32_t magic = 0, kind = 0, status = 0;
  if (!r.u32(magic) || magic != kAnswerMagic || !r.u32(kind) || !r.u32(status) || !r.done()) return false;
  if (kind < 1 || kind > 3) return false;
  out.kind = static_cast<AnswerKind>(kind);
  // A negative status survives the trip: -1 travels as 0xFFFFFFFF and comes back as -1.
  out.status = static_cast<int>(status);
  return true;
}

// The caller still owns fd afterwards; the receiver gets a descriptor of its own.
int send_message(int socket, std::string_view bytes, int fd) {
  if (bytes.size() > kMaxMessage) return EMSGSIZE;
  iovec iov{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  }
  for (;;) {
    const ssize_t n = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    return static_cast<std::size_t>(n) == bytes.size() ? 0 : EMSGSIZE;
  }
}

int receive_message(int socket, std::vector<char>& buffer, std::string_view& bytes, int& fd, bool wait) {
  fd = -1;
  bytes = {};
  // The one byte beyond the limit lets an oversized message show itself as n > kMaxMessage. The
  // view returned in bytes points into this buffer, so it lasts only until the buffer is next
  // filled or resized.
  if (buffer.size() < kMaxMessage + 1) buffer.resize(kMaxMessage + 1);
  iovec iov{buffer.data(), buffer.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  do {
    n = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int got = -1;
      std::memcpy(&got, CMSG_DATA(c) + i * sizeof(int), sizeof got);
      if (fd < 0) fd = got;
      else ::close(got);  // one descriptor a message; any other is not kept
    }
  }
  // An empty message without a descriptor would look like a closed end; the encoders make none, as
  // each writes a magic word first.
  if (n == 0 && fd < 0) return 0;
  if ((msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || static_cast<std::size_t>(n) > kMaxMessage) {
    // The caller learns only of the error, so a descriptor that came with the message must be
    // closed here or it would leak.
    if (fd >= 0) ::close(fd);
    fd = -1;
    errno = EMSGSIZE;
    return -1;
  }
  bytes = std::string_view(buffer.data(), static_cast<std::size_t>(n));
  return 1;
}

}  // namespace host
