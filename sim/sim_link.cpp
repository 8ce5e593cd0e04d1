// Link state of the simulated ports (see sim_link.h).
#include "sim/sim_link.h"

#include <algorithm>
#include <cstdio>

#include "sim/sim_modules.h"

namespace sim {
namespace {

constexpr size_t kPmLogRoom = 4096;  // the firmware keeps the newest lines that fit

}  // namespace

void SimLinkPreset(SimAdapter& a, size_t port, uint32_t generation, uint32_t speedUnits) {
  SimTable& t = a.Ports();
  t.Set(port, PORT_AUTO_MODE, 4);
  const bool pam4_112 = generation >= 6 && speedUnits == 1000;
  t.Set(port, PORT_AN_LANES, speedUnits <= 250 || pam4_112 ? 1 : 4);
  t.Set(port, PORT_SIGNAL_MODE, pam4_112 ? 2 : speedUnits >= 2000 ? 1 : 0);
  // FEC configuration bits: CL74 on 10G ports; CL74 and CL91 (enabled) with FEC autonegotiation
  // on 25G; up to RS544 (enabled) on faster ports, RS272 too on generation 6.
  uint64_t fec = speedUnits <= 100 ? 0x0008 : speedUnits <= 250 ? 0x006E : 0x06AE;
  if (generation >= 6 && speedUnits > 250) fec |= 0x2800;
  t.Set(port, PORT_FEC_CFG, fec);
  t.Set(port, PORT_PAUSE, 2);
  t.Set(port, PORT_AUTO_PAUSE, 2);
  t.Set(port, PORT_PREEMPHASIS, 0x00140A05);
  t.Set(port, PORT_XCVR_PKG_TYPE, 2);
  // Media auto detect and the module event log from generation 5; per-lane FEC symbol errors
  // and VDM on generation 6.
  uint64_t caps = t.Get(port, PORT_PHY_CAPS);
  if (generation >= 5) caps |= 1u << 6 | 1u << 7;
  if (generation >= 6) caps |= 1u << 9 | 1u << 10;
  t.Set(port, PORT_PHY_CAPS, caps);
  if (generation >= 5) {
    t.Set(port, PORT_MAD_MODE, 2);
    t.Set(port, PORT_MAD_STATE, 0);
    t.Set(port, PORT_MAD_ATTEMPTED, 0x9);
    a.Bytes["link." + std::to_string(port) + ".pm_log"] = {};
    SimLinkLogEvent(a, port, "00:00:01.250 module inserted");
    SimLinkLogEvent(a, port, "00:00:03.100 link up");
  }
  if (generation >= 6) {
    t.Set(port, PORT_VDM_COUNT, 8);
    t.Set(port, PORT_VDM_POLLING, 1);
    t.Set(port, PORT_VDM_PERIOD, 60);
    t.Set(port, PORT_VDM_SAMPLE, 42);
    t.Set(port, PORT_FEC_LANE_ERRORS, 3);
  }
}

uint8_t SimLinkReport(const SimAdapter& a, size_t port) {
  auto it = a.Tables.find(PORT_TABLE);
  if (it == a.Tables.end()) return 0;
  const SimTable& t = it->second;
  if (t.Get(port, PORT_ADMIN_DOWN) != 0) return 0;
  // Only copper cables and fibre sit in a cage; twisted pair and backplane ports have no module.
  const uint64_t media = t.Get(port, PORT_MEDIA);
  if (t.Get(port, PORT_MODULE_STATUS) > 2 && (media == 2 || media == 3)) return 5;  // cable not detected
  return uint8_t(t.Get(port, PORT_LINK_STATE));
}

void SimLinkLogEvent(SimAdapter& a, size_t port, const std::string& line) {
  std::vector<uint8_t>& log = a.Bytes["link." + std::to_string(port) + ".pm_log"];
  log.insert(log.end(), line.begin(), line.end());
  log.push_back('\n');
  while (log.size() > kPmLogRoom) {
    size_t end = 0;
    while (end < log.size() && log[end] != '\n') ++end;
    log.erase(log.begin(), log.begin() + std::min(end + 1, log.size()));
  }
}

std::string SimDscDump(size_t port, uint32_t lane, uint32_t level) {
  // Level 0 is the lane summary (signal detect, PMD lock); higher levels are larger; level 12
  // is more than one 32 KiB chunk.
  const size_t size = 600 + size_t(level) * 2900;
  char line[96];
  std::string text;
  snprintf(line, sizeof line, "DSC dump port %zu lane %u level %u\n", port, lane, level);
  text += line;
  text += "LN  PPM  SD LCK  PF  VGA  DFE1  DFE2\n";
  snprintf(line, sizeof line, "%-3u %+4d  1* 1*   %2u  %3u  %4d  %4d\n", lane, -12, 4 + lane, 32, 18, -3);
  text += line;
  for (unsigned row = 0; text.size() < size; ++row) {
    snprintf(line, sizeof line, "level %2u lane %u row %05u: %08x %08x\n", level, lane, row,
             (row * 2654435761u) ^ (level << 16) ^ lane, row * 40503u + level);
    text += line;
  }
  text.resize(size);
  return text;
}

}  // namespace sim
