#pragma once
// The per-option rules of a set that depend on the adapter: other options a value needs (a
// capability, a "valid" flag, the port's link speed), the port's PHY configuration, the port and
// PF counts, the adapter family, and the writes some options make beyond their own instance
// (every port, every PF, follow-up options). They run after the value text is parsed and before
// the first write, so a refused value never reaches the adapter.
#include <cstdint>

#include "tamsel_lib/hal/nic/nvm/nvm_options.h"

// Checks the planned set against the adapter. On success the plan may hold more writes than it
// did and msg->Lines notes for the user; on a refusal msg->Errors holds the message and the
// status is returned, with nothing written.
uint32_t niciNvmCheckSetRules(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                              NvmOptionWritePlan* plan, NvmOptionMessages* msg);

// A listed value the catalogue does not offer that a rule decides on instead (mf_mode's NPAR 1.2,
// allowed where the adapter reports it).
bool niciNvmRuleGatedValue(const NvmOptionRow& row, uint64_t value);
