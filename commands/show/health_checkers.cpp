#include "commands/show/health_checkers.h"

#include <initializer_list>

#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

constexpr const char* VERIFIED_CABLES_LINK = "https://www.korvane.com/support/verified-cables";
constexpr const char* TUNING_GUIDE_LINK = "https://www.korvane.com/support/adapter-user-guide#tuning";
constexpr const char* AUTO_DETECT_COMMAND =
    "velmar --dev <device_name> nvm --setoption media_auto_detect --scope <port_num> --value <mode>";
constexpr const char* LINK_SPEED_COMMAND =
    "velmar --dev <device_name> nvm --setoption firmware_link_speed_d0 --scope <port_num> --value <mode>";
constexpr const char* COREDUMP_COMMAND = "velmar --dev <device_name> debug --coredump";

// A recommendation line with the indentation to print it at. A negative Indent asks for an empty
// line, and Text is then ignored.
struct RecLine {
  int Indent;
  std::string Text;
};

// The printed block of one checker. Every line starts with its indentation and one blank,
// the layout all the checkers share.
class Block {
 public:
  Block(FieldPrinter& out, bool verbose) : out_(out), verbose_(verbose) {}

  void Line(int indent, const std::string& text) { out_.Text(std::string(size_t(indent), ' ') + " " + text); }
  void Empty() { out_.Text(""); }
  void Heading(int number, const char* title) {
    Empty();
    Line(2, niciFormat("Checker #%d: %s", number, title));
    Empty();
  }
  void Condition(int number, const std::string& text) { Line(4, niciFormat("Condition #%d: ", number) + text); }
  void Detail(const std::string& text) {
    if (verbose_) Line(6, text);
  }
  void Recommendation(int number, std::initializer_list<RecLine> recommendation) {
    Empty();
    Line(4, niciFormat("Recommendation for condition #%d:", number));
    if (recommendation.size() == 0) Line(6, "No recommendation.");
    for (const RecLine& r : recommendation) {
      if (r.Indent < 0)
        Empty();
      else
        Line(r.Indent, r.Text);
    }
  }
  void NoRecommendation(int number) { Recommendation(number, {}); }
  // The data of the checker could not be fetched.
  void Failure(const std::string& verboseLine) {
    if (verbose_) out_.Text(verboseLine);
    Line(2, "Error: Failed to get the recommendations for this checker.");
  }
  void FailureSubject(const char* subject) {
    Failure(niciFormat("Failed to get the details from the firmware to show the %s.", subject));
  }
  bool Verbose() const { return verbose_; }

 private:
  FieldPrinter& out_;
  bool verbose_;
};

using ull = unsigned long long;

// ---- Link and module ----

void LinkDownRecommendation(Block& b, int n) {
  b.Recommendation(n, {
      {6, "The Ethernet link is down. If the link is expected to be up:"},
      {6, "1. Check the module: this command reports modules that are absent or faulty (see the"},
      {6, "   'Module detected' checker)."},
      {6, "2. Characterise the cable and the module: connect them between two switch ports, and"},
      {6, "   between two NIC ports with auto-detection switched off on one of the NIC ports:"},
      {8, AUTO_DETECT_COMMAND},
      {6, "   Try other cables, and see the list of verified cables:"},
      {8, VERIFIED_CABLES_LINK},
      {6, "3. Check whether the switch has disabled its port because the link was toggling."},
      {6, "4. Consider modules that start in a lower power class."},
      {6, "5. Show the state of each lane and check signal detect (SD) and PMD lock (LCK):"},
      {8, "velmar --dev <device_name> linkdiag --dscdump --lane <X> --diag_level 0"},
      {10, "  LN .... SD LCK ..."},
      {10, "  0  .... 1* 1*  ..."},
  });
}

// Reads an option for display inside a sentence. A failed query gives the fallback, a placeholder
// in angle brackets, so the recommendation can still be printed. A text that was read is cut to 32
// characters, which keeps the lines built from it short.
std::string OptionTextOr(HealthSource& source, const char* option, const char* fallback) {
  std::string text;
  if (source.OptionText(option, &text) != 0) return fallback;
  if (text.size() > 32) text.resize(32);
  return text;
}

void LinkDetected(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Link detected");
  NicPortPhyConfig phy;
  if (source.PortPhy(&phy) != 0) return b.FailureSubject("link details");
  int n = 1;
  if (phy.LinkState == 2) {
    uint16_t max = healthMaxSupportedSpeed(phy);
    // A port that reports none of the speed classes has nothing faster to offer.
    if (phy.LinkSpeed >= max) {
      b.Condition(n, "The ethernet link is up and the active link speed is the maxmimum supported link speed.");
      b.NoRecommendation(n);
    } else {
      b.Condition(n, "The ethernet link is up, but the active link speed is less than maximum supported link speed.");
      b.Recommendation(n, {
          {6, "The link speed is limited either by a forced speed setting or by the link partner."},
          {6, "If a speed is forced on the NIC port, raise it, or enable auto-detection so that the port"},
          {6, "picks the highest speed both sides support:"},
          {8, AUTO_DETECT_COMMAND},
          {8, LINK_SPEED_COMMAND},
          {6, "Consider connecting the NIC port to another device that supports higher link speeds."},
      });
    }
    ++n;
  } else if (phy.LinkState == 1 || phy.LinkState == 0) {
    b.Condition(n, phy.LinkState == 1 ? "The Ethernet link is down but a cable has been detected."
                                      : "The Ethernet link is down or the cable is not detected.");
    LinkDownRecommendation(b, n);
    ++n;
  }
  if (phy.OptionFlags & 0x01) {
    b.Condition(n, "The NIC port is configured to use 'autodetect' mode");
    b.Recommendation(n, {
        {6, "Make sure that the link partner supports one of the link modes of the NIC port, which"},
        {6, "are listed by:"},
        {8, "velmar --dev <device_name> link --status"},
        {6, "and that the link partner is not itself in 'autodetect' mode. The mode is set with:"},
        {8, AUTO_DETECT_COMMAND},
    });
    return;
  }
  b.Condition(n, "The NIC port is not using 'autodetect' mode");
  std::string speed = OptionTextOr(source, "firmware_link_speed_d0", "<speed_configuration>");
  std::string fec = OptionTextOr(source, "forward_error_correction", "<fec_configuration>");
  std::string training = OptionTextOr(source, "link_training", "<enabled/disabled>");
  b.Recommendation(n, {
      {6, niciFormat("The NIC port is not using 'autodetect' mode. It is attempting to get a link at speed %s, using",
                 speed.c_str())},
      {6, niciFormat("FEC %s and link training %s. Consider enabling 'autodetect' mode so that the NIC", fec.c_str(),
                 training.c_str())},
      {6, "finds settings the link partner supports, or make the speed, FEC and link training"},
      {6, "settings match on both sides of the link:"},
      {6, "- Autonegotiation does not work on 10G links and with optical modules: set the same"},
      {6, "  speed and FEC on both sides there."},
      {6, "- Switch link training off for optical modules and active electrical cables."},
      {6, "- Switch link training on for direct attached copper cables at 25G and above."},
      {6, "- On a switch that mixes PAM4 and NRZ speeds, use the link training setting of the"},
      {6, "  switch port."},
      {6, "The settings are changed with:"},
      {8, LINK_SPEED_COMMAND},
      {8, "velmar --dev <device_name> nvm --setoption forward_error_correction --scope <port_num>--value <mode>"},
      {8, "velmar --dev <device_name> nvm --setoption link_training --scope <port_num> --value <mode>"},
      {8, AUTO_DETECT_COMMAND},
  });
}

// The letter a) is part of the text, as b) is in ModuleStatusText, so the two detail lines must be
// printed in that order. Unlisted codes get the Unknown text.
const char* MediaTypeText(uint8_t media) {
  switch (media) {
    case 1: return "a) Media Type : Twisted Pair";
    case 2: return "a) Media Type : Direct Attached Copper";
    case 3: return "a) Media Type : Fibre";
    case 4: return "a) Media Type : Backplane";
    default: return "a) Media Type : Unknown";
  }
}

const char* ModuleStatusText(uint8_t status) {
  switch (status) {
    case 0: return "b) Module Status : Transceiver module inserted and accepted.";
    case 1: return "b) Module Status : Transceiver module is rejected and transmit side Laser is disabled";
    case 2: return "b) Module Status : Transceiver module mismatch warning";
    case 3: return "b) Module Status  : Transceiver module is powering down";
    case 4: return "b) Module Status : Transceiver module not inserted";
    case 5: return "b) Module Status : Transceiver module disabled due to current fault";
    case 6: return "b) Module Status : Transceiver module is over heated";
    case 255: return "b) Module Status : Transceiver module not applicable";
    default: return "b) Module Status : Not applicable";
  }
}

void ModuleDetected(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Module detected");
  NicPortPhyConfig phy;
  if (source.PortPhy(&phy) != 0) return b.FailureSubject("module details");
  // Twisted pair and backplane ports have no pluggable module to report on.
  bool pluggable = phy.MediaType != 1 && phy.MediaType <= 3;
  // Ports without a pluggable module get status 0, so codes 4 and 5 cannot raise a module problem
  // there. With MediaType 4 and ModuleStatus 4 the checker takes the branch without a
  // recommendation, while the verbose detail still shows the raw ModuleStatus.
  uint8_t status = pluggable ? phy.ModuleStatus : 0;
  const char* condition = status == 4   ? "Module is not detected."
                          : status == 5 ? "Module is powered down because of over current fault."
                                        : "Module is inserted and accepted";
  b.Condition(1, condition);
  b.Detail(MediaTypeText(phy.MediaType));
  b.Detail(ModuleStatusText(phy.ModuleStatus));
  if (status == 4) {
    b.Recommendation(1, {
        {6, "Reseat the module. Try it in the switch and in another NIC port to find out whether the"},
        {6, "module or the port is at fault, and try another cable. See the list of verified cables:"},
        {8, VERIFIED_CABLES_LINK},
    });
  } else if (status == 5) {
    b.Recommendation(1, {
        {6, "The module drew more current than the port allows and was powered down. Unplug and"},
        {6, "replug the module, or use a cable type that needs less power."},
    });
  } else {
    b.NoRecommendation(1);
  }
}

void LinkToggling(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Link Toggling");
  HealthPortExtRx ext;
  if (source.PortExtRx(&ext) != 0) return b.FailureSubject("link details");
  if (ext.LinkDownEvents > 4) {
    b.Condition(1, niciFormat("The link has transitioned from 'up' to 'down' %llu times", ull(ext.LinkDownEvents)));
    b.Detail(niciFormat("a) link_down_events : %llu", ull(ext.LinkDownEvents)));
    b.Recommendation(1, {
        {6, "A link down count that keeps growing points to poor link quality. To find the cause:"},
        {6, "- connect the cable and the module between two switch ports;"},
        {6, "- connect them between two NIC ports, with auto-detection switched off on one NIC port:"},
        {8, AUTO_DETECT_COMMAND},
        {6, "- try other cables, and see the list of verified cables:"},
        {8, VERIFIED_CABLES_LINK},
    });
    return;
  }
  b.Condition(1, "Link down events are nominal.");
  b.Detail(niciFormat("a) link_down_events : %llu", ull(ext.LinkDownEvents)));
  b.NoRecommendation(1);
}

void MacPhyCounters(HealthSource& source, Block& b, int number) {
  b.Heading(number, "MAC and PHY Counters");
  HealthPortRx rx;
  HealthPortExtRx ext;
  if (source.PortRx(&rx) != 0 || source.PortExtRx(&ext) != 0) return b.FailureSubject("MAC and PHY counters");
  if (rx.FcsErrors != 0 || ext.FecUncorrectable != 0) {
    b.Condition(1, niciFormat("The NIC has %llu FCS errors and %llu uncorrectable FEC blocks", ull(rx.FcsErrors),
                          ull(ext.FecUncorrectable)));
    b.Detail(niciFormat("a) rx_fcs_err_frames           : %llu", ull(rx.FcsErrors)));
    b.Detail(niciFormat("b) rx_fec_uncorrectable_blocks : %llu", ull(ext.FecUncorrectable)));
    b.Recommendation(1, {
        {6, "Frames are lost on the link. Analyse the link with:"},
        {8, "velmar --dev <device_name> linkdiag --prbs_test <params>"},
        {8, "velmar --dev <device_name> linkdiag --serdes <params>"},
        {8, "velmar --dev <device_name> linkdiag --dscdump --lane <X> --diag_level 0"},
        {6, "Try a different cable. If the errors stay, tune the transmit equaliser:"},
        {8, "velmar --dev <device_name> linkdiag --txfir <params>"},
    });
    return;
  }
  if (ext.FecCorrected != 0) {
    b.Condition(1, niciFormat("The NIC has %llu corrected FEC blocks", ull(ext.FecCorrected)));
    b.Detail(niciFormat("a) rx_fec_corrected_blocks : %llu", ull(ext.FecCorrected)));
    b.Recommendation(1, {
        {6, "FEC corrects errors on the link; a growing count points to a marginal link. Analyse it with:"},
        {8, "velmar --dev <device_name> linkdiag --prbs_test <params>"},
        {8, "velmar --dev <device_name> linkdiag --serdes <params>"},
        {8, "velmar --dev <device_name> linkdiag --dscdump --lane <X> --diag_level 0"},
        {6, "and try a different cable."},
    });
    return;
  }
  b.Condition(1, "The NIC has no receive side corrected blocks, uncorrectable FEC blocks and FCS errors");
  b.Detail(niciFormat("a) rx_fec_uncorrectable_blocks : %llu", ull(ext.FecUncorrectable)));
  b.Detail(niciFormat("b) rx_fec_corrected_blocks     : %llu", ull(ext.FecCorrected)));
  b.Detail(niciFormat("c) rx_fcs_err_frames           : %llu", ull(rx.FcsErrors)));
  b.NoRecommendation(1);
}

void MbufDiscards(HealthSource& source, Block& b, int number) {
  b.Heading(number, "mbuf discards");
  HealthPortRx rx;
  if (source.PortRx(&rx) != 0) return b.FailureSubject("mbuf discards");
  if (rx.Discards != 0) {
    b.Condition(1, niciFormat("The NIC has %llu receive discards due to insufficient NIC buffers", ull(rx.Discards)));
    b.Detail(niciFormat("a) rx_stat_discard : %llu", ull(rx.Discards)));
    b.Recommendation(1, {
        {6, "The NIC dropped received packets because its buffers were full. Consider:"},
        {6, "- checking that the PCIe bandwidth of the slot is at least the Ethernet bandwidth of the"},
        {6, "  port (see the PCIe checkers);"},
        {6, "- raising the flow-control headroom with the NVM option rx_cosq_xoff_headroom_factor:"},
        {8, "velmar --dev <device_name> nvm --setoption rx_cosq_xoff_headroom_factor --scope <port_num> --value <value>"},
        {6, "- checking the host memory bandwidth and where the application and the NIC sit on the"},
        {6, "  NUMA nodes."},
        {6, "See the tuning section of the adapter user guide:"},
        {8, TUNING_GUIDE_LINK},
    });
    return;
  }
  b.Condition(1, "The NIC has no receive discards");
  b.Detail(niciFormat("a) rx_stat_discard : %llu", ull(rx.Discards)));
  b.NoRecommendation(1);
}

void RingDiscards(HealthSource& source, Block& b, int number) {
  b.Heading(number, "ring discards");
  uint64_t discards = 0;
  if (source.RingDiscards(&discards) != 0) return b.FailureSubject("ring discards");
  if (discards != 0) {
    b.Condition(1, niciFormat("The NIC has %llu receive discards due to insufficient host buffers", ull(discards)));
    b.Detail(niciFormat("a) rx_discard_pkts : %llu", ull(discards)));
    b.Recommendation(1, {
        {6, "The host did not post receive buffers fast enough. When the host is CPU bound, spread"},
        {6, "the receive load over more rings with RSS, and make the receive rings deeper."},
        {6, "See the tuning section of the adapter user guide:"},
        {8, TUNING_GUIDE_LINK},
    });
    return;
  }
  b.Condition(1, "The NIC has no receive discard packets");
  b.Detail(niciFormat("a) rx_discard_pkts : %llu", ull(discards)));
  b.NoRecommendation(1);
}

// ---- Firmware ----

void CrashedRecommendation(Block& b) {
  // Shared by FirmwareOperational and healthFirmwareCrashed so that both print the same advice.
  // The number is fixed at 1, so the caller must have printed its finding as condition 1.
  b.Recommendation(1, {
      {6, "The firmware may be recovering from a crash: wait up to 10 seconds and check again."},
      {6, "If the firmware stays crashed, cold-boot the host (power it off and on again), then"},
      {6, "collect a core dump for your support contact:"},
      {8, COREDUMP_COMMAND},
      {6, "If the crash repeats, contact Korvane support team."},
  });
}

// False when the firmware is not operational (or its state unknown): the run stops.
bool FirmwareOperational(HealthSource& source, Block& b, int number) {
  uint32_t reg = 0;
  if (source.FirmwareStatus(&reg) != 0) {
    b.Line(2, "Error: Failed to get the recommendations.");
    return false;
  }
  b.Heading(number, "Firmware operational status");
  uint32_t v = reg & 0xFFFF;
  std::string detail = niciFormat("a) Firmware health status register value : 0x%x", v);
  if (v == 0x8000) {
    b.Condition(1, "Firmware is healthy");
    b.Detail(detail);
    b.NoRecommendation(1);
    return true;
  }
  if (v & 0x8000) {
    b.Condition(1, "The NIC firmware is not in opertional state.");
    b.Detail(detail);
    CrashedRecommendation(b);
    return false;
  }
  b.Condition(1, "Firmware init failure");
  b.Detail(detail);
  b.Recommendation(1, {{6, "The firmware has failed to initialize and is not operational. Please contact Korvane support team."}});
  return false;
}

void FirmwareSync(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Firmware synchronization status");
  uint32_t word = 0;
  // A failed query says nothing about the images; it is not reported as "synchronized".
  if (source.SyncStatus(&word) != 0) return b.FailureSubject("firmware synchronization status");
  if (word & HEALTH_SYNC_NEEDED_MASK) {
    b.Condition(1, "The firmware image in the primary slot differs from the backup image");
    b.Detail(niciFormat("a) Firmware synchronization status value : 0x%x", word));
    b.Recommendation(1, {
        {6, "Synchronize the backup image with the primary image:"},
        {8, "velmar --dev <device_name> nvm --sync"},
        {6, "The synchronization fails while new firmware waits for activation, since only firmware"},
        {6, "that the boot ROM has authenticated can be synchronized. Reboot the host in that case:"},
        {6, "the option ROM then synchronizes the images by itself."},
    });
    return;
  }
  b.Condition(1, "All the actively running firmware images are synchronized with the backup slot");
  b.Detail(niciFormat("a) Firmware health status register value : 0x%x", word));
  b.NoRecommendation(1);
}

void ErrorRecoveryCount(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Firmware error recovery count");
  HealthRecovery r;
  if (source.ErrorRecovery(&r) != 0) return b.FailureSubject("firmware error recovery counter");
  std::string when = r.CrashTime != 0 ? r.CrashTimeText : std::string("Not Available");
  if (r.Counter != 0 || r.CrashTime != 0) {
    b.Condition(1, "The firmware has crashed and collected debug information.");
    b.Detail(niciFormat("a) error_recovery_counter   : %d", int(r.Counter)));
    b.Detail("b) Error recovery timeStamp : " + when);
    b.Recommendation(1, {
        {6, "Retrieve a core dump and provide it to your support contact:"},
        {8, COREDUMP_COMMAND},
    });
    return;
  }
  b.Condition(1, "The NIC firmware error recovery counter is zero.");
  b.Detail(niciFormat("a) error_recovery_counter   : %d", int(r.Counter)));
  b.Detail("b) Error recovery timeStamp : Not Available");
  b.NoRecommendation(1);
}

void FirmwareErrors(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Firmware errors");
  std::string trace;
  uint32_t status = source.FirmwareTrace(&trace);
  // This status has its own message because the user can act on it by enabling the debug logging.
  // It is tested before the general check, which takes any nonzero status.
  if (status == TAMSEL_STATUS_NO_DEBUG_TRACE) {
    b.Line(2, "Error: Failed to get the recommendations for this checker. Please enable the debug logging in the "
              "NVM for a given function.");
    return;
  }
  if (status != 0) return b.FailureSubject("firmware error");
  // A plain search for the marker anywhere in the trace. The errors are neither counted nor
  // quoted, and an empty trace counts as having none.
  if (trace.find("<err>") != std::string::npos) {
    b.Condition(1, "The NIC active firmware has errors.");
    b.Recommendation(1, {
        {6, "The firmware has detected unexpected error conditions and may not be functioning correctly."},
        {6, "Retrieve a coredump (e.g. velmar --dev <device_name> debug --coredump) and provide it to your support "
            "contact."},
    });
    return;
  }
  b.Condition(1, "The NIC active firmware has no errors.");
  b.NoRecommendation(1);
}

void NonDefaultConfiguration(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Non Default nvm configuration");
  uint32_t count = 0;
  if (source.NonDefaultOptions(&count) != 0) return b.FailureSubject("recommendations for non default nvm configuration");
  if (count != 0) {
    b.Condition(1, "The current NIC nvm configuration has non default configuration.");
    b.Detail(niciFormat("a) There are %d nvm configuration options which has non default configuration.", int(count)));
    b.Recommendation(1, {
        {6, "Review the options whose values differ from their defaults:"},
        {8, "velmar --dev <device_name> nvm --listoptions --diff"},
        {6, "and restore the factory defaults if the changes are not intended:"},
        {8, "velmar --dev <device_name> nvm --restore_factory_defaults"},
    });
    return;
  }
  b.Condition(1, "The current NIC nvm configuration is a default configuration.");
  b.NoRecommendation(1);
}

// ---- PCIe ----

const char* PcieSpeedText(uint8_t code) {
  // The index is the code minus one: code 3 gives "8" and code 5 gives "32". Code 0 and codes
  // above 5 give null, which a caller must test for before formatting the text with %s.
  static const char* const names[] = {"2.5", "5", "8", "16", "32"};
  return code >= 1 && code <= 5 ? names[code - 1] : nullptr;
}

void PcieLanes(const HealthPcieLink& link, bool known, Block& b, int number) {
  b.Heading(number, "PCIe Lanes used");
  if (!known) return b.Line(2, "Error: Failed to get the recommendations for this checker.");
  if (link.MaxWidth == link.Width) {
    b.Condition(1, "PCIe link width is optimal");
    b.Detail(niciFormat("a) NIC is capable of %d lanes and is using %d lanes", link.MaxWidth, link.Width));
    b.NoRecommendation(1);
    return;
  }
  b.Condition(1, "PCIe link width is downgraded");
  b.Detail(niciFormat("a) NIC is capable of %d lanes but only %d lanes are used", link.MaxWidth, link.Width));
  b.Recommendation(1, {
      {6, niciFormat("The NIC is capable of linking at %d lanes but has only linked at %d lanes.", link.MaxWidth,
                 link.Width)},
      {6, "This impacts the total bandwidth available to the NIC. Consider moving the"},
      {6, "NIC to a different PCIe slot with a matching number of lanes."},
  });
}

void PcieSpeed(const HealthPcieLink& link, bool known, Block& b, int number) {
  b.Heading(number, "PCIe Link speed");
  const char* max = PcieSpeedText(link.MaxSpeed);
  const char* now = PcieSpeedText(link.Speed);
  if (!known || max == nullptr || now == nullptr)
    return b.Line(2, "Error: Failed to get the recommendations for this checker.");
  if (link.MaxSpeed == link.Speed) {
    b.Condition(1, "PCIe link speed is optimal");
    b.Detail(niciFormat("a) NIC is capable of %sGT/s per lane and only %sGT/s per lanes are used", max, now));
    b.NoRecommendation(1);
    return;
  }
  b.Condition(1, "PCIe link speed is downgraded");
  b.Detail(niciFormat("a) NIC is capable of %sGT/s per lane but only %sGT/s per lanes are used", max, now));
  b.Recommendation(1, {
      {6, niciFormat("The NIC is capable of linking at %sGT/s per lane but has only linked at %sGT/s per lane.", max,
                     now)},
      {6, "This impacts the total bandwidth available to the NIC. Consider moving the NIC to a different"},
      {6, "PCIe slot that can support the NIC\u2019s maximum link speed."},
  });
}

void PcieErrorsChecker(HealthSource& source, Block& b, int number) {
  b.Heading(number, "PCIe Errors");
  HealthPcieErrors e;
  if (source.PcieErrors(&e) != 0) return b.Failure("Failed to get the pcie stats to show the PCIe Errors.");
  bool errors = e.Physical != 0 || e.Dllp != 0 || e.Tlp != 0;
  b.Condition(1, errors ? "There are PCIe errors." : "There are no PCIe errors.");
  b.Detail(niciFormat("a) pcie_pl_signal_integrity = %llu", ull(e.Physical)));
  b.Detail(niciFormat("b) pcie_dl_signal_integrity = %llu", ull(e.Dllp)));
  b.Detail(niciFormat("c) pcie_tl_signal_integrity = %llu", ull(e.Tlp)));
  if (!errors) return b.NoRecommendation(1);
  b.Recommendation(1, {
      {6, "There are PCIe errors at the physical, DLLP or TLP layers. Consider reseating the"},
      {6, "NIC securely, or moving the NIC to a different PCIe slot."},
  });
}

void FlowControlCredits(HealthSource& source, Block& b, int number) {
  b.Heading(number, "PCIe Flow Control Credits");
  HealthGenericStats g;
  if (source.GenericStats(&g) != 0)
    return b.Failure("Failed to get the generic qstats to show the flow control credits.");
  bool tl = source.TlCreditsKept();
  HealthPcieErrors e;
  if (tl && source.PcieErrors(&e) != 0)
    return b.Failure("Failed to get the pcie stats to show the flow control credits.");
  bool low = false;
  for (uint64_t c : g.HeaderCredits) low = low || c < 10;
  for (uint64_t c : g.DataCredits) low = low || c < 16;
  if (tl)
    for (uint64_t c : e.TlCredits) low = low || c != 0;
  b.Condition(1, low ? "The PCIe flow control credits between the NIC and host are low"
                     : "PCIe flow control credits are below a certain threshold");
  if (b.Verbose()) {
    static const char* const names[] = {"pcie_credit_fc_hdr_posted", "pcie_credit_fc_hdr_nonposted",
                                        "pcie_credit_fc_hdr_cmpl",   "pcie_credit_fc_data_posted",
                                        "pcie_credit_fc_data_nonposted", "pcie_credit_fc_data_cmpl"};
    const uint64_t values[] = {g.HeaderCredits[0], g.HeaderCredits[1], g.HeaderCredits[2],
                               g.DataCredits[0],   g.DataCredits[1],   g.DataCredits[2]};
    b.Line(6, "PCIe credits: ");
    for (int i = 0; i < 6; ++i) b.Line(8, niciFormat("%c) %-30s= %llu", 'a' + i, names[i], ull(values[i])));
    if (tl) {
      static const char* const tlNames[] = {"nph", "ph", "pd"};
      b.Line(6, "PCIe TL credits: ");
      for (int i = 0; i < 9; ++i) {
        std::string name = niciFormat("pcie_tl_credit_%s_htg[%d]", tlNames[i / 3], i % 3);
        b.Line(8, niciFormat("%c) %-30s= %llu", 'a' + i, name.c_str(), ull(e.TlCredits[i])));
      }
    }
  }
  if (!low) return b.NoRecommendation(1);
  b.Recommendation(1, {
      {6, "See the PCIe counters for details:"},
      {8, "velmar --dev <device_name> counters --pcie"},
      {6, "Low credits mean that the host is slow to take the transfers of the NIC; common causes are"},
      {6, "a saturated host memory bandwidth and transfers that cross NUMA nodes. See the tuning"},
      {6, "section of the adapter user guide:"},
      {8, TUNING_GUIDE_LINK},
  });
}

void ContextCacheMisses(HealthSource& source, Block& b, int number) {
  b.Heading(number, "Context Cache Misses");
  NicPortPhyConfig phy;
  if (source.PortPhy(&phy) != 0) return b.Failure("Failed to get the port state to show the flow control credits.");
  if (phy.LinkState != 2) {
    b.Condition(1, "The Context cache memory utilized by the NIC indicates no cache misses");
    b.Detail("a) Physical Link is Down. So no recommendations for this checker.");
    return b.NoRecommendation(1);
  }
  HealthGenericStats first, second;
  uint32_t status = source.GenericStats(&first);
  if (status == 0) {
    source.SleepMs(1);
    status = source.GenericStats(&second);
  }
  if (status != 0) return b.Failure("Failed to get the generic qstats to show the flow control credits.");
  uint64_t delta[4];
  bool misses = false;
  for (int i = 0; i < 4; ++i) {
    // A counter that went back was cleared in between: what it holds now is new.
    delta[i] = second.CacheMisses[i] >= first.CacheMisses[i] ? second.CacheMisses[i] - first.CacheMisses[i]
                                                             : second.CacheMisses[i];
    misses = misses || delta[i] != 0;
  }
  b.Condition(1, misses ? "The Context cache memory utilized by the NIC indicates that there are cache misses"
                        : "The Context cache memory utilized by the NIC indicates no cache misses");
  static const char* const names[] = {"cfcq", "cfcs", "cfcc", "cfcm"};
  for (int i = 0; i < 4; ++i)
    b.Detail(niciFormat("%c) cache_miss_count_%s_delta  = %llu", 'a' + i, names[i], ull(delta[i])));
  if (!misses) return b.NoRecommendation(1);
  b.Recommendation(1, {
      {6, "Context cache memory utilized by the NIC indicates that there are cache misses. See the"},
      {6, "'velmar --dev <device_name> counters --pcie' command for detailed information."},
      {-1, ""},
      {6, "This can be an expected occurrence when using high RoCE QP scale, but it means that PCIe"},
      {6, "bandwidth is utilized to manage the cache (leaving less bandwidth for data), and can also result"},
      {6, "in increased latency in the datapath. Consider decreasing the QP scale to minimize cache misses."},
  });
}

// Prints five checkers numbered from first: a full run passes 12 and gets 12 to 16, a PCIe-only
// run passes 1 and gets 1 to 5.
void PcieCheckers(HealthSource& source, Block& b, int first) {
  HealthPcieLink link;
  // A link whose four fields are zero counts as unknown even when the query succeeded. Without
  // this test the equal zeros would make PcieLanes report an optimal width.
  bool known = source.PcieLink(&link) == 0 &&
               (link.MaxWidth != 0 || link.MaxSpeed != 0 || link.Width != 0 || link.Speed != 0);
  PcieLanes(link, known, b, first);
  PcieSpeed(link, known, b, first + 1);
  PcieErrorsChecker(source, b, first + 2);
  FlowControlCredits(source, b, first + 3);
  ContextCacheMisses(source, b, first + 4);
}

}  // namespace

uint16_t healthMaxSupportedSpeed(const NicPortPhyConfig& phy) {
  // Entry i is the speed of classes[i], so the two arrays must keep the same length and order,
  // slowest first.
  static const uint16_t speeds[] = {100, 200, 250, 400, 500, 1000, 2000, 4000, 8000};
  auto s = [&](int bit) { return (phy.SupportedSpeeds >> bit) & 1; };
  auto s2 = [&](int bit) { return (phy.SupportedSpeeds2 >> bit) & 1; };
  auto p = [&](int bit) { return (phy.SupportedPam4Speeds >> bit) & 1; };
  // A class holds when one of its bits is set in any of the masks it reads. With bits 6 and 8 of
  // SupportedSpeeds set, classes 0 and 2 hold and the result is 250, although class 1 is missing.
  // The bool casts are needed where a lone int stands, because braces do not allow that narrowing.
  const bool classes[] = {
      s2(1) || s(6),
      bool(s(7)),
      s2(2) || s(8),
      s2(3) || s(9),
      s2(4) || s2(6) || p(0) || s(10),
      s2(5) || s2(7) || s2(10) || p(1) || s(11),
      s2(8) || s2(11) || p(2),
      s2(9) || s2(12),
      bool(s2(13)),
  };
  // The fastest class decides; counting the classes would misplace any port that lacks a slower one.
  for (int i = 8; i >= 0; --i)
    if (classes[i]) return speeds[i];
  return 0;
}

void healthFirmwareCrashed(FieldPrinter& out) {
  Block b(out, false);
  b.Heading(1, "Firmware operational status");
  b.Condition(1, "The NIC firmware is not in opertional state.");
  CrashedRecommendation(b);
}

void healthRunCheckers(HealthSource& source, bool pcieOnly, bool verbose, FieldPrinter& out) {
  Block b(out, verbose);
  if (pcieOnly) return PcieCheckers(source, b, 1);
  LinkDetected(source, b, 1);
  ModuleDetected(source, b, 2);
  LinkToggling(source, b, 3);
  MacPhyCounters(source, b, 4);
  MbufDiscards(source, b, 5);
  RingDiscards(source, b, 6);
  if (!FirmwareOperational(source, b, 7)) return;
  FirmwareSync(source, b, 8);
  ErrorRecoveryCount(source, b, 9);
  FirmwareErrors(source, b, 10);
  NonDefaultConfiguration(source, b, 11);
  PcieCheckers(source, b, 12);
}
