// Chrome on Windows finds a native messaging host through the key
// HKEY_CURRENT_USER\Software\Google\Chrome\NativeMessagingHosts\<host>, whose
// default value holds the full path of the manifest.
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <system_error>

#include "bridge/host_registry.hpp"

namespace quorvel::bridge {
namespace {

namespace fs = std::filesystem;

std::wstring key_path(std::string_view host) {
  std::wstring out = L"Software\\Google\\Chrome\\NativeMessagingHosts\\";
  out.append(host.begin(), host.end());  // the host name is ASCII
  return out;
}

std::string registry_text(LSTATUS code) { return std::system_category().message(static_cast<int>(code)); }

}  // namespace

Status set_host_entry(std::string_view host, const fs::path& manifest) {
  HKEY key = nullptr;
  // Setting one value is all this key needs, so that is all the access asked for.
  LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, key_path(host).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return fail(registry_text(rc));
  const std::wstring value = manifest.wstring();
  rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return fail(registry_text(rc));
  return {};
}

void remove_host_entry(std::string_view host) { RegDeleteKeyExW(HKEY_CURRENT_USER, key_path(host).c_str(), 0, 0); }

Result<fs::path> running_program_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return fail(std::system_category().message(static_cast<int>(GetLastError())));
    if (n < buf.size()) {
      buf.resize(n);
      return fs::path(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace quorvel::bridge

#endif  // _WIN32
