#include "cli/prompt/zcl_line_editor.h"

#ifdef VELMAR_LINE_EDITING
#include <editline/readline.h>
#endif

#include <cstdlib>
#include <cstring>

#include "cli/zcl_cli.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

constexpr int kHistoryLines = 1000;

enum class EditorState { Unknown, Active, Off };
EditorState gState = EditorState::Unknown;
std::string gHistoryFile;

#ifdef VELMAR_LINE_EDITING
void Start() {
  gState = Host().ConsoleIsTerminal() ? EditorState::Active : EditorState::Off;
  if (gState != EditorState::Active) return;
  ::using_history();
  ::stifle_history(kHistoryLines);
  const std::string file = zclLineEditorHistoryPath();
  if (file.empty()) return;
  std::string folder = HostFolderOf(file);
  if (!folder.empty()) folder.pop_back();
  // The history file is written only through a regular file of the user's, never through a link.
  if (!HostMakePrivateFolders(folder) || !HostTouchPrivateFile(file.c_str())) return;  // history for this run only
  gHistoryFile = file;
  ::read_history(gHistoryFile.c_str());
}

#else
// The Windows console edits lines and keeps their history itself.
void Start() { gState = EditorState::Off; }
#endif

}  // namespace

std::string zclLineEditorHistoryPath() {
  const std::string base = HostUserStateFolder();
  if (base.empty()) return std::string();
  const char sep = HostPathSeparator();
  return base + sep + "velmar" + sep + "history";
}

bool zclLineEditorActive() {
  if (gState == EditorState::Unknown) Start();
  return gState == EditorState::Active;
}

HostReadResult zclLineEditorRead(const char* prompt, std::string& line, size_t maxChars, bool& truncated) {
  line.clear();
  truncated = false;
#ifndef VELMAR_LINE_EDITING
  (void)prompt;
  return Host().ReadConsoleLine(line, maxChars, truncated);
#else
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
#endif
}
