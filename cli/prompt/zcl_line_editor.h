#pragma once
// Line editing and history at the interactive prompt, when both the console's input and output
// are a terminal. Without a terminal (pipes, files) the prompt reads plain lines as before.
#include <cstddef>
#include <string>

#include "tamsel_lib/platform/host.h"

// True when the prompt reads through the line editor (decided on first use).
bool zclLineEditorActive();

// Shows the prompt and reads one edited line, with the results of HostServices::ReadConsoleLine.
// A line that is not empty is added to the history and saved in the user's history file.
HostReadResult zclLineEditorRead(const char* prompt, std::string& line, size_t maxChars, bool& truncated);

// The history file: $XDG_STATE_HOME/velmar/history, or ~/.local/state/velmar/history; empty when
// neither variable is set.
std::string zclLineEditorHistoryPath();
