#pragma once
// The parts of the link command that decide or decode: the forced speed table, the FEC flags,
// the rows of the status and counters views, the FDR error rows and the VDM statistics.
#include <cstdint>
#include <string>

#include "commands/common/row_view.h"

struct NicDevice;
struct NicPortPhyConfig;
struct NicFdrCounters;

// Which capability mask of the port holds a speed's bit: the second form when the port uses it,
// otherwise the legacy or the PAM4 mask.
enum class LinkSpeedMask { Second, Legacy, Pam4 };
struct LinkSpeedRow {
  uint32_t Speed;  // Mbit/s, as the user gives it
  uint16_t Code;   // forced link speed code sent
  uint16_t Bit;    // capability bit
  uint8_t Lanes;
  LinkSpeedMask Mask;
};
extern const LinkSpeedRow kLinkSpeeds[23];

struct LinkSpeedChoice {
  const LinkSpeedRow* Row = nullptr;
  // When no row fits: the lane counts the speed offers ("1, 2"), or the speeds the port
  // supports ("1000 10000 ").
  std::string Offered;
};
// The row for the speed and lanes among the rows the port supports; LINK_CMD_STATUS_LANES_-
// UNSUPPORTED or LINK_CMD_STATUS_SPEED_UNSUPPORTED with choice->Offered filled otherwise.
uint32_t nicLinkChooseSpeed(const NicPortPhyConfig& phy, uint32_t speed, uint32_t lanes, LinkSpeedChoice* choice);

// The PHY configuration flags of a --fec value (0 to 7): its "on" flag and the other "off" flags.
uint32_t nicLinkFecFlags(uint32_t fec);

// The status view's rows (fails only when the link details cannot be read).
uint32_t nicLinkStatusRows(NicDevice* device, ViewRows* rows);
// The counters view's rows; LINK_CMD_STATUS_FDR_NOT_RUNNING (message printed) when the FDR
// counters have not been started on a chip that needs them.
uint32_t nicLinkCounterRows(NicDevice* device, ViewRows* rows);

// The bit error rate rows from FDR counters: effective rows, and with counters also the raw ones.
void nicLinkFdrRows(const NicPortPhyConfig& phy, const NicFdrCounters& c, bool counters, ViewRows* rows);

// link --vdm --stats --show for a module with `count` observables.
uint32_t nicLinkShowVdmStats(uint32_t handle, uint16_t count);
// One VDM observable: its type's name and its value with the type's scaling and unit.
struct LinkVdmValue {
  std::string Type;
  std::string Value;
};
LinkVdmValue nicLinkVdmValue(uint8_t type, uint16_t sample);
