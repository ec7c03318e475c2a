// The built programs themselves, read as files: the program that `cmake
// --install` ships has no WebDriver hook (it neither imports WebKit's
// automation functions nor carries their signal and property names, nor the
// name of a switch variable), while the test build kontavista_automated does
// import them, which shows that the check can see a hook where there is one.
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace quorvel::shell {
namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in an ELF64 file's dynamic symbol table (what it imports and
// exports at run time); empty when the file is not such a file.
std::set<std::string> dynamic_symbols(const std::string& file) {
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
      file[EI_CLASS] != ELFCLASS64)
    return names;
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  auto section = [&](std::size_t i) {
    Elf64_Shdr s{};
    std::size_t at = header.e_shoff + i * header.e_shentsize;
    if (i < header.e_shnum && at + sizeof s <= file.size()) std::memcpy(&s, file.data() + at, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Elf64_Sym)) continue;
    Elf64_Shdr strings = section(symbols.sh_link);
    for (std::size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size &&
                                             at + sizeof(Elf64_Sym) <= file.size();
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, file.data() + at, sizeof symbol);
      std::size_t name = strings.sh_offset + symbol.st_name;
      if (symbol.st_name != 0 && name < file.size()) names.insert(std::string(file.data() + name));
    }
  }
  return names;
}

// Installs the build into a fresh prefix, as a release would, and answers that prefix.
fs::path install_build() {
  fs::path prefix = fs::temp_directory_path() / ("quorvel-install-" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  std::string command = std::string("\"") + QUORVEL_CMAKE + "\" --install \"" + QUORVEL_BUILD_DIR + "\" --prefix \"" +
                        prefix.string() + "\" >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return prefix;
}

TEST(ShippedBuildTest, TheInstalledProgramHasNoWebDriverHookAndTheTestBuildHasOne) {
  const fs::path prefix = install_build();
  std::set<std::string> installed_programs;
  for (const auto& entry : fs::directory_iterator(prefix / "bin")) installed_programs.insert(entry.path().filename());
  EXPECT_EQ(installed_programs, std::set<std::string>{"kontavista"});

  const std::string shipped = read(prefix / "bin" / "kontavista");
  const std::string automated = read(QUORVEL_AUTOMATED_PROGRAM);
  const std::set<std::string> shipped_symbols = dynamic_symbols(shipped);
  const std::set<std::string> automated_symbols = dynamic_symbols(automated);
  // Both are real dynamically linked programs of the same shell.
  for (const auto* symbols : {&shipped_symbols, &automated_symbols}) {
    EXPECT_TRUE(symbols->contains("webkit_web_view_load_uri"));
    EXPECT_TRUE(symbols->contains("gtk_application_new"));
  }

  struct Case {
    const char* name;
    bool in_test_build;
  };
  const Case imports[] = {
      {"webkit_web_context_set_automation_allowed", true},
      {"webkit_automation_session_set_application_info", true},
  };
  for (const Case& c : imports) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(shipped_symbols.contains(c.name));
    EXPECT_EQ(automated_symbols.contains(c.name), c.in_test_build);
  }
  const Case texts[] = {
      {"QUORVEL_AUTOMATION", false},
      {"automation-started", true},
      {"is-controlled-by-automation", true},
      {"webkit_web_context_set_automation_allowed", true},
  };
  for (const Case& c : texts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shipped.find(c.name), std::string::npos);
    EXPECT_EQ(automated.find(c.name) != std::string::npos, c.in_test_build);
  }
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace quorvel::shell
