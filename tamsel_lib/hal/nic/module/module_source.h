#pragma once
// Module memory read from the adapter for the decoders: each 128-byte area is two firmware reads
// of 64 bytes through the port's I2C master.
#include <cstdint>
#include <vector>

#include "tamsel_lib/hal/nic/module/module_memory.h"

class ModuleFirmwareSource : public ModulePageSource {
 public:
  ModuleFirmwareSource(uint32_t handle, uint16_t port) : Handle(handle), Port(port) {}
  // A piece that cannot be read is left as zeros and the area is noted as damaged; false when no
  // piece of the area could be read (a page the module does not have, or every request failed):
  // the decoders then leave out the rows of that area. The identity (lower memory and page 00h of
  // 0xA0) is never false: it reads as zeros where it could not be read.
  bool ReadPage(const ModulePageId& id, ModuleHalfPage& out) override;

  // The areas whose last read had at least one unreadable piece, each once.
  struct Damaged {
    ModulePageId Id;
    bool Whole = false;  // no piece of it could be read
  };
  const std::vector<Damaged>& DamagedAreas() const { return Faults; }

 private:
  uint32_t Handle;
  uint16_t Port;
  std::vector<Damaged> Faults;
};
