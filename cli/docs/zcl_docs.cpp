#include "cli/docs/zcl_docs.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string_view>

#include "cli/zcl_cli.h"
#include "commands/handlers.h"
#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"

namespace {

struct INDEX_ROW {
  const char* Name;
  COMMAND_INDEX (*Index)();
};

// The option index of each command word; the word tables themselves are walked, so a word
// added to a table without a row here stops the build of the documents.
const INDEX_ROW kIndexes[] = {
    {"show", nicShowIndex},         {"nvm", nicNvmIndex},         {"fw", nicFwIndex},
    {"verify", nicVerifyIndex},     {"devid", nicDevidIndex},     {"debug", nicDebugIndex},
    {"cable", nicCableIndex},       {"link", nicLinkIndex},       {"linkdiag", nicLinkdiagIndex},
    {"counters", nicCountersIndex}, {"qos", nicQosIndex},         {"ccparams", nicCcparamsIndex},
    {"tunnel", nicTunnelIndex},     {"timesync", nicTimesyncIndex}, {"resmgmt", nicResmgmtIndex},
    {"msix", nicMsixIndex},         {"mh", nicMhIndex},           {"pcie", nicPcieIndex},
    {"--search", zclSearchIndex},
};

// The date the manual page carries: the date of this release of its text.
constexpr const char* kManualDate = "2027-01-03";

// Commands of the front end itself, which take no options of their own.
const char* const kFrontEndCommands[] = {"--help", "-h", "help", "select", "list", "quit"};

struct GLOBAL_OPTION_DOC {
  const char* Name;
  const char* Value;
  const char* Text;
};
const GLOBAL_OPTION_DOC kGlobalDocs[] = {
    {"--interactive", nullptr, "Run command lines typed at a prompt (the default without a command)."},
    {"--batch", "FILE", "Run the command lines of FILE, one per line; lines starting with # are skipped."},
    {"--help", "[COMMAND]", "List the available commands, or show the help of COMMAND."},
    {"-h", "[COMMAND]", "The same as --help."},
    {"--verbose", "FILE|NULL", "Write debug and verbose traces to FILE (NULL: to the console)."},
    {"--log", "FILE", "Write the log to FILE."},
    {"--debug", "FILE|NULL", "Write debug traces to FILE (NULL: to the console)."},
    {"--list", nullptr, "List the supported devices with their target indexes."},
    {"-l", nullptr, "The same as --list."},
    {"--list_devices", nullptr, "List the supported devices with basic information."},
    {"-d", nullptr, "The same as --list_devices."},
    {"--list_ethernet", nullptr, "List the Ethernet interfaces of the supported devices."},
    {"-e", nullptr, "The same as --list_ethernet."},
    {"listdev", nullptr, "The same as --list_devices."},
    {"-i", "N", "Work on the device with index N (see --list)."},
    {"--index", "N", "The same as -i."},
    {"--pci", "BDF", "Work on the device at the PCI location [SS:]BB:DD.F."},
    {"--dev", "DEVICE", "Work on the device given by index, MAC address, PCI location or interface name."},
    {"--uart", nullptr, "Reserved."},
    {"--json", "[FILE]", "Print the result as one JSON document (to FILE when given)."},
    {"-j", "[FILE]", "The same as --json."},
    {"--version", nullptr, "Show the version of the utility."},
    {"-v", nullptr, "The same as --version."},
    {"pcidev", nullptr, "Reserved."},
};

const GLOBAL_OPTION_DOC* GlobalDoc(const char* name) {
  for (const GLOBAL_OPTION_DOC& row : kGlobalDocs)
    if (std::strcmp(row.Name, name) == 0) return &row;
  return nullptr;
}

void AddTableWords(const ZCL_COMMAND* table, std::vector<const ZCL_COMMAND*>* rows) {
  for (const ZCL_COMMAND* row = table; row && row->Name; ++row) {
    if (row->Handler == nullptr || std::string_view(row->Name).find_first_not_of(' ') == std::string_view::npos)
      continue;  // a listing's continuation line
    bool seen = false;
    for (const ZCL_COMMAND* other : *rows) seen = seen || std::strcmp(other->Name, row->Name) == 0;
    if (!seen) rows->push_back(row);
  }
}

// Text for roff: backslashes and minus signs escaped, no line starting with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string OptionTitle(const COMMAND_OPTION_TEXT& row) {
  std::string title;
  if (row.Short) title += "\\fB" + Roff(row.Short) + "\\fR";
  if (row.Short && row.Long) title += ", ";
  if (row.Long) title += "\\fB" + Roff(row.Long) + "\\fR";
  return title;
}

// Words of a shell list: the option names as the user types them.
std::string Words(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::vector<std::string> OptionWords(const ZCL_DOC_COMMAND& command) {
  std::vector<std::string> words;
  for (const COMMAND_OPTION_TEXT& row : command.Index.Options) {
    if (row.Long) words.emplace_back(row.Long);
    if (row.Short) words.emplace_back(row.Short);
  }
  return words;
}

// The names the nvm option operations take a catalogue name after (long and short forms).
std::vector<std::string> NvmNameOptions(const ZCL_DOC_COMMAND& nvm) {
  std::vector<std::string> words;
  for (const COMMAND_OPTION_TEXT& row : nvm.Index.Options) {
    if (row.Long == nullptr) continue;
    std::string_view name = row.Long;
    if (name == "--getoption" || name == "--setoption" || name == "--optionhelp") {
      words.emplace_back(row.Long);
      if (row.Short) words.emplace_back(row.Short);
    }
  }
  return words;
}

}  // namespace

bool zclDocCommands(std::vector<ZCL_DOC_COMMAND>* commands, std::string* error) {
  std::vector<const ZCL_COMMAND*> rows;
  AddTableWords(gGenericCommands, &rows);
  AddTableWords(gDeviceCommandCatalogue, &rows);
  for (const ZCL_COMMAND* table : {gCommandsFamily1001, gCommandsFamily1002, gCommandsFamily1003, gCommandsFamily1004,
                                   static_cast<const ZCL_COMMAND*>(gCommandsNotOperational),
                                   static_cast<const ZCL_COMMAND*>(gCommandsSerial)})
    AddTableWords(table, &rows);
  commands->clear();
  for (const ZCL_COMMAND* row : rows) {
    ZCL_DOC_COMMAND command{row->Name, row->Description, false, {}};
    for (const INDEX_ROW& index : kIndexes)
      if (std::strcmp(index.Name, row->Name) == 0) {
        command.HasIndex = true;
        command.Index = index.Index();
      }
    bool frontEnd = false;
    for (const char* name : kFrontEndCommands) frontEnd = frontEnd || std::strcmp(name, row->Name) == 0;
    if (!command.HasIndex && !frontEnd) {
      *error = std::string("the command '") + row->Name + "' has no option index for the documents";
      return false;
    }
    commands->push_back(std::move(command));
  }
  return true;
}

std::vector<const char*> zclDocGlobalOptions() {
  std::vector<const char*> names;
  for (size_t i = 0; zclGlobalOptionName(i) != nullptr; ++i) names.push_back(zclGlobalOptionName(i));
  return names;
}

std::vector<std::string> zclDocNvmOptionNames() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const NvmOptionRow& row : niciNvmOptionRows()) {
    if (row.Name == nullptr || !(row.Flags & NVM_OPTION_FLAG_PUBLIC) || (row.Flags & NVM_OPTION_FLAG_WITHDRAWN)) continue;
    if (seen.insert(row.Name).second) names.emplace_back(row.Name);
  }
  return names;
}

std::string zclManPage(const std::vector<ZCL_DOC_COMMAND>& commands) {
  std::string m;
  m += ".\\\" Generated by velmar-docs from the program's command and option tables; do not edit.\n";
  // A fixed date: the page is made by every build and must come out the same.
  m += std::string(".TH VELMAR 1 \"") + kManualDate + "\" \"" + ZCL_PROGRAM_NAME + " " + ZCL_VERSION +
       "\" \"User Commands\"\n";
  m += ".SH NAME\nvelmar \\- firmware update, configuration and debug utility for Korvane Ethernet adapters\n";
  m += ".SH SYNOPSIS\n.B velmar\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIPARAMS\\fR]\n.br\n.B velmar\n"
       "\\fB\\-\\-search\\fR [\\fISEARCH OPTIONS\\fR] \\fIKEYWORD\\fR...\n";
  m += ".SH DESCRIPTION\nThe utility updates firmware, reads and changes NVM configuration and collects debug data of "
       "the adapters. It runs one command given on the command line, the command lines of a batch file "
       "(\\fB\\-\\-batch\\fR), or commands typed at a prompt (\\fB\\-\\-interactive\\fR). Commands that work on an "
       "adapter need the device named with \\fB\\-i\\fR, \\fB\\-\\-pci\\fR or \\fB\\-\\-dev\\fR.\n";
  m += ".SH OPTIONS\n";
  for (const char* name : zclDocGlobalOptions()) {
    const GLOBAL_OPTION_DOC* doc = GlobalDoc(name);
    m += ".TP\n\\fB" + Roff(name) + "\\fR";
    if (doc && doc->Value) m += " \\fI" + Roff(doc->Value) + "\\fR";
    m += "\n" + Roff(doc ? doc->Text : "") + "\n";
  }
  m += ".SH COMMANDS\n";
  for (const ZCL_DOC_COMMAND& c : commands) {
    m += ".SS " + Roff(c.Name) + "\n";
    if (c.HasIndex && c.Index.Help && !c.Index.Help->Description.empty()) {
      // A line of the help text that goes on with a small letter continues the sentence of the
      // line before: joined, so the page does not break it where the console text wraps.
      bool firstLine = true;
      for (const char* line : c.Index.Help->Description) {
        const bool continues = std::islower(static_cast<unsigned char>(line[0])) != 0;
        if (!firstLine) m += continues ? " " : "\n.br\n";
        m += Roff(line);
        firstLine = false;
      }
      m += "\n";
    } else {
      m += Roff(c.Description ? c.Description : "") + "\n";
    }
    for (const COMMAND_OPTION_TEXT& row : c.Index.Options) {
      m += ".TP\n" + OptionTitle(row) + "\n" + Roff(row.Help ? row.Help : "") + "\n";
      if (row.HelpMore) m += Roff(row.HelpMore) + "\n";
    }
    if (c.HasIndex && c.Index.Help && !c.Index.Help->Examples.empty()) {
      m += ".PP\nExamples:\n.RS\n";
      for (const char* line : c.Index.Help->Examples) m += ".nf\n" + Roff(line) + "\n.fi\n";
      m += ".RE\n";
    }
  }
  m += ".SH NVM OPTION NAMES\nThe names \\fBnvm \\-\\-getoption\\fR, \\fB\\-\\-setoption\\fR and "
       "\\fB\\-\\-optionhelp\\fR accept; \\fBnvm \\-\\-optionhelp\\fR \\fINAME\\fR describes one.\n.PP\n";
  std::vector<std::string> names = zclDocNvmOptionNames();
  for (size_t i = 0; i < names.size(); ++i) m += Roff(names[i]) + (i + 1 < names.size() ? ",\n" : "\n");
  m += ".SH EXIT STATUS\n0 on success. Otherwise the low byte of the 32-bit status (255 when that byte is 0); the "
       "full status is printed as \\fBEXIT CODE\\fR.\n";
  m += ".SH FILES\n.TP\n\\fIvelmar.helpcache\\fR\nNext to the executable: the help texts \\fB\\-\\-search\\fR "
       "reads, made again when the executable is newer.\n.TP\n\\fIvelmarlog.ini\\fR\nIn the working folder: "
       "the debug log settings.\n.TP\n\\fI$XDG_STATE_HOME/velmar/history\\fR\nCommand lines typed at the "
       "interactive prompt of a terminal (\\fI~/.local/state/velmar/history\\fR without XDG_STATE_HOME).\n";
  m += ".SH EXAMPLES\n.nf\nvelmar \\-\\-list\nvelmar \\-i 1 show \\-\\-all\nvelmar \\-\\-dev 1 nvm \\-\\-getoption "
       "mac_address \\-\\-scope 0\nvelmar \\-\\-search \\-\\-match_all link diag\n.fi\n";
  return m;
}

std::string zclBashCompletion(const std::vector<ZCL_DOC_COMMAND>& commands) {
  std::vector<std::string> globals;
  for (const char* name : zclDocGlobalOptions()) globals.emplace_back(name);
  std::vector<std::string> words;
  for (const ZCL_DOC_COMMAND& c : commands) words.emplace_back(c.Name);
  // The first word: a global option or a command, each once (--help and -h are both).
  std::vector<std::string> first;
  std::set<std::string> seen;
  for (const std::vector<std::string>* list : {&globals, &words})
    for (const std::string& w : *list)
      if (seen.insert(w).second) first.push_back(w);

  std::string s;
  s += "# bash completion for velmar. Generated by velmar-docs from the program's command and option\n"
       "# tables; do not edit.\n";
  s += "_velmar_nvm_option_names='" + Words(zclDocNvmOptionNames()) + "'\n\n";
  s += "# The words of $1 that begin with $cur; an option ending in \"=\" takes its value in the same\n"
       "# word, so no blank is added after it.\n"
       "_velmar_words() {\n"
       "  COMPREPLY=($(compgen -W \"$1\" -- \"$cur\"))\n"
       "  local w\n"
       "  for w in \"${COMPREPLY[@]}\"; do\n"
       "    if [[ $w == *= ]]; then compopt -o nospace 2>/dev/null; break; fi\n"
       "  done\n"
       "}\n\n";
  s += "_velmar() {\n"
       "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  s += "  local first='" + Words(first) + "'\n";
  s += "  local commands='" + Words(words) + "'\n";
  s += "  local cmd='' i\n"
       "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
       "    case \" $commands \" in *\" ${COMP_WORDS[i]} \"*) cmd=${COMP_WORDS[i]}; break ;; esac\n"
       "  done\n"
       "  case $prev in\n"
       "    --batch|--log|--verbose|--debug|--json|-j|-f|--file|--from-file) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
       "  esac\n"
       "  case $cmd in\n";
  for (const ZCL_DOC_COMMAND& c : commands) {
    if (c.Index.Options.empty()) continue;
    s += "    " + std::string(c.Name) + ")\n";
    if (std::strcmp(c.Name, "nvm") == 0) {
      std::string after;
      for (const std::string& w : NvmNameOptions(c)) after += (after.empty() ? "" : "|") + w;
      if (!after.empty())
        s += "      case $prev in " + after +
             ") _velmar_words \"$_velmar_nvm_option_names\"; return ;; esac\n";
    }
    s += "      _velmar_words '" + Words(OptionWords(c)) + "'; return ;;\n";
  }
  s += "    --help|-h|help) _velmar_words \"$commands\"; return ;;\n"
       "    '') _velmar_words \"$first\" ;;\n"
       "  esac\n"
       "}\n"
       "complete -F _velmar velmar\n";
  return s;
}
