#pragma once
// The link side of a simulated port: what the port PHY configuration changes (the port held
// down, forced or autonegotiated speed, FEC, link training, precoding), what the partner at the
// other end of the cable can do, media auto detect, the port module event log, the module's VDM,
// TX FIR coefficients per lane and modulation, FEC data recording (FDR) and the SerDes DSC dump.
// All of it lives in the port table (columns below) and the bytes store:
//
//   link.<port>.pm_log     the port module event log text
//   table.txfir            row port * 8 + lane, column "m<modulation>_c<i>": coefficient i (u16)
//
// The link byte the firmware reports is worked out from these (SimLinkReport): a port held
// down reads 0 until it is set up again, a port whose cage is empty reads "cable not
// detected", and a forced speed that the partner cannot do reads 1 (cable, no link).
//
// Conditions for the health checks, by `velmar-sim set`:
//   table.port.<p>.link_state=0          the link is down (the partner went away)
//   module ADAPTER PORT --remove         the module is missing
//   table.port.<p>.link_flapping=1       the link toggles: before each state query it went down
//                                        and up again (table.port.<p>.link_down_events counts it,
//                                        the port module event log has both lines)
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/sim_state.h"

namespace sim {

// Port table columns of the link (PORT_LINK_STATE and PORT_LINK_SPEED, in sim_state.h, are
// the partner's link and the speed autonegotiation reaches).
inline constexpr const char* PORT_ADMIN_DOWN = "admin_down";          // 1: forced down
inline constexpr const char* PORT_AUTO_MODE = "auto_mode";            // 0 forced, 1..4 autonegotiation
inline constexpr const char* PORT_AN_LANES = "an_lanes";              // lanes of the autonegotiated link
inline constexpr const char* PORT_FORCE_SPEED = "force_speed";        // legacy code, 0 none
inline constexpr const char* PORT_FORCE_PAM4_SPEED = "force_pam4_speed";
inline constexpr const char* PORT_FORCE_SPEEDS2 = "force_speeds2";
// What the partner can do, in the port's mask forms (a missing column: what the port supports).
inline constexpr const char* PORT_PARTNER_SPEEDS = "partner_speeds";
inline constexpr const char* PORT_PARTNER_PAM4_SPEEDS = "partner_pam4_speeds";
inline constexpr const char* PORT_PARTNER_SPEEDS2 = "partner_speeds2";
inline constexpr const char* PORT_SIGNAL_MODE = "signal_mode";        // autonegotiated link: 0 NRZ, 1, 2 PAM4
inline constexpr const char* PORT_FEC_CFG = "fec_cfg";                // FEC configuration bits
inline constexpr const char* PORT_PAUSE = "pause";
inline constexpr const char* PORT_AUTO_PAUSE = "auto_pause";
inline constexpr const char* PORT_PHY_LOOPBACK = "phy_loopback";
inline constexpr const char* PORT_MAC_LOOPBACK = "mac_loopback";
inline constexpr const char* PORT_PREEMPHASIS = "preemphasis";
inline constexpr const char* PORT_XCVR_PKG_TYPE = "xcvr_pkg_type";
inline constexpr const char* PORT_LINK_DOWN_REASON = "link_down_reason";
inline constexpr const char* PORT_LINK_DOWN_EVENTS = "link_down_events";
inline constexpr const char* PORT_LINK_FLAPPING = "link_flapping";
inline constexpr const char* PORT_FEC_LANE_ERRORS = "fec_lane_errors";  // per-lane symbol errors grow by this per query
inline constexpr const char* PORT_MAD_MODE = "mad_mode";
inline constexpr const char* PORT_MAD_STATE = "mad_state";
inline constexpr const char* PORT_MAD_ATTEMPTED = "mad_attempted";
inline constexpr const char* PORT_VDM_COUNT = "vdm_count";            // VDM observables of the module
inline constexpr const char* PORT_VDM_POLLING = "vdm_polling";
inline constexpr const char* PORT_VDM_PERIOD = "vdm_period";
inline constexpr const char* PORT_VDM_SAMPLE = "vdm_sample";          // sample number, 0 after a reset
inline constexpr const char* PORT_FDR_STATE = "fdr_state";            // 0 never started, 1 running, 2 stopped
inline constexpr const char* PORT_FDR_READS = "fdr_reads";            // cycles recorded since the clear
inline constexpr const char* PORT_FDR_UNCORRECTED = "fdr_uncorrected";  // uncorrected codewords per cycle
inline constexpr const char* PORT_DSC_FAIL_LEVEL = "dsc_fail_level";  // a level whose dump start fails
inline constexpr const char* TXFIR_TABLE = "txfir";

// Sets the link columns of a new port: its board's generation and the speed and lanes it
// autonegotiates.
void SimLinkPreset(SimAdapter& a, size_t port, uint32_t generation, uint32_t speedUnits);

// The link byte the port reports now (see the file comment).
uint8_t SimLinkReport(const SimAdapter& a, size_t port);

// Adds a line to the port module event log (the oldest lines go when it outgrows its room).
void SimLinkLogEvent(SimAdapter& a, size_t port, const std::string& line);

// The SerDes DSC dump of one lane at one level: text lines, as long as the level makes it.
std::string SimDscDump(size_t port, uint32_t lane, uint32_t level);

}  // namespace sim
