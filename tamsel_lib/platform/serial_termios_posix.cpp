// termios serial ports and pseudo-terminals.
#include "tamsel_lib/platform/serial_termios.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// Waits for the descriptor; true when it is ready.
bool WaitFor(int fd, short events, uint64_t deadlineMs) {
  for (;;) {
    const uint64_t now = NowMs();
    const int wait = now >= deadlineMs ? 0 : int(deadlineMs - now);
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, wait);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

class LinuxSerialPorts : public SerialPorts {
 public:
  uint32_t ListPorts(std::vector<std::string>& names) override {
    names.clear();
    return SERIAL_OK;
  }

  uint32_t Open(const std::string& name, uint64_t& handle) override {
    const int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? SERIAL_NOT_FOUND : SERIAL_ACCESS_DENIED;
    struct termios t{};
    // Only a terminal, and only one user of it at a time.
    if (tcgetattr(fd, &t) != 0 || ioctl(fd, TIOCEXCL) != 0) {
      close(fd);
      return SERIAL_ACCESS_DENIED;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    handle = ++last_;
    ports_[handle] = Port{fd, SerialPortSettings{}};
    return SERIAL_OK;
  }

  uint32_t Configure(uint64_t handle, const SerialPortSettings& settings) override {
    Port* p = Find(handle);
    if (!p) return SERIAL_INVALID_HANDLE;
    struct termios t{};
    if (tcgetattr(p->Fd, &t) != 0) return SERIAL_IO_FAILED;
    cfmakeraw(&t);
    speed_t speed = B115200;
    switch (settings.BaudRate) {
      case 9600: speed = B9600; break;
      case 19200: speed = B19200; break;
      case 38400: speed = B38400; break;
      case 57600: speed = B57600; break;
      case 115200: speed = B115200; break;
      default: return SERIAL_IO_FAILED;
    }
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= CLOCAL | CREAD;
    switch (settings.DataBits) {
      case 7: t.c_cflag |= CS7; break;
      case 8: t.c_cflag |= CS8; break;
      default: return SERIAL_IO_FAILED;
    }
    if (settings.Parity == 1) t.c_cflag |= PARENB | PARODD;
    else if (settings.Parity == 2) t.c_cflag |= PARENB;
    if (settings.StopBits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(p->Fd, TCSANOW, &t) != 0) return SERIAL_IO_FAILED;
    p->Settings = settings;
    return SERIAL_OK;
  }

  uint32_t Purge(uint64_t handle) override {
    Port* p = Find(handle);
    if (!p) return SERIAL_INVALID_HANDLE;
    return tcflush(p->Fd, TCIOFLUSH) == 0 ? SERIAL_OK : SERIAL_IO_FAILED;
  }

  uint32_t Flush(uint64_t handle) override {
    Port* p = Find(handle);
    if (!p) return SERIAL_INVALID_HANDLE;
    return tcdrain(p->Fd) == 0 ? SERIAL_OK : SERIAL_IO_FAILED;
  }

  uint32_t Write(uint64_t handle, const uint8_t* data, size_t length, size_t& written) override {
    written = 0;
    Port* p = Find(handle);
    if (!p) return SERIAL_INVALID_HANDLE;
    const uint64_t deadline =
        NowMs() + uint64_t(p->Settings.WriteTotalTimeoutMultiplier) * length + p->Settings.WriteTotalTimeoutConstant;
    while (written < length) {
      const ssize_t n = write(p->Fd, data + written, length - written);
      if (n > 0) {
        written += size_t(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return SERIAL_IO_FAILED;
      if (!WaitFor(p->Fd, POLLOUT, deadline)) break;  // timed out: the count says how far it got
    }
    return SERIAL_OK;
  }

  uint32_t Read(uint64_t handle, uint8_t* data, size_t capacity, size_t& got) override {
    got = 0;
    Port* p = Find(handle);
    if (!p) return SERIAL_INVALID_HANDLE;
    const SerialPortSettings& s = p->Settings;
    const uint64_t total = NowMs() + uint64_t(s.ReadTotalTimeoutMultiplier) * capacity + s.ReadTotalTimeoutConstant;
    while (got < capacity) {
      uint64_t deadline = total;
      if (got > 0 && s.ReadIntervalTimeout) {
        const uint64_t gap = NowMs() + s.ReadIntervalTimeout;
        if (gap < deadline) deadline = gap;
      }
      if (!WaitFor(p->Fd, POLLIN, deadline)) break;
      const ssize_t n = read(p->Fd, data + got, capacity - got);
      if (n > 0) {
        got += size_t(n);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The far side went away (EIO on a pseudo-terminal): what came so far is the answer.
        if (got == 0 && n < 0 && errno != EIO) return SERIAL_IO_FAILED;
        break;
      }
    }
    return SERIAL_OK;
  }

  uint32_t Close(uint64_t handle) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = ports_.find(handle);
    if (it == ports_.end()) return SERIAL_INVALID_HANDLE;
    const int rc = close(it->second.Fd);
    ports_.erase(it);
    return rc == 0 ? SERIAL_OK : SERIAL_IO_FAILED;
  }

 private:
  struct Port {
    int Fd = -1;
    SerialPortSettings Settings;
  };
  Port* Find(uint64_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = ports_.find(handle);
    return it == ports_.end() ? nullptr : &it->second;
  }
  std::mutex mutex_;
  std::map<uint64_t, Port> ports_;
  uint64_t last_ = 0;
};

}  // namespace

std::unique_ptr<SerialPorts> MakeTermiosSerialPorts() { return std::make_unique<LinuxSerialPorts>(); }

bool PseudoTerminal::Open() {
  Close();
  const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  char name[128];
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
    close(fd);
    return false;
  }
  // The terminal side starts raw as well, so nothing is echoed or changed before the port is
  // configured.
  struct termios t{};
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fd_ = fd;
  terminal_ = name;
  return true;
}

long PseudoTerminal::Read(uint8_t* data, size_t capacity, uint32_t timeoutMs) {
  if (fd_ < 0) return -1;
  if (!WaitFor(fd_, POLLIN, NowMs() + timeoutMs)) return 0;
  const ssize_t n = read(fd_, data, capacity);
  if (n > 0) return long(n);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  return -1;  // EIO: nobody has the terminal side open (any more)
}

bool PseudoTerminal::Write(const uint8_t* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    if (fd_ < 0) return false;
    const ssize_t n = write(fd_, data + done, length - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd_, POLLOUT, NowMs() + 1000)) return false;
    } else {
      return false;
    }
  }
  return true;
}

void PseudoTerminal::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  terminal_.clear();
}
