#pragma once
// Resource management: the division of an adapter's bandwidth, RoCE share, completion rings and
// VF reservation strategy between its PFs. Every value is a per-PF NVM option; a set writes them
// PF by PF, flushing after each, and when any write or flush fails the PFs already changed are
// put back (or named when that fails too), so a failed set never reports success.
//
// Bandwidth shares are stored in hundredths of a percent: 25 is 2500, 12.5 is 1250, 12.05 is 1205.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t RESMGMT_OP_GET = 0;
constexpr uint16_t RESMGMT_OP_SET = 1;

constexpr uint16_t RESMGMT_KIND_PROFILE = 0;
constexpr uint16_t RESMGMT_KIND_MIN = 1;
constexpr uint16_t RESMGMT_KIND_MAX = 2;
constexpr uint16_t RESMGMT_KIND_ROCE_MAX = 3;
constexpr uint16_t RESMGMT_KIND_RINGS = 4;
constexpr uint16_t RESMGMT_KIND_STRATEGY = 5;

constexpr uint16_t RESMGMT_PROFILE_SYMMETRIC = 0;
constexpr uint16_t RESMGMT_PROFILE_ASYMMETRIC = 1;

constexpr uint16_t RESMGMT_STRATEGY_MAXIMAL = 0;
constexpr uint16_t RESMGMT_STRATEGY_MINIMAL = 1;
constexpr uint16_t RESMGMT_STRATEGY_MINIMAL_STATIC = 2;

constexpr uint32_t RESMGMT_MAX_ENTRIES = 20;   // entries of a request
constexpr uint32_t RESMGMT_MASK_ENTRIES = 16;  // entries the PF mask and the displays cover
constexpr uint32_t RESMGMT_PERCENT_FULL = 10000;  // 100 % in hundredths
constexpr size_t RESMGMT_ADVICE_CHARS = 512;

// One request, zeroed (value-initialised) by the caller. Entry k of Values, Strategies and
// Instances belongs to the k-th PF handled, both with one PF (the selected one) and with all.
struct ResmgmtOption {
  uint16_t Operation = RESMGMT_OP_GET;
  uint16_t Command = RESMGMT_KIND_PROFILE;
  uint32_t PfCount = 0;                        // 1: the selected PF alone
  uint16_t PfMask = 0;                         // bit k: entry k holds a value
  uint16_t Values[RESMGMT_MAX_ENTRIES] = {};   // kinds 1 to 4
  uint16_t Profile = RESMGMT_PROFILE_SYMMETRIC;
  uint16_t Strategies[RESMGMT_MAX_ENTRIES] = {};
  uint16_t RingLimit = 0;                      // set by the check of a ring-count set
  uint32_t AdviceToBuffer = 0;                 // non-zero: the reset advice goes into Advice
  char Advice[RESMGMT_ADVICE_CHARS] = {};
  // Filled by the library: the PF instance of each entry handled.
  uint16_t Instances[RESMGMT_MAX_ENTRIES] = {};
  // What the operation has to say: plain lines (warnings, the reset advice) and error lines
  // (failed option transfers, PFs a failed set could not put back), in order.
  std::vector<std::string> Lines;
  std::vector<std::string> Errors;
};

// Runs the request on the device of the handle (a NIC of the library's list).
uint32_t niciResmgmt(uint32_t handle, ResmgmtOption* request);

// The PFs of the handle's adapter in list order: every NIC on the device's PCI segment and bus
// whose serial number (all of it) equals the device's, or either of whose serial numbers could
// not be read. Position n is PF instance n, for one PF and for all.
uint32_t niciResmgmtAdapterPfs(uint32_t handle, std::vector<uint32_t>* handles);
// The PF instance of the handle's own device (its position among niciResmgmtAdapterPfs).
uint32_t niciResmgmtOwnInstance(uint32_t handle, uint16_t* instance);

// One option of one PF instance, the value a little-endian number of `bits` bits.
uint32_t niciGetResNvmVal(uint32_t handle, uint16_t option, const char* name, uint16_t instance, uint16_t bits,
                          uint64_t* value, ResmgmtOption* messages);
uint32_t niciSetResNvmVal(uint32_t handle, uint16_t option, const char* name, uint16_t bits, uint16_t instance,
                          uint64_t value, ResmgmtOption* messages);

// ---- Values as the command line gives them. ----
// Parses one bandwidth share ("25", "12.5", "12.05"; at most two significant fraction digits)
// into hundredths of a percent, or a ring count (digits only). false: not such a number;
// *fraction then says whether the text had a point (a ring count with one is refused apart).
// A number too large for its 16-bit entry parses and comes back as 0x10000 (refused by the check).
bool niciResmgmtParseValue(const std::string& text, bool ringCount, uint32_t* value, bool* fraction);
// The display form: "25", "12.5", "12.05" (ring counts as plain numbers).
std::string niciResmgmtValueText(uint16_t value, bool ringCount);
