// The simulated driver and firmware seen from the program's side of the driver interface.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_testing.h"
#include "unit/sim/ptvb.h"

using simtest::Dma;

namespace {

// Drives simulated adapters through the platform's driver interface and checks the status codes,
// answer bytes and adapter state that result. The fixture opens the "default" host with its
// request log on and keeps the first instance name of adapter0. Tests build a request and send it
// as a packed QrixPtVb buffer, as an exchange that unpacks the answer, or as a named driver
// method, then compare the outcome with fixed values or with the host's own adapter model. That
// model is shared by both sides, so a test can edit it first to set up a case.
class SimDriver : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use host and fn0
  // without checking them again.
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    host.EnableRequestLog(true);
    fn0 = host.InstanceNames("adapter0").at(0);
  }
  // QRIX_NVM_GET_VARIABLE / SET_VARIABLE request as the option code builds it.
  static std::vector<uint8_t> OptionRequest(uint16_t type, uint16_t bits, uint16_t num, uint16_t dims, uint16_t i0,
                                            uint8_t flags = 0) {
    // The option length at 24 is in bits while the DMA entry that carries the value is sized in
    // bytes, so 16 here goes with a 2-byte entry and 64 with an 8-byte one.
    auto r = simtest::Request(type, 40);
    sim::Put16(r, 24, bits);
    sim::Put16(r, 26, num);
    sim::Put16(r, 28, dims);
    sim::Put16(r, 30, i0);
    // Flag value 1 on a get asks for the factory default instead of the current value; sets in
    // these tests leave it 0.
    sim::Put8(r, 38, flags);
    return r;
  }
  sim::SimTestHost host{"default"};
  std::string fn0;
};

TEST_F(SimDriver, VerGetOutBufferHasHeaderAndEchoedResponse) {
  auto req = simtest::Request(0x0000, 24, 0x1234);
  req[16] = 1, req[17] = 10, req[18] = 3;
  auto r = simtest::CallPtvb(fn0, simtest::InBuffer(req, {}), simtest::OutCapacity({}, 192));
  ASSERT_EQ(r.Status, 0u);
  // With no DMA entries the out buffer is the 28-byte header followed at once by the response, 220
  // bytes in total.
  ASSERT_EQ(r.Out.size(), 28u + 192u);
  EXPECT_EQ(sim::Get32(r.Out, 0), 1u);            // format version
  EXPECT_EQ(sim::Get32(r.Out, 8), 12u);           // time-out travels back
  EXPECT_EQ(sim::Get32(r.Out, 12), 0u);           // no entries
  EXPECT_EQ(sim::Get32(r.Out, 16), 28u);          // response right after the header
  EXPECT_EQ(sim::Get32(r.Out, 24), r.Out.size());
  const size_t o = 28;
  EXPECT_EQ(sim::Get16(r.Out, o + 0), 0u);        // error_code
  EXPECT_EQ(sim::Get16(r.Out, o + 2), 0u);        // req_type
  EXPECT_EQ(sim::Get16(r.Out, o + 4), 0x1234u);   // seq_id echo
  EXPECT_EQ(sim::Get16(r.Out, o + 6), 192u);      // resp_len
  EXPECT_EQ(r.Out[o + 8], 1);                 // interface major
  // The expected values come from the adapter model and not from constants, so a changed "default"
  // profile does not break these checks.
  const auto* a = host.Adapter("adapter0");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Out[o + 12 + i], a->FwVersion[i]);
  EXPECT_EQ(sim::Get32(r.Out, o + 24), a->DevCapsCfg);
  EXPECT_EQ(sim::Get16(r.Out, o + 118), a->MaxRequestLength);
  // The log keeps the request exactly as sent.
  auto log = host.RequestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Via, "QrixPtVb");
  EXPECT_EQ(log[0].Bytes, req);
}

TEST_F(SimDriver, BaseMacOptionComesBackInItsDmaEntry) {
  // The entry names request offset 16 as the place of its host address, and direction 1 means the
  // device fills the data. The 0xEE fill differs from the zeros expected in two of the value
  // bytes, so data left untouched would fail the comparison.
  std::vector<Dma> dma = {{16, 1, std::vector<uint8_t>(8, 0xEE)}};
  auto req = OptionRequest(0xFFF1, 64, 1, 1, 0);
  auto r = simtest::CallPtvb(fn0, simtest::InBuffer(req, dma), simtest::OutCapacity(dma, 16));
  ASSERT_EQ(r.Status, 0u);
  // Entry 0: data right after the entry table, then the response.
  ASSERT_EQ(r.Out.size(), 28u + 12u + 8u + 16u);
  // The sizes add up as 28 for the header plus 12 for one entry, so the data starts at 40; its 8
  // bytes end at 48, where the response begins.
  EXPECT_EQ(sim::Get32(r.Out, 28), 40u);
  EXPECT_EQ(sim::Get32(r.Out, 32), 8u);
  EXPECT_EQ(sim::Get16(r.Out, 36), 16u);
  EXPECT_EQ(sim::Get16(r.Out, 38), 1u);
  EXPECT_EQ(sim::Get32(r.Out, 16), 48u);
  // MAC bytes 0..5 sit in value bytes 1, 0, 7, 6, 5, 4.
  const uint8_t* mac = host.Adapter("adapter0")->BaseMac;
  std::vector<uint8_t> value(r.Out.begin() + 40, r.Out.begin() + 48);
  // For a MAC of 02:11:22:33:44:55 the value bytes are 11 02 00 00 55 44 33 22. Bytes 2 and 3 are
  // padding and must be zero.
  EXPECT_EQ(value, (std::vector<uint8_t>{mac[1], mac[0], 0, 0, mac[5], mac[4], mac[3], mac[2]}));
  EXPECT_EQ(sim::Get16(r.Out, 48 + 6), 16u);
  EXPECT_EQ(sim::Get16(r.Out, 48 + 2), 0xFFF1u);
  // The host address field was left 0 by the sender and the log shows it so.
  EXPECT_EQ(host.RequestLog().at(0).Bytes, req);
}

TEST_F(SimDriver, OptionSetIsReadBackAndCountsAFlush) {
  // Direction 0 sends data to the device. The two bytes are the 16-bit value 0x1234, low byte
  // first.
  std::vector<Dma> set = {{16, 0, {0x34, 0x12}}};
  std::vector<uint8_t> resp;
  ASSERT_EQ(simtest::Exchange(fn0, OptionRequest(0xFFF2, 16, 1499, 1, 0), set, resp), 0u);
  // A set changes the value at once but leaves a flush owed; request 0xFFF0 at the end of the test
  // clears the mark and raises the count to 1.
  EXPECT_TRUE(host.Adapter("adapter0")->FlushPending);
  auto log = host.RequestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Type, 0xFFF2);
  // The log holds the DMA data sent by the host beside the request bytes, one vector for one
  // outgoing entry.
  EXPECT_EQ(log[0].HostData, (std::vector<std::vector<uint8_t>>{{0x34, 0x12}}));
  // The buffer starts as zeros, so the 0x34 0x12 seen afterwards must have come from the device;
  // Exchange copies the returned entry back into Data.
  std::vector<Dma> get = {{16, 1, std::vector<uint8_t>(2, 0)}};
  ASSERT_EQ(simtest::Exchange(fn0, OptionRequest(0xFFF1, 16, 1499, 1, 0), get, resp), 0u);
  EXPECT_EQ(get[0].Data, (std::vector<uint8_t>{0x34, 0x12}));
  // The factory default stays what it was (unknown options start at zero).
  get[0].Data.assign(2, 0xFF);
  // The last argument sets the flags byte to 1, which selects the factory default. The buffer was
  // filled with 0xFF just before, so the zeros prove that the default was really delivered.
  ASSERT_EQ(simtest::Exchange(fn0, OptionRequest(0xFFF1, 16, 1499, 1, 0, 1), get, resp), 0u);
  EXPECT_EQ(get[0].Data, (std::vector<uint8_t>{0, 0}));
  std::vector<Dma> none;
  ASSERT_EQ(simtest::Exchange(fn0, simtest::Request(0xFFF0, 16), none, resp), 0u);
  EXPECT_FALSE(host.Adapter("adapter0")->FlushPending);
  EXPECT_EQ(host.Adapter("adapter0")->FlushCount, 1u);
}

TEST_F(SimDriver, DirectoryAndItemReadMatchTheFlashImage) {
  std::vector<uint8_t> resp;
  std::vector<Dma> none;
  ASSERT_EQ(simtest::Exchange(fn0, simtest::Request(0xFFFB, 16), none, resp), 0u);
  ASSERT_EQ(resp.size(), 24u);
  // The directory info answer gives the number of entries at 8 and the size of one entry at 12;
  // both are needed to walk the table fetched next.
  uint32_t count = sim::Get32(resp, 8), len = sim::Get32(resp, 12);
  ASSERT_GT(count, 3u);
  ASSERT_EQ(len, 24u);

  // 4096 bytes hold 170 whole entries of 24 bytes. A larger directory would need a larger buffer
  // here, because the search below runs up to the reported count.
  std::vector<Dma> dir = {{16, 1, std::vector<uint8_t>(4096, 0)}};
  ASSERT_EQ(simtest::Exchange(fn0, simtest::Request(0xFFFA, 24), dir, resp), 0u);
  // Find the VPD item (type 5) and read it whole.
  int vpd = -1;
  // The loop does not stop at a match, so with several items of type 5 the last one would be used.
  for (uint32_t i = 0; i < count; ++i)
    if (sim::Get16(dir[0].Data, i * len) == 5) vpd = int(i);
  ASSERT_GE(vpd, 0);
  // The last two fields of a 24-byte entry are the data length at 16 and the checksum at 20. The
  // length must be the stored data length and not the reserved one, or the checksum would cover
  // bytes outside the data.
  uint32_t dataLength = sim::Get32(dir[0].Data, vpd * len + 16), crc = sim::Get32(dir[0].Data, vpd * len + 20);
  auto read = simtest::Request(0xFFFD, 40);
  // The read request takes the directory index at 24, the byte offset within the item at 28 and
  // the length at 32.
  sim::Put16(read, 24, vpd);
  sim::Put32(read, 28, 0);
  sim::Put32(read, 32, dataLength);
  std::vector<Dma> data = {{16, 1, std::vector<uint8_t>(dataLength, 0)}};
  ASSERT_EQ(simtest::Exchange(fn0, read, data, resp), 0u);
  // Matching the directory's checksum shows that the read returned the whole item, in order and
  // unshifted.
  EXPECT_EQ(sim::Crc32(data[0].Data), crc);
  EXPECT_EQ(sim::Get32(data[0].Data, 0), 1u);  // VPD image version
  EXPECT_EQ(data[0].Data[4], 0x82);
  EXPECT_EQ(data[0].Data.back(), 0x78);

  // A range past the item's reserved length is refused with a command error.
  sim::Put32(read, 28, 0x400);
  sim::Put32(read, 32, 16);
  std::vector<Dma> small = {{16, 1, std::vector<uint8_t>(16, 0)}};
  // Exchange reports a refusal by the firmware as 14 and still hands back the response, so the
  // error code at 0 and the command error at 14 can be read from it.
  EXPECT_EQ(simtest::Exchange(fn0, read, small, resp), 14u);
  EXPECT_EQ(sim::Get16(resp, 0), 2u);
  EXPECT_EQ(resp[14], 2);
}

TEST_F(SimDriver, FirmwareAnswersByRequestTable) {
  struct Case {
    uint16_t type;
    size_t requestLength;
    uint16_t errorCode;
    // Error answers are 16 bytes long whatever the request type, while good answers have the
    // length of their type.
    size_t respLen;
  } cases[] = {
      {0x0015, 24, 0, 144}, {0x0016, 24, 0, 176}, {0x0027, 24, 0, 152}, {0x00C2, 16, 0, 16},
      {0xFFF6, 24, 0, 96},  {0x1234, 24, 0xFFFF, 16},  // unknown request type
      {0x0016, 16, 2, 16},                               // too short for its fields
  };
  for (const auto& c : cases) {
    auto req = simtest::Request(c.type, c.requestLength, 7);
    // 0xFFFF at offset 16 selects the calling function itself. The guard skips the 16-byte
    // requests, which end before that field.
    if (c.requestLength >= 18) sim::Put16(req, 16, 0xFFFF);
    std::vector<Dma> none;
    std::vector<uint8_t> resp;
    uint32_t st = simtest::Exchange(fn0, req, none, resp);
    EXPECT_EQ(st, c.errorCode ? 14u : 0u) << std::hex << c.type;
    // The two failures must stay apart: 0xFFFF tells that the type is not known at all, and 2 that
    // a known type came with parameters that cannot be used.
    EXPECT_EQ(sim::Get16(resp, 0), c.errorCode) << std::hex << c.type;
    EXPECT_EQ(sim::Get16(resp, 2), c.type);
    EXPECT_EQ(sim::Get16(resp, 4), 7u);
    EXPECT_EQ(sim::Get16(resp, 6), c.respLen) << std::hex << c.type;
  }
  // Own function's MAC through QRIX_FUNC_QCFG at 16.
  auto req = simtest::Request(0x0016, 24);
  sim::Put16(req, 16, 0xFFFF);
  std::vector<Dma> none;
  std::vector<uint8_t> resp;
  // The second instance sends the same request bytes as the first would, so the MAC of
  // Functions[1] shows that "own function" is resolved from the instance name used for the call.
  ASSERT_EQ(simtest::Exchange(host.InstanceNames("adapter0").at(1), req, none, resp), 0u);
  const uint8_t* mac = host.Adapter("adapter0")->Functions[1].Mac;
  EXPECT_EQ(std::vector<uint8_t>(resp.begin() + 16, resp.begin() + 22), std::vector<uint8_t>(mac, mac + 6));
}

TEST_F(SimDriver, MalformedInBuffersAreRefused) {
  auto req = simtest::Request(0x0000, 24);
  std::vector<Dma> dma = {{16, 0, {1, 2, 3, 4}}};
  // The one well-formed buffer from which the bad ones are made. Its entry table starts at 28, so
  // the entry's data offset is at 28 and its direction at 38.
  const auto good = simtest::InBuffer(req, dma);
  struct Case {
    const char* what;
    size_t offset;
    uint64_t value;
    int width;
  } cases[] = {
      {"format version", 0, 2, 4},          {"total length", 24, 999, 4},
      {"entry count", 12, 1000, 4},         {"request offset", 16, 0xFFFF, 4},
      {"request length", 20, 15, 4},        {"entry data beyond buffer", 28, 0x10000, 4},
      {"entry direction", 38, 7, 2},
  };
  for (const auto& c : cases) {
    // Working on a fresh copy keeps exactly one field wrong, so a refusal can be put down to that
    // field.
    auto in = good;
    sim::PutLe(in, c.offset, c.width, c.value);
    auto r = simtest::CallPtvb(fn0, in, simtest::OutCapacity(dma, 192));
    EXPECT_NE(r.Status, 0u) << c.what;
    // A refused buffer must not look like an absent method, because that status tells the caller
    // something about the driver and not about its input.
    EXPECT_NE(r.Status, DRIVER_METHOD_MISSING) << c.what;
  }
  // Input values the driver does not take are named by their position in the call: a stated in
  // length that differs from the bytes given refuses the buffer, an oversized out length itself.
  DriverValues args = {DriverNumber("qrixptvb_in_length", good.size() + 1), DriverNumber("qrixptvb_out_length", 512),
                       DriverBytes("qrixptvb_in", good)};
  DriverValues out;
  // Positions count from 0. The buffer is third in the list, so the result is the base code plus
  // 2, though the number that disagrees with it stands first.
  EXPECT_EQ(Platform().Driver->InvokeMethod(fn0, "KRVN_HwDeviceAccess", "QrixPtVb", args, out), DRIVER_INPUT_REFUSED + 2);
  // The order is changed on purpose: the out length now comes first, so its refusal gives position
  // 0. It was second in the list above, which shows that the number follows the order of the call
  // and not a fixed order of names.
  args = {DriverNumber("qrixptvb_out_length", 0x40000001), DriverBytes("qrixptvb_in", good),
          DriverNumber("qrixptvb_in_length", good.size())};
  EXPECT_EQ(Platform().Driver->InvokeMethod(fn0, "KRVN_HwDeviceAccess", "QrixPtVb", args, out), DRIVER_INPUT_REFUSED + 0);
  // An out buffer too small for even a response header.
  EXPECT_NE(simtest::CallPtvb(fn0, good, 28 + 12 + 8).Status, 0u);
}

TEST_F(SimDriver, SmallResponseCapacityCutsTheCopyNotResponseLength) {
  auto req = simtest::Request(0x0000, 24);
  auto r = simtest::CallPtvb(fn0, simtest::InBuffer(req, {}), simtest::OutCapacity({}, 32));
  ASSERT_EQ(r.Status, 0u);
  // The response has 192 bytes but the buffer has room for 32, so 28 + 32 = 60 bytes come back and
  // the call still succeeds.
  EXPECT_EQ(r.Out.size(), 28u + 32u);
  // The length field keeps the full 192. A caller can tell that the answer was cut by comparing
  // this field with the bytes received.
  EXPECT_EQ(sim::Get16(r.Out, 28 + 6), 192u);
}

TEST_F(SimDriver, MethodPresenceAndInstances) {
  DriverValues out;
  // Entries are written as class, dot, method. The mark stays for the rest of the test, so the
  // QrixPt call further down runs with QrixPtVb absent.
  host.Adapter("adapter0")->MissingMethods.insert("KRVN_HwDeviceAccess.QrixPtVb");
  EXPECT_EQ(simtest::CallPtvb(fn0, simtest::InBuffer(simtest::Request(0, 24), {}), 256).Status, DRIVER_METHOD_MISSING);
  EXPECT_EQ(Platform().Driver->InvokeMethod(fn0, "KRVN_HwDeviceAccess", "NoSuchMethod", {}, out), DRIVER_METHOD_MISSING);
  uint32_t st = Platform().Driver->InvokeMethod("No Such Adapter", "KRVN_HwDeviceAccess", "Bar0Read32",
                                                {DriverNumber("offset", 0x520)}, out);
  EXPECT_NE(st, 0u);
  // An unknown instance fails differently from an unknown method, so a wrong adapter name is not
  // taken for a driver that lacks the method.
  EXPECT_NE(st, DRIVER_METHOD_MISSING);
  // QrixPt carries a request without DMA when QrixPtVb is absent.
  auto req = simtest::Request(0x00C2, 16);
  // QrixPt takes the request and returns the response under the same value name, hw_msg; the
  // response is looked up in out, not in the vector that was sent.
  ASSERT_EQ(Platform().Driver->InvokeMethod(fn0, "KRVN_HwDeviceAccess", "QrixPt",
                                            {DriverNumber("msg_length", 16), DriverBytes("hw_msg", req)}, out),
            0u);
  const DriverValue* msg = FindDriverValue(out, "hw_msg");
  ASSERT_TRUE(msg);
  EXPECT_EQ(sim::Get16(msg->Bytes, 2), 0x00C2u);
  EXPECT_EQ(sim::Get16(msg->Bytes, 6), 16u);
}

TEST_F(SimDriver, RegistersAndPerRequestMethods) {
  DriverValues out;
  // Results land in the shared out, so values must be looked up before the next call is made.
  auto call = [&](const char* cls, const char* method, DriverValues in) {
    return Platform().Driver->InvokeMethod(fn0, cls, method, in, out);
  };
  ASSERT_EQ(call("KRVN_HwDeviceAccess", "Bar0Read32", {DriverNumber("offset", 0x520)}), 0u);
  EXPECT_EQ(FindDriverValue(out, "value")->Number, 0x8000u);
  // The value written is read back through the matching read method, which shows that register
  // writes reach the adapter's state and are not just accepted.
  ASSERT_EQ(call("KRVN_HwDeviceAccess", "WriteReg32", {DriverNumber("offset", 0x3100030), DriverNumber("value", 7)}), 0u);
  ASSERT_EQ(call("KRVN_HwDeviceAccess", "ReadReg32", {DriverNumber("offset", 0x3100030)}), 0u);
  EXPECT_EQ(FindDriverValue(out, "value")->Number, 7u);
  ASSERT_EQ(call("KRVN_HwDeviceAccess", "PCICfgRead32", {DriverNumber("offset", 0)}), 0u);
  // The first PCI configuration word has the vendor ID in its low half and the device ID in its
  // high half. The shift binds tighter than the or, so a device ID of 0x1234 gives 0x1234E7C1.
  EXPECT_EQ(FindDriverValue(out, "value")->Number, uint32_t(host.Adapter("adapter0")->DeviceId) << 16 | 0xE7C1u);

  ASSERT_EQ(call("KRVN_NVRAMAccess", "GetDirectoryInfo", {}), 0u);
  EXPECT_EQ(FindDriverValue(out, "dir_entry_length")->Number, 24u);
  // index_0 selects the function, so 1 asks for the MAC of Functions[1]. The place of option_num
  // in this list matters, because opt[1] is replaced below.
  DriverValues opt = {DriverNumber("length", 64),  DriverNumber("option_num", 1), DriverNumber("dimensions", 1),
                      DriverNumber("index_0", 1), DriverNumber("index_1", 0),    DriverNumber("index_2", 0),
                      DriverNumber("index_3", 0)};
  ASSERT_EQ(call("KRVN_NVRAMAccess", "GetNvmOpt", opt), 0u);
  const uint8_t* mac = host.Adapter("adapter0")->Functions[1].Mac;
  EXPECT_EQ(FindDriverValue(out, "out_buff")->Bytes, sim::MacToOptionValue(mac));
  // A refused request fails the method and is remembered for GetNvmLastError.
  host.Adapter("adapter0")->OptionsAny = false;
  // While OptionsAny is on, an option the model does not know reads as zero; with it off, the
  // unknown number 4000 is refused.
  opt[1] = DriverNumber("option_num", 4000);
  // A named method returns the firmware's error code itself, here 2, where Exchange would return
  // 14 and leave the code in the response.
  EXPECT_EQ(call("KRVN_NVRAMAccess", "GetNvmOpt", opt), 2u);
  ASSERT_EQ(call("KRVN_NVRAMAccess", "GetNvmLastError", {}), 0u);
  EXPECT_EQ(FindDriverValue(out, "ErrorCode")->Number, 2u);
  ASSERT_EQ(call("KRVN_FuncInfo", "FuncQCfg", {}), 0u);
  // The same length as the answer to request 0x0016 in the request table test, since this method
  // hands back that response.
  EXPECT_EQ(FindDriverValue(out, "length")->Number, 176u);
}

}  // namespace

namespace {

TEST_F(SimDriver, PropertiesAndItemWritesThroughPerRequestMethods) {
  DriverValues out;
  ASSERT_EQ(Platform().Driver->ReadProperties(fn0, "KRVN_DeviceTemperature", out), 0u);
  // This reference points into out, so raw must not be used once out is passed to another call.
  const auto& raw = FindDriverValue(out, "raw_output")->Bytes;
  ASSERT_EQ(raw.size(), 24u);
  // raw_output is the complete firmware response, header included, so the request type is at 2 and
  // the first temperature at 8.
  EXPECT_EQ(sim::Get16(raw, 2), 0x00E0u);
  EXPECT_EQ(raw[8], host.Adapter("adapter0")->Temperatures[0]);
  EXPECT_EQ(Platform().Driver->ReadProperties(fn0, "KRVN_NoSuchClass", out), DRIVER_METHOD_MISSING);

  auto call = [&](const char* method, DriverValues in) {
    return Platform().Driver->InvokeMethod(fn0, "KRVN_NVRAMAccess", method, in, out);
  };
  // Makes an item of its own with 4096 bytes reserved, so the write below does not touch data that
  // the profile brought along.
  ASSERT_EQ(call("Create", {DriverNumber("dir_type", 45), DriverNumber("dir_ordinal", 0), DriverNumber("dir_ext", 0),
                            DriverNumber("dir_attr", 0), DriverNumber("dir_item_length", 4096)}),
            0u);
  ASSERT_EQ(call("GetDirectoryInfo", {}), 0u);
  uint32_t count = FindDriverValue(out, "num_dir_entries")->Number;
  ASSERT_EQ(call("GetDirectoryEntries", {DriverNumber("length", 4096)}), 0u);
  // Copied because out is used again by the Modify and Read calls that follow.
  std::vector<uint8_t> dir = FindDriverValue(out, "buffer")->Bytes;
  int index = -1;
  // Create does not give the index in this test, so it is found by type in the directory. The
  // stride is the fixed entry length of 24 that GetDirectoryInfo reports.
  for (uint32_t i = 0; i < count; ++i)
    if (sim::Get16(dir, i * 24) == 45) index = int(i);
  ASSERT_GE(index, 0);
  std::vector<uint8_t> data = {'j', 'o', 'u', 'r', 'n', 'a', 'l'};
  ASSERT_EQ(call("Modify", {DriverNumber("dir_index", index), DriverNumber("offset", 0),
                            DriverNumber("length", data.size()), DriverBytes("buffer", data)}),
            0u);
  ASSERT_EQ(call("Read", {DriverNumber("dir_index", index), DriverNumber("length", data.size()),
                          DriverNumber("offset", 0)}),
            0u);
  // Reading back the 7 bytes written shows that Modify and Read agree on the index and the offset.
  EXPECT_EQ(FindDriverValue(out, "buffer")->Bytes, data);
  // A read past the item fails with the firmware's error code, kept for GetNvmLastError.
  EXPECT_EQ(call("Read", {DriverNumber("dir_index", index), DriverNumber("length", 16), DriverNumber("offset", 8192)}),
            2u);
  ASSERT_EQ(call("GetNvmLastError", {}), 0u);
  EXPECT_EQ(FindDriverValue(out, "ErrorCode")->Number, 2u);
}

}  // namespace

namespace {

// The HRESULT form of the Windows time-out error 1460 (0x5B4), returned when the driver's wait for
// the firmware runs out.
constexpr uint32_t kTimedOut = 0x800705B4;

TEST_F(SimDriver, GenerationsAndStoppedFirmware) {
  // Chips before generation 5 have no health request.
  auto health = simtest::Request(0x00C2, 16);
  std::vector<Dma> none;
  std::vector<uint8_t> resp;
  EXPECT_EQ(simtest::Exchange(fn0, health, none, resp), 0u);
  // An adapter of an earlier generation answers the health request like any unknown type, with
  // error code 0xFFFF, and not with a time-out.
  EXPECT_EQ(simtest::Exchange(host.InstanceNames("adapter2").at(0), health, none, resp), 14u);
  EXPECT_EQ(sim::Get16(resp, 0), 0xFFFFu);

  // Firmware that does not run answers nothing: every way to it waits out its time and fails,
  // while the registers still read.
  host.UseVirtualClock(true);
  // The two adapters show their firmware state in different places, one in a Bar0 word and one in
  // the register space, so both ways of detecting stopped firmware are covered.
  host.Adapter("adapter1")->Bar0[0x520] = 0x20;
  host.Adapter("adapter3")->Regs[0x3100008] = 0x280;
  ASSERT_TRUE(host.Save());
  for (const char* adapter : {"adapter1", "adapter3"}) {
    std::string fn = host.InstanceNames(adapter).at(0);
    // Taken anew for each adapter, because the virtual clock keeps running on from the previous
    // one.
    uint64_t before = host.Host().VirtualMicros();
    auto ver = simtest::Request(0x0000, 24);
    EXPECT_EQ(simtest::Exchange(fn, ver, none, resp), kTimedOut) << adapter;
    // 12000000 microseconds are the 12 seconds that the QrixPtVb header carries as its time-out.
    // On the virtual clock they pass without a real wait.
    EXPECT_GE(host.Host().VirtualMicros() - before, 12000000u) << adapter;
    DriverValues out;
    EXPECT_EQ(Platform().Driver->InvokeMethod(fn, "KRVN_NVRAMAccess", "GetDirectoryInfo", {}, out), kTimedOut);
    EXPECT_EQ(Platform().Driver->InvokeMethod(fn, "KRVN_HwDeviceAccess", "QrixPt",
                                              {DriverNumber("msg_length", 24), DriverBytes("hw_msg", ver)}, out),
              kTimedOut);
    // Register reads do not go through the firmware, so a caller can still find out why its
    // requests time out.
    EXPECT_EQ(Platform().Driver->InvokeMethod(fn, "KRVN_HwDeviceAccess", "Bar0Read32", {DriverNumber("offset", 0x520)},
                                              out),
              0u);
  }
}

TEST_F(SimDriver, ReadOnlyAnswersComeFromTheBytesStore) {
  std::vector<uint8_t> answer(24, 0), own(24, 0);
  answer[8] = 0x5A;
  own[8] = 0xA5;
  host.Adapter("adapter0")->Bytes["fw.0x00c1"] = answer;
  host.Adapter("adapter0")->Bytes["fw.0x00c1.fn1"] = own;
  host.Adapter("adapter0")->Ports().Set(1, sim::PORT_MEDIA, 4);
  ASSERT_TRUE(host.Save());
  ASSERT_TRUE(host.Reload());
  struct Case {
    size_t function;
    uint8_t byte8;
  } cases[] = {{0, 0x5A}, {1, 0xA5}};
  for (const auto& c : cases) {
    auto req = simtest::Request(0x00C1, 16, 3);
    std::vector<Dma> none;
    std::vector<uint8_t> resp;
    ASSERT_EQ(simtest::Exchange(host.InstanceNames("adapter0").at(c.function), req, none, resp), 0u);
    EXPECT_EQ(sim::Get16(resp, 6), 24u);
    EXPECT_EQ(sim::Get16(resp, 4), 3u);
    EXPECT_EQ(resp[8], c.byte8);
  }
  // Port rows answer QRIX_PORT_PHY_QCFG; the function's port is the row.
  auto phy = simtest::Request(0x0027, 24);
  sim::Put16(phy, 16, 0xFFFF);
  std::vector<Dma> none;
  std::vector<uint8_t> resp;
  ASSERT_EQ(simtest::Exchange(host.InstanceNames("adapter0").at(1), phy, none, resp), 0u);
  EXPECT_EQ(resp[36], 4);
  EXPECT_EQ(resp[8], 2);
}

#ifndef _WIN32  // POSIX-only: the folder is removed while the host holds its lock file open and mapped
TEST_F(SimDriver, AStateThatCannotBeSavedFailsTheCall) {
  DriverValues out;
  std::filesystem::remove_all(host.Dir());
  EXPECT_NE(Platform().Driver->InvokeMethod(fn0, "KRVN_HwDeviceAccess", "WriteReg32",
                                            {DriverNumber("offset", 0x10), DriverNumber("value", 1)}, out),
            0u);
}
#endif

// A flash whose directory lies: an item running past the end of the flash, or over another item.
TEST_F(SimDriver, DamagedDirectoriesAreRefusedWithoutHarm) {
  host.EnableRequestLog(false);
  // A reference to the adapter's live image: assigning to it or putting entries into it changes
  // the flash that the firmware works on.
  std::vector<uint8_t>& flash = host.Host().Nvm(*host.Adapter("adapter0"));
  uint32_t fru, pkgLog;
  ASSERT_EQ(sim::NvmFindItem(flash, 81, 0, 0, fru), sim::NvmResult::Ok);
  ASSERT_EQ(sim::NvmFindItem(flash, 1, 0, 0, pkgLog), sim::NvmResult::Ok);
  // Kept as a copy so that each case starts from the undamaged image and damage does not add up.
  const std::vector<uint8_t> sound = flash;
  struct Case {
    const char* what;
    void (*damage)(sim::NvmEntry& fruEntry, const sim::NvmEntry& other, size_t flashSize);
  } cases[] = {
      {"item past the end", [](sim::NvmEntry& e, const sim::NvmEntry&, size_t size) {
         // The item starts 0x100 bytes before the end and claims 0x2000, so it runs 0x1F00 bytes
         // over.
         e.Offset = uint32_t(size - 0x100);
         e.ItemLength = 0x2000;
       }},
      {"items overlapping", [](sim::NvmEntry& e, const sim::NvmEntry& other, size_t) {
         // Starting 0x10 bytes into the other item, with a length of 0x80000, makes a write or
         // erase of this one reach the other's bytes.
         e.Offset = other.Offset + 0x10;
         e.ItemLength = 0x80000;
       }},
  };
  for (const auto& c : cases) {
    flash = sound;
    sim::NvmEntry e, other;
    sim::NvmGetEntry(flash, fru, e);
    sim::NvmGetEntry(flash, pkgLog, other);
    c.damage(e, other, flash.size());
    sim::NvmPutEntry(flash, fru, e);
    // The entry was changed directly in the image, so the host is told that the flash differs
    // before it saves.
    host.Host().MarkNvm(*host.Adapter("adapter0"));
    ASSERT_TRUE(host.Save());
    std::vector<uint8_t> resp;
    // Writes into the item, then a whole transfer that erases to its end.
    for (uint16_t flags : {1, 0}) {
      auto modify = simtest::Request(0xFFF4, 40);
      sim::Put16(modify, 24, fru);
      sim::Put16(modify, 26, flags);
      sim::Put32(modify, 32, 64);
      std::vector<Dma> data = {{16, 0, std::vector<uint8_t>(64, 0x33)}};
      // The status is not checked: these calls may succeed or be refused, and the point is that
      // handling the bad entry does no harm to the process.
      simtest::Exchange(fn0, modify, data, resp);
    }
    // Creating an item makes the firmware look for free space while the directory is still
    // damaged.
    auto create = simtest::Request(0xFFFE, 48);
    sim::Put16(create, 24, 50);
    sim::Put32(create, 40, 4096);
    std::vector<Dma> none;
    simtest::Exchange(fn0, create, none, resp);
    // Defragmentation refuses and keeps every entry.
    std::vector<uint8_t> beforeDefrag = host.Host().Nvm(*host.Adapter("adapter0"));
    auto defrag = simtest::Request(0xFFEC, 24);
    EXPECT_EQ(simtest::Exchange(fn0, defrag, none, resp), 14u) << c.what;
    EXPECT_EQ(sim::Get16(resp, 0), 4u) << c.what;
    EXPECT_EQ(resp[14], 1) << c.what;
    // The image compared with was taken after the modify and create calls, so a difference could
    // come only from the defragmentation itself.
    EXPECT_EQ(host.Host().Nvm(*host.Adapter("adapter0")), beforeDefrag) << c.what;
  }
}

}  // namespace
