// The messages between Rotulix and the resident extractor: a request or an
// answer read back is the one written, and no cut, stretched or foreign
// message is ever taken for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/posix/extractor_protocol.h"

namespace host {
namespace {

// Each message is decoded into a fresh object, so a field the decoder failed to set could not keep
// a value from the round before.
TEST(ExtractorProtocol, RequestsAndAnswersReadBackAsWritten) {
  // The explicit length of 10 keeps the NUL inside the string, which a plain literal would end at.
  // The last request has an environment that is present but empty, which must not read back as the
  // first one's absent environment.
  const std::vector<ExtractorRequest> requests = {
      {{"pkunzip", "A.ZIP", "file_id.diz"}, false, {}},
      {{"unrar", "x", std::string("a\0b\n'$(x)'", 10), "file_id.diz"}, true, {"PATH=/bin", "", "X=\xff"}},
      {{"arj"}, true, {}},
  };
  for (const ExtractorRequest& want : requests) {
    ExtractorRequest got;
    ASSERT_TRUE(decode_request(encode_request(want), got));
    EXPECT_EQ(got.args, want.args);
    EXPECT_EQ(got.has_environment, want.has_environment);
    EXPECT_EQ(got.environment, want.environment);
  }
  for (const ExtractorAnswer want : {ExtractorAnswer{AnswerKind::kReady, 0}, ExtractorAnswer{AnswerKind::kRan, 3},
                                     ExtractorAnswer{AnswerKind::kRefused, 0}, ExtractorAnswer{AnswerKind::kRan, 255}}) {
    ExtractorAnswer got;
    ASSERT_TRUE(decode_answer(encode_answer(want), got));
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.status, want.status);
  }
}

TEST(ExtractorProtocol, DamagedMessagesAreRefused) {
  const std::string request = encode_request({{"pkunzip", "A.ZIP", "file_id.diz"}, true, {"PATH=/bin"}});
  ExtractorRequest r;
  // Tries every shorter length, from no bytes to one short of the whole, so a cut inside any field
  // is covered.
  for (std::size_t cut = 0; cut < request.size(); ++cut) {
    EXPECT_FALSE(decode_request(request.substr(0, cut), r)) << "cut to " << cut;
  }
  EXPECT_FALSE(decode_request(request + "x", r)) << "a byte too many";
  std::string foreign = request;
  // Flips one bit of the first byte and leaves the length alone, so only the magic can give it
  // away.
  foreign[0] ^= 1;
  EXPECT_FALSE(decode_request(foreign, r)) << "another magic";
  // A count of strings far beyond the bytes that follow.
  std::string huge = request.substr(0, 8) + std::string("\xff\xff\xff\x7f", 4);
  // The count has to be held against the bytes left, and here none follow it.
  EXPECT_FALSE(decode_request(huge, r));
  // The encoder writes an empty argument list without complaint; refusing it is the decoder's
  // part.
  EXPECT_FALSE(decode_request(encode_request({{}, false, {}}), r)) << "no argument vector";

  const std::string answer = encode_answer({AnswerKind::kRan, 0});
  ExtractorAnswer a;
  for (std::size_t cut = 0; cut < answer.size(); ++cut) EXPECT_FALSE(decode_answer(answer.substr(0, cut), a));
  EXPECT_FALSE(decode_answer(answer + "x", a));
  EXPECT_FALSE(decode_answer(request, a)) << "a request is no answer";
  std::string unknown = answer;
  // Overwrites the kind and keeps the length and magic, so the refusal can come only from the
  // kind.
  unknown[4] = 9;
  EXPECT_FALSE(decode_answer(unknown, a)) << "an answer of no known kind";
}

}  // namespace
}  // namespace host
