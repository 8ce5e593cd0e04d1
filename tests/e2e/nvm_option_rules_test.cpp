// End-to-end tests of the option rules that depend on the adapter: capabilities and "valid" flags
// other options hold, the port's PHY, port and PF counts, the VF budget, the writes some options
// make beyond their own instance, and the multi-part values with their element addressing. Every
// refusal prints its message, returns its status and writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

// Device indexes of the default host and the simulated adapter behind each.
struct Device {
  const char* Index;
  const char* Adapter;
};
// Generation 6, two 200G fibre ports reporting the speeds2 form, two PFs, NPAR 1.2 capable.
const Device kGen6{"1", "adapter0"};
// Generation 5, two 100G ports, two PFs, no NPAR 1.2.
const Device kGen5{"3", "adapter1"};
// Generation 4 (device type 6), four 25G ports with one PF each.
const Device kBelmot{"5", "adapter2"};
// Generation 3, two 25G SFP28 ports reporting the legacy speed masks.
const Device kGen3{"9", "adapter3"};

// One option write the firmware received.
struct Write {
  unsigned Option, Dimensions, Index0, Index1;
  unsigned long long Value;
};

class NvmOptionRules : public E2eTest {
 protected:
  void SetUp() override { ASSERT_EQ(0, box.RunSim({"create"}).ExitStatus); }
  E2eResult Nvm(const Device& d, std::vector<std::string> words) const {
    std::vector<std::string> args = {"-i", d.Index, "nvm"};
    args.insert(args.end(), words.begin(), words.end());
    return box.Run(args);
  }
  void Sim(const Device& d, const std::string& keyValue) const {
    E2eResult r = box.RunSim({"set", d.Adapter, keyValue});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
  }
  void StartLog() const {
    ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
    ASSERT_EQ(0, box.RunSim({"log", "clear"}).ExitStatus);
  }
  // The option writes (QRIX_NVM_SET_VARIABLE) since the log was cleared, in order.
  std::vector<Write> Writes() const {
    std::vector<Write> writes;
    std::istringstream log(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(log, line);) {
      if (line.find("type=0xfff2") == std::string::npos) continue;
      size_t req = line.find("req="), dma = line.find("dma=");
      std::string hex = line.substr(req + 4, line.find(' ', req) - req - 4);
      auto u16 = [&](size_t at) { return unsigned(std::stoul(hex.substr(at * 2 + 2, 2) + hex.substr(at * 2, 2), nullptr, 16)); };
      Write w{u16(26), u16(28), u16(30), u16(32), 0};
      std::string data = dma == std::string::npos ? "" : line.substr(dma + 4);
      for (size_t i = std::min<size_t>(data.size() / 2, 8); i-- > 0;) w.Value = w.Value << 8 | std::stoul(data.substr(i * 2, 2), nullptr, 16);
      writes.push_back(w);
    }
    return writes;
  }
  std::string Get(const Device& d, const std::string& name, const char* scope = nullptr) const {
    std::vector<std::string> words = {"--getoption", name};
    if (scope) words.insert(words.end(), {"--scope", scope});
    E2eResult r = Nvm(d, words);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    return r.Out;
  }

  // A table row: state set on the adapter first (velmar-sim set KEY=VALUE), the nvm words, what
  // the output says and the exit status (low byte of the status).
  struct Case {
    Device On;
    std::vector<std::string> State;
    std::vector<std::string> Words;
    std::string Says;
    int Exit;
  };
  // Runs the rows in order (state carries over); a refused row must write and flush nothing.
  void RunCases(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Words[1] + " " + c.Words.back());
      for (const std::string& kv : c.State) Sim(c.On, kv);
      StartLog();
      E2eResult r = Nvm(c.On, c.Words);
      EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
      EXPECT_NE(std::string::npos, All(r).find(c.Says)) << All(r);
      if (c.Exit != 0) {
        EXPECT_TRUE(Writes().empty());
      }
    }
  }
};

// Options another option or the port count gates; mf_mode and the partition count are one value
// for every port.
TEST_F(NvmOptionRules, PortRules) {
  RunCases({
      {kGen6, {}, {"-s", "port_hide", "--scope", "0", "-v", "1"},
       "The nvm option is not supported on this configuration or hardware.", 0x8B},
      {kGen6, {"opt.19.0.0.0.0.0=1:01:00"}, {"-s", "port_hide", "--scope", "0", "-v", "1"}, "is set successfully", 0},
      // One port (network_port_mode 1x200G): nothing can be hidden.
      {kGen6, {"opt.301.0.0.0.0.0=8:0e:12"}, {"-s", "port_hide", "--scope", "0", "-v", "1"},
       "Port hide configuration is not supported on this hardware.", 0x35},
      {kGen6, {}, {"-s", "port_hide", "--scope", "0", "-v", "0"},
       "In Single port configuration, indicating none of the ports are hidden.", 0},
      {kGen6, {}, {"-s", "port_hide_capable", "-v", "1"},
       "Port hide capable configuration is not supported on this hardware.", 0xA1},
      {kGen6, {"opt.301.0.0.0.0.0=8:12:12", "opt.160.0.0.0.0.0=1:00:00"}, {"-s", "mf_mode", "--scope", "0", "-v", "2"},
       "MF mode configuration is not supported on this hardware", 0xA2},
      {kGen5, {}, {"-s", "mf_mode", "--scope", "0", "-v", "9"}, "Configure NPAR_1.2 is not supported on this hardware.",
       0xC3},
      {kBelmot, {}, {"-s", "num_partitions_per_port", "--scope", "0", "-v", "5"},
       "Invalid value provided. Valid value is 1 to 4 for the current configuration", 0xFE},
      {kGen6, {}, {"-s", "port_hide", "--scope", "0", "-v", "1"}, "is set successfully", 0},
  });
  EXPECT_NE(std::string::npos, Get(kGen6, "port_hide", "0").find("port_hide = Enabled"));

  // NPAR 1.2 goes to both ports and then turns DCBX off and the VEB switch on for the port.
  Sim(kGen6, "opt.160.0.0.0.0.0=1:01:00");
  StartLog();
  E2eResult r = Nvm(kGen6, {"-s", "mf_mode", "--scope", "1", "-v", "9"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  std::vector<Write> w = Writes();
  ASSERT_EQ(4u, w.size());
  for (unsigned port = 0; port < 2; ++port) {
    EXPECT_EQ(157u, w[port].Option);
    EXPECT_EQ(port, w[port].Index0);
    EXPECT_EQ(9u, w[port].Value);
  }
  EXPECT_EQ(155u, w[2].Option);
  EXPECT_EQ(1u, w[2].Index0);
  EXPECT_EQ(0u, w[2].Value);
  EXPECT_EQ(168u, w[3].Option);
  EXPECT_EQ(1u, w[3].Value);
  EXPECT_NE(std::string::npos, Get(kGen6, "mf_mode", "0").find("mf_mode = NPAR1.2"));

  ASSERT_EQ(0, Nvm(kBelmot, {"-s", "num_partitions_per_port", "--scope", "1", "-v", "4"}).ExitStatus);
  EXPECT_NE(std::string::npos, Get(kBelmot, "num_partitions_per_port", "3").find("= 0x4 (4)"));
}

// Link speeds, energy-efficient Ethernet and FEC against the port's PHY configuration.
TEST_F(NvmOptionRules, LinkRules) {
  RunCases({
      {kGen6, {}, {"-s", "drv_link_speed", "--scope", "0", "-v", "1G"},
       "10G, 25G, 40G, 50G, 100G, 50G_PAM4, 100G_PAM4, 200G_PAM4 are FW supported speeds.",
       0x36},
      // The legacy masks: the PAM4 speeds after the others, 2.5G and 100M last.
      {kGen3, {}, {"-s", "drv_link_speed", "--scope", "1", "-v", "100G"}, "1G, 10G, 25G are FW supported speeds.", 0x36},
      {kGen6, {}, {"-s", "forward_error_correction", "--scope", "1", "-v", "0x80"},
       "Failed to configure forward_error_correction as firmware_link_speed_d0 is set to autoneg.", 0xC9},
      {kGen6, {}, {"-s", "eee_pwr_save_mode", "--scope", "1", "-v", "1"},
       "'eee_pwr_save_mode' only supported for 10GBASE-T controllers", 0xE9},
      {kGen6, {"table.port.0.media=0x1"}, {"-s", "firmware_link_speed_d3", "--scope", "0", "-v", "10G"},
       "A 10GBaseT board only allows Autoneg.", 0xE1},
      {kGen6, {}, {"-s", "forward_error_correction", "--scope", "0", "-v", "0x80"},
       "'forward_error_correction' is not supported for 1G and 10G link speeds", 0xEC},
      {kGen6, {}, {"-s", "eee_pwr_save_mode", "--scope", "0", "-v", "1"}, "is set successfully", 0},
      {kGen6, {}, {"-s", "drv_link_speed", "--scope", "0", "-v", "10G"}, "is set successfully", 0},
      {kGen6, {}, {"-s", "firmware_link_speed_d0", "--scope", "1", "-v", "200G_PAM4"}, "is set successfully", 0},
      {kGen6, {}, {"-s", "forward_error_correction", "--scope", "1", "-v", "0x80"}, "is set successfully", 0},
      {kGen3, {}, {"-s", "drv_link_speed", "--scope", "1", "-v", "25G"}, "is set successfully", 0},
  });
  EXPECT_NE(std::string::npos, Get(kGen6, "firmware_link_speed_d0", "1").find("= 200G_PAM4"));
  EXPECT_NE(std::string::npos, Get(kGen3, "drv_link_speed", "1").find("= 25G"));

  // A port whose PHY configuration cannot be read takes no speed.
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0x0027", "when=every", "action=fw_error",
                           "error_code=2"})
                   .ExitStatus);
  RunCases({{kGen6, {}, {"-s", "drv_link_speed", "--scope", "1", "-v", "25G"},
             "Retrieving per port phy configuration is unsuccessful.", 0xED}});
}

// The adapter's VF budget: shared by all PFs from device type 8 on, split by port and PF below;
// NPAR modes need it to hold for every partition.
TEST_F(NvmOptionRules, VfRules) {
  RunCases({
      {kGen6, {"opt.404.1.1.0.0.0=8:40:00"}, {"-s", "number_of_vfs_per_pf", "--scope", "0", "-v", "72"},
       "        active PF's exceeds 128", 0x97},
      {kGen6, {}, {"-s", "number_of_vfs_per_pf", "--scope", "0", "-v", "64"}, "is set successfully", 0},
      {kBelmot, {}, {"-s", "number_of_vfs_per_pf", "--scope", "2", "-v", "40"},
       "Invalid value provided. Max 32 VF's can be configured on this PF", 0xF7},
      {kBelmot, {}, {"-s", "number_of_vfs_per_pf", "--scope", "2", "-v", "32"}, "is set successfully", 0},
      {kGen6, {"opt.404.1.1.0.0.0=8:48:00"}, {"-s", "mf_mode", "--scope", "0", "-v", "2"},
       "Sum of VFs allocated for NPAR mode is 136. Maximum VFs for the device is 128", 0x3B},
      // PF 1 keeps more than 8 VFs: NPAR brings it down to 8 at the next boot.
      {kGen6, {"opt.404.1.1.0.0.0=8:40:00", "opt.401.0.0.0.0.0=1:01:00"}, {"-s", "mf_mode", "--scope", "0", "-v", "2"},
       "\"number_of_vfs_per_pf\" for PF(s) 0 and 1 will be automatically reset to 8 vf's", 0},
  });
  EXPECT_NE(std::string::npos, Get(kGen6, "number_of_vfs_per_pf", "0").find("= 0x40 (64)"));
  EXPECT_NE(std::string::npos, Get(kBelmot, "number_of_vfs_per_pf", "2").find("= 0x20 (32)"));
  EXPECT_NE(std::string::npos, Get(kGen6, "mf_mode", "1").find("mf_mode = NPAR1.0"));

  // In an NPAR mode the VF vector count is written for every PF.
  StartLog();
  ASSERT_EQ(0, Nvm(kGen6, {"-s", "msix_vectors_per_vf", "--scope", "0", "-v", "16"}).ExitStatus);
  EXPECT_EQ(2u, Writes().size());
  EXPECT_NE(std::string::npos, Get(kGen6, "msix_vectors_per_vf", "1").find("= 0x10 (16)"));
}

// Options another option must allow, and values only some adapters take.
TEST_F(NvmOptionRules, DependencyRules) {
  RunCases({
      {kGen6, {}, {"-s", "stag_tpid", "--scope", "0", "-v", "0x9100"},
       "stag_tpid_valid option is disabled. Cannot configure stag_tpid.", 0xDB},
      {kGen6, {"opt.514.1.0.0.0.0=1:01:00"}, {"-s", "stag_tpid", "--scope", "0", "-v", "0x8100"},
       "The valid values are 0x9100 or 0x88a8.", 0x04},
      {kGen6, {}, {"-s", "stag_tpid", "--scope", "1", "-v", "0x9100"},
       "stag_tpid_valid option is disabled. Cannot configure stag_tpid.", 0xDB},  // valid only at index 0
      {kGen6, {}, {"-s", "stag_tpid", "--scope", "0", "-v", "0x88A8"}, "is set successfully", 0},
      {kGen6, {}, {"-s", "bw_reservation", "--scope", "0", "-v", "50"},
       "Setting option bw_reservation value not honored as bw_reservation_valid is set to zero.", 0xD4},
      {kGen6, {"opt.274.1.0.0.0.0=1:01:00"}, {"-s", "dcbx_mode", "--scope", "0", "-v", "0"},
       "disable_lldp_nearest_bridge is set to true, cannot configure dcbx_mode", 0xCB},
      {kGen6, {"opt.274.1.1.0.0.0=1:00:00", "opt.155.1.1.0.0.0=2:01:00"},
       {"-s", "lldp_nearest_bridge", "--scope", "1", "-v", "0"}, "dcbx_mode is enabled, cannot disable lldp_nearest_bridge",
       0xCA},
      {kGen6, {}, {"-s", "magic_packet_wol", "--scope", "0", "-v", "1"},
       "Setting option(magic_packet_wol) value does not support on this hardware", 0xC5},
      {kGen5, {"opt.159.0.0.0.0.0=1:00:00"}, {"-s", "magic_packet_wol", "--scope", "0", "-v", "1"},
       "Failed to configure magic_packet_wol as wol_capable is disabled.", 0xFD},
      {kGen5, {"opt.161.0.0.0.0.0=1:00:00"}, {"-s", "support_rdma", "--scope", "0", "-v", "1"},
       "Please enable 'rdma_capable' to set 'support_rdma'", 0x38},
  });
  EXPECT_NE(std::string::npos, Get(kGen6, "stag_tpid", "0").find("stag_tpid = 0x88a8 (34984)"));
}

// Options the adapter itself gates: its family, the operation modes its board reports, whether
// it is shared between hosts.
TEST_F(NvmOptionRules, HardwareRules) {
  RunCases({
      {kBelmot, {}, {"-s", "enable_power_reduction", "-v", "1"},
       "Setting option(enable_power_reduction) value does not support on this hardware", 0xC5},
      {kGen3, {}, {"-s", "enable_power_reduction", "-v", "1"}, "Please cold boot the system", 0},
      {kGen6, {}, {"-s", "port_operation_mode", "-v", "5"}, "Unsupported value by hardware.", 0x39},
      {kGen6, {"opt.23.0.0.0.0.0=16:1000:1000"}, {"-s", "port_operation_mode", "-v", "6"},
       "Unsupported value by hardware.", 0x39},
      {kGen6, {}, {"-s", "port_operation_mode", "-v", "5"}, "is set successfully", 0},
      {kGen6, {}, {"-s", "port_operation_mode", "-v", "0"}, "is set successfully", 0},
      {kGen6, {}, {"-s", "mh_port_breakout_mode", "--scope", "0", "-v", "1"},
       "Setting option(mh_port_breakout_mode) value does not support on this hardware.", 0xC5},
      {kGen6, {"func.0.host_type_flags=0x20"}, {"-s", "mh_port_breakout_mode", "--scope", "0", "-v", "1"},
       "is set successfully", 0},
  });
}

// Multi-part values: the parts each option takes, where each part goes and how it reads back.
TEST_F(NvmOptionRules, MultiPartValues) {
  RunCases({
      {kGen6, {}, {"-s", "vf_pci_bar2_size", "--scope", "0", "-v", "1:2"},
       "Invalid value. Valid format to configure vf_pci_bar2_size is  Bar4:Bar2:Bar0", 0xFB},
      {kGen6, {}, {"-s", "mhb_pf_allocation", "-v", "1:2:3"},
       "Invalid value. Valid format to configure mhb_pf_allocation is x:x:x:x:x", 0xF8},
      {kGen6, {}, {"-s", "mhb_pf_allocation", "-v", "8:8:1:0:0"},
       "       should be less than or equal to 16.", 0xD1},
      {kGen6, {}, {"-s", "ptp_tsio_pin_cfg", "-v", "5:1:2:3"},
       "Invalid configuration. The ptp pin value 5 not supported on pin index 3.", 0xB2},
      {kGen6, {}, {"-s", "ptp_tsio_pin_cfg", "-v", "1:1:0:0"}, "PTP pin values should be unique.", 0x01},
      {kGen6, {}, {"-s", "ptp_tsio_pin_cfg", "-v", "7:0:0:0"}, "Valid range of each element is from 0 to 6.", 0x93},
      {kGen6, {}, {"-s", "4ep_tx_min_rate", "-v", "1:2:3:102"}, "Valid range of each element is from 0 to 101.", 0x93},
      {kGen6, {}, {"-s", "2ep_tx_min_rate", "--scope", "0", "-v", "1:2:3"},
       "Invalid value. Valid format to configure 2ep_tx_min_rate is x:x", 0xE2},
      {kGen6, {}, {"-s", "rx_lane_swap", "-v", "0:1:2"}, "Invalid value format", 0x91},
      {kGen6, {}, {"-s", "lane_pam4_112_txfir_pre", "-v", "1:2:3:4:5:6:7:x"}, "Invalid integer values provided.", 0xD0},
  });

  struct Success {
    Device On;
    std::vector<std::string> Words;
    std::string Shown;           // the --getoption line
    std::vector<Write> Expected;  // the writes, in order
  } const kSuccess[] = {
      // Bar4:Bar2:Bar0, element 0 (Bar4) first; from device type 8 the elements count from 1.
      {kGen6, {"pf_pci_bar2_size", "--scope", "1", "-v", "3:2:15"}, "pf_pci_bar2_size = 256K : 128K : 1G",
       {{104, 2, 1, 3, 15}, {104, 2, 1, 2, 2}, {104, 2, 1, 1, 3}}},
      {kGen3, {"pf_pci_bar2_size", "--scope", "0", "-v", "1:1:4"}, "pf_pci_bar2_size = 64K : 64K : 512K",
       {{104, 2, 0, 2, 4}, {104, 2, 0, 1, 1}, {104, 2, 0, 0, 1}}},
      // The first part goes to the highest element.
      {kGen6, {"mhb_pf_allocation", "-v", "4:4:4:2:1"}, "mhb_pf_allocation = 4 : 4 : 4 : 2 : 1",
       {{163, 1, 4, 0, 4}, {163, 1, 3, 0, 4}, {163, 1, 2, 0, 4}, {163, 1, 1, 0, 2}, {163, 1, 0, 0, 1}}},
      {kGen6, {"ptp_tsio_pin_cfg", "-v", "1:2:3:4"}, "ptp_tsio_pin_cfg = PPS_IN : PPS_OUT : SYNC_IN : SYNC_OUT",
       {{516, 1, 3, 0, 1}, {516, 1, 2, 0, 2}, {516, 1, 1, 0, 3}, {516, 1, 0, 0, 4}}},
      {kGen6, {"2ep_tx_min_rate", "--scope", "1", "-v", "30:70"}, "2ep_tx_min_rate = 30 : 70",
       {{123, 2, 1, 1, 30}, {123, 2, 1, 0, 70}}},
      // The configuration version keeps its major number in element 2 on generations 5 and 6 ...
      {kGen6, {"nvm_cfg_version", "-v", "1.2.3"}, "nvm_cfg_version = 1.2.3",
       {{602, 1, 2, 0, 1}, {602, 1, 1, 0, 2}, {602, 1, 0, 0, 3}}},
      // ... and in element 0, as the second index, before.
      {kGen3, {"nvm_cfg_version", "-v", "1.2.3"}, "nvm_cfg_version = 1.2.3",
       {{602, 2, 0, 2, 3}, {602, 2, 0, 1, 2}, {602, 2, 0, 0, 1}}},
      {kGen3, {"power_dissipated", "-v", "25:20:15:10"}, "power_dissipated = 25:20:15:10",
       {{2, 2, 0, 3, 10}, {2, 2, 0, 2, 15}, {2, 2, 0, 1, 20}, {2, 2, 0, 0, 25}}},
  };
  for (const Success& s : kSuccess) {
    SCOPED_TRACE(s.Words[0] + " " + s.Words.back());
    StartLog();
    std::vector<std::string> words = {"--setoption"};
    words.insert(words.end(), s.Words.begin(), s.Words.end());
    E2eResult r = Nvm(s.On, words);
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    std::vector<Write> w = Writes();
    ASSERT_EQ(s.Expected.size(), w.size());
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(s.Expected[i].Option, w[i].Option) << i;
      EXPECT_EQ(s.Expected[i].Dimensions, w[i].Dimensions) << i;
      EXPECT_EQ(s.Expected[i].Index0, w[i].Index0) << i;
      EXPECT_EQ(s.Expected[i].Index1, w[i].Index1) << i;
      EXPECT_EQ(s.Expected[i].Value, w[i].Value) << i;
    }
    const char* scope = s.Words[1] == "--scope" ? s.Words[2].c_str() : nullptr;
    EXPECT_NE(std::string::npos, Get(s.On, s.Words[0], scope).find(s.Shown));
  }
}

}  // namespace
