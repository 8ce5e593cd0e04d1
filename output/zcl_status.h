#pragma once
// Front-end and command-layer statuses (0x0C00xxxx) and the two command statuses kept for the
// batch loop. Every status is an unsigned 32-bit value; 0 is success. Defined here once: other
// headers include this one instead of repeating a value.
#include <cstdint>

constexpr uint32_t ZCL_STATUS_SUCCESS = 0x00000000;

// General front-end failures.
constexpr uint32_t ZCL_STATUS_INVALID_SYNTAX = 0x0C000001;        // option/handler error, log or JSON set-up failure
constexpr uint32_t ZCL_STATUS_NOTHING_TO_RUN = 0x0C000003;        // empty line / empty prompt reply (action 2)
constexpr uint32_t ZCL_STATUS_EMPTY_REPLY = 0x0C000004;           // empty prompt reply (action 1)
constexpr uint32_t ZCL_STATUS_NO_MEMORY = 0x0C000005;             // allocation failure, too many command words
constexpr uint32_t ZCL_STATUS_INDEX_OUT_OF_RANGE = 0x0C00000E;    // device index beyond the discovered devices
constexpr uint32_t ZCL_STATUS_NO_OPTIONS = 0x0C000014;            // the command has no words after its name
constexpr uint32_t ZCL_STATUS_UNSUPPORTED_OPTION = 0x0C000015;    // word is not an option of this command
constexpr uint32_t ZCL_STATUS_OPTION_TABLE_ERROR = 0x0C000016;    // internal option-table error
constexpr uint32_t ZCL_STATUS_UNKNOWN_COMMAND = 0x0C000017;       // invalid or unknown command
constexpr uint32_t ZCL_STATUS_FILE_READ_FAILED = 0x0C000018;      // file cannot be opened/read
constexpr uint32_t ZCL_STATUS_FILE_WRITE_FAILED = 0x0C000019;     // file cannot be created/written
constexpr uint32_t ZCL_STATUS_INVALID_ARGUMENT = 0x0C000020;      // unknown global option
constexpr uint32_t ZCL_STATUS_LIST_DEVICES_JSON = 0x0C00003A;     // --list_devices together with JSON output
constexpr uint32_t ZCL_STATUS_DISCOVERY_FAILED = 0x0C00D001;      // discovery failed for any other reason
constexpr uint32_t ZCL_STATUS_VALIDATION_FAILED = 0x0C00FFFB;     // cross-option validation error
constexpr uint32_t ZCL_STATUS_PCI_PARSE_FAILED = 0x0C00FFFC;      // PCI location parse error
constexpr uint32_t ZCL_STATUS_OPTION_SYNTAX = 0x0C00FFFE;         // duplicate option, missing or bad value

// Command statuses recorded in gLastCommandStatus (never an exit code by themselves).
constexpr uint32_t ZCL_COMMAND_STATUS_SYNTAX_ERROR = 0x02020003;
constexpr uint32_t ZCL_COMMAND_STATUS_UNKNOWN_COMMAND = 0x02030004;

// A command row whose handler is not part of this build.
constexpr uint32_t ZCL_STATUS_NOT_AVAILABLE = 0x0C00FFF0;
