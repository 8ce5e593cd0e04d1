#include "commands/search/help_db.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "commands/search/search_console.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

// Section ends are recognized by this list, so a heading missing from it would be read as part of
// the section before it.
constexpr std::string_view kSectionNames[] = {"SYNTAX", "DESCRIPTION", "OPTIONS", "PARAMS", "EXAMPLES"};
constexpr const char* kTempPrefix = "velmar_help_output_";
// The largest file the encoder can produce for a full database: a 4-byte count, the general help
// with its 8-byte length, and per entry three lengths and three texts. That is 65547 + 200 * 65685
// = 13202547 bytes. A new stored field must be added here too.
constexpr size_t kMaxCacheBytes =
    4 + 8 + HELP_TEXT_MAX + HELP_DB_MAX_COMMANDS * (3 * 8 + HELP_NAME_MAX + HELP_CATEGORY_MAX + HELP_TEXT_MAX);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Splits at line feeds; a carriage return before one is not part of the line.
std::vector<std::string_view> Lines(std::string_view text) {
  // The elements are views into text. "a\n" gives one line, "a\n\nb" gives three with an empty one
  // in the middle.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // The last line has no line feed, and there is nothing left to remove.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// "OPTIONS :" or "OPTIONS:" after leading blanks; rest receives what follows the colon.
bool NamesSection(std::string_view line, std::string_view section, std::string_view* rest = nullptr) {
  line = TrimLeft(line);
  if (line.substr(0, section.size()) != section) return false;
  // Only blanks may stand between name and colon, so "OPTIONS-X:" is refused when asked for
  // "OPTIONS". For "OPTIONS: x", rest becomes " x", with its blank kept.
  line = TrimLeft(line.substr(section.size()));
  if (line.empty() || line.front() != ':') return false;
  if (rest) *rest = line.substr(1);
  return true;
}

bool NamesAnySection(std::string_view line) {
  for (std::string_view name : kSectionNames)
    if (NamesSection(line, name)) return true;
  return false;
}

// Looser than NamesAnySection: no colon is needed, so a line that merely begins with another
// section's name ends the text too.
bool StartsWithOtherSection(std::string_view line, std::string_view self) {
  line = TrimLeft(line);
  for (std::string_view name : kSectionNames)
    if (name != self && line.substr(0, name.size()) == name) return true;
  return false;
}

// The text after the first ':' following the first occurrence of the section's name, to an
// empty line or a line starting with another section's name, as one trimmed line.
std::string SectionText(std::string_view help, std::string_view section, size_t maxChars) {
  // This search is not tied to the start of a line, unlike NamesSection.
  size_t at = help.find(section);
  if (at == std::string_view::npos) return {};
  size_t colon = help.find(':', at + section.size());
  if (colon == std::string_view::npos) return {};
  std::vector<std::string_view> lines = Lines(help.substr(colon + 1));
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = Trim(lines[i]);
    if (i == 0 && line.empty()) continue;  // the heading line itself ends at the colon
    if (line.empty() || StartsWithOtherSection(line, section)) break;
    // Wrapped lines are joined by one space: "Shows the" and "  state" become "Shows the state".
    if (!text.empty()) text += ' ';
    text.append(line);
  }
  // A text over the limit is dropped whole instead of being cut, so with a limit of 255 a text of
  // 256 characters gives an empty string.
  return text.size() <= maxChars ? text : std::string();
}

// ---- Cache layout: little-endian, no terminators ----

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01, whatever the byte order of
  // the machine.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutText(std::vector<uint8_t>& out, std::string_view text) {
  PutU64(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

uint32_t CacheCrc(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  for (size_t at = 0; at < bytes.size();) {
    const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, bytes.data() + at, n);
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

// Reads the cache bytes in sequence. At never exceeds Bytes.size(), so the subtractions that give
// the remaining length cannot wrap. A failed read may leave At behind a length field, so callers
// stop at the first failure.
struct CacheReader {
  std::span<const uint8_t> Bytes;
  size_t At = 0;

  bool U32(uint32_t* v) {
    if (Bytes.size() - At < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(Bytes[At + i]) << (8 * i);
    At += 4;
    return true;
  }
  bool U64(uint64_t* v) {
    if (Bytes.size() - At < 8) return false;
    *v = 0;
    for (int i = 0; i < 8; ++i) *v |= static_cast<uint64_t>(Bytes[At + i]) << (8 * i);
    At += 8;
    return true;
  }
  // A length field within [minimum, maximum] followed by that many bytes without a NUL.
  bool Text(std::string* text, uint64_t minimum, uint64_t maximum) {
    uint64_t length = 0;
    // The stored length is checked against the limit and the remaining bytes before it is used, so
    // a damaged length causes neither a large allocation nor a read past the end.
    if (!U64(&length) || length < minimum || length > maximum || Bytes.size() - At < length) return false;
    const char* start = reinterpret_cast<const char*>(Bytes.data() + At);
    if (std::memchr(start, '\0', static_cast<size_t>(length)) != nullptr) return false;
    text->assign(start, static_cast<size_t>(length));
    At += static_cast<size_t>(length);
    return true;
  }
};

// ---- Files ----

bool ModifiedTime(const std::string& path, int64_t* time, bool regularOnly) {
  HostPathInfo info;
  if (!HostQueryPath(path.c_str(), &info)) return false;
  if (regularOnly && info.Type != HostPathType::Regular) return false;
  *time = info.ModifiedNs;
  return true;
}

bool NotOlder(int64_t a, int64_t b) { return a >= b; }

// The first maxBytes bytes of a regular file that is not a link.
bool ReadHead(const std::string& path, size_t maxBytes, std::string* text) {
  text->clear();
  int fd = HostOpenRead(path.c_str());
  if (fd < 0) return false;
  bool ok = true;
  char buffer[8192];
  while (ok && text->size() < maxBytes) {
    int64_t n = HostRead(fd, buffer, std::min(sizeof buffer, maxBytes - text->size()));
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text->append(buffer, static_cast<size_t>(n));
  }
  HostClose(fd);
  return ok;
}

// The help texts may not hold a NUL (the cache has no room for one).
void DropNuls(std::string* text) { std::erase(*text, '\0'); }

bool ReadCache(const std::string& executable, const std::string& cachePath, HELP_DB* db) {
  int64_t exeTime = 0, cacheTime = 0;
  if (!ModifiedTime(executable, &exeTime, false) || !ModifiedTime(cachePath, &cacheTime, true)) return false;
  if (!NotOlder(cacheTime, exeTime)) {
    PrintDebug("Help cache %s is older than the executable", cachePath.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  if (HostReadInputFile(cachePath.c_str(), kMaxCacheBytes, &bytes) != HostFileError::None) return false;
  HELP_DB read;
  bool whole = false;
  if (zclHelpCacheDecode(bytes, &read, &whole) == 0) {
    PrintDebug("Help cache %s holds no entry", cachePath.c_str());
    return false;
  }
  // Part of a damaged cache would give a search that misses commands until the executable
  // changes: build it again instead.
  if (!whole) {
    PrintDebug("Help cache %s is damaged; it is built again", cachePath.c_str());
    return false;
  }
  *db = std::move(read);
  return true;
}

void WriteCache(const std::string& cachePath, const HELP_DB& db) {
  std::vector<uint8_t> bytes = zclHelpCacheEncode(db);
  HostOutputFile result;
  if (HostWriteOutputFile(cachePath.c_str(), bytes.data(), bytes.size(), &result))
    PrintDebug("Saved command help to cache file: %s\n", cachePath.c_str());
  else  // a read-only folder only costs the next search the rebuild
    PrintDebug("Help cache not saved: %s", HostFileErrorText(result).c_str());
}

// Gives the failures to obtain the general help one closing message and one status; callers print
// the specific reason first.
uint32_t ExecuteFailed(const std::string& command) {
  zclSearchConsole("Failed to execute command: %s\n", command.c_str());
  return ZCL_STATUS_INVALID_SYNTAX;
}

// Runs the executable once per command, all at once, each into its own file in a private
// folder; every run gets the time-out from the common start, so hung runs cost it once.
void CollectCommandHelp(const std::string& executable, const std::string& folder,
                        const std::vector<HELP_COMMAND_NAME>& names, const HELP_LOAD_SETTINGS& settings, HELP_DB* db) {
  std::vector<int64_t> children(names.size(), -1);
  std::vector<std::string> files(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    files[i] = folder + "/cmd_" + std::to_string(i) + ".txt";
    children[i] = Host().StartChild({executable, "--help", names[i].Name}, files[i], true);
    if (children[i] < 0) PrintDebug("Could not start the help run of '%s'", names[i].Name.c_str());
  }
  const uint64_t start = Host().TickMs();
  for (size_t i = 0; i < names.size(); ++i) {
    if (children[i] >= 0) {
      const uint64_t spent = Host().TickMs() - start;
      const uint32_t left = spent >= settings.ChildTimeoutMs ? 0 : settings.ChildTimeoutMs - static_cast<uint32_t>(spent);
      HostChildResult result = Host().WaitChild(children[i], left);
      if (result.TimedOut) PrintDebug("Help run of '%s' did not end in time and was stopped", names[i].Name.c_str());
    }
    std::string text;
    if (children[i] >= 0 && ReadHead(files[i], HELP_TEXT_MAX, &text)) {
      DropNuls(&text);
      const bool accepted = text.size() > 50 && text.find("Error:") == std::string::npos &&
                            text.find("Invalid") == std::string::npos && text.find("Unknown") == std::string::npos;
      if (accepted) {
        HELP_DB_ENTRY entry;
        entry.Name = names[i].Name;
        entry.Category = names[i].Category;
        entry.HelpText = std::move(text);
        zclHelpExtractSections(&entry);
        db->Entries.push_back(std::move(entry));
      }
    }
    HostRemoveFile(files[i].c_str());
  }
}

uint32_t BuildDb(const std::string& executable, const HELP_LOAD_SETTINGS& settings, HELP_DB* db) {
  PrintDebug("Building command help database...");
  const std::string command = executable + " --help";
  if (!zclHelpCommandIsSafe(command)) {
    zclSearchConsoleError("Refusing to execute Command with unsafe characters: %s\n", command.c_str());
    return ExecuteFailed(command);
  }
  const std::string folder = Host().MakeTempDirectory(kTempPrefix);
  if (folder.empty()) {
    zclSearchConsole("Failed to open pipe for Command: %s\n", command.c_str());
    return ExecuteFailed(command);
  }
  const std::string generalFile = folder + "/general.txt";
  const int64_t general = Host().StartChild({executable, "--help"}, generalFile, false);
  if (general < 0) {
    HostRemoveFolder(folder.c_str());
    zclSearchConsole("Failed to open pipe for Command: %s\n", command.c_str());
    return ExecuteFailed(command);
  }
  HostChildResult run = Host().WaitChild(general, settings.ChildTimeoutMs);
  ReadHead(generalFile, HELP_TEXT_MAX, &db->GeneralHelp);
  DropNuls(&db->GeneralHelp);
  HostRemoveFile(generalFile.c_str());
  if (db->GeneralHelp.empty()) {
    HostRemoveFolder(folder.c_str());
    if (run.TimedOut) PrintDebug("The general help run did not end in time and was stopped");
    zclSearchConsole("Command failed with no output\n");
    return ExecuteFailed(command);
  }
  std::vector<HELP_COMMAND_NAME> names = zclHelpParseCommands(db->GeneralHelp);
  if (names.empty()) {
    HostRemoveFolder(folder.c_str());
    zclSearchConsole("Failed to parse commands from help output\n");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  CollectCommandHelp(executable, folder, names, settings, db);
  HostRemoveFolder(folder.c_str());
  return ZCL_STATUS_SUCCESS;
}

}  // namespace

std::vector<HELP_COMMAND_NAME> zclHelpParseCommands(std::string_view generalHelp) {
  std::vector<HELP_COMMAND_NAME> names;
  // Names listed before any heading get the device category; each heading line then switches it
  // for the names that follow.
  const char* category = HELP_DEVICE_CATEGORY;
  for (std::string_view line : Lines(generalHelp)) {
    if (line.empty()) continue;
    if (line.find("Generic commands") != std::string_view::npos) {
      category = HELP_GENERIC_CATEGORY;
      continue;
    }
    if (line.find("Command categories") != std::string_view::npos) {
      category = HELP_DEVICE_CATEGORY;
      continue;
    }
    if (line.find("EXAMPLES") != std::string_view::npos) break;
    line = TrimLeft(line);
    // Lines that begin with '-' are options. Skipping them also means that no name starts with a
    // dash, which matters because names are passed on as arguments.
    if (line.empty() || line.front() == '-') continue;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    if (name.empty() || name.size() > HELP_NAME_MAX) continue;
    bool word = true;
    // The whole part before the colon must be lowercase letters, digits, '_' or '-'. "nvm : text"
    // gives nvm, while "Usage: text" is skipped for its capital.
    for (char c : name) word = word && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
    if (!word) continue;
    bool seen = false;  // a name listed twice is run once
    // The first listing wins, so its category is the one kept.
    for (const HELP_COMMAND_NAME& n : names) seen = seen || n.Name == name;
    if (seen) continue;
    names.push_back({std::string(name), category});
    if (names.size() == HELP_DB_MAX_COMMANDS) break;
  }
  return names;
}

bool zclHelpHasSection(std::string_view help, std::string_view section) {
  for (std::string_view line : Lines(help))
    if (NamesSection(line, section)) return true;
  return false;
}

// Unlike SectionText, this keeps lines separate and starts only at a line that begins with the
// section name and a colon. The views point into help.
std::vector<std::string_view> zclHelpSectionLines(std::string_view help, std::string_view section) {
  std::vector<std::string_view> out;
  std::vector<std::string_view> lines = Lines(help);
  size_t i = 0;
  std::string_view rest;
  while (i < lines.size() && !NamesSection(lines[i], section, &rest)) ++i;
  if (i == lines.size()) return out;
  // Text on the heading line becomes the first line, trimmed. The lines after it keep their
  // indentation.
  if (!Trim(rest).empty()) out.push_back(Trim(rest));
  for (++i; i < lines.size(); ++i) {
    if (Trim(lines[i]).empty() || NamesAnySection(lines[i])) break;
    out.push_back(lines[i]);
  }
  return out;
}

void zclHelpExtractSections(HELP_DB_ENTRY* entry) {
  entry->Description = SectionText(entry->HelpText, "DESCRIPTION", HELP_DESCRIPTION_MAX);
  entry->Syntax = SectionText(entry->HelpText, "SYNTAX", HELP_SYNTAX_MAX);
}

std::vector<uint8_t> zclHelpCacheEncode(const HELP_DB& db) {
  std::vector<uint8_t> out;
  PutU32(out, static_cast<uint32_t>(db.Entries.size()));
  PutText(out, std::string_view(db.GeneralHelp).substr(0, HELP_TEXT_MAX));
  for (const HELP_DB_ENTRY& entry : db.Entries) {
    PutText(out, std::string_view(entry.Name).substr(0, HELP_NAME_MAX));
    PutText(out, std::string_view(entry.Category).substr(0, HELP_CATEGORY_MAX));
    PutText(out, std::string_view(entry.HelpText).substr(0, HELP_TEXT_MAX));
  }
  PutU32(out, CacheCrc(out));
  return out;
}

size_t zclHelpCacheDecode(std::span<const uint8_t> bytes, HELP_DB* db, bool* whole) {
  db->GeneralHelp.clear();
  db->Entries.clear();
  if (whole) *whole = false;
  CacheReader reader{bytes};
  uint32_t count = 0;
  if (!reader.U32(&count) || count == 0 || !reader.Text(&db->GeneralHelp, 0, HELP_TEXT_MAX)) return 0;
  const bool countFits = count <= HELP_DB_MAX_COMMANDS;
  if (!countFits) count = HELP_DB_MAX_COMMANDS;
  bool allRead = true;
  for (uint32_t i = 0; i < count; ++i) {
    HELP_DB_ENTRY entry;
    if (!reader.Text(&entry.Name, 1, HELP_NAME_MAX) || !reader.Text(&entry.Category, 0, HELP_CATEGORY_MAX) ||
        !reader.Text(&entry.HelpText, 0, HELP_TEXT_MAX)) {
      allRead = false;
      break;
    }
    // Sections are not stored: extracting them here makes a cached search print what a fresh one does.
    zclHelpExtractSections(&entry);
    db->Entries.push_back(std::move(entry));
  }
  if (whole && countFits && allRead) {
    const size_t body = reader.At;
    uint32_t crc = 0;
    *whole = reader.U32(&crc) && reader.At == bytes.size() && crc == CacheCrc(bytes.first(body));
  }
  return db->Entries.size();
}

bool zclHelpCommandIsSafe(std::string_view command) {
  // Looks at the joined text, including the path of the executable, so a path with one of these
  // characters is refused; a space is allowed.
  return command.find_first_of(";&|`$()<>\n\r\"'") == std::string_view::npos;
}

uint32_t zclHelpDbLoad(const std::string& executable, HELP_DB* db, const HELP_LOAD_SETTINGS& settings) {
  *db = HELP_DB{};
  const std::string cachePath = executable + HELP_CACHE_SUFFIX;
  if (ReadCache(executable, cachePath, db)) return ZCL_STATUS_SUCCESS;
  *db = HELP_DB{};
  uint32_t status = BuildDb(executable, settings, db);
  if (status != ZCL_STATUS_SUCCESS) return status;
  // Nothing is written to the cache in this case, so the next search runs the commands again.
  if (db->Entries.empty()) {
    PrintLine("Could not load any command help.\n");
    return ZCL_STATUS_SEARCH_NO_RESULT;
  }
  WriteCache(cachePath, *db);
  return ZCL_STATUS_SUCCESS;
}

// Writes the derived sections next to the full help text, so the two can be compared. Commands are
// numbered from 1 in database order.
std::string zclHelpDbDumpText(const HELP_DB& db) {
  std::string out = "---- VELMAR HELP DATABASE DUMP ----\n\n";
  out += "Total Commands: " + std::to_string(db.Entries.size()) + "\n\n";
  out += "==== GENERAL HELP ====\n\n" + db.GeneralHelp + "\n\n";
  for (size_t i = 0; i < db.Entries.size(); ++i) {
    const HELP_DB_ENTRY& e = db.Entries[i];
    out += "==== COMMAND " + std::to_string(i + 1) + ": " + e.Name + " ====\n\n";
    out += "Category: " + e.Category + "\n\n";
    out += "Syntax:\n" + e.Syntax + "\n\n";
    out += "Description:\n" + e.Description + "\n\n";
    out += "Full Help Content:\n" + e.HelpText + "\n\n";
    out += std::string(40, '-') + "\n\n";
  }
  return out;
}
