// The contract between the two programs: a draft that draftrelay stores is
// listed by the desktop program and becomes an article when the user saves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/draft.hpp"
#include "common/json_value.hpp"
#include "desktop/commands/tests/driver.hpp"

namespace quorvel {
namespace {

using testing::Driver;
using testing::TempFolder;

// Runs draftrelay with one framed message on its standard input and answers
// the reply's body.
std::string send_to_bridge(const std::filesystem::path& root, const std::string& message) {
  std::filesystem::path input = root / "message.bin";
  {
    std::FILE* f = std::fopen(input.c_str(), "wb");
    std::uint32_t n = static_cast<std::uint32_t>(message.size());
    unsigned char prefix[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                               static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    std::fwrite(prefix, 1, 4, f);
    std::fwrite(message.data(), 1, message.size(), f);
    std::fclose(f);
  }
  std::string command = "LOCALAPPDATA='" + root.string() + "' '" + DRAFTRELAY_PATH + "' < '" + input.string() + "'";
  std::FILE* out = popen(command.c_str(), "r");
  std::string reply;
  char buf[256];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, out)) > 0) reply.append(buf, got);
  EXPECT_EQ(pclose(out), 0);
  return reply.size() >= 4 ? reply.substr(4) : reply;
}

TEST(BridgeContract, ADraftFromTheBrowserBecomesAnArticle) {
  TempFolder root;
  std::string reply = send_to_bridge(
      root.path(), R"({"title":"  Lederjacke  ","priceCents":3900,"link":"https://example.org/x","platform":"Vinted","note":"Größe M"})");
  auto parsed = json::parse_value(reply);
  ASSERT_TRUE(parsed.ok()) << reply;
  std::string id = parsed->find("id")->as_string();

  Driver d(root.path());
  auto loaded = json::parse_value(d.call(R"({"cmd":"load_data","args":{}})"));
  ASSERT_TRUE(loaded.ok());
  const json::Array& drafts = loaded->find("ok")->find("drafts")->as_array();
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].find("id")->as_string(), id);
  EXPECT_EQ(drafts[0].find("title")->as_string(), "  Lederjacke  ");

  auto saved = json::parse_value(d.call(R"({"cmd":"save_draft","args":{"id":")" + id + R"("}})"));
  ASSERT_TRUE(saved.ok());
  const json::Value* article = saved->find("ok");
  ASSERT_NE(article, nullptr);
  EXPECT_EQ(article->find("name")->as_string(), "  Lederjacke  ");
  EXPECT_EQ(article->find("askingPriceCents")->as_unsigned(), 3900u);
  EXPECT_EQ(article->find("sourceUrl")->as_string(), "https://example.org/x");
  EXPECT_EQ(article->find("notes")->as_string(), "Größe M");
  EXPECT_EQ(article->find("status")->as_string(), "Im Bestand");

  auto after = json::parse_value(d.call(R"({"cmd":"load_data","args":{}})"));
  EXPECT_TRUE(after->find("ok")->find("drafts")->as_array().empty());
  EXPECT_EQ(after->find("ok")->find("articles")->as_array().size(), 1u);
}

TEST(BridgeContract, TheLargestDraftTheBridgeWritesIsListed) {
  // A message of the largest size the bridge takes, its values at their byte
  // limits and made of the escapes that are written longest (\u0001 stays six
  // bytes in the file); the note takes whatever room is left.
  auto escapes = [](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "\\u0001";
    return out;
  };
  std::string head = "[\"" + escapes(160) + "\",100000000000,\"http://" + escapes(2000 - 7) + "\",\"" + escapes(80) + "\",\"";
  std::size_t room = (kMaxDraftMessageBytes - head.size() - 2) / 6;
  std::string message = head + escapes(std::min<std::size_t>(room, 4000)) + "\"]";
  message.resize(kMaxDraftMessageBytes, ' ');

  TempFolder root;
  std::string reply = send_to_bridge(root.path(), message);
  auto parsed = json::parse_value(reply);
  ASSERT_TRUE(parsed.ok()) << reply;
  std::string id = parsed->find("id")->as_string();
  std::filesystem::path file = root.path() / "Kontavista" / "data" / "inbox" / (id + ".json");
  EXPECT_GT(std::filesystem::file_size(file), kMaxDraftMessageBytes - 100);
  EXPECT_LE(std::filesystem::file_size(file), kMaxDraftFileBytes);

  Driver d(root.path());
  auto loaded = json::parse_value(d.call(R"({"cmd":"load_data","args":{}})"));
  ASSERT_TRUE(loaded.ok());
  const json::Array& drafts = loaded->find("ok")->find("drafts")->as_array();
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].find("id")->as_string(), id);
}

}  // namespace
}  // namespace quorvel
