#pragma once
// Serial ports of a POSIX host through termios (on Windows the twin has none: ports come from
// the Windows backend of serial.h there, and no pseudo-terminal can be made). A port is named by its device path: a USB serial
// bridge's /dev/ttyUSB0, or the terminal side of a pseudo-terminal whose other side a simulated
// device answers on. The time-outs of SerialPortSettings keep the target host's meaning: a read
// returns what came within the total time-out (multiplier x bytes asked + constant), ending early
// once the gap after a byte exceeds the interval time-out; a read that times out with nothing is
// a success with 0 bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tamsel_lib/platform/serial.h"

std::unique_ptr<SerialPorts> MakeTermiosSerialPorts();

// A pseudo-terminal pair: the master side stays here, the terminal side is opened by name.
class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal() { Close(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // A new pair; false when the host has none to give.
  bool Open();
  const std::string& TerminalPath() const { return terminal_; }
  // Waits at most timeoutMs for bytes: their count, 0 on time-out, -1 when the side is closed.
  long Read(uint8_t* data, size_t capacity, uint32_t timeoutMs);
  bool Write(const uint8_t* data, size_t length);
  void Close();

 private:
  int fd_ = -1;
  std::string terminal_;
};
