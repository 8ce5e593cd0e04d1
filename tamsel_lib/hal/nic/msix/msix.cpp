// MSI-X vector tables through the structured-data requests (see msix.h).
#include "tamsel_lib/hal/nic/msix/msix.h"

#include <algorithm>
#include <vector>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/platform/host.h"

namespace {

namespace H = QrixMsixTableHeader;
namespace E = QrixMsixTableEntry;
namespace R = QrixMsixTableRow;

constexpr uint32_t kSetWaitMs = 10;

ConstByteSpan Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t size) {
  return ConstByteSpan(bytes).subspan(offset, size);
}

}  // namespace

uint32_t niciGetMsixVectorInformation(uint32_t handle, uint32_t pfCount, uint16_t pf, MsixTable* table,
                                      MsixQuery* found) {
  namespace Q = QrixGetStructuredDataRequest;
  *table = {};
  *found = MsixQuery::NotFound;
  if (pfCount == 0 || pfCount > 0xFF) return TAMSEL_STATUS_INVALID_PARAMETER;
  std::vector<uint8_t> data(pfCount * H::BYTES_PER_PF, 0);
  QrixExchange ex(handle, QRIX_FW_GET_STRUCTURED_DATA, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::DATA_LEN, data.size());
  ex.Put(Q::STRUCTURE_ID, H::ID);
  ex.Put(Q::COUNT, pfCount);
  uint32_t status = ex.SendDma(Q::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, std::span<uint8_t>(data));
  if (status != 0) return status;
  const ConstByteSpan header = Slice(data, 0, H::SIZE);
  if (QrixGet(header, H::STRUCTURE_ID) != H::ID) {
    *found = MsixQuery::StructureMismatch;
    return 0;
  }
  // Only entries the firmware announced and the buffer holds, at most as many as were asked for.
  const size_t entries = std::min<size_t>({QrixGet(header, H::COUNT), pfCount, (data.size() - H::SIZE) / E::SIZE});
  for (size_t i = 0; i < entries; ++i) {
    const ConstByteSpan entry = Slice(data, H::SIZE + i * E::SIZE, E::SIZE);
    if (QrixGet(entry, E::PF) != pf) continue;
    table->Pf = pf;
    table->RowCount = uint16_t(std::min<uint64_t>(QrixGet(entry, E::ROW_COUNT), MSIX_TABLE_ROWS));
    for (size_t r = 0; r < MSIX_TABLE_ROWS; ++r) {
      const ConstByteSpan row = entry.subspan(R::OFFSET + r * R::SIZE, R::SIZE);
      table->Rows[r] = {uint16_t(QrixGet(row, R::START_VF)), uint16_t(QrixGet(row, R::VECTORS))};
    }
    *found = MsixQuery::Found;
    return 0;
  }
  return 0;
}

uint32_t niciSetMsixVectorTable(uint32_t handle, const MsixTable& table, MsixRefusal* refusal) {
  namespace Q = QrixSetStructuredDataRequest;
  *refusal = {};
  std::vector<uint8_t> record(H::BYTES_PER_PF, 0);
  const ByteSpan bytes(record);
  QrixPut(bytes, H::STRUCTURE_ID, H::ID);
  QrixPut(bytes, H::DATA_LEN, record.size());
  QrixPut(bytes, H::VERSION, H::SET_VERSION);
  QrixPut(bytes, H::COUNT, 1);
  const ByteSpan entry = bytes.subspan(H::SIZE, E::SIZE);
  QrixPut(entry, E::PF, table.Pf);
  QrixPut(entry, E::ROW_COUNT, MSIX_TABLE_ROWS);
  for (size_t r = 0; r < MSIX_TABLE_ROWS; ++r) {
    const ByteSpan row = entry.subspan(R::OFFSET + r * R::SIZE, R::SIZE);
    QrixPut(row, R::START_VF, table.Rows[r].StartVf);
    QrixPut(row, R::VECTORS, table.Rows[r].Vectors);
  }
  Host().SleepMs(kSetWaitMs);
  QrixExchange ex(handle, QRIX_FW_SET_STRUCTURED_DATA, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::DATA_LEN, record.size());
  ex.Put(Q::STRUCTURE_ID, H::ID);
  ex.Put(Q::COUNT, 1);
  const uint32_t status = ex.SendDma(Q::HOST_ADDR, QRIX_DMA_HOST_TO_DEVICE, std::span<uint8_t>(record));
  if (status == 0) return 0;
  const QrixResponseError e = ex.Error();
  if (e.error_code != 0 && e.req_type == QRIX_FW_SET_STRUCTURED_DATA) {
    refusal->Reason = uint8_t(e.opaque_1 & 0xFF);
    refusal->Row = uint8_t(e.opaque_1 >> 8);
    refusal->Low = uint16_t(e.opaque_0 & 0xFFFF);
    refusal->High = uint16_t(e.opaque_0 >> 16);
    refusal->Opaque0 = e.opaque_0;
  }
  LibDebug("MSI-X vector table set failed, status=0x%x opaque_0=0x%x opaque_1=0x%x", status, e.opaque_0, e.opaque_1);
  return status;
}
