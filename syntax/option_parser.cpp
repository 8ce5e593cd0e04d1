#include "syntax/option_parser.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "output/messages.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

// Contract of a reader: words[*index] is the matched option. On success the index moves by at
// least one, which keeps the parse loop finite; on failure the index and the flag stay as they
// were.
typedef uint32_t (*OptionReader)(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words);

// Messages name the option by its long text; a row with only a short text uses that instead.
const char* OptionName(const OPTION_DESCRIPTOR* row) {
  return row->PtrParam ? row->PtrParam : (row->PtrParamShortOpt ? row->PtrParamShortOpt : "");
}

// The value word after the option, or null when the option is the last word.
char* ValueWord(uint32_t index, uint32_t wordCount, char** words) {
  return (index + 1 < wordCount) ? words[index + 1] : nullptr;
}

// A lone "-" and a negative number such as "-5" count as option words too, so readers using this
// test cannot take them as values.
bool MissingOrDash(const char* value) { return value == nullptr || value[0] == '-'; }

// For the text kinds: no option word starts with "-" and a digit, so such a word is a negative
// number given as the value (transmit filter taps, "-3:1:0:2").
bool IsOptionWord(const char* word) {
  return word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}
bool MissingOrOptionWord(const char* value) { return value == nullptr || IsOptionWord(value); }

// Used when the handler's table lacks a pointer the kind needs, as opposed to a mistake in what
// the user typed; the separate status lets the two be told apart.
uint32_t TableError(const OPTION_DESCRIPTOR* row) {
  PrintError("Invalid command. '%s' option has invalid target value. Internal Error.", OptionName(row));
  return ZCL_STATUS_OPTION_TABLE_ERROR;
}

// Common first checks of every reader: the flag target and duplicates.
uint32_t CheckRow(const OPTION_DESCRIPTOR* row) {
  if (!row->PtrSpecified) return TableError(row);
  // The flag is still set from the first occurrence, so "--file a --file b" fails at the second
  // "--file" and the first value stays stored.
  if (*row->PtrSpecified) {
    PrintError("'%s' option is specified multiple times.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t RequireValueError(const OPTION_DESCRIPTOR* row) {
  // With both texts present the message shows the pair, for example '-f/--file'.
  if (row->PtrParam && row->PtrParamShortOpt)
    PrintError("Invalid command. '%s/%s' option must require a value.", row->PtrParamShortOpt, row->PtrParam);
  else
    PrintError("Invalid command. '%s' option must require a value.", OptionName(row));
  return ZCL_STATUS_OPTION_SYNTAX;
}

// The value word of an option that takes an unsigned number: present and not an option word.
uint32_t CheckUnsignedWord(const OPTION_DESCRIPTOR* row, const char* value) {
  // Absence and a leading dash are told apart here because they get different messages, unlike in
  // MissingOrDash.
  if (!value) {
    PrintError("Invalid command. '%s' option must require a value.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  if (value[0] == '-') {
    PrintError("Invalid command. '%s' option must require an unsigned value.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  return ZCL_STATUS_SUCCESS;
}

// Records a number read from the option's value word.
uint32_t StoreNumber(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t number) {
  *row->PtrSpecified = 1;
  *row->PtrNumber = number;
  *index += 2;
  return ZCL_STATUS_SUCCESS;
}

uint32_t ReadFlag(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t, char**) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  *row->PtrSpecified = 1;
  *index += 1;
  return ZCL_STATUS_SUCCESS;
}

uint32_t ReadString(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  char* value = ValueWord(*index, wordCount, words);
  if (MissingOrOptionWord(value)) return RequireValueError(row);
  if (!row->PtrText) return TableError(row);
  *row->PtrSpecified = 1;
  *row->PtrText = value;
  *index += 2;
  return ZCL_STATUS_SUCCESS;
}

uint32_t ReadHex(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  char* value = ValueWord(*index, wordCount, words);
  if (MissingOrDash(value)) {
    PrintError("Invalid command. '%s' option must require an unsigned value.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  if (!row->PtrNumber) return TableError(row);
  // Converted into a local first: zclHexValue writes 0 when it refuses a word, and the handler's
  // target must stay untouched on failure.
  uint32_t number = 0;
  if (!zclHexValue(value, &number)) {
    PrintError("Invalid command. '%s' option has invalid Hex value.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  return StoreNumber(row, index, number);
}

// Reads a decimal word already known to be present; prints the value messages.
uint32_t DecimalWord(const OPTION_DESCRIPTOR* row, const char* value, uint32_t* number) {
  // zclIsDecimalString accepts empty text, so emptiness needs its own test. Non-digits get the
  // plain message, while digits that are too large get the one with the range.
  if (value[0] == '\0' || !zclIsDecimalString(value)) {
    PrintError("Invalid command. '%s' option has invalid decimal value.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  // For example, 4294967295 passes and 4294967296 stops at the range test. That test also counts
  // characters, so eleven digits fail even when the leading ones are zeros.
  if (!zclIsDecimalInRange(value) || !zclDecimalValue(value, number)) {
    PrintError("Invalid command. '%s' option has invalid decimal value. Valid range is from 0 to %lu",
               OptionName(row), 4294967295UL);
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t ReadUnsigned(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  char* value = ValueWord(*index, wordCount, words);
  status = CheckUnsignedWord(row, value);
  if (status) return status;
  if (!row->PtrNumber) return TableError(row);
  uint32_t number = 0;
  status = DecimalWord(row, value, &number);
  if (status) return status;
  return StoreNumber(row, index, number);
}

// Converts exactly eight characters, which the caller must know to be readable; the copy supplies
// the terminator that zclHexValue needs, as the first half of a longer word has none.
bool EightHexDigits(const char* text, uint32_t* value) {
  char half[9];
  std::memcpy(half, text, 8);
  half[8] = '\0';
  // zclHexValue alone would accept "0x123456" as a prefix and six digits; testing each character
  // refuses the "x". The cast is needed because isxdigit is undefined for negative char values.
  for (int k = 0; k < 8; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(half[k]))) return false;
  return zclHexValue(half, value);
}

uint32_t ReadHex64(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  char* value = ValueWord(*index, wordCount, words);
  status = CheckUnsignedWord(row, value);
  if (status) return status;
  if (!row->PtrWide) return TableError(row);
  uint32_t high = 0, low = 0;
  // The length test runs first, so both halves are known to have eight characters before they are
  // copied.
  if (std::strlen(value) != 16 || !EightHexDigits(value, &high)) {
    PrintError("Invalid command. '%s' option has invalid value format.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  if (!EightHexDigits(value + 8, &low)) {
    PrintError("Invalid command. '%s' option has invalid value format.", OptionName(row));
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  *row->PtrSpecified = 1;
  // Low word first: 0123456789ABCDEF stores 0x89ABCDEF in [0] and 0x01234567 in [1].
  row->PtrWide[0] = low;
  row->PtrWide[1] = high;
  *index += 2;
  return ZCL_STATUS_SUCCESS;
}

uint32_t ReadOptionalString(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  if (!row->PtrText) return TableError(row);
  char* value = ValueWord(*index, wordCount, words);
  *row->PtrSpecified = 1;
  if (MissingOrOptionWord(value)) {
    *row->PtrText = nullptr;
    *index += 1;
  } else {
    *row->PtrText = value;
    *index += 2;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t ReadStringList(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  char* value = ValueWord(*index, wordCount, words);
  if (MissingOrOptionWord(value)) return RequireValueError(row);
  if (!row->PtrList) return TableError(row);
  uint32_t first = *index + 1;
  uint32_t end = first;
  while (end < wordCount && !IsOptionWord(words[end])) ++end;
  if (end - first > OPTION_LIST_CAPACITY) return ZCL_STATUS_OPTION_TABLE_ERROR;
  OPTION_LIST* list = row->PtrList;
  if (!list->PtrItems) {
    list->PtrItems = static_cast<char**>(std::calloc(OPTION_LIST_CAPACITY, sizeof(char*)));
    if (!list->PtrItems) {
      PrintError("Memory allocation failed.");
      return ZCL_STATUS_NO_MEMORY;
    }
  }
  list->Count = 0;
  for (uint32_t k = first; k < end; ++k) list->PtrItems[list->Count++] = words[k];
  *row->PtrSpecified = 1;
  *index = end;
  return ZCL_STATUS_SUCCESS;
}

uint32_t ReadOptionalUnsigned(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  if (!row->PtrNumber) return TableError(row);
  char* value = ValueWord(*index, wordCount, words);
  // A word such as "-5" counts as no value here: the number becomes 0 and "-5" is then looked up
  // as an option.
  if (MissingOrDash(value)) {
    *row->PtrSpecified = 1;
    *row->PtrNumber = 0;
    *index += 1;
    return ZCL_STATUS_SUCCESS;
  }
  uint32_t number = 0;
  status = DecimalWord(row, value, &number);
  if (status) return status;
  return StoreNumber(row, index, number);
}

// A non-zero signed decimal number at the start of the word (trailing characters ignored).
bool ReadsAsNonZeroNumber(const char* text) {
  // Works on the characters without converting, so length cannot overflow anything: "-12ab" and
  // "007" pass, while "000", "-0" and "+" do not.
  const char* p = text;
  if (*p == '-' || *p == '+') ++p;
  bool nonZero = false;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') {
    if (*p != '0') nonZero = true;
    ++p;
  }
  return p != digits && nonZero;
}

uint32_t ReadNumberText(OPTION_DESCRIPTOR* row, uint32_t* index, uint32_t wordCount, char** words) {
  uint32_t status = CheckRow(row);
  if (status) return status;
  char* value = ValueWord(*index, wordCount, words);
  // There is no dash test here because a negative number is a legal value; "-5" is taken, and "-x"
  // fails below on its format.
  if (!value) {
    PrintError("Invalid command. '%s' option must require a value.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  if (!row->PtrText) return TableError(row);
  // The second test lets in zero and prefixed forms: "0" and "0x1F" pass by their first character,
  // "-5" by the first test, and "-0" or "abc" by neither. The word is stored unconverted, so the
  // handler has to interpret it.
  if (!ReadsAsNonZeroNumber(value) && value[0] != '0') {
    PrintError("Invalid command. '%s' option has invalid value format.", OptionName(row));
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  *row->PtrSpecified = 1;
  *row->PtrText = value;
  *index += 2;
  return ZCL_STATUS_SUCCESS;
}

struct OptionReaderRow {
  uint32_t Kind;
  OptionReader Reader;
};

// The row with kind 0 ends the search in FindReader, so 0 cannot serve as a real kind. A new kind
// needs its reader listed before that row.
const OptionReaderRow kReaders[] = {
    {OPTION_KIND_FLAG, ReadFlag},
    {OPTION_KIND_STRING, ReadString},
    {OPTION_KIND_HEX, ReadHex},
    {OPTION_KIND_UNSIGNED, ReadUnsigned},
    {OPTION_KIND_HEX64, ReadHex64},
    {OPTION_KIND_OPTIONAL_STRING, ReadOptionalString},
    {OPTION_KIND_STRING_LIST, ReadStringList},
    {OPTION_KIND_OPTIONAL_UNSIGNED, ReadOptionalUnsigned},
    {OPTION_KIND_NUMBER_TEXT, ReadNumberText},
    {0, nullptr},
};

// Null for a kind without a reader, which the parse loop reports as an internal error.
OptionReader FindReader(uint32_t kind) {
  for (const OptionReaderRow* r = kReaders; r->Kind != 0; ++r)
    if (r->Kind == kind) return r->Reader;
  return nullptr;
}

}  // namespace

// Frees the pointer array alone, as the words belong to the command line. The reset makes a
// repeated call harmless and lets a later parse allocate again.
void zclFreeOptionList(OPTION_LIST* list) {
  if (!list) return;
  std::free(list->PtrItems);
  list->PtrItems = nullptr;
  list->Count = 0;
}

uint32_t zclParseCommandOptions(uint32_t wordCount, char** PtrArguments, OPTION_DESCRIPTOR* PtrOptions) {
  if (wordCount <= 1) return ZCL_STATUS_NO_OPTIONS;
  if (!PtrArguments || !PtrOptions) return ZCL_STATUS_OPTION_TABLE_ERROR;
  uint32_t i = 1;
  while (i < wordCount) {
    // A null word is treated as empty text, so it can be compared and printed like any other and
    // normally ends as an unsupported option.
    const char* word = PtrArguments[i] ? PtrArguments[i] : "";
    OPTION_DESCRIPTOR* match = nullptr;
    // The table carries no length: without an end row made by zclOptionEnd the scan would run past
    // the array. The first matching row wins.
    for (int r = 0;; ++r) {
      OPTION_DESCRIPTOR* row = &PtrOptions[r];
      if (!row->PtrParam && !row->PtrParamShortOpt) {
        PrintError("The '%s' command line option is not supported. Please refer to the command help for valid options.",
                   word);
        return ZCL_STATUS_UNSUPPORTED_OPTION;
      }
      if (row->PtrParam) {
        PrintDebug("PtrOptions[%d].PtrParam = %s, PtrArguments[%d] = %s", r, row->PtrParam, static_cast<int>(i), word);
        if (std::strcmp(word, row->PtrParam) == 0) {
          match = row;
          break;
        }
      }
      if (row->PtrParamShortOpt) {
        if (row->PtrParam)
          PrintDebug("PtrOptions[%d].PtrParamShortOpt = %s , PtrArguments[%d] = %s", r, row->PtrParamShortOpt,
                     static_cast<int>(i), word);
        else
          PrintDebug("PtrOptions[%d].PtrParamShortOpt = %s, PtrArguments[%d] = %s", r, row->PtrParamShortOpt,
                     static_cast<int>(i), word);
        if (std::strcmp(word, row->PtrParamShortOpt) == 0) {
          match = row;
          break;
        }
      }
    }
    // The scan leaves by break only after setting match, so match is not null here.
    OptionReader reader = FindReader(match->Kind);
    if (!reader) {
      PrintError("Invalid parser option specified. Internal error occurred.");
      return ZCL_STATUS_OPTION_TABLE_ERROR;
    }
    uint32_t status = reader(match, &i, wordCount, PtrArguments);
    // Options read before the failing one keep their stored values and flags; a handler must not
    // use them as a complete set.
    if (status) return status;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclSplitString(char* text, char separator, char*** items, uint32_t* count) {
  // Cleared before the checks, so a failed call leaves a null list and a zero count in whichever
  // outputs were given.
  if (items) *items = nullptr;
  if (count) *count = 0;
  if (!text || separator == '\0' || text[0] == '\0' || !items || !count) return ZCL_STATUS_INVALID_SYNTAX;
  size_t length = std::strlen(text);
  for (size_t k = 0; k + 1 < length; ++k) {
    // The pair is tolerated when its second character is the last one: "a//b" fails, but "a//"
    // splits into "a" and "/".
    if (text[k] == separator && text[k + 1] == separator && k + 1 != length - 1) {
      PrintDebug("continuous '/'s are not allowed.");
      return ZCL_STATUS_INVALID_SYNTAX;
    }
  }
  // Counts separators before the last position, plus one: "1/2/3" gives 3. The split loop uses the
  // same bound, so it fills exactly this many entries.
  uint32_t n = 1;
  for (size_t k = 0; k + 1 < length; ++k)
    if (text[k] == separator) ++n;
  char** list = static_cast<char**>(std::calloc(static_cast<size_t>(n) + 1, sizeof(char*)));
  if (!list) {
    PrintDebug("Unable to allocate the memory for the specified %d.\n", static_cast<int>(n));
    return ZCL_STATUS_NO_MEMORY;
  }
  uint32_t filled = 0;
  char* start = text;
  for (size_t k = 0; k + 1 < length; ++k) {
    if (text[k] == separator) {
      // The items point into text itself, so text must be writable and must outlive the list.
      text[k] = '\0';
      list[filled++] = start;
      start = text + k + 1;
    }
  }
  list[filled++] = start;
  list[filled] = nullptr;
  *items = list;
  *count = filled;
  return ZCL_STATUS_SUCCESS;
}

// Releases the pointer array alone; the items are parts of the caller's text.
void zclFreeSplitList(char** items) { std::free(items); }

bool zclIsSafeRelativePath(const char* path) {
  if (!path) return false;
  size_t length = std::strlen(path);
  if (length == 0 || length > 255) {
    PrintDebug("Invalid file path: empty or too long");
    return false;
  }
  static const char* const kTraversal[] = {"..",     "%2e%2e", "%2E%2E", "%2E%2e", "%2e%2E", ".%2e", ".%2E",
                                           "%2e.",   "%2E.",   "%2f",    "%2F",    "%5c",    "%5C"};
  // A plain substring search, so a harmless name such as "a..b" is refused as well. It is
  // case-sensitive, hence the separate upper, lower and mixed spellings in the table.
  for (const char* pattern : kTraversal) {
    if (std::strstr(path, pattern)) {
      PrintDebug("Invalid file path: path traversal detected");
      return false;
    }
  }
  // A leading "/" is absolute on this host and root-relative on the target host: refuse it too.
  if (path[0] == '\\' || path[0] == '/' || (length >= 2 && path[1] == ':')) {
    PrintDebug("Invalid file path: absolute paths not allowed");
    return false;
  }
  return true;
}

uint32_t zclPromptNumber(PROMPT_DESCRIPTOR* descriptor, bool retry) {
  if (!descriptor || !descriptor->PtrResult || !descriptor->PtrPrompt || !descriptor->PtrError ||
      descriptor->Maximum < descriptor->Minimum) {
    PrintLine("FATAL: Invalid user parameter information. Code error.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  // Limits the reply length: with Maximum 16 two characters are allowed, so "016" is refused
  // although its value would fit.
  size_t maxDigits = std::to_string(descriptor->Maximum).size();
  // A console that keeps failing would otherwise be asked forever.
  constexpr int kMaxReadErrors = 3;
  // Counts consecutive failures, as a successful read resets it. The third in a row ends the
  // prompt even with retry set.
  int readErrors = 0;
  for (;;) {
    PrintText("%s", descriptor->PtrPrompt);
    std::fflush(stdout);
    std::string reply;
    bool truncated = false;
    HostReadResult read = Host().ReadConsoleLine(reply, 2047, truncated);
    if (read == HostReadResult::EndOfInput) {
      // No answer can come any more: report it as a failure, never as a completed choice.
      PrintLine("%s", "");
      return ZCL_STATUS_NOTHING_TO_RUN;
    }
    bool good = false;
    if (read == HostReadResult::Error) {
      PrintError("Unable to get the user input.");
      if (++readErrors >= kMaxReadErrors) return ZCL_STATUS_INVALID_SYNTAX;
    } else {
      readErrors = 0;
      if (reply.empty() && !truncated) {
        // Asking again after an empty reply does not depend on retry; a single-attempt prompt
        // repeats here too.
        if (descriptor->EmptyAction == 0) continue;
        return descriptor->EmptyAction == 1 ? ZCL_STATUS_EMPTY_REPLY : ZCL_STATUS_NOTHING_TO_RUN;
      }
      uint32_t value = 0;
      // The digit test comes before the conversion because zclDecimalValue skips leading blanks; a
      // reply of " 5" is refused here.
      good = !truncated && reply.size() <= maxDigits && zclIsDecimalString(reply.c_str()) &&
             zclDecimalValue(reply.c_str(), &value) && value >= descriptor->Minimum && value <= descriptor->Maximum;
      if (good) {
        *descriptor->PtrResult = value;
        return ZCL_STATUS_SUCCESS;
      }
    }
    if (!retry) return ZCL_STATUS_INVALID_SYNTAX;
    PrintError("%s", descriptor->PtrError);
  }
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211, and a second call restores the value.
uint32_t zclByteSwap32(uint32_t value) {
  return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
         ((value & 0xFF000000u) >> 24);
}

bool zclLocalTimeText(int64_t seconds, bool withYear, std::string* text) {
  // Built from the calendar fields in the C locale's words: %r is empty under some C libraries
  // and %Z gives a zone's long name under others.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  std::string zone;
  if (!HostCalendarTime(seconds, true, &local, &zone)) return false;
  if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) return false;
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char out[96];
  std::snprintf(out, sizeof out, "%s %s %02d %02d:%02d:%02d %s", kDays[local.tm_wday], kMonths[local.tm_mon],
                local.tm_mday, hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
  *text = out;
  if (!zone.empty()) *text += " " + zone;
  if (withYear) *text += " " + std::to_string(local.tm_year + 1900);
  return true;
}

uint32_t zclTimeText(int64_t seconds, char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return ZCL_STATUS_INVALID_SYNTAX;
  buffer[0] = '\0';
  std::string text;
  if (!zclLocalTimeText(seconds, false, &text)) return ZCL_STATUS_INVALID_SYNTAX;
  if (text.size() > 63) text.resize(63);
  std::snprintf(buffer, capacity, "%s", text.c_str());
  return ZCL_STATUS_SUCCESS;
}
