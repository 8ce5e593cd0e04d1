// Debug tokens: the firmware side (support check, nonce and auth id, claims tables, enable and
// disable).
#include "tamsel_lib/hal/nic/debug/debug_token.h"

#include <cstring>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

struct ClaimName {
  int32_t Key;
  const char* Name;
};
constexpr ClaimName kClaimNames[] = {
    {TOKEN_CLAIM_FWCLI, "fwcli"},
    {TOKEN_CLAIM_DIAGRW_EN, "diagrw_en"},
    {TOKEN_CLAIM_PERSIST, "persist"},
    {TOKEN_CLAIM_EXP, "exp"},
};

uint32_t DeviceOf(uint32_t handle, TamselDevice** device) {
  *device = TamselFindDevice(handle);
  return *device == nullptr ? TAMSEL_STATUS_INVALID_PARAMETER : 0;
}

}  // namespace

const char* niciTokenClaimName(int32_t key) {
  for (const ClaimName& c : kClaimNames)
    if (c.Key == key) return c.Name;
  return nullptr;
}

uint32_t niciDebugTokenSupported(uint32_t handle, bool* supported) {
  *supported = false;
  TamselDevice* d = nullptr;
  if (uint32_t status = DeviceOf(handle, &d)) return status;
  uint8_t response[QrixVerGetResponse::SIZE] = {};
  uint32_t status = QrixInterfaceHandshake(d, response);
  if (status != 0) return status;
  *supported = (LeGet32(ConstByteSpan(response), QrixVerGetResponse::DEV_CAPS_CFG) & QRIX_DEV_CAPS_DEBUG_TOKEN) != 0;
  return 0;
}

uint32_t niciDebugTokenGetAuthIds(uint32_t handle, TokenClaims* claims) {
  TamselDevice* d = nullptr;
  if (uint32_t status = DeviceOf(handle, &d)) return status;
  uint8_t request[QrixDebugTokenAuthIdsResponse::REQUEST_SIZE] = {};
  uint8_t response[QrixDebugTokenAuthIdsResponse::SIZE] = {};
  uint32_t status = QrixSend(d, QRIX_REQ_DEBUG_TOKEN_AUTH_IDS, request, sizeof request, response, sizeof response, 0,
                             nullptr, 0, nullptr);
  if (status != 0) return status;
  const ConstByteSpan r(response);
  claims->Nonce = QrixGet(r, QrixDebugTokenAuthIdsResponse::NONCE);
  std::memcpy(claims->AuthId, response + QrixDebugTokenAuthIdsResponse::AUTH_ID.Offset, TOKEN_AUTH_ID_SIZE);
  return 0;
}

uint32_t niciDecodeTokenClaimsTable(const std::vector<uint8_t>& table, uint16_t subtype, uint32_t* count,
                                    std::vector<TokenTableClaim>* claims) {
  namespace T = QrixTokenClaimsTable;
  namespace E = QrixTokenClaimEntry;
  claims->clear();
  *count = 0;
  const ConstByteSpan t(table.data(), table.size());
  if (table.size() < T::SIZE || QrixGet(t, T::STRUCTURE_ID) != T::ID || QrixGet(t, T::SUBTYPE) != subtype) {
    LibDebug("Debug token claims table structure ID mismatch.");
    return TAMSEL_STATUS_FAILED;
  }
  const uint32_t n = static_cast<uint32_t>(QrixGet(t, T::COUNT));
  LibDebug("NumberofClaims returned by firmware = %u", n);
  if (n > T::MAX_CLAIMS) {
    LibDebug("NumberofClaims (%u) reported by firmware exceeds claims buffer capacity (%u).", n,
             static_cast<unsigned>(T::MAX_CLAIMS));
    return TAMSEL_STATUS_FAILED;
  }
  *count = n;
  for (uint32_t i = 0; i < n; ++i) {
    const ConstByteSpan e = t.subspan(T::HEADER_SIZE + i * E::SIZE, E::SIZE);
    TokenTableClaim c;
    c.Key = static_cast<int32_t>(static_cast<uint32_t>(QrixGet(e, E::KEY)));
    c.ValueType = static_cast<uint8_t>(QrixGet(e, E::VALUE_TYPE));
    const char* name = niciTokenClaimName(c.Key);
    if (name == nullptr) continue;
    c.Name = name;
    const uint8_t* v = e.data() + E::VALUE;
    switch (c.ValueType) {
      case 1:
      case 5:
        c.Value = v[0];
        c.Signed = true;
        break;
      case 2:
        c.Value = static_cast<uint32_t>(v[0]) << 8 | v[1];
        c.Signed = true;
        break;
      case 3:
        c.Value = static_cast<uint32_t>(v[0]) << 24 | static_cast<uint32_t>(v[1]) << 16 |
                  static_cast<uint32_t>(v[2]) << 8 | v[3];
        break;
      case 4:
        c.Value = LeGet32(e, E::VALUE);
        break;
      default:
        continue;  // a value type this program cannot show
    }
    claims->push_back(c);
  }
  return 0;
}

uint32_t niciDebugTokenGetClaims(uint32_t handle, uint16_t subtype, uint32_t* count,
                                 std::vector<TokenTableClaim>* claims) {
  namespace R = QrixGetStructuredDataRequest;
  TamselDevice* d = nullptr;
  if (uint32_t status = DeviceOf(handle, &d)) return status;
  uint8_t request[R::SIZE] = {};
  uint8_t response[QRIX_PLAIN_RESPONSE_SIZE] = {};
  const ByteSpan q(request);
  QrixPut(q, R::DATA_LEN, QrixTokenClaimsTable::SIZE);
  QrixPut(q, R::STRUCTURE_ID, QrixTokenClaimsTable::ID);
  QrixPut(q, R::SUBTYPE, subtype);
  QrixPut(q, R::COUNT, 8);
  std::vector<uint8_t> table(QrixTokenClaimsTable::SIZE, 0);
  LeWrite<uint16_t>(q, QrixRequestHeader::REQ_TYPE, QRIX_FW_GET_STRUCTURED_DATA);
  uint32_t status = QrixSendDma(d, QRIX_FW_GET_STRUCTURED_DATA, request, sizeof request, response, sizeof response,
                                static_cast<uint16_t>(R::HOST_ADDR.Offset), QRIX_DMA_DEVICE_TO_HOST, table.data(),
                                static_cast<uint32_t>(table.size()));
  if (status != 0) return status;
  return niciDecodeTokenClaimsTable(table, subtype, count, claims);
}

uint32_t niciDebugTokenEnable(uint32_t handle, const std::vector<uint8_t>& token) {
  namespace R = QrixDebugTokenRequest;
  TamselDevice* d = nullptr;
  if (uint32_t status = DeviceOf(handle, &d)) return status;
  if (token.empty() || token.size() > TOKEN_FILE_MAX) return TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE;
  uint8_t request[R::SIZE] = {};
  uint8_t response[QRIX_PLAIN_RESPONSE_SIZE] = {};
  QrixPut(ByteSpan(request), R::OPERATION, R::ENABLE);
  QrixPut(ByteSpan(request), R::TOKEN_LEN, token.size());
  std::vector<uint8_t> data(token);  // the transport wants a writable buffer
  uint32_t status = QrixSendDma(d, QRIX_REQ_DEBUG_TOKEN, request, sizeof request, response, sizeof response,
                                static_cast<uint16_t>(R::HOST_ADDR.Offset), QRIX_DMA_HOST_TO_DEVICE, data.data(),
                                static_cast<uint32_t>(data.size()));
  if (status == 0) return 0;
  if (status > TAMSEL_FW_CMD_STATUS_BASE && status <= TAMSEL_FW_CMD_STATUS_BASE + 11)
    return TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE + (status - TAMSEL_FW_CMD_STATUS_BASE);
  return TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE;
}

uint32_t niciDebugTokenDisable(uint32_t handle) {
  namespace R = QrixDebugTokenRequest;
  TamselDevice* d = nullptr;
  if (uint32_t status = DeviceOf(handle, &d)) return status;
  uint8_t request[R::SIZE] = {};
  uint8_t response[QRIX_PLAIN_RESPONSE_SIZE] = {};
  QrixPut(ByteSpan(request), R::OPERATION, R::DISABLE);
  return QrixSend(d, QRIX_REQ_DEBUG_TOKEN, request, sizeof request, response, sizeof response, 0, nullptr, 0,
                  nullptr);
}
