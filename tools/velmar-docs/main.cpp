// velmar-docs MANPAGE COMPLETION: writes the manual page and the bash completion script made
// from the program's own tables (run by the build).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/docs/zcl_docs.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

bool Write(const char* path, const std::string& text) {
  HostOutputFile result;
  if (HostWriteOutputFile(path, text.data(), text.size(), &result)) return true;
  std::fprintf(stderr, "velmar-docs: %s\n", HostFileErrorText(result).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmar-docs MANPAGE COMPLETION\n");
    return 2;
  }
  std::vector<ZCL_DOC_COMMAND> commands;
  std::string error;
  if (!zclDocCommands(&commands, &error)) {
    std::fprintf(stderr, "velmar-docs: %s\n", error.c_str());
    return 1;
  }
  return Write(argv[1], zclManPage(commands)) && Write(argv[2], zclBashCompletion(commands)) ? 0 : 1;
}
