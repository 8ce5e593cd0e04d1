// velmarlog.ini, the debug log file (buffered, rotated over three copies with a history file)
// and the logging set-up of the front end.
#include "output/log.h"


#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "output/sinks.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

struct LogState {
  FILE* File = nullptr;
  std::string Path;
  bool Active = false;
  bool Disabled = false;
  bool Created = false;  // the log file was made by this run
  size_t Fill = 0;
  uint64_t Appends = 0;
  uint32_t Rotations = 0;
  bool ExitRegistered = false;
  uint64_t RotateSize = LOG_ROTATE_SIZE;
};

LogState gLog;
char gLogBuffer[LOG_BUFFER_SIZE];
std::string gDefaultFolder = HostDefaultLogFolder();
std::string gProgramName = "velmar";

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

bool IsNoLogValue(const std::string& value) {
  return strcasecmp(value.c_str(), "NULL") == 0 || strcasecmp(value.c_str(), "NONE") == 0;
}

void WriteRaw(const char* text) {
  if (gLog.File) std::fwrite(text, 1, std::strlen(text), gLog.File);
}

uint64_t FileSize(FILE* f) {
  uint64_t size = 0;
  return HostStreamSize(f, &size) ? size : 0;
}

bool PathHasContent(const std::string& path) {
  HostPathInfo info;
  return HostQueryPath(path.c_str(), &info) && info.Size > 0;
}

// The slot of the next copy: after the one the history names last, else the first free one.
uint32_t ChooseRotationSlot(const std::string& logPath) {
  std::string history = logPath + ".rotation";
  FILE* f = HostOpenReadStream(history.c_str());
  if (f) {
    std::string tail;
    if (std::fseek(f, 0, SEEK_END) == 0) {
      long size = std::ftell(f);
      long start = size > 4095 ? size - 4095 : 0;
      if (size > 0 && std::fseek(f, start, SEEK_SET) == 0) {
        tail.resize(static_cast<size_t>(size - start));
        tail.resize(std::fread(tail.data(), 1, tail.size(), f));
      }
    }
    std::fclose(f);
    size_t last = tail.rfind('\n');
    if (last != std::string::npos && last > 0) {
      size_t prev = tail.rfind('\n', last - 1);
      size_t begin = prev == std::string::npos ? 0 : prev + 1;
      std::string line = tail.substr(begin, last - begin);
      size_t to = line.find("to '");
      size_t close = line.rfind('\'');
      if (!line.empty() && line.size() <= 255 && to != std::string::npos && close != std::string::npos &&
          close > to + 4) {
        std::string name = line.substr(to + 4, close - (to + 4));
        size_t underscore = name.rfind('_');
        if (underscore != std::string::npos) {
          std::string digits = name.substr(underscore + 1);
          bool numeric = !digits.empty() && digits.size() <= 9;
          for (char c : digits) numeric = numeric && c >= '0' && c <= '9';
          if (numeric) {
            uint32_t n = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
            if (n % LOG_ROTATE_COPIES != 0) return n % LOG_ROTATE_COPIES + 1;
          }
        }
      }
    }
  }
  for (uint32_t n = 1; n <= LOG_ROTATE_COPIES; ++n)
    if (!PathHasContent(logPath + "_" + std::to_string(n))) return n;
  return 1;
}

// Copies through the host's output writer, so a failed copy never leaves a half-written older
// copy (nor a temporary file, also when the run is interrupted).
bool CopyFile(const std::string& from, const std::string& to) {
  FILE* in = HostOpenReadStream(from.c_str());
  if (!in) return false;
  HostOutputFile out;
  out.OwnerOnly = true;
  bool ok = HostOutputOpen(to.c_str(), &out);
  char chunk[65536];
  size_t n;
  while (ok && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0) ok = HostOutputWrite(&out, chunk, n);
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  return ok && HostOutputCommit(&out);
}

void Rotate() {
  uint64_t size = FileSize(gLog.File);
  std::string when = zclLogTimeText();
  char line[512];
  std::snprintf(line, sizeof line, "\n=== Rotating log at %s (size: %llu bytes) ===\n", when.c_str(),
                static_cast<unsigned long long>(size));
  WriteRaw(line);
  std::string path = gLog.Path;
  zclLogClose();

  uint32_t slot = ChooseRotationSlot(path);
  gLog.Rotations++;
  std::string copy = path + "_" + std::to_string(slot);
  unsigned long long mib = size / 1048576ull;

  std::string historyPath = path + ".rotation";
  FILE* history = HostOpenLogFile(historyPath.c_str(), false);
  if (history) {
    if (FileSize(history) == 0) std::fputs("=== Log Rotation History ===\n", history);
    std::fprintf(history, "[%s] Rotation #%d: %lluMB from '%s' to '%s'\n", zclLogTimeText().c_str(),
                 static_cast<int>(gLog.Rotations), mib, path.c_str(), copy.c_str());
    std::fclose(history);
  }

  // Only start the live log afresh once its content is safe in the copy; otherwise keep
  // appending to it so nothing is lost (the next size check tries again).
  bool copied = CopyFile(path, copy);
  gLog.File = HostOpenLogFile(path.c_str(), copied);
  if (!gLog.File) return;
  gLog.Active = true;
  gLog.Path = path;
  std::snprintf(line, sizeof line, "=== New log started at %s (rotation #%d, previous %lluMB -> %s) ===\n\n",
                when.c_str(), static_cast<int>(gLog.Rotations), mib, copy.c_str());
  WriteRaw(line);
  std::fflush(gLog.File);
}

void CloseAtExit() { zclLogClose(); }

// The format must take six integers. yearFirst chooses between year, month, day and month, day,
// year, and has to agree with the format.
std::string TwoDigitTime(const char* format, bool yearFirst) {
  HostLocalTime t = Host().LocalTime();
  char text[64];
  if (yearFirst)
    std::snprintf(text, sizeof text, format, t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  else
    std::snprintf(text, sizeof text, format, t.Month, t.Day, t.Year, t.Hour, t.Minute, t.Second);
  return text;
}

}  // namespace

// ---- configuration file ----

std::string zclLogConfigLocation(const char* path) {
  if (!path || !path[0]) return std::string();
  if (HostIsAbsolutePath(path)) return path;
  // Configuration files are looked up in the current folder as the host reports it.
  std::string folder = Host().CurrentDirectory();
  if (folder.empty()) return path;
  if (!HostIsPathSeparator(folder.back())) folder.push_back(HostPathSeparator());
  return folder + path;
}

// Splits the text into section, key and value entries in file order. A line that is too long or
// has an unprintable character rejects the file and clears the entries gathered so far; a line
// without '=' is just skipped.
uint32_t zclIniParse(const char* text, size_t length, std::vector<INI_ENTRY>& entries) {
  entries.clear();
  if (!text) return ZCL_STATUS_SUCCESS;
  std::string section;
  // Entries per section, kept as the file is walked so that many sections stay linear.
  std::unordered_map<std::string, size_t> perSection;
  size_t pos = 0;
  while (pos <= length) {
    size_t end = pos;
    while (end < length && text[end] != '\0' && text[end] != '\n' && text[end] != '\r') ++end;
    std::string raw(text + pos, end - pos);
    pos = end + 1;
    if (raw.size() > INI_LINE_MAX) {
      PrintDebug("Unable to parse the line %s", raw.substr(0, 256).c_str());
      entries.clear();
      return ZCL_STATUS_INVALID_SYNTAX;
    }
    // unsigned char because isprint is undefined for negative values other than EOF. A tab is not
    // printable, so a single one refuses the whole file.
    for (unsigned char c : raw) {
      if (!std::isprint(c)) {
        PrintDebug("Unable to parse the line %s", raw.c_str());
        entries.clear();
        return ZCL_STATUS_INVALID_SYNTAX;
      }
    }
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = line.substr(eq + 1);
    // A '#' ends the value: DEBUG_LOG_FILE=a.log # note gives a.log. A ';' after the value stays
    // part of it.
    size_t hash = value.find('#');
    if (hash != std::string::npos) value.resize(hash);
    value = Trim(value);
    if (key.size() > INI_TEXT_MAX) key.resize(INI_TEXT_MAX);
    if (value.size() > INI_TEXT_MAX) value.resize(INI_TEXT_MAX);
    // A new section starts at 0, and one that appears twice goes on with its count. Entries past
    // the limit are dropped while parsing continues.
    size_t& inSection = perSection[section];
    if (inSection >= INI_SECTION_ENTRIES_MAX) {
      PrintDebug("Too many INI entries.");
      continue;
    }
    entries.push_back(INI_ENTRY{section, key, value});
    ++inSection;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclIniReadFile(const char* path, std::vector<INI_ENTRY>& entries, std::string* problem) {
  entries.clear();
  if (problem) problem->clear();
  std::vector<uint8_t> bytes;
  int reason = 0;
  // Another user could have planted it where the program runs: read only a file of this user's.
  HostFileError error = HostReadConfigFile(path, INI_FILE_MAX, &bytes, &reason);
  // A missing or unreadable file is the usual case of no configuration at all.
  if (error == HostFileError::Open) return ZCL_STATUS_SUCCESS;
  if (error != HostFileError::None) {
    if (problem) {
      *problem = error == HostFileError::TooLarge
                     ? "'" + std::string(path) + "' is larger than " + std::to_string(INI_FILE_MAX) + " bytes."
                     : HostFileErrorText(path, error, reason);
    }
    return ZCL_STATUS_FILE_READ_FAILED;
  }
  if (bytes.size() <= 2) return ZCL_STATUS_SUCCESS;
  return zclIniParse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), entries);
}

// Accepts blanks followed by decimal digits, so " 12" gives 12. Empty text, 12x, 0x10 and
// 4294967296 give 0, so a bad value reads the same as a plain 0.
uint32_t zclIniNumber(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  uint64_t v = 0;
  if (i == value.size()) return 0;
  for (; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return 0;
    v = v * 10 + static_cast<uint64_t>(value[i] - '0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  return static_cast<uint32_t>(v);
}

// Sections are ignored and key names are case-sensitive. When a key is repeated the later entry
// wins, even if its value reads as 0.
void zclLogConfigFromEntries(const std::vector<INI_ENTRY>& entries, LOG_CONFIG* config) {
  if (!config) return;
  *config = LOG_CONFIG();
  for (const INI_ENTRY& e : entries) {
    const std::string& k = e.Key;
    if (k == "DEBUG_LOG_LEVEL_ALL") config->LevelAll = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_LEVEL_OTHERS") config->LevelOthers = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_LEVEL_HAL_EXPANDER") config->LevelHal[0] = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_LEVEL_HAL_SCSI") config->LevelHal[1] = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_LEVEL_HAL_CONTROLLER") config->LevelHal[2] = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_LEVEL_HAL_SWITCH") config->LevelHal[3] = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_FILE") {
      config->FileSet = true;
      config->File = e.Value;
    } else if (k == "DEBUG_LOG_ROTATE_LOG_SIZE") config->RotateLogSize = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_FILE_COUNT") config->FileCount = zclIniNumber(e.Value);
    else if (k == "DEBUG_LOG_OVERWRITE") {
      config->OverwriteSet = true;
      config->Overwrite = zclIniNumber(e.Value);
    }
  }
}

// ---- time texts ----

std::string zclFrontEndTimeText() { return TwoDigitTime("%02d/%02d/%04d %02d:%02d:%02d", false); }
// %02d is a minimum width, so a year of 2024 still prints four digits: 03-05-2024_07-08-09 for 5
// March.
std::string zclLibTimeText() { return TwoDigitTime("%02d-%02d-%02d_%02d-%02d-%02d", false); }
std::string zclLogTimeText() { return TwoDigitTime("%04d-%02d-%02d_%02d-%02d-%02d", true); }

// ---- the log file ----

void zclLogFlush() {
  if (gLog.File && gLog.Fill) std::fwrite(gLogBuffer, 1, gLog.Fill, gLog.File);
  gLog.Fill = 0;
  if (gLog.File) std::fflush(gLog.File);
}

void zclLogAppend(const char* bytes, size_t length) {
  if (!gLog.Active || !gLog.File || !bytes) return;
  if (gLog.Fill + length >= LOG_BUFFER_SIZE) {
    zclLogFlush();
    // A piece as large as the buffer goes straight to the file; the flush just before keeps it
    // behind the older pieces.
    if (length >= LOG_BUFFER_SIZE) {
      std::fwrite(bytes, 1, length, gLog.File);
    } else {
      std::memcpy(gLogBuffer, bytes, length);
      gLog.Fill = length;
    }
  } else {
    std::memcpy(gLogBuffer + gLog.Fill, bytes, length);
    gLog.Fill += length;
  }
  // The size is tested once per LOG_PIECES_PER_SIZE_CHECK calls rather than on each append, so the
  // file can grow past RotateSize before Rotate runs. The flush makes the tested size include this
  // piece.
  if (++gLog.Appends % LOG_PIECES_PER_SIZE_CHECK == 0) {
    zclLogFlush();
    if (FileSize(gLog.File) >= gLog.RotateSize) Rotate();
  }
  if (gLog.Fill >= LOG_FLUSH_FILL) zclLogFlush();
}

uint32_t zclLogOpen(const char* path) {
  if (!path || !path[0]) {
    PrintText("Invalid log file path (NULL or empty)\n");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  size_t length = std::strlen(path);
  if (length > LOG_PATH_MAX) {
    PrintDebug("Log file path too long (%u chars, max %u)", static_cast<unsigned>(length),
               static_cast<unsigned>(LOG_PATH_MAX));
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (gLog.Disabled) return ZCL_STATUS_SUCCESS;
  // What is still buffered belongs to the new file.
  if (gLog.File) std::fclose(gLog.File);
  bool created = false;
  gLog.File = HostOpenLogFile(path, false, &created);
  if (!gLog.File) {
    const int reason = errno;
    gLog.Disabled = true;
    gLog.Active = false;
    PrintDebug("Readonly access or File Creation error");
    // A name someone else could have planted is refused in words.
    if (reason == ELOOP)
      PrintError("The log file '%s' is a symbolic link and is not used.", path);
    else if (reason == EPERM)
      PrintError("The log file '%s' belongs to another user and is not used.", path);
    else if (reason == EINVAL)
      PrintError("The log file '%s' is not a regular file and is not used.", path);
    return ZCL_STATUS_SUCCESS;
  }
  gLog.Created = created;
  gLog.Active = true;
  gLog.Path = path;
  char header[256];
  std::snprintf(header, sizeof header, "=== Log started at %s (rotation after %dMB, max %d files) ===\n",
                zclLogTimeText().c_str(), 20, static_cast<int>(LOG_ROTATE_COPIES));
  zclLogAppend(header, std::strlen(header));
  zclLogFlush();
  if (!gLog.ExitRegistered) {
    gLog.ExitRegistered = true;
    std::atexit(CloseAtExit);
  }
  return ZCL_STATUS_SUCCESS;
}

// Flushes before the footer so that the footer comes last. Path is kept, and a second call writes
// nothing because File is null.
void zclLogClose() {
  zclLogFlush();
  if (gLog.File) {
    char footer[256];
    std::snprintf(footer, sizeof footer, "\n=== Log closed at %s (rotated %d times) ===\n", zclLogTimeText().c_str(),
                  static_cast<int>(gLog.Rotations));
    WriteRaw(footer);
    std::fclose(gLog.File);
    gLog.File = nullptr;
  }
  gLog.Active = false;
}

bool zclLogIsActive() { return gLog.Active; }
bool zclLogCreatedThisRun() { return gLog.Active && gLog.Created; }
std::string zclLogPath() { return gLog.Path; }
uint32_t zclLogRotationCount() { return gLog.Rotations; }

void zclLogSetRotateSize(uint64_t bytes) { gLog.RotateSize = bytes ? bytes : LOG_ROTATE_SIZE; }

void zclLogResetForTest() {
  gLog.Fill = 0;
  if (gLog.File) std::fclose(gLog.File);
  bool registered = gLog.ExitRegistered;
  gLog = LogState();
  gLog.ExitRegistered = registered;
  zclSinksInstallDefault();
  LibRegisterWriter(nullptr);
}

// ---- front-end set-up ----

void zclLogSetDefaultFolder(const char* folder) {
  gDefaultFolder = (folder && folder[0]) ? folder : HostDefaultLogFolder();
  if (!HostIsPathSeparator(gDefaultFolder.back())) gDefaultFolder.push_back(HostPathSeparator());
}

std::string zclLogDefaultPath(const char* programName) {
  std::string folder = gDefaultFolder;
  if (!Host().CreateDirectories(folder) && !HostIsFolder(folder.c_str())) {
    folder = Host().CurrentDirectory();
    if (folder.empty()) folder = ".";
    if (!HostIsPathSeparator(folder.back())) folder.push_back(HostPathSeparator());
  }
  return folder + (programName ? std::string(programName) : gProgramName) + "_logs.log";
}

void zclLogStartup(const char* programName, const char* configPath) {
  if (programName && programName[0]) gProgramName = programName;
  std::vector<INI_ENTRY> entries;
  std::string problem;
  std::string location = zclLogConfigLocation(configPath);
  zclIniReadFile(location.c_str(), entries, &problem);
  LOG_CONFIG config;
  zclLogConfigFromEntries(entries, &config);
  zclSinksInstallDefault();
  if (!problem.empty()) PrintError("%s The logging configuration in it is ignored.", problem.c_str());
  // Without a nonzero DEBUG_LOG_LEVEL_ALL no log file is opened here, whatever the single levels
  // say. NULL and NONE switch it off in either letter case.
  if (config.LevelAll == 0 || !config.FileSet || config.File.empty() || IsNoLogValue(config.File)) return;
  std::string path = config.File == "DEFAULT" ? zclLogDefaultPath(programName) : config.File;
  // Registered before the open: if the file cannot be created, library lines reach zclLogAppend
  // and are dropped there instead of going to stdout.
  LibRegisterWriter(zclLogAppend);
  if (zclLogOpen(path.c_str()) != ZCL_STATUS_SUCCESS || !gLog.Active) return;
  zclSinksInstallFile();
  if (config.LevelAll & LOG_LEVEL_DEBUG) zclSinksSetDebug(TraceTarget::Log);
  if (config.LevelAll & LOG_LEVEL_VERBOSE) zclSinksSetVerbose(TraceTarget::Log);
}

// The name NULL, in either letter case, opens no log file and sends the traces to the console.
// Other names open a log first, and a null or empty name returns the error from zclLogOpen.
// verbose also turns on the debug traces.
uint32_t zclLogApplyOptions(const char* fileName, bool verbose, bool log, bool debug) {
  if (fileName && strncasecmp(fileName, "NULL", 49) == 0) {
    if (verbose) {
      zclSinksSetDebug(TraceTarget::Console);
      zclSinksSetVerbose(TraceTarget::Console);
    }
    if (debug) zclSinksSetDebug(TraceTarget::Console);
    return ZCL_STATUS_SUCCESS;
  }
  uint32_t status = zclLogOpen(fileName);
  if (status) return status;
  zclSinksInstallFile();
  if (verbose) {
    zclSinksSetDebug(TraceTarget::Log);
    zclSinksSetVerbose(TraceTarget::Log);
  }
  if (debug) zclSinksSetDebug(TraceTarget::Log);
  return ZCL_STATUS_SUCCESS;
}
