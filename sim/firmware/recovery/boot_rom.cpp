#include "sim/firmware/recovery/boot_rom.h"

#include <array>
#include <cstdio>

#include "sim/firmware/recovery/boot_rom_messages.h"
#include "sim/sim_host.h"

namespace sim {
namespace {

namespace R = BootRomRegs;

uint32_t Reg(const SimAdapter& a, uint32_t address) {
  auto it = a.Regs.find(address);
  return it == a.Regs.end() ? 0 : it->second;
}

SimTable& Rom(SimAdapter& a) { return a.Tables[BOOT_ROM_TABLE]; }

// The first time the ROM acts on an adapter whose firmware does not run, the NVM's firmware is
// the reason.
void NoteBrokenFirmware(SimAdapter& a) {
  if (Rom(a).Get(0, BOOT_ROM_ACTIVE)) return;
  Rom(a).Set(0, BOOT_ROM_ACTIVE, 1);
  const uint32_t status = SimFirmwareStatusRegister(a);
  if (status == R::DEAD || status == R::ROM_WAITING) Rom(a).Set(0, BOOT_ROM_NVM_BAD, 1);
}

void BootFromNvm(SimAdapter& a) {
  Rom(a).Set(0, BOOT_ROM_FASTBOOTED, 0);
  const bool bad = Rom(a).Get(0, BOOT_ROM_NVM_BAD) != 0;
  SimFirmwareStatusRegister(a) = bad ? R::DEAD : R::RUNNING;
  if (!bad) Rom(a).Set(0, BOOT_ROM_ACTIVE, 0);
}

template <size_t N>
bool HeaderLoaded(const SimAdapter& a, uint32_t tag) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < N; ++i) sum += Reg(a, R::BOOT_HEADER + uint32_t(4 * i));
  return Reg(a, R::BOOT_HEADER) == tag && Reg(a, R::BOOT_HEADER + 4) == N &&
         Reg(a, R::BOOT_HEADER + uint32_t(4 * (N - 1))) == ~sum;
}

// The first stage at the pointer runs when it was built for this chip.
void StartFirstStage(SimAdapter& a, uint32_t pointer) {
  const uint32_t at = pointer ^ R::HOST_VIEW;
  const uint32_t id = Reg(a, at + 4);
  const uint16_t crid = uint16_t(id >> 16);
  if (Reg(a, at) != SBI_MAGIC || (id & 0xFFFF) != a.Generation || (crid != SBI_ANY_CRID && crid != SimBootRomCrid(a)))
    return;  // refused: the ROM keeps waiting
  Rom(a).Set(0, BOOT_ROM_FW_ADDRESS, Reg(a, at + 8));
  Rom(a).Set(0, BOOT_ROM_HANDSHAKE, Reg(a, at + 12));
  SimFirmwareStatusRegister(a) = R::SBI_READY;
}

void LeaveBootParameters(SimAdapter& a) {
  a.Regs[R::BOOT_PARAMETER] = uint32_t(SimBootRomCrid(a)) << 16 | SimBootRomBoard(a);
}

// Generation 5 boots a loaded image on a boot processor reset, generation 6 on its boot mode;
// a reset without the fastboot mode boots the NVM's firmware.
void RomBoot(SimAdapter& a, bool reset) {
  NoteBrokenFirmware(a);
  const uint32_t mode = Reg(a, R::FASTBOOT_MODE), pointer = Reg(a, R::FASTBOOT_PTR);
  const bool gen6 = a.Generation >= 6;
  if (mode != (gen6 ? R::MODE_BOOT : R::MODE_ENABLE)) return reset ? BootFromNvm(a) : void();
  if (gen6 && reset) return;
  if (pointer == 0) {
    a.Regs[R::ROMBOOT_PROGRESS] = gen6 ? R::SRAM_OPEN_GEN6 : (Reg(a, R::ROMBOOT_PROGRESS) | R::SRAM_OPEN);
    SimFirmwareStatusRegister(a) = R::ROM_WAITING;
  } else if (pointer == R::BOOT_HEADER_PTR) {
    const bool ok = gen6 ? HeaderLoaded<104>(a, BOOT_HEADER_TAG_GEN6) : HeaderLoaded<4>(a, BOOT_HEADER_TAG_GEN5);
    if (ok) LeaveBootParameters(a);
    a.Regs[R::ROMBOOT_PROGRESS] = gen6 ? (ok ? R::RPB_READY : R::SRAM_OPEN_GEN6) : R::SRAM_OPEN;
    SimFirmwareStatusRegister(a) = R::ROM_WAITING;
  } else {
    StartFirstStage(a, pointer);
  }
}

// The running first stage starts the firmware once the host marked it loaded.
void FirmwareLoaded(SimAdapter& a) {
  const uint32_t at = uint32_t(Rom(a).Get(0, BOOT_ROM_FW_ADDRESS));
  if (Reg(a, at) != FW_MAGIC || Reg(a, at + 4) != a.Generation) return;
  Rom(a).Set(0, BOOT_ROM_FASTBOOTED, 1);
  SimFirmwareStatusRegister(a) = R::RUNNING;
}

// Before generation 5: the VORN boot processor boots what was written to its image memory.
void LegacyBoot(SimAdapter& a) {
  NoteBrokenFirmware(a);
  const bool ok = Reg(a, R::FSTBOOT_PTR) == R::FSTBOOT_POINTER && (Reg(a, R::STICKY_POR) & R::STICKY_POR_IMAGE) &&
                  (Reg(a, R::STICKY_PERST) & R::STICKY_PERST_IMAGE) && Reg(a, R::VORN_IMAGE) == LEGACY_MAGIC &&
                  Reg(a, R::VORN_IMAGE + 4) == a.FamilyCode;
  a.Regs[R::BPE_STAT] = (ok ? R::BPE_STATE_RUNNING : R::BPE_STATE_FAILED) << 24;
  if (!ok) return;
  Rom(a).Set(0, BOOT_ROM_FASTBOOTED, 1);
  SimFirmwareStatusRegister(a) = R::RUNNING;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

std::string Named(const char* format, unsigned value) {
  char text[96];
  snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

uint16_t SimBootRomCrid(const SimAdapter& a) { return a.OtpRevisionIds[0]; }

uint16_t SimBootRomBoard(const SimAdapter& a) {
  auto it = a.Tables.find(BOOT_ROM_TABLE);
  const uint64_t board = it == a.Tables.end() ? 0 : it->second.Get(0, BOOT_ROM_BOARD);
  if (board != 0) return uint16_t(board);
  return a.Generation >= 6 ? R::BOARD_ABPROD : R::BOARD_OTHER;
}

void SimBootRomWrite(SimAdapter& a, uint32_t address, uint32_t value) {
  switch (address) {
    case R::PM_SW_ARB:
      a.Regs[address] = value == R::ARB_REQUEST ? (R::ARB_REQUEST | R::ARB_GRANTED) : 0;
      return;
    case R::SOFT_RESET_0:
      // Each reset is done at once: the register reads 0 again.
      a.Regs[address] = 0;
      if (value == R::RESET_MORLAN && a.Generation >= 5) RomBoot(a, true);
      return;
    case R::CPMU_CNTL_1: a.Regs[address] = 0; return;
    case R::FASTBOOT_MODE:
      if (a.Generation >= 6 && value == R::MODE_BOOT) RomBoot(a, false);
      return;
    case R::BPE_MODE:
      if (a.Generation >= 5) return;
      if (value == R::BPE_HALT) a.Regs[R::BPE_STAT] = R::BPE_STATE_HALTED << 24;
      if (value == R::BPE_BOOT) LegacyBoot(a);
      return;
    default: break;
  }
  if (value == R::READY_MARKER && a.Generation >= 5 && SimFirmwareStatusRegister(a) == R::SBI_READY &&
      address == Rom(a).Get(0, BOOT_ROM_HANDSHAKE))
    FirmwareLoaded(a);
}

void SimBootRomFirmwareReset(SimAdapter& a) {
  auto it = a.Tables.find(BOOT_ROM_TABLE);
  if (it == a.Tables.end() || it->second.Get(0, BOOT_ROM_FASTBOOTED) == 0) return;
  // Before generation 5 the warm reset that follows the fastboot restarts the image in memory
  // while the NVM still holds none that starts; once the NVM is good it boots from there.
  if (a.Generation < 5 && it->second.Get(0, BOOT_ROM_NVM_BAD) != 0) return;
  a.Regs[R::FASTBOOT_MODE] = 0;
  a.Regs[R::FASTBOOT_PTR] = 0;
  BootFromNvm(a);
}

void SimBootRomNvmRepaired(SimAdapter& a) {
  auto it = a.Tables.find(BOOT_ROM_TABLE);
  if (it != a.Tables.end()) it->second.Set(0, BOOT_ROM_NVM_BAD, 0);
}

bool SimBuildFastbootImage(const SimAdapter& a, const std::string& corrupt, std::vector<uint8_t>& out,
                           std::string& fileName, std::string& error) {
  if (!corrupt.empty() && corrupt != "header" && corrupt != "count" && corrupt != "entry" && corrupt != "short" &&
      corrupt != "crid") {
    error = "--corrupt takes header, count, entry, short or crid";
    return false;
  }
  out.clear();
  const uint16_t crid = SimBootRomCrid(a);
  if (a.Generation < 5) {
    if (a.FamilyCode == 4 || a.FamilyCode == 5) fileName = "tvq_a.bin";
    else if (a.FamilyCode == 6) fileName = "qv_a.bin";
    else {
      error = "adapter " + a.Name + " has no recovery image";
      return false;
    }
    Put32(out, 0, LEGACY_MAGIC);
    Put32(out, 4, a.FamilyCode);
    for (size_t i = 8; i < 250; ++i) out.push_back(uint8_t(i * 7));
    if (corrupt == "header") Put32(out, 0, 0);
    return true;
  }
  const bool abprod = SimBootRomBoard(a) == R::BOARD_ABPROD;
  if (a.Generation == 5) fileName = Named("ar_a_0x20000360_sbl.signed.crid%04x.bin.fastboot", crid);
  else if (!abprod) fileName = "ar2_a_0x20000040_sbl.bin.fastboot";
  else if (crid == 1) fileName = Named("ar2_a_repave_sbl.signed.crid%04x.bin.fastboot", crid);
  else fileName = Named("ar2_a_0x20000180_sbl.signed.crid%04x.bin.fastboot", crid);

  namespace F = CfbFile;
  constexpr uint32_t kSbiLoad = 0x20100000, kFwLoad = 0x20200000;
  std::vector<uint8_t> sbi, fw;
  Put32(sbi, 0, SBI_MAGIC);
  const uint16_t sbiCrid = corrupt == "crid" ? uint16_t(crid + 1) : abprod || a.Generation == 5 ? crid : SBI_ANY_CRID;
  Put32(sbi, 4, a.Generation | uint32_t(sbiCrid) << 16);
  Put32(sbi, 8, kFwLoad ^ R::HOST_VIEW);
  Put32(sbi, 12, R::HANDSHAKE_V1);
  for (size_t i = 16; i < 61; ++i) sbi.push_back(uint8_t(i));  // not a whole number of words
  Put32(fw, 0, FW_MAGIC);
  Put32(fw, 4, a.Generation);
  for (size_t i = 8; i < 256; ++i) fw.push_back(uint8_t(i * 3));
  out.assign(F::HEADER_SIZE, 0);
  out[0] = 'C', out[1] = 'F', out[2] = 'B';
  out[F::COUNT] = 2;
  out[F::VERSION] = 1;
  const size_t sbiAt = F::HEADER_SIZE, fwAt = (sbiAt + sbi.size() + 3) & ~size_t(3);
  const uint32_t entries[2][4] = {{1, uint32_t(sbiAt), uint32_t(sbi.size()), kSbiLoad},
                                  {0, uint32_t(fwAt), uint32_t(fw.size()), kFwLoad}};
  for (size_t e = 0; e < 2; ++e)
    for (size_t w = 0; w < 4; ++w) Put32(out, F::ENTRIES + e * F::ENTRY_SIZE + 4 * w, entries[e][w]);
  out.insert(out.end(), sbi.begin(), sbi.end());
  out.resize(fwAt, 0);
  out.insert(out.end(), fw.begin(), fw.end());
  if (corrupt == "header") out[2] = 'X';
  if (corrupt == "count") out[F::COUNT] = 5;
  if (corrupt == "entry") Put32(out, F::ENTRIES + F::ENTRY_SIZE + F::LENGTH, uint32_t(fw.size() + 1));
  if (corrupt == "short") out.resize(F::HEADER_SIZE - 1);
  return true;
}

}  // namespace sim
