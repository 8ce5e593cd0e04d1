// The debug command: its option table (kOptions) drives parsing, help, checks and dispatch.
// The operations live in files of their own beside this one.
#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/debug/debug_args.h"
#include "commands/handlers.h"
#include "output/messages.h"
#include "output/statuses.h"

namespace {

// Runs one debug command line: the words are parsed into a DebugArgs, checked as a combination,
// then handed to the handler of the single chosen operation. The option rows, the validator and
// the refusal for a missing device meet in one descriptor, kDebug, which the public entry points
// pass to the shared command runner and help printer. Dump and token handlers are declared in
// debug_args.h, while help is handled here. The descriptor points at the rows, the --help row
// points at the help handler, and that handler prints the descriptor, so some functions are
// declared before the tables and defined after them.
uint32_t RunHelp(const DebugArgs&, NicDevice* device);

const char* const kDescription[] = {
    "Debug data of a device",
    "This command provides :",
    "- Retrieve the firmware coredump into a core file.",
    "- Retrieve the snapdump (coredump, driver and tool logs) into a core file.",
    "- Perform debug token operations.",
};

// Plain text lines, with no field that tells a caption from a command. From the fourth entry on, a
// caption comes directly before the command it explains, so the two must be moved or removed
// together.
const char* const kExamples[] = {
    "debug --coredump",
    "debug --coredump --ddr -f crash.core",
    "debug --snapdump -f snap.core",
    "To retrieve the firmware supported debug token claims and dump into JSON file",
    "debug --token --supported_claims --file supported_claims.json",
    "To retrieve the active debug token claims configured by the firmware and dump into JSON file",
    "debug --token --active_claims --file active_claims.json",
    "To generate the unsigned debug token binary file for the provided debug claims",
    "debug --token --generate --file claims.json --output_file unsigned.cbor",
    "To insert the signature into the unsigned debug token binary file",
    "debug --token --insert --signature_file token.sig --file claims.json --output_file signed.cbor",
    "To enable the debug token using signed debug token binary file",
    "debug --token --enable --file signed.cbor",
    "To disable the debug token",
    "debug --token --disable",
};

// The options in help order.
constexpr DebugOption kOptions[] = {
    {.Long = "--coredump", .Short = "-c", .Given = &DebugArgs::Coredump,
     .Help = "Retrieves the register dump and crashdump from the firmware.", .Operation = true,
     .Handler = nicDebugRunCoredump, .SyntaxGroup = 1, .Syntax = "debug -c|--coredump [-d|--ddr] [-l|--l1cc] [-f <file name>]",
     .Companions = {&DebugArgs::Ddr, &DebugArgs::L1cc, &DebugArgs::File}, .WithText = {&DebugArgs::File}},
    {.Long = "--snapdump", .Short = "-s", .Given = &DebugArgs::Snapdump,
     .Help = "Retrieves the register dump, crashdump, firmware log, driver logs and host tool logs.", .Operation = true,
     .Handler = nicDebugRunSnapdump, .SyntaxGroup = 2, .Syntax = "debug -s|--snapdump [-f <file name>]",
     .Companions = {&DebugArgs::File}, .WithText = {&DebugArgs::File}},
    {.Long = "--ddr", .Short = "-d", .Given = &DebugArgs::Ddr,
     .Help = "Retrieves crashdump from the DDR if available and this option is only applicable to the coredump command."},
    {.Long = "--l1cc", .Short = "-l", .Given = &DebugArgs::L1cc,
     .Help = "Retrieves the context l1 cache and this option is only applicable to the coredump command."},
    {.Long = "--file", .Short = "-f", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &DebugArgs::File,
     .Text = &DebugArgs::FileText, .Help = "Option to provide the file name."},
    // Debug tokens: each token form is an operation that needs --token beside it.
    {.Long = "--token", .Short = "-K", .Given = &DebugArgs::Token, .Help = "Perform debug token operations.",
     .Families = FAMILY_MASK_ARDEN2},
    {.Long = "--supported_claims", .Short = "-a", .Given = &DebugArgs::SupportedClaims,
     .Help = "Retrieves the supported debug tokens. Below are the supported tokens.",
     .HelpMore = "fwcli : Provides access to the production firmware command list. The valid values are from 0 to 2."
                 " diagrw_en : Enable or disable the GRC register access. The valid values are 0 and 1."
                 " persist : Persist the token until expired. The valid values are 0 and 1."
                 " exp : Expiration time to indicate when the token expires. Value is an epoch based 64-bit"
                 " integer value. The value indicates the number of seconds relative to 1970-01-01T00:00Z in UTC time.",
     .Families = FAMILY_MASK_ARDEN2, .Operation = true, .Handler = nicDebugRunToken, .SyntaxGroup = 3,
     .Syntax = "debug -K|--token -a|--supported_claims [--show | -f|--file <output_filename>]",
     .Companions = {&DebugArgs::Show, &DebugArgs::File}, .Requires = {&DebugArgs::Token}},
    {.Long = "--active_claims", .Short = "-A", .Given = &DebugArgs::ActiveClaims,
     .Help = "Retrieves the active debug tokens.", .Families = FAMILY_MASK_ARDEN2, .Operation = true,
     .Handler = nicDebugRunToken, .SyntaxGroup = 4,
     .Syntax = "debug -K|--token -A|--active_claims> [--show | -f|--file <output_filename>]",
     .Companions = {&DebugArgs::Show, &DebugArgs::File}, .Requires = {&DebugArgs::Token}},
    {.Long = "--generate", .Short = "-G", .Given = &DebugArgs::Generate,
     .Help = "Generate the unsigned debug token binary for the provided debug claims.", .Families = FAMILY_MASK_ARDEN2,
     .Operation = true, .Handler = nicDebugRunToken, .SyntaxGroup = 5,
     .Syntax = "debug -K|--token -G|--generate -f|--file <claims_file> [-o|--output_file <unsigned_CBOR_file>]",
     .Companions = {&DebugArgs::OutputFile}, .Requires = {&DebugArgs::Token, &DebugArgs::File}},
    {.Long = "--insert", .Short = "-I", .Given = &DebugArgs::Insert,
     .Help = "Insert the signature into the unsigned debug token binary for the provided debug claims.",
     .HelpMore = "Note: The debug tokens in the claims file for the generate and insert command should match.",
     .Families = FAMILY_MASK_ARDEN2, .Operation = true, .Handler = nicDebugRunToken, .SyntaxGroup = 6,
     .Syntax = "debug -K|--token -I|--insert -N|--signature_file <signature file> -f|--file <claims_file> "
               "[-o|--output_file <signed_CBOR_file>]",
     .Companions = {&DebugArgs::OutputFile},
     .Requires = {&DebugArgs::Token, &DebugArgs::SignatureFile, &DebugArgs::File}},
    {.Long = "--signature_file", .Short = "-N", .Kind = OPTION_KIND_STRING, .Given = &DebugArgs::SignatureFile,
     .Text = &DebugArgs::SignatureFileText, .Help = "Option to provide the signature file.",
     .Families = FAMILY_MASK_ARDEN2},
    {.Long = "--enable", .Short = "-E", .Given = &DebugArgs::Enable, .Help = "Enable the debug token.",
     .Families = FAMILY_MASK_ARDEN2, .Operation = true, .Handler = nicDebugRunToken, .SyntaxGroup = 7,
     .Syntax = "debug -K|--token -E|--enable -f|--file <signed_CBOR_file>",
     .Requires = {&DebugArgs::Token, &DebugArgs::File}},
    {.Long = "--disable", .Short = "-B", .Given = &DebugArgs::Disable, .Help = "Disable the debug token.",
     .Families = FAMILY_MASK_ARDEN2, .Operation = true, .Handler = nicDebugRunToken, .SyntaxGroup = 8,
     .Syntax = "debug -K|--token -B|--disable", .Requires = {&DebugArgs::Token}},
    {.Long = "--show", .Given = &DebugArgs::Show, .Help = "Shows the claims on the console.",
     .Families = FAMILY_MASK_ARDEN2},
    {.Long = "--output_file", .Short = "-o", .Kind = OPTION_KIND_STRING, .Given = &DebugArgs::OutputFile,
     .Text = &DebugArgs::OutputFileText, .Help = "Option to provide the output file name.",
     .Families = FAMILY_MASK_ARDEN2},
    {.Long = "--help", .Short = "-h", .Given = &DebugArgs::Help, .Help = "prints the debug help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
// An unsound table stops the build instead of failing at run time, which works because kOptions is
// constexpr. The six token forms share nicDebugRunToken, which picks the form from the flags
// again, so a new token form needs a branch there as well as a row here.
static_assert(zclCommandTableIsSound<DebugArgs>(kOptions));

// Declared ahead because kDebug stores its address, while the body reads kDebug in turn.
uint32_t ValidateOptions(const DebugArgs& a, const DebugOption** operation);
uint32_t Offline(const DebugOption& operation);

// The members are filled by position: the help texts, the option rows, the status and message for
// invalid syntax, then the two hooks. ValidateOptions and Offline have different signatures, so
// swapping them does not compile.
const COMMAND_DESC<DebugArgs> kDebug = {
    {"debug", kDescription, kExamples}, kOptions, DEBUG_CMD_STATUS_INVALID_SYNTAX,
    "Command 'debug' has invalid syntax.",   ValidateOptions, Offline,
};

// Reached through the --help row, which is marked Offline, so it has to work without a selected
// device. The arguments are ignored because help does not depend on the other options.
uint32_t RunHelp(const DebugArgs&, NicDevice* device) {
  zclPrintCommandHelp(kDebug, device);
  return 0;
}

// Exactly one operation; an option it does not take is invalid syntax (the combination of
// --ddr and --l1cc is the core dump's own refusal, with a message of its own).
uint32_t ValidateOptions(const DebugArgs& a, const DebugOption** operation) {
  // Besides counting, this call hands back the chosen row through operation, which is dereferenced
  // further down. That is why the count is settled before anything else looks at the row.
  const uint32_t operations = zclGivenOperations(kDebug, a, operation);
  // Zero also covers options that merely support an operation. "debug --token" alone ends here,
  // because the --token row is not marked Operation; it needs a form such as --disable beside it.
  if (operations == 0) {
    PrintDebug("Unsupported command specified.");
    return DEBUG_CMD_STATUS_INVALID_SYNTAX;
  }
  // Two operations cannot be combined: "debug --coredump --snapdump" counts 2 and is refused
  // without a debug line of its own.
  if (operations > 1) return DEBUG_CMD_STATUS_INVALID_SYNTAX;
  // Help leaves before the companion check, so "debug --help --ddr" still prints help although the
  // --help row lists no companions.
  if (a.Help) return 0;
  // Compares the given options with the row's own lists. "debug --snapdump --ddr" fails here
  // because --snapdump takes just --file, whereas --coredump accepts both --ddr and --l1cc and
  // leaves their conflict to nicDebugRunCoredump.
  if (!zclCompanionsFit(kDebug, a, **operation)) return DEBUG_CMD_STATUS_INVALID_SYNTAX;
  // Runs after the companion check, so --token is by now known to belong to the chosen operation.
  // What is left to test is the choice between --show and a named file.
  if (a.Token) return nicDebugTokenValidate(a);
  return 0;
}

// In this table --help is the one row marked Offline, so the message can speak for the dumps and
// the token forms alike without looking at the operation. It returns the general ZCL status, not a
// debug status.
uint32_t Offline(const DebugOption&) {
  PrintError("The debug command needs a selected device.");
  return ZCL_STATUS_INVALID_SYNTAX;
}

}  // namespace

VELMAR_COMMAND(nicDebug, kDebug)
