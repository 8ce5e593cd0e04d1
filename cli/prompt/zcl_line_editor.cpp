#include "cli/prompt/zcl_line_editor.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/zcl_cli.h"

namespace {

constexpr int kHistoryLines = 1000;

enum class EditorState { Unknown, Active, Off };
EditorState gState = EditorState::Unknown;
std::string gHistoryFile;

// Makes each missing folder of the path only the user may enter; the folders that exist are
// left as they are.
bool MakePrivateFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The history file is written only through a regular file of the user's, never through a link.
bool PrepareHistoryFile(const std::string& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st{};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  ::close(fd);
  return ok;
}

void Start() {
  gState = Host().ConsoleIsTerminal() ? EditorState::Active : EditorState::Off;
  if (gState != EditorState::Active) return;
  ::using_history();
  ::stifle_history(kHistoryLines);
  const std::string file = zclLineEditorHistoryPath();
  if (file.empty()) return;
  const std::string folder = file.substr(0, file.rfind('/'));
  if (!MakePrivateFolders(folder) || !PrepareHistoryFile(file)) return;  // history for this run only
  gHistoryFile = file;
  ::read_history(gHistoryFile.c_str());
}

}  // namespace

std::string zclLineEditorHistoryPath() {
  std::string base;
  if (Host().GetEnvironment("XDG_STATE_HOME", base) && !base.empty() && base[0] == '/') return base + "/velmar/history";
  if (Host().GetEnvironment("HOME", base) && !base.empty() && base[0] == '/') return base + "/.local/state/velmar/history";
  return std::string();
}

bool zclLineEditorActive() {
  if (gState == EditorState::Unknown) Start();
  return gState == EditorState::Active;
}

HostReadResult zclLineEditorRead(const char* prompt, std::string& line, size_t maxChars, bool& truncated) {
  line.clear();
  truncated = false;
  char* text = ::readline(prompt);
  if (text == nullptr) return HostReadResult::EndOfInput;
  line = text;
  std::free(text);
  if (line.size() > maxChars) {
    line.resize(maxChars);
    truncated = true;
  }
  if (!line.empty() && !truncated) {
    ::add_history(line.c_str());
    // Saved at once: the program may end inside the command this line runs.
    if (!gHistoryFile.empty()) ::write_history(gHistoryFile.c_str());
  }
  return HostReadResult::Line;
}
