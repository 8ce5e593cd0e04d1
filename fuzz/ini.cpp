// velmarlog.ini and tamsel.ini: the configuration parser with the logging keys read from it,
// and the library's read-back of the debug log that tamsel.ini names. Run with a short
// per-input time-out: a parser that is slow on some input is a finding too.
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "output/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<char> text(data, data + size);  // exact size: no terminator to lean on
  std::vector<INI_ENTRY> entries;
  if (zclIniParse(text.data(), text.size(), entries) == ZCL_STATUS_SUCCESS) {
    for (const INI_ENTRY& e : entries) {
      fuzz::Check(e.Key.size() <= INI_TEXT_MAX && e.Value.size() <= INI_TEXT_MAX, "ini text above its limit");
      zclIniNumber(e.Value);
    }
    LOG_CONFIG config;
    zclLogConfigFromEntries(entries, &config);
  } else {
    fuzz::Check(entries.empty(), "a refused ini file left entries behind");
  }

  const std::string path = fuzz::WriteFile("tamsel.ini", data, size);
  zclIniReadFile(path.c_str(), entries);
  char* log = nullptr;
  size_t length = 0;
  if (LibReadDebugLog(&log, &length, path.c_str()) == 0) LibFreeDebugLog(log);
  return 0;
}
