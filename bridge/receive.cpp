/*
 * Handles one native messaging exchange: a 4-byte little-endian length, then that many bytes of
 * JSON. The message is decoded, checked and copied into a Draft with a fresh identifier and time.
 * The draft is written to the inbox, and only then is a framed reply naming the identifier sent. A
 * failure before the inbox write leaves no file and sends no reply.
 */
#include "bridge/receive.hpp"

#include <string>
#include <vector>

#include "bridge/draft_file.hpp"
#include "bridge/incoming.hpp"
#include "bridge/io.hpp"
#include "common/app_data.hpp"
#include "common/clock.hpp"
#include "common/draft.hpp"
#include "common/ids.hpp"
#include "common/json_writer.hpp"

namespace quorvel::bridge {
namespace {

// Bytes 10 01 00 00 give 0x0110, which is 272.
std::uint32_t read_le32(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::string le32(std::uint32_t n) {
  std::string out(4, '\0');
  for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
  return out;
}

// {"id":"<id>","ok":true}, compact.
std::string reply_json(const std::string& id) {
  json::Writer w(json::Layout::Compact);
  w.begin_object();
  w.key("id");
  w.string(id);
  w.key("ok");
  w.boolean(true);
  w.end_object();
  return w.take();
}

}  // namespace

Status receive_draft(int in_fd, int out_fd) {
  unsigned char prefix[4];
  QV_CHECK(read_exact(in_fd, reinterpret_cast<char*>(prefix), sizeof prefix));
  const std::uint32_t n = read_le32(prefix);
  // 0 wraps to the largest value, so one comparison refuses both ends, and
  // before any memory is taken for the message.
  if (n - 1u >= kMaxMessageBytes) return fail(kTooLargeText);

  // Exactly n bytes are read, so nothing past this message is taken from the stream.
  std::vector<char> body(n);
  QV_CHECK(read_exact(in_fd, body.data(), body.size()));

  QV_TRY(Incoming message, parse_incoming(std::string_view(body.data(), body.size())));
  QV_CHECK(check_incoming(message));

  Draft draft;
  draft.id = new_id();
  draft.title = std::move(message.title);  // as received, not trimmed
  draft.priceCents = message.priceCents;
  draft.link = std::move(message.link);
  draft.platform = std::move(message.platform);
  draft.note = std::move(message.note);
  draft.receivedAt = now_rfc3339();

  QV_TRY(auto folder, program_folder());
  // The reply is only built after this write succeeds, so an identifier is answered only once its
  // draft file has been written and renamed.
  QV_CHECK(write_draft_file(folder / "data" / "inbox", draft));

  const std::string reply = reply_json(draft.id);
  // The prefix counts the reply's bytes; prefix and body are joined so that a single write_all
  // call sends both.
  std::string frame = le32(static_cast<std::uint32_t>(reply.size()));
  frame += reply;
  return write_all(out_fd, frame);
}

}  // namespace quorvel::bridge
