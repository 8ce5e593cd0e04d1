#pragma once
// One description per command. A command declares its help blocks and one row per option:
// names, value kind, where the parser stores the value, help text, the device families that
// offer it, and for an operation its handler, its syntax line and the companions it accepts.
// The parse table, the help text, the operation, companion and family checks, the dispatch and
// the option index all come from that one table (see docs/adding-a-command.md).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "output/messages.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/nvm/nvm_write_lock.h"

// The texts of a command that do not belong to one option.
struct COMMAND_HELP {
  const char* Name;                           // command word, e.g. "nvm"
  std::span<const char* const> Description;   // lines of the DESCRIPTION block
  std::span<const char* const> Examples;      // lines of the EXAMPLES block (none: no block)
};

// What help, search and other generators read of one option, whatever the command's record.
struct COMMAND_OPTION_TEXT {
  const char* Long;        // "--list", or null
  const char* Short;       // "-l", or null
  const char* Help;        // help line
  const char* HelpMore;    // second help line, or null
  uint32_t Families;       // FAMILY_MASK_... offering the option
  bool Operation;          // selects an operation (otherwise a companion)
};

// One line of the SYNTAX block.
struct COMMAND_SYNTAX_LINE {
  const char* Text;
  const char* More;        // continuation line, or null
};

// A command's texts and option texts, for a help-search index, a man page or completions.
struct COMMAND_INDEX {
  const COMMAND_HELP* Help;
  std::vector<COMMAND_OPTION_TEXT> Options;
};

constexpr uint32_t COMMAND_MAX_COMPANIONS = 6;

// One option of a command whose parsed words land in an Args record.
template <class Args>
struct COMMAND_OPTION {
  using Run = uint32_t (*)(const Args& args, NicDevice* device);

  const char* Long = nullptr;
  const char* Short = nullptr;
  uint32_t Kind = OPTION_KIND_FLAG;
  uint8_t Args::*Given = nullptr;              // set when the word was read (every row has one)
  char* Args::*Text = nullptr;                 // value target of the text kinds
  uint32_t Args::*Number = nullptr;            // value target of the number kinds
  uint32_t (Args::*Wide)[2] = nullptr;         // value target of OPTION_KIND_HEX64
  OPTION_LIST Args::*List = nullptr;           // value target of OPTION_KIND_STRING_LIST
  const char* Help = nullptr;
  const char* HelpMore = nullptr;
  uint32_t Families = FAMILY_MASK_ALL;         // where the option exists (others: not recognised)
  // Operation rows only.
  bool Operation = false;
  Run Handler = nullptr;                       // null: the operation is not in this build
  bool Offline = false;                        // runs without a selected device too
  // Writes the adapter's NVM: runs holding the adapter's write lock (nvm_write_lock.h), so no
  // other run writes it meanwhile.
  bool WritesNvm = false;
  uint32_t SyntaxGroup = 0;                    // position of its line in the SYNTAX block, 0: none
  const char* Syntax = nullptr;
  const char* SyntaxMore = nullptr;
  uint8_t Args::*Companions[COMMAND_MAX_COMPANIONS] = {};  // options it accepts besides itself
  // Companions it cannot do without (accepted too): a list must hold exactly one word, an
  // optional text must carry its text.
  uint8_t Args::*Requires[COMMAND_MAX_COMPANIONS] = {};
  // Optional-text companions that, when given, must carry their text.
  uint8_t Args::*WithText[COMMAND_MAX_COMPANIONS] = {};
};

template <class Args>
struct COMMAND_DESC {
  COMMAND_HELP Help;
  std::span<const COMMAND_OPTION<Args>> Options;
  uint32_t InvalidSyntaxStatus;       // a result that brings InvalidSyntaxMessage and the help text
  const char* InvalidSyntaxMessage;
  // The command's own checks after parsing; sets *operation to the one to run.
  uint32_t (*Validate)(const Args& args, const COMMAND_OPTION<Args>** operation);
  // An operation that needs a device was asked for without one.
  uint32_t (*Offline)(const COMMAND_OPTION<Args>& operation);
};

// ---- Shared pieces (command_desc.cpp) ----

// The help text: DESCRIPTION, SYNTAX (the command word alone when there is no line), OPTIONS
// and EXAMPLES blocks; empty blocks are left out.
void zclPrintCommandHelp(const COMMAND_HELP& help, std::span<const COMMAND_SYNTAX_LINE> syntax,
                         std::span<const COMMAND_OPTION_TEXT> options);
uint32_t zclOperationNotAvailable(const char* command, const char* operation);
// The example lines that use none of the withheld option words (a caption line goes with the
// command line after it).
std::vector<const char*> zclExamplesWithout(const COMMAND_HELP& help, const std::vector<std::string_view>& withheld);
// Takes the write lock of the device's adapter into *lock (see COMMAND_OPTION::WritesNvm); a
// failure is printed and returned.
uint32_t zclLockAdapterNvm(const NicDevice* device, NvmWriteLock* lock);

// ---- Derived from the table ----

template <class Args>
COMMAND_OPTION_TEXT zclOptionText(const COMMAND_OPTION<Args>& row) {
  return {row.Long, row.Short, row.Help, row.HelpMore, row.Families, row.Operation};
}

// Every option of the command, whatever the family.
template <class Args>
COMMAND_INDEX zclCommandIndex(const COMMAND_DESC<Args>& desc) {
  COMMAND_INDEX index{&desc.Help, {}};
  for (const COMMAND_OPTION<Args>& row : desc.Options) index.Options.push_back(zclOptionText(row));
  return index;
}

// Help for the device given (null: every option): only the syntax lines and options its
// family's parser accepts.
template <class Args>
void zclPrintCommandHelp(const COMMAND_DESC<Args>& desc, const NicDevice* device) {
  std::vector<COMMAND_SYNTAX_LINE> syntax;
  for (uint32_t group = 1;; ++group) {
    bool any = false;
    for (const COMMAND_OPTION<Args>& row : desc.Options) {
      if (row.SyntaxGroup != group) continue;
      any = true;
      if (zclDeviceOffers(device, row.Families)) syntax.push_back({row.Syntax, row.SyntaxMore});
    }
    if (!any) break;
  }
  std::vector<COMMAND_OPTION_TEXT> options;
  std::vector<std::string_view> withheld;
  for (const COMMAND_OPTION<Args>& row : desc.Options) {
    if (zclDeviceOffers(device, row.Families)) {
      options.push_back(zclOptionText(row));
      continue;
    }
    if (row.Long) withheld.push_back(row.Long);
    if (row.Short) withheld.push_back(row.Short);
  }
  const std::vector<const char*> examples = zclExamplesWithout(desc.Help, withheld);
  const COMMAND_HELP help{desc.Help.Name, desc.Help.Description, examples};
  zclPrintCommandHelp(help, syntax, options);
}

// Parses the words into *args (zeroed first) with the rows the device's family offers.
template <class Args>
uint32_t zclParseCommandWords(const COMMAND_DESC<Args>& desc, const NicDevice* device, uint32_t wordCount,
                              char** words, Args* args) {
  *args = Args{};
  std::vector<OPTION_DESCRIPTOR> rows;
  for (const COMMAND_OPTION<Args>& row : desc.Options) {
    if (!zclDeviceOffers(device, row.Families)) continue;
    OPTION_DESCRIPTOR d{row.Long, row.Short, row.Kind, &(args->*row.Given), nullptr, nullptr, nullptr, nullptr};
    if (row.Text) d.PtrText = &(args->*row.Text);
    if (row.Number) d.PtrNumber = &(args->*row.Number);
    if (row.Wide) d.PtrWide = args->*row.Wide;
    if (row.List) d.PtrList = &(args->*row.List);
    rows.push_back(d);
  }
  rows.push_back(zclOptionEnd());
  return zclParseCommandOptions(wordCount, words, rows.data());
}

// Releases what the parser allocated for the list options.
template <class Args>
void zclReleaseCommandWords(const COMMAND_DESC<Args>& desc, Args* args) {
  for (const COMMAND_OPTION<Args>& row : desc.Options)
    if (row.List) zclFreeOptionList(&(args->*row.List));
}

// The number of operations given; *chosen is the last of them (null when none).
template <class Args>
uint32_t zclGivenOperations(const COMMAND_DESC<Args>& desc, const Args& args, const COMMAND_OPTION<Args>** chosen) {
  uint32_t count = 0;
  *chosen = nullptr;
  for (const COMMAND_OPTION<Args>& row : desc.Options)
    if (row.Operation && args.*row.Given) {
      ++count;
      *chosen = &row;
    }
  return count;
}

template <class Args>
bool zclListsOption(uint8_t Args::*const (&list)[COMMAND_MAX_COMPANIONS], uint8_t Args::*given) {
  for (uint8_t Args::*entry : list)
    if (entry != nullptr && entry == given) return true;
  return false;
}

template <class Args>
const COMMAND_OPTION<Args>* zclFindOption(const COMMAND_DESC<Args>& desc, uint8_t Args::*given) {
  for (const COMMAND_OPTION<Args>& row : desc.Options)
    if (row.Given == given) return &row;
  return nullptr;
}

// True when every companion given is one the operation accepts, every companion it requires
// is there, and every companion that must carry a value does.
template <class Args>
bool zclCompanionsFit(const COMMAND_DESC<Args>& desc, const Args& args, const COMMAND_OPTION<Args>& operation) {
  for (const COMMAND_OPTION<Args>& row : desc.Options)
    if (!row.Operation && args.*row.Given && !zclListsOption(operation.Companions, row.Given) &&
        !zclListsOption(operation.Requires, row.Given))
      return false;
  for (uint8_t Args::*required : operation.Requires) {
    if (required == nullptr) continue;
    const COMMAND_OPTION<Args>* row = zclFindOption(desc, required);
    if (row == nullptr || !(args.*required)) return false;
    if (row->List && (args.*(row->List)).Count != 1) return false;
    if (row->Kind == OPTION_KIND_OPTIONAL_STRING && args.*(row->Text) == nullptr) return false;
  }
  for (uint8_t Args::*withText : operation.WithText) {
    if (withText == nullptr || !(args.*withText)) continue;
    const COMMAND_OPTION<Args>* row = zclFindOption(desc, withText);
    if (row == nullptr || row->Text == nullptr || args.*(row->Text) == nullptr) return false;
  }
  return true;
}

// Runs the chosen operation on the device (null when it runs without one).
template <class Args>
uint32_t zclRunOperation(const COMMAND_DESC<Args>& desc, const COMMAND_OPTION<Args>& operation, const Args& args,
                         NicDevice* device) {
  if (operation.Handler == nullptr) return zclOperationNotAvailable(desc.Help.Name, operation.Long);
  NvmWriteLock lock;
  if (operation.WritesNvm && device != nullptr) {
    if (uint32_t status = zclLockAdapterNvm(device, &lock)) return status;
  }
  return operation.Handler(args, device);
}

// A command run: parse (help after a parse failure), the command's checks, the operation on the
// device; the invalid-syntax result prints the command's message and its help.
template <class Args>
uint32_t zclRunCommand(const COMMAND_DESC<Args>& desc, NicDevice* device, uint32_t wordCount, char** words) {
  Args args;
  uint32_t status = zclParseCommandWords(desc, device, wordCount, words, &args);
  if (status != 0) {
    if (status == ZCL_STATUS_NO_OPTIONS) PrintError("No command options specified.");
    zclPrintCommandHelp(desc, device);
  } else {
    const COMMAND_OPTION<Args>* operation = nullptr;
    status = desc.Validate(args, &operation);
    if (status == 0 && operation != nullptr)
      status = device == nullptr && !operation->Offline ? desc.Offline(*operation)
                                                        : zclRunOperation(desc, *operation, args, device);
    if (status == desc.InvalidSyntaxStatus) {
      PrintError("%s", desc.InvalidSyntaxMessage);
      zclPrintCommandHelp(desc, device);
    }
  }
  zclReleaseCommandWords(desc, &args);
  return status;
}

// Table mistakes a compiler can catch: every row has a flag, the kind has its target, names
// are unique, syntax groups run 1..n without gaps, companions name companion rows.
template <class Args>
constexpr bool zclCommandTableIsSound(std::span<const COMMAND_OPTION<Args>> options) {
  auto same = [](const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::string_view(a) == std::string_view(b);
  };
  uint32_t groups = 0;
  for (size_t i = 0; i < options.size(); ++i) {
    const COMMAND_OPTION<Args>& row = options[i];
    if (row.Given == nullptr || (row.Long == nullptr && row.Short == nullptr)) return false;
    switch (row.Kind) {
      case OPTION_KIND_FLAG: break;
      case OPTION_KIND_STRING:
      case OPTION_KIND_OPTIONAL_STRING:
      case OPTION_KIND_NUMBER_TEXT:
        if (row.Text == nullptr) return false;
        break;
      case OPTION_KIND_HEX:
      case OPTION_KIND_UNSIGNED:
      case OPTION_KIND_OPTIONAL_UNSIGNED:
        if (row.Number == nullptr) return false;
        break;
      case OPTION_KIND_HEX64:
        if (row.Wide == nullptr) return false;
        break;
      case OPTION_KIND_STRING_LIST:
        if (row.List == nullptr) return false;
        break;
      default:
        return false;
    }
    if (row.SyntaxGroup != 0 && (!row.Operation || row.Syntax == nullptr)) return false;
    if (row.SyntaxGroup > groups) groups = row.SyntaxGroup;
    for (size_t j = 0; j < i; ++j) {
      if (same(row.Long, options[j].Long) || same(row.Short, options[j].Short)) return false;
      if (row.Given == options[j].Given) return false;
      if (row.SyntaxGroup != 0 && row.SyntaxGroup == options[j].SyntaxGroup) return false;
    }
    for (const auto* list : {&row.Companions, &row.Requires, &row.WithText})
      for (uint8_t Args::*entry : *list) {
        if (entry == nullptr) continue;
        bool companion = false;
        for (const COMMAND_OPTION<Args>& other : options)
          if (other.Given == entry && !other.Operation) companion = true;
        if (!companion) return false;
      }
  }
  for (uint32_t group = 1; group <= groups; ++group) {
    bool found = false;
    for (const COMMAND_OPTION<Args>& row : options) found = found || row.SyntaxGroup == group;
    if (!found) return false;
  }
  return true;
}

// ---- The three functions of a command folder ----

// Defines prefix##Command, prefix##Help and prefix##Index (declared in handlers.h) for the
// command described by `desc`: the handler runs the words on the selected device, the help shows
// what that device offers, the index lists every option.
#define VELMAR_COMMAND(prefix, desc)                                 \
  uint32_t prefix##Command(uint32_t wordCount, char** words) {       \
    return zclRunCommand(desc, gPtrCurrentDevice, wordCount, words); \
  }                                                                  \
  VELMAR_COMMAND_HELP_AND_INDEX(prefix, desc)

// The same for a command that looks at its words before the table does: `run` is a function of
// (wordCount, words) in the folder that ends in zclRunCommand.
#define VELMAR_COMMAND_RUN_BY(prefix, desc, run)                                               \
  uint32_t prefix##Command(uint32_t wordCount, char** words) { return run(wordCount, words); } \
  VELMAR_COMMAND_HELP_AND_INDEX(prefix, desc)

#define VELMAR_COMMAND_HELP_AND_INDEX(prefix, desc) \
  uint32_t prefix##Help() {                         \
    zclPrintCommandHelp(desc, gPtrCurrentDevice);   \
    return 0;                                       \
  }                                                 \
  COMMAND_INDEX prefix##Index() { return zclCommandIndex(desc); }
