#pragma once
// What resource management exchanges with the adapter: NVM options only, one instance per PF
// (index 0 = PF instance, at most 16 instances), read and written through the option transfer.
// Each row names its option number, its width in bits and the name the messages print.
#include <cstdint>

struct ResmgmtOptionField {
  uint16_t Option;
  uint16_t Bits;
  const char* Name;
  uint16_t Dimensions = 1;  // 1: one instance per PF; 0: one value for the adapter
};

namespace ResmgmtOptions {
inline constexpr uint16_t MAX_INSTANCE = 15;
inline constexpr ResmgmtOptionField MSIX_MAX_VALUE{801, 28, "MSI-X Maximum Value"};
inline constexpr ResmgmtOptionField MSIX_MAX_TYPE{802, 3, "MSI-X Maximum Type"};
inline constexpr ResmgmtOptionField MIN_VALUE{804, 28, "Dynamic Minimum Value"};
inline constexpr ResmgmtOptionField MIN_TYPE{805, 3, "Dynamic Minimum Type"};
inline constexpr ResmgmtOptionField MAX_VALUE{807, 28, "Dynamic Maximum Value"};
inline constexpr ResmgmtOptionField MAX_TYPE{808, 3, "Dynamic Maximum Type"};
inline constexpr ResmgmtOptionField ROCE_MAX_VALUE{810, 28, "RoCE Maximum Value"};
inline constexpr ResmgmtOptionField ROCE_MAX_TYPE{811, 3, "RoCE Maximum Type"};
inline constexpr ResmgmtOptionField STRATEGY{813, 8, "Vf_Reservation_Strategy"};
// Device-wide (addressed like every other reader of the adapter's shared options) and per PF.
inline constexpr ResmgmtOptionField RDMA_CAPABLE{161, 1, "RDMA Capable", 0};
inline constexpr ResmgmtOptionField SUPPORT_RDMA{506, 1, "support_rdma"};
// Type option values: a share of the whole (percent x 100) or a plain count.
inline constexpr uint64_t TYPE_PERCENT = 1;
inline constexpr uint64_t TYPE_COUNT = 0;
}  // namespace ResmgmtOptions
