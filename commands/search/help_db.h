#pragma once
// The help database of the keyword search: one entry per command, built by running this program
// with "--help" (the command names) and "--help <command>" (each command's text), and kept in a
// cache file next to the executable until the executable changes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t HELP_NAME_MAX = 63;           // characters of a command name
constexpr size_t HELP_SYNTAX_MAX = 255;
constexpr size_t HELP_DESCRIPTION_MAX = 1023;
constexpr size_t HELP_CATEGORY_MAX = 63;
constexpr size_t HELP_TEXT_MAX = 65535;        // a command's help text, and the general help
constexpr size_t HELP_DB_MAX_COMMANDS = 200;
constexpr uint32_t HELP_CHILD_TIMEOUT_MS = 30000;

constexpr const char* HELP_GENERIC_CATEGORY = "Generic/Offline/Interface not required";
constexpr const char* HELP_DEVICE_CATEGORY = "Orvex Commands";
constexpr const char* HELP_CACHE_SUFFIX = ".helpcache";

struct HELP_DB_ENTRY {
  std::string Name;
  std::string Syntax;        // the SYNTAX section as one line, empty when absent or too long
  std::string Description;   // the DESCRIPTION section as one line, empty when absent or too long
  std::string Category;
  std::string HelpText;      // the whole "--help <command>" output
};

struct HELP_DB {
  std::string GeneralHelp;   // the "--help" output
  std::vector<HELP_DB_ENTRY> Entries;
};

struct HELP_COMMAND_NAME {
  std::string Name;
  std::string Category;
};

// The command names listed in the general help, with the category heading they stand under.
std::vector<HELP_COMMAND_NAME> zclHelpParseCommands(std::string_view generalHelp);

// The lines of a section: those after the line that names it ("OPTIONS :") up to an empty line
// or the next section's line. Empty when the text has no such section.
std::vector<std::string_view> zclHelpSectionLines(std::string_view help, std::string_view section);
// Whether the help text has a line naming the section.
bool zclHelpHasSection(std::string_view help, std::string_view section);
// Sets Syntax and Description from HelpText.
void zclHelpExtractSections(HELP_DB_ENTRY* entry);

// The cache file's bytes, and back. The bytes end with a CRC-32 of all before it. Decoding stops
// at the first field that is short or out of range; the entries read until then are kept (with
// their sections extracted). Returns the number of entries read; *whole (optional) says whether
// the bytes were one undamaged cache: every entry read, nothing left but a CRC that matches.
std::vector<uint8_t> zclHelpCacheEncode(const HELP_DB& db);
size_t zclHelpCacheDecode(std::span<const uint8_t> bytes, HELP_DB* db, bool* whole = nullptr);

struct HELP_LOAD_SETTINGS {
  uint32_t ChildTimeoutMs = HELP_CHILD_TIMEOUT_MS;   // for each run, counted from its start
};

// Fills the database for the executable: from its cache when that is not older than the
// executable and yields an entry, otherwise by running the executable. Prints the messages of
// a failure; returns 0, ZCL_STATUS_INVALID_SYNTAX or ZCL_STATUS_SEARCH_NO_RESULT.
uint32_t zclHelpDbLoad(const std::string& executable, HELP_DB* db, const HELP_LOAD_SETTINGS& settings = {});

// Whether a command text may be run: refuses the characters a shell would act on.
bool zclHelpCommandIsSafe(std::string_view command);

// The text of the database dump.
std::string zclHelpDbDumpText(const HELP_DB& db);
