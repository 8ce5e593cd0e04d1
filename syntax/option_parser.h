#pragma once
// Table-driven option parser of the commands and the small helpers around it (splitting values,
// path checks, number prompts). A handler describes its options as rows of OPTION_DESCRIPTOR,
// zeroes its targets and flags, and calls zclParseCommandOptions once; combination checks stay
// in the handler.
#include <cstddef>
#include <cstdint>
#include <string>

#include "output/zcl_status.h"
#include "syntax/zcl_numbers.h"

// Value kinds of an option row.
enum : uint32_t {
  OPTION_KIND_FLAG = 1,               // no value word
  OPTION_KIND_STRING = 2,             // required text, must not begin with "-"
  OPTION_KIND_HEX = 3,                // required, optional 0x, at most 8 hex digits
  OPTION_KIND_UNSIGNED = 4,           // required decimal 0..4294967295
  OPTION_KIND_HEX64 = 5,              // required, exactly 16 hex digits -> low word, high word
  OPTION_KIND_OPTIONAL_STRING = 6,    // text when present, else null
  OPTION_KIND_STRING_LIST = 7,        // one or more words up to the next "-" word
  OPTION_KIND_OPTIONAL_UNSIGNED = 8,  // decimal when present, else 0
  OPTION_KIND_NUMBER_TEXT = 9,        // signed non-zero decimal or text starting with "0"; stores the word
};

constexpr uint32_t OPTION_LIST_CAPACITY = 1024;

// Receives the words of an OPTION_KIND_STRING_LIST option. PtrItems is allocated by the parser
// (OPTION_LIST_CAPACITY pointers into the command words) and released by the handler with
// zclFreeOptionList.
struct OPTION_LIST {
  uint32_t Count;
  char** PtrItems;
};
void zclFreeOptionList(OPTION_LIST* list);

// One row of an option table. The table ends with a row whose two texts are both null.
struct OPTION_DESCRIPTOR {
  const char* PtrParam;          // long option text, e.g. "--file", or null
  const char* PtrParamShortOpt;  // short option text, e.g. "-f", or null
  uint32_t Kind;                 // OPTION_KIND_...
  uint8_t* PtrSpecified;         // set to 1 when the option was read; every row needs one
  char** PtrText;                // text target (points into the command words)
  uint32_t* PtrNumber;           // 32-bit value target
  uint32_t* PtrWide;             // 64-bit value target: [0] low word, [1] high word
  OPTION_LIST* PtrList;          // list target
};

// Row initialisers; unused targets are null.
constexpr OPTION_DESCRIPTOR zclOptionRow(const char* longText, const char* shortText, uint32_t kind,
                                         uint8_t* specified, char** text, uint32_t* number,
                                         uint32_t* wide) {
  return OPTION_DESCRIPTOR{longText, shortText, kind, specified, text, number, wide, nullptr};
}
constexpr OPTION_DESCRIPTOR zclOptionRowLong(const char* longText, uint32_t kind, uint8_t* specified,
                                             char** text, uint32_t* number, uint32_t* wide) {
  return OPTION_DESCRIPTOR{longText, nullptr, kind, specified, text, number, wide, nullptr};
}
constexpr OPTION_DESCRIPTOR zclOptionListRow(const char* longText, const char* shortText, uint32_t kind,
                                             uint8_t* specified, OPTION_LIST* list) {
  return OPTION_DESCRIPTOR{longText, shortText, kind, specified, nullptr, nullptr, nullptr, list};
}
constexpr OPTION_DESCRIPTOR zclOptionListRowLong(const char* longText, uint32_t kind, uint8_t* specified,
                                                 OPTION_LIST* list) {
  return OPTION_DESCRIPTOR{longText, nullptr, kind, specified, nullptr, nullptr, nullptr, list};
}
constexpr OPTION_DESCRIPTOR zclOptionEnd() {
  return OPTION_DESCRIPTOR{nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// Parses words 1..wordCount-1 (word 0 is the command name) against the table.
// Returns 0, ZCL_STATUS_NO_OPTIONS when there is no word after the name (table untouched),
// ZCL_STATUS_UNSUPPORTED_OPTION, ZCL_STATUS_OPTION_TABLE_ERROR, ZCL_STATUS_OPTION_SYNTAX or
// ZCL_STATUS_INVALID_SYNTAX (bad second half of a 16-digit value). Stops at the first error.
uint32_t zclParseCommandOptions(uint32_t wordCount, char** PtrArguments, OPTION_DESCRIPTOR* PtrOptions);

// Splits text in place at separator (separators become NUL). On success *items holds the item
// pointers followed by a null entry (release with zclFreeSplitList) and *count their number.
// A separator in the last position stays in the last item; two separators in a row (except at
// the very end) fail. Returns 0, ZCL_STATUS_INVALID_SYNTAX or ZCL_STATUS_NO_MEMORY.
uint32_t zclSplitString(char* text, char separator, char*** items, uint32_t* count);
void zclFreeSplitList(char** items);

// True for a relative path without traversal, encoded separators or an absolute form.
bool zclIsSafeRelativePath(const char* path);

// A console prompt for a number in [Minimum, Maximum].
struct PROMPT_DESCRIPTOR {
  uint32_t* PtrResult;      // receives the number
  const char* PtrPrompt;    // printed before reading, without a line end
  const char* PtrError;     // printed as an error line before asking again
  uint32_t Minimum;
  uint32_t Maximum;
  uint8_t EmptyAction;      // empty reply: 0 ask again, 1 ZCL_STATUS_EMPTY_REPLY, else ZCL_STATUS_NOTHING_TO_RUN
};

// Reads replies through the host console until one is good (retry true) or once (retry false).
// End of input returns ZCL_STATUS_NOTHING_TO_RUN after a line end; a bad reply without retry
// returns ZCL_STATUS_INVALID_SYNTAX.
uint32_t zclPromptNumber(PROMPT_DESCRIPTOR* descriptor, bool retry);

uint32_t zclByteSwap32(uint32_t value);

// "%a %b %d %r %Z" of a time value (seconds since 1970, local time) into buffer (at most 63
// characters are kept). Returns 0 or ZCL_STATUS_INVALID_SYNTAX.
uint32_t zclTimeText(int64_t seconds, char* buffer, size_t capacity);
// The same text of a local time ("Sun Jan 03 01:24:42 PM UTC"), with " 2027" when withYear;
// false when the time cannot be shown.
bool zclLocalTimeText(int64_t seconds, bool withYear, std::string* text);
