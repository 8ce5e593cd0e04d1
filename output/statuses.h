#pragma once
// Every status of the program in one table: the front end and the commands (0x0C00xxxx), the
// device-access library (TAMSEL_STATUS_..., mostly 0x0B00xxxx, a few small legacy codes), firmware
// statuses and the transport statuses of the driver exchange (1..16, 255). Statuses are unsigned
// 32-bit values; 0 is success. A status is added here and nowhere else; another name for a value
// already in the table is an alias row, so every name lookup still finds the first name.
// Firmware failures are TAMSEL_FW_STATUS_BASE | error_code or TAMSEL_FW_CMD_STATUS_BASE | cmd_err
// (tamsel_status.h).
#include <cstdint>
#include <cstring>

// X(constant, value, what): a status. A(constant, earlier constant, what): another name for it.
#define VELMAR_STATUS_TABLE(X, A) \
  X(ZCL_STATUS_SUCCESS, 0x00000000, "")                                                                             \
  X(ZCL_STATUS_INVALID_SYNTAX, 0x0C000001, "option/handler error, log or JSON set-up failure")                      \
  X(ZCL_STATUS_NOTHING_TO_RUN, 0x0C000003, "empty line / empty prompt reply (action 2)")                            \
  X(ZCL_STATUS_EMPTY_REPLY, 0x0C000004, "empty prompt reply (action 1)")                                            \
  X(ZCL_STATUS_NO_MEMORY, 0x0C000005, "allocation failure, too many command words")                                 \
  X(ZCL_STATUS_INDEX_OUT_OF_RANGE, 0x0C00000E, "device index beyond the discovered devices")                        \
  X(ZCL_STATUS_NO_OPTIONS, 0x0C000014, "the command has no words after its name")                                   \
  X(ZCL_STATUS_UNSUPPORTED_OPTION, 0x0C000015, "word is not an option of this command")                             \
  X(ZCL_STATUS_OPTION_TABLE_ERROR, 0x0C000016, "internal option-table error")                                       \
  X(ZCL_STATUS_UNKNOWN_COMMAND, 0x0C000017, "invalid or unknown command")                                           \
  X(ZCL_STATUS_FILE_READ_FAILED, 0x0C000018, "file cannot be opened/read")                                          \
  X(ZCL_STATUS_FILE_WRITE_FAILED, 0x0C000019, "file cannot be created/written")                                     \
  X(ZCL_STATUS_INVALID_ARGUMENT, 0x0C000020, "unknown global option")                                               \
  X(ZCL_STATUS_LIST_DEVICES_JSON, 0x0C00003A, "--list_devices together with JSON output")                           \
  X(ZCL_STATUS_DISCOVERY_FAILED, 0x0C00D001, "discovery failed for any other reason")                               \
  X(ZCL_STATUS_VALIDATION_FAILED, 0x0C00FFFB, "cross-option validation error")                                      \
  X(ZCL_STATUS_PCI_PARSE_FAILED, 0x0C00FFFC, "PCI location parse error")                                            \
  X(ZCL_STATUS_OPTION_SYNTAX, 0x0C00FFFE, "duplicate option, missing or bad value")                                 \
  X(ZCL_STATUS_NOT_AVAILABLE, 0x0C00FFF0, "a command row whose handler is not part of this build")                  \
  X(ZCL_STATUS_NO_SEARCH_KEYWORDS, 0x0C00FFFA, "--search without a keyword")                                     \
  X(ZCL_STATUS_SEARCH_NO_RESULT, 0x0B000011, "--search: no command help accepted, or no command matched")         \
  X(ZCL_COMMAND_STATUS_SYNTAX_ERROR, 0x02020003, "recorded in gLastCommandStatus, never an exit code by itself")    \
  X(ZCL_COMMAND_STATUS_UNKNOWN_COMMAND, 0x02030004, "recorded in gLastCommandStatus, never an exit code by itself") \
  X(NVM_CMD_STATUS_INVALID_SYNTAX, 0x0C007001, "nvm command")                                                       \
  X(NVM_CMD_STATUS_SCOPE_WITHOUT_OPERATION, 0x0C007007, "nvm command")                                              \
  X(NVM_CMD_STATUS_VALUE_WITH_GET, 0x0C007009, "nvm command")                                                       \
  X(NVM_CMD_STATUS_GET_WITHOUT_NAME, 0x0C00700A, "nvm command")                                                     \
  X(NVM_CMD_STATUS_VALUE_MISSING, 0x0C00700B, "nvm command")                                                        \
  X(NVM_CMD_STATUS_DIFF_WITHOUT_LIST, 0x0C00700D, "nvm command")                                                    \
  X(NVM_CMD_STATUS_OFFLINE, 0x0C007010, "nvm command")                                                              \
  X(NVM_CMD_STATUS_SCOPE_WITHOUT_VALUE, 0x0C00708F, "nvm command")                                                  \
  X(NVM_CMD_STATUS_DEFRAG_FAILED, 0x0C0070E7, "nvm command")                                                        \
  X(NVM_CMD_STATUS_DUMP_FAILED, 0x0C0070E8, "nvm command")                                                          \
  X(CABLE_CMD_STATUS_INVALID_SYNTAX, 0x0C014001, "cable command")                                                     \
  X(CABLE_CMD_STATUS_INVALID_VALUE, 0x0C014003, "cable command")                                                      \
  X(CABLE_CMD_STATUS_INVALID_OFFSET, 0x0C014004, "cable command")                                                     \
  X(CABLE_CMD_STATUS_INVALID_I2C_ADDRESS, 0x0C014005, "cable command")                                                \
  X(CABLE_CMD_STATUS_INVALID_BANK, 0x0C014006, "cable command")                                                       \
  X(CABLE_CMD_STATUS_INVALID_PAGE, 0x0C014007, "cable command")                                                       \
  X(CABLE_CMD_STATUS_WRITE_BANK_UNSUPPORTED, 0x0C014008, "cable command")                                             \
  X(CABLE_CMD_STATUS_WRITE_I2C_ADDRESS_UNSUPPORTED, 0x0C014009, "cable command")                                      \
  X(CABLE_CMD_STATUS_INVALID_LANE, 0x0C01400A, "cable command")                                                       \
  X(CABLE_CMD_STATUS_INVALID_LOOPBACK_TYPE_VALUE, 0x0C01400B, "cable command")                                        \
  X(CABLE_CMD_STATUS_WRITE_FAILED, 0x0C014010, "cable command")                                                       \
  X(CABLE_CMD_STATUS_LOOPBACK_FAILED, 0x0C014011, "cable command")                                                    \
  X(CABLE_CMD_STATUS_FAULT_CABLE, 0x0C014012, "cable command")                                                        \
  X(CABLE_CMD_STATUS_MODULE_NOT_SUPPORTED, 0x0C014013, "cable command")                                               \
  X(CABLE_CMD_STATUS_READ_FAILED, 0x0C014015, "cable command")                                                        \
  X(CABLE_CMD_STATUS_MODULE_POWERING_DOWN, 0x0C01401F, "cable command")                                               \
  X(CABLE_CMD_STATUS_MODULE_NOT_INSERTED, 0x0C014020, "cable command")                                                \
  X(CABLE_CMD_STATUS_MODULE_CURRENT_FAULT, 0x0C014021, "cable command")                                               \
  X(CABLE_CMD_STATUS_MODULE_OVER_HEATED, 0x0C014022, "cable command")                                                 \
  X(CABLE_CMD_STATUS_MODULE_INFO_FAILED, 0x0C014023, "cable command")                                                 \
  X(CABLE_CMD_STATUS_MODULE_MEMORY_INFO_FAILED, 0x0C014024, "cable command")                                          \
  X(CABLE_CMD_STATUS_BANK_SELECT_UNSUPPORTED, 0x0C014025, "cable command")                                            \
  X(CABLE_CMD_STATUS_TOO_MANY_BYTES, 0x0C014026, "cable command")                                                     \
  X(CABLE_CMD_STATUS_LOOPBACK_MODULE_UNSUPPORTED, 0x0C014027, "cable command")                                        \
  X(CABLE_CMD_STATUS_MEDIA_OUTPUT_LANE_UNSUPPORTED, 0x0C014028, "cable command")                                      \
  X(CABLE_CMD_STATUS_MEDIA_OUTPUT_UNSUPPORTED, 0x0C014029, "cable command")                                           \
  X(CABLE_CMD_STATUS_MEDIA_INPUT_LANE_UNSUPPORTED, 0x0C01402A, "cable command")                                       \
  X(CABLE_CMD_STATUS_MEDIA_INPUT_UNSUPPORTED, 0x0C01402B, "cable command")                                            \
  X(CABLE_CMD_STATUS_HOST_OUTPUT_LANE_UNSUPPORTED, 0x0C01402C, "cable command")                                       \
  X(CABLE_CMD_STATUS_HOST_OUTPUT_UNSUPPORTED, 0x0C01402D, "cable command")                                            \
  X(CABLE_CMD_STATUS_HOST_INPUT_LANE_UNSUPPORTED, 0x0C01402E, "cable command")                                        \
  X(CABLE_CMD_STATUS_HOST_INPUT_UNSUPPORTED, 0x0C01402F, "cable command")                                             \
  X(CABLE_CMD_STATUS_LOOPBACK_TYPE_MISSING, 0x0C014030, "cable command")                                              \
  X(CABLE_CMD_STATUS_MEDIA_OUTPUT_FAILED, 0x0C014031, "cable command")                                                \
  X(CABLE_CMD_STATUS_MEDIA_INPUT_FAILED, 0x0C014032, "cable command")                                                 \
  X(CABLE_CMD_STATUS_HOST_OUTPUT_FAILED, 0x0C014033, "cable command")                                                 \
  X(CABLE_CMD_STATUS_HOST_INPUT_FAILED, 0x0C014034, "cable command")                                                  \
  X(CABLE_CMD_STATUS_PORT_ID_FAILED, 0x0C014035, "cable command")                                                     \
  X(CABLE_CMD_STATUS_INVALID_POWER, 0x0C014036, "cable command")                                                      \
  X(CABLE_CMD_STATUS_POWER_DOWN_FAILED, 0x0C014037, "cable command")                                                  \
  X(CABLE_CMD_STATUS_POWER_UP_FAILED, 0x0C014038, "cable command")                                                    \
  X(CABLE_CMD_STATUS_INVALID_TX_DISABLE, 0x0C014039, "cable command")                                                 \
  X(CABLE_CMD_STATUS_TX_DISABLE_FAILED, 0x0C01403A, "cable command")                                                  \
  X(CABLE_CMD_STATUS_TX_ENABLE_FAILED, 0x0C01403B, "cable command")                                                   \
  X(CABLE_CMD_STATUS_TX_CONFIGURE_FAILED, 0x0C01403C, "cable command")                                                \
  X(CABLE_CMD_STATUS_TX_CONTROL_UNSUPPORTED, 0x0C01403D, "cable command")                                             \
  X(CABLE_CMD_STATUS_DIAG_STATS_UNSUPPORTED, 0x0C01403E, "cable command")                                             \
  X(CABLE_CMD_STATUS_DIAG_STATS_FAILED, 0x0C01403F, "cable command")                                                  \
  X(CABLE_CMD_STATUS_MODULE_NOT_APPLICABLE, 0x0C014040, "cable command")                                              \
  X(CABLE_CMD_STATUS_CONTROL_UNSUPPORTED_ADAPTER, 0x0C014041, "cable command")                                        \
  X(CABLE_CMD_STATUS_RANGE_CROSSES_PAGE, 0x0C014042, "cable command")                                                 \
  X(CABLE_CMD_STATUS_DUMP_FILE_FAILED, 0x0C014043, "cable command")                                                   \
  X(LINK_CMD_STATUS_INVALID_SYNTAX, 0x0C00A001, "link command")                                                       \
  X(LINK_CMD_STATUS_DETAILS_FAILED, 0x0C00A002, "link: PHY state query failed")                                       \
  X(LINK_CMD_STATUS_FDR_NOT_RUNNING, 0x0C00A003, "link: FDR counters not started")                                    \
  X(LINK_CMD_STATUS_COUNTERS_FAILED, 0x0C00A004, "link --counters failed")                                            \
  X(LINK_CMD_STATUS_PRECODING_ENABLE_FAILED, 0x0C00A005, "link --precoding enable")                                   \
  X(LINK_CMD_STATUS_PRECODING_DISABLE_FAILED, 0x0C00A006, "link --precoding disable")                                 \
  X(LINK_CMD_STATUS_INVALID_PRECODING, 0x0C00A007, "link --precoding word")                                           \
  X(LINK_CMD_STATUS_PM_LOG_FAILED, 0x0C00A008, "link --pm_event_log failed or empty")                                 \
  X(LINK_CMD_STATUS_PM_LOG_JSON, 0x0C00A009, "link --pm_event_log with JSON output")                                  \
  X(LINK_CMD_STATUS_PM_LOG_UNSUPPORTED, 0x0C00A00A, "link --pm_event_log: firmware without it")                       \
  X(LINK_CMD_STATUS_INVALID_PORT_STATE, 0x0C00A00B, "link --port_state above 2")                                      \
  X(LINK_CMD_STATUS_MODULE_NOT_INSERTED, 0x0C00A00C, "link --port_state: no module")                                  \
  X(LINK_CMD_STATUS_PORT_STATE_FAILED, 0x0C00A00D, "link --port_state failed")                                        \
  X(LINK_CMD_STATUS_INVALID_AUTONEG, 0x0C00A00E, "link --autoneg word")                                               \
  X(LINK_CMD_STATUS_AUTONEG_OPTIONS, 0x0C00A00F, "link: forced-speed options with autoneg on")                        \
  X(LINK_CMD_STATUS_INVALID_TRAINING, 0x0C00A010, "link --training word")                                             \
  X(LINK_CMD_STATUS_INVALID_LANES, 0x0C00A011, "link --lanes value")                                                  \
  X(LINK_CMD_STATUS_INVALID_FEC, 0x0C00A012, "link --fec above 7")                                                    \
  X(LINK_CMD_STATUS_SPEED_UNSUPPORTED, 0x0C00A013, "link --speed the port does not support")                          \
  X(LINK_CMD_STATUS_LANES_UNSUPPORTED, 0x0C00A014, "link --lanes not offered for the speed")                          \
  X(LINK_CMD_STATUS_PORT_SPEED_FAILED, 0x0C00A015, "link --port_speed failed")                                        \
  X(LINK_CMD_STATUS_INVALID_FEC_FORCE, 0x0C00A016, "link --fec_force above 1")                                        \
  X(LINK_CMD_STATUS_FEC_ENABLE_FAILED, 0x0C00A017, "link --fec_force 1 failed")                                       \
  X(LINK_CMD_STATUS_FEC_DISABLE_FAILED, 0x0C00A018, "link --fec_force 0 failed")                                      \
  X(LINK_CMD_STATUS_VDM_UNSUPPORTED, 0x0C00A019, "link --vdm: firmware without VDM")                                  \
  X(LINK_CMD_STATUS_VDM_CFG_FAILED, 0x0C00A01A, "link --vdm --cfg failed")                                            \
  X(LINK_CMD_STATUS_VDM_QUERY_FAILED, 0x0C00A01B, "link --vdm --cfg --show failed")                                   \
  X(LINK_CMD_STATUS_VDM_STATS_FAILED, 0x0C00A01C, "link --vdm --stats --show failed")                                 \
  X(LINK_CMD_STATUS_VDM_RESET_FAILED, 0x0C00A01D, "link --vdm --stats --reset failed")                                \
  X(LINK_CMD_STATUS_VDM_MODULE_UNSUPPORTED, 0x0C00A01E, "link --vdm: module without VDM")                             \
  X(LINK_CMD_STATUS_INVALID_SAMPLING_PERIOD, 0x0C00A01F, "link --sampling_period out of range")                       \
  X(LINK_CMD_STATUS_VDM_NO_STATS, 0x0C00A020, "link --vdm: no observables")                                           \
  X(LINKDIAG_CMD_STATUS_INVALID_SYNTAX, 0x0C010020, "linkdiag command")                                               \
  X(LINKDIAG_CMD_STATUS_INVALID_COEFFICIENT, 0x0C010021, "linkdiag --txfir coefficient out of range")                 \
  X(LINKDIAG_CMD_STATUS_INVALID_LANE, 0x0C010022, "linkdiag --lane above 255")                                        \
  X(LINKDIAG_CMD_STATUS_LANE_MISSING, 0x0C010025, "linkdiag without --lane")                                          \
  X(LINKDIAG_CMD_STATUS_SHOW_OR_SET, 0x0C010026, "linkdiag --txfir without --show or --set")                          \
  X(LINKDIAG_CMD_STATUS_SHOW_AND_SET, 0x0C010027, "linkdiag --txfir with --show and --set")                           \
  X(LINKDIAG_CMD_STATUS_MODULATION_MISSING, 0x0C010028, "linkdiag --txfir without --modulation_type")                 \
  X(LINKDIAG_CMD_STATUS_INVALID_MODULATION, 0x0C010029, "linkdiag --modulation_type word")                            \
  X(LINKDIAG_CMD_STATUS_INVALID_LANE_MASK, 0x0C01002A, "linkdiag --txfir --set with lane mask 0")                     \
  X(LINKDIAG_CMD_STATUS_NRZ_NEEDS, 0x0C01002B, "linkdiag --txfir: NRZ family needs --amp --post3")                    \
  X(LINKDIAG_CMD_STATUS_NRZ_REFUSES, 0x0C01002C, "linkdiag --txfir: NRZ family refuses --nlcl --nlcu --pre3")         \
  X(LINKDIAG_CMD_STATUS_LPO_NEEDS, 0x0C01002D, "linkdiag --txfir: LPOPAM4-112G needs --nlcl --nlcu")                  \
  X(LINKDIAG_CMD_STATUS_LPO_REFUSES, 0x0C01002E, "linkdiag --txfir: LPOPAM4-112G refuses --amp --post3")              \
  X(LINKDIAG_CMD_STATUS_PAM4_112_NEEDS, 0x0C01002F, "linkdiag --txfir: PAM4-112 family needs --pre3 --amp")           \
  X(LINKDIAG_CMD_STATUS_PAM4_112_REFUSES, 0x0C010030, "linkdiag --txfir: PAM4-112 family refuses --nlcl --nlcu --post3")\
  X(LINKDIAG_CMD_STATUS_NO_C2MPAM4, 0x0C010031, "linkdiag: chip without C2MPAM4")                                     \
  X(LINKDIAG_CMD_STATUS_NO_PAM4, 0x0C010032, "linkdiag: chip without PAM4")                                           \
  X(LINKDIAG_CMD_STATUS_NO_PAM4_112, 0x0C010033, "linkdiag: chip without PAM4-112")                                   \
  X(LINKDIAG_CMD_STATUS_NO_C2MPAM4_112G, 0x0C010034, "linkdiag: chip without C2MPAM4-112G")                           \
  X(LINKDIAG_CMD_STATUS_NO_LPOPAM4_112G, 0x0C010035, "linkdiag: chip without LPOPAM4-112G")                           \
  X(LINKDIAG_CMD_STATUS_TXFIR_SET_FAILED, 0x0C010036, "linkdiag --txfir --set failed")                                \
  X(LINKDIAG_CMD_STATUS_TXFIR_GET_FAILED, 0x0C010037, "linkdiag --txfir --show failed")                               \
  X(LINKDIAG_CMD_STATUS_FDR_START_FAILED, 0x0C01003B, "linkdiag --fdrstat --start failed")                            \
  X(LINKDIAG_CMD_STATUS_FDR_STOP_FAILED, 0x0C01003C, "linkdiag --fdrstat --stop failed")                              \
  X(LINKDIAG_CMD_STATUS_FDR_CLEAR_FAILED, 0x0C01003D, "linkdiag --fdrstat --clear failed")                            \
  X(LINKDIAG_CMD_STATUS_FDR_COUNTERS_FAILED, 0x0C01003E, "linkdiag --fdrstat --counters failed")                      \
  X(LINKDIAG_CMD_STATUS_FDR_NOT_STARTED, 0x0C01003F, "linkdiag --fdrstat --counters before --start")                  \
  X(LINKDIAG_CMD_STATUS_INVALID_DIAG_LEVEL, 0x0C010040, "linkdiag --diag_level above 12")                             \
  X(LINKDIAG_CMD_STATUS_VERBOSE_JSON, 0x0C010041, "linkdiag --dscdump -V with JSON output")                           \
  X(LINKDIAG_CMD_STATUS_DSCDUMP_FAILED, 0x0C010043, "linkdiag --dscdump failed or incomplete")                        \
  X(NVM_CMD_STATUS_OPTION_UNSUPPORTED, 0x0C00701C, "nvm command: unknown option as the command reports it")         \
  X(NVM_CMD_STATUS_UNKNOWN_OPTION, 0x0C00706A, "option text matches no catalogue row for the adapter")              \
  X(NVM_CMD_STATUS_OPTIONHELP_FAILED, 0x0C00706E, "nvm command: --optionhelp failed")                               \
  X(NVM_CMD_STATUS_VALUE_REQUIRED, 0x0C007011, "nvm --setoption without --value")                                     \
  X(NVM_CMD_STATUS_VALUE_COUNT, 0x0C007012, "options and values differ in number")                                    \
  X(NVM_CMD_STATUS_SCOPE_COUNT, 0x0C007013, "options and scopes differ in number")                                    \
  X(NVM_CMD_STATUS_TOO_MANY_ENTRIES, 0x0C007014, "more than 16 options, scopes or values")                            \
  X(NVM_CMD_STATUS_BAD_SCOPE, 0x0C00701A, "a scope that is not a decimal number")                                     \
  X(NVM_CMD_STATUS_PF_COUNT_FAILED, 0x0C00703C, "the adapter's PF count is unknown")                                  \
  X(NVM_CMD_STATUS_INVALID_VALUE, 0x0C007068, "value or index the option does not take")                              \
  X(NVM_CMD_STATUS_GET_FAILED, 0x0C00706C, "nvm --getoption failed")                                                  \
  X(NVM_CMD_STATUS_SET_FAILED, 0x0C00706D, "nvm --setoption failed")                                                  \
  X(NVM_CMD_STATUS_RFD_BAD_INPUT, 0x0C007071, "restore factory defaults: answer not y/n")                             \
  X(NVM_CMD_STATUS_RFD_FAILED, 0x0C007073, "restore factory defaults failed")                                         \
  X(NVM_CMD_STATUS_LIST_UNSUPPORTED, 0x0C00708C, "nvm --listoptions on a chip before generation 5")                   \
  X(NVM_CMD_STATUS_VALUE_TOO_LONG, 0x0C00708D, "value text too long")                                                 \
  X(NVM_CMD_STATUS_VALUE_FORMAT, 0x0C007091, "value with the wrong number of parts")                                  \
  X(NVM_CMD_STATUS_VFS_MULTIPLE, 0x0C007096, "number_of_vfs_per_pf not a multiple of 8")                              \
  X(NVM_CMD_STATUS_PORT_MODE_UNREADABLE, 0x0C00709A, "network port mode unreadable")                                  \
  X(NVM_CMD_STATUS_FUNC_SCOPE_MISSING, 0x0C0070A4, "function option without --scope")                                 \
  X(NVM_CMD_STATUS_BAD_FUNC_INDEX, 0x0C0070A5, "function index beyond the adapter's PFs")                             \
  X(NVM_CMD_STATUS_PORT_SCOPE_MISSING, 0x0C0070A6, "port option without --scope")                                     \
  X(NVM_CMD_STATUS_CHECK_PORT_MODE, 0x0C0070A8, "port count unknown")                                                 \
  X(NVM_CMD_STATUS_BAD_PORT_INDEX, 0x0C0070A9, "port index beyond the adapter's ports")                               \
  X(NVM_CMD_STATUS_BAD_MAC, 0x0C0070B5, "malformed MAC address")                                                      \
  X(NVM_CMD_STATUS_COS_RANGE, 0x0C0070BE, "precedence order part above 3")                                            \
  X(NVM_CMD_STATUS_COS_UNIQUE, 0x0C0070BF, "precedence order parts not unique")                                       \
  X(NVM_CMD_STATUS_BAD_INTEGER, 0x0C0070D0, "a part that is not an integer")                                          \
  X(NVM_CMD_STATUS_COS_FORMAT, 0x0C0070E6, "precedence order not x:x:x:x")                                            \
  X(NVM_CMD_STATUS_PORT_ID_FAILED, 0x0C0070EB, "own port id unknown")                                                 \
  X(NVM_CMD_STATUS_MAC_ZERO_OR_FF, 0x0C0070EF, "MAC address all zero or all FF")                                      \
  X(NVM_CMD_STATUS_OUT_OF_RANGE, 0x0C0070F0, "value outside the option's range")                                      \
  X(NVM_CMD_STATUS_ELEMENT_RANGE, 0x0C0070F1, "element outside the option's range")                                   \
  X(NVM_CMD_STATUS_LIST_FAILED, 0x0C0070F5, "nvm --listoptions failed")                                               \
  X(NVM_CMD_STATUS_DEVICE_SCOPE_GIVEN, 0x0C007102, "device-wide option with --scope")                                 \
  X(NVM_CMD_STATUS_SYNC_UNSUPPORTED, 0x0C007109, "nvm --sync on a family before ARDEN")                               \
  X(NVM_CMD_STATUS_SYNC_TRANSITION, 0x0C00710A, "firmware in transition: reset first")                                \
  X(NVM_CMD_STATUS_RFD_UNSUPPORTED, 0x0C00710D, "restore factory defaults before ARDEN")                              \
  X(NVM_CMD_STATUS_RFD_ABORTED, 0x0C00710E, "restore factory defaults: user said no")                                 \
  X(NVM_CMD_STATUS_SYNC_QUERY_FAILED, 0x0C007111, "nvm --sync: reboot status unreadable")                             \
  X(NVM_CMD_STATUS_SYNC_FAILED, 0x0C007112, "firmware images not synchronised")                                       \
  X(NVM_CMD_STATUS_MAC_NOT_UNICAST, 0x0C007128, "MAC address with the group bit")                                     \
  X(NVM_CMD_STATUS_DEFAULT_UNSUPPORTED, 0x0C007130, "firmware cannot write factory defaults")                         \
  X(NVM_CMD_STATUS_LINK_RFD_UNSUPPORTED, 0x0C007131, "link factory defaults not supported")                           \
  X(NVM_CMD_STATUS_LINK_RFD_FAILED, 0x0C007132, "link factory defaults failed")                                       \
  X(NVM_CMD_STATUS_LINK_RFD_ABORTED, 0x0C007133, "link factory defaults: user said no")                               \
  X(NVM_CMD_STATUS_LINK_RFD_BAD_INPUT, 0x0C007134, "link factory defaults: answer not y/n")                           \
  X(NVM_CMD_STATUS_ONBOARD_FAILED, 0x0C007135, "remove onboard configuration failed")                                 \
  X(NVM_CMD_STATUS_ONBOARD_QCAPS_FAILED, 0x0C007138, "remove onboard configuration: capabilities unreadable")         \
  X(NVM_CMD_STATUS_ONBOARD_UNSUPPORTED, 0x0C007139, "remove onboard configuration not supported")                     \
  X(NVM_CMD_STATUS_ONBOARD_NO_DEVICE, 0x0C00713A, "remove onboard configuration without a device")                    \
  X(NVM_CMD_STATUS_NO_PRIVILEGE, 0x0C00302E, "fastboot mode / administrative privileges needed")                      \
  X(NVM_CMD_STATUS_NOT_SUPPORTED_HERE, 0x0C00302F, "option of a directory the command does not handle")               \
  X(NVM_CMD_STATUS_READ_ONLY, 0x0B00313A, "read-only option")                                                         \
  X(NVM_CMD_STATUS_PKG_OPEN_FAILED, 0x0C007125, "nvm -f: the package file cannot be opened")                         \
  X(NVM_CMD_STATUS_PKG_UNSUPPORTED, 0x0C007126, "nvm -f: not a package file")                                        \
  X(NVM_CMD_STATUS_PKG_VERIFY_FAILED, 0x0C007127, "nvm -f: the package file does not verify")                        \
  X(ZCL_STATUS_VERIFY_NOT_OPERATIONAL, 0x0C007113, "verify: the selected adapter is not operational")               \
  X(ZCL_STATUS_VERIFY_OPEN_FAILED, 0x0C007120, "verify: a package file cannot be opened")                             \
  X(ZCL_STATUS_VERIFY_UNSUPPORTED_FILE, 0x0C007121, "verify: not a package file")                                     \
  X(ZCL_STATUS_VERIFY_FILE_FAILED, 0x0C00712C, "verify: a package file does not verify")                             \
  X(TAMSEL_STATUS_NIC_PKG_BAD_MAGIC, 0x0B003136, "package file information: no \"PKG0\" header")                     \
  X(TAMSEL_STATUS_NIC_NVM_VERIFY_FAILED, 0x0B003060, "verify: the NVM items do not verify")                           \
  X(FW_CMD_STATUS_INVALID_SYNTAX, 0x0C002001, "fw command")                                                         \
  X(FW_CMD_STATUS_NOT_OPERATIONAL, 0x0C002002, "fw command: only --update on a controller that is not operational") \
  X(FW_CMD_STATUS_ONLINE_WITH_RECOVERY, 0x0C002003, "fw command")                                                   \
  X(FW_CMD_STATUS_NO_ID_CHECK_WITHOUT_RECOVERY, 0x0C002004, "fw command")                                           \
  X(FW_CMD_STATUS_ONLINE_WITH_FILES, 0x0C002005, "fw command")                                                      \
  X(FW_CMD_STATUS_INSTALL_FAILED, 0x0C002025, "fw --update")                                                        \
  X(FW_CMD_STATUS_OTP_QUERY_FAILED, 0x0C002026, "fw --update")                                                      \
  X(FW_CMD_STATUS_DOWNGRADE_PROHIBITED, 0x0C002027, "fw --update")                                                  \
  X(FW_CMD_STATUS_NO_PACKAGE_FILES, 0x0C002028, "fw --update")                                                      \
  X(FW_CMD_STATUS_PACKAGE_UNREADABLE, 0x0C002029, "fw --update")                                                    \
  X(FW_CMD_STATUS_INVALID_PACKAGE, 0x0C00202A, "fw --update")                                                       \
  X(FW_CMD_STATUS_RESOURCES_LOCKED, 0x0C00202B, "fw --update")                                                      \
  X(FW_CMD_STATUS_NVM_FRAGMENTED, 0x0C00202C, "fw --update")                                                        \
  X(FW_CMD_STATUS_PCI_ID_MISMATCH, 0x0C00202D, "fw --update")                                                       \
  X(FW_CMD_STATUS_MULTIPLE_PACKAGES, 0x0C00202E, "fw --update")                                                     \
  X(FW_CMD_STATUS_LIVEPATCH_IN_RECOVERY, 0x0C00202F, "fw --update")                                                 \
  X(FW_CMD_STATUS_NO_UPDATE_DIR, 0x0C002030, "fw --update")                                                         \
  X(FW_CMD_STATUS_UP_TO_DATE, 0x0C002031, "fw --update")                                                            \
  X(FW_CMD_STATUS_RECOVERY_FAILED, 0x0C002032, "fw --update")                                                       \
  X(FW_CMD_STATUS_INVALID_INPUT, 0x0C002033, "fw --update: answer other than yes or no")                            \
  X(FW_CMD_STATUS_VR_UNSUPPORTED, 0x0C002034, "fw --update")                                                        \
  X(FW_CMD_STATUS_ADMIN_REQUIRED, 0x0C002035, "fw --update")                                                        \
  X(FW_CMD_STATUS_PATH_IS_FOLDER, 0x0C002038, "fw --update")                                                        \
  X(FW_CMD_STATUS_VERIFICATION_FAILED, 0x0C002039, "fw --update")                                                   \
  X(FW_CMD_STATUS_SELECT_DEVICE, 0x0C00203A, "fw: the operation needs a selected adapter")                          \
  X(FW_CMD_STATUS_RECOVERY_UNSUPPORTED, 0x0C00203B, "fw --update")                                                  \
  X(FW_CMD_STATUS_NO_FILES, 0x0C00FFFA, "fw --update without a selected adapter: no or empty file names")           \
  X(NVM_CMD_STATUS_PORT_HIDE_VALUE, 0x0C007035, "port_hide value the port count does not allow")                       \
  X(NVM_CMD_STATUS_SPEED_UNSUPPORTED, 0x0C007036, "link speed the port's PHY does not support")                        \
  X(NVM_CMD_STATUS_RDMA_CAPABLE_NEEDED, 0x0C007038, "support_rdma without rdma_capable")                               \
  X(NVM_CMD_STATUS_PORT_OPERATION_MODE, 0x0C007039, "port operation mode the board cannot run")                        \
  X(NVM_CMD_STATUS_ELEMENT_PART_RANGE, 0x0C007093, "rate or pin part out of range")                                    \
  X(NVM_CMD_STATUS_VFS_SUM, 0x0C007097, "VFs of all PFs above the adapter's limit")                                    \
  X(NVM_CMD_STATUS_VFS_ADAPTER_MAX, 0x0C007099, "VFs above the adapter's limit")                                       \
  X(NVM_CMD_STATUS_PORT_PF_COUNT, 0x0C00709B, "PFs of the port unknown")                                               \
  X(NVM_CMD_STATUS_NOT_ON_THIS_CONFIG, 0x0C00708B, "option not supported on this configuration or hardware")           \
  X(NVM_CMD_STATUS_PORT_HIDE_CAPABLE_SINGLE, 0x0C0070A1, "port_hide_capable on a single-port configuration")           \
  X(NVM_CMD_STATUS_MF_MODE_UNSUPPORTED, 0x0C0070A2, "mf_mode without npar_capable")                                    \
  X(NVM_CMD_STATUS_PTP_PIN_INDEX, 0x0C0070B2, "SyncE clock output on PTP pin 2 or 3")                                  \
  X(NVM_CMD_STATUS_NPAR_1_2_UNSUPPORTED, 0x0C0070C3, "NPAR 1.2 not supported")                                         \
  X(NVM_CMD_STATUS_NOT_ON_THIS_HARDWARE, 0x0C0070C5, "option not settable on this adapter family")                     \
  X(NVM_CMD_STATUS_RDMA_NOT_ON_PF, 0x0C0070C7, "support_rdma not on this PF")                                          \
  X(NVM_CMD_STATUS_TEMPERATURE_RANGE, 0x0C0070C8, "critical temperature above 255")                                    \
  X(NVM_CMD_STATUS_FEC_AUTONEG, 0x0C0070C9, "forward_error_correction while firmware_link_speed_d0 is autoneg")        \
  X(NVM_CMD_STATUS_LLDP_DCBX_ENABLED, 0x0C0070CA, "lldp_nearest_bridge off while dcbx_mode is on")                     \
  X(NVM_CMD_STATUS_DCBX_LLDP_DISABLED, 0x0C0070CB, "dcbx_mode while disable_lldp_nearest_bridge is set")               \
  X(NVM_CMD_STATUS_LLDP_LLDP_DISABLED, 0x0C0070CC, "lldp_nearest_bridge while disable_lldp_nearest_bridge is set")     \
  X(NVM_CMD_STATUS_MHB_SUM, 0x0C0070D1, "mhb_pf_allocation above 16 endpoints")                                        \
  X(NVM_CMD_STATUS_BW_RESERVATION_INVALID, 0x0C0070D4, "bw_reservation while bw_reservation_valid is 0")               \
  X(NVM_CMD_STATUS_STAG_TPID_INVALID, 0x0C0070DB, "stag_tpid while stag_tpid_valid is 0")                              \
  X(NVM_CMD_STATUS_TWISTED_PAIR_AUTONEG, 0x0C0070E1, "forced firmware speed on a twisted-pair port")                   \
  X(NVM_CMD_STATUS_TWO_PART_FORMAT, 0x0C0070E2, "value not x:x")                                                       \
  X(NVM_CMD_STATUS_FOUR_PART_FORMAT, 0x0C0070E3, "value not x:x:x:x")                                                  \
  X(NVM_CMD_STATUS_EEE_NOT_TWISTED_PAIR, 0x0C0070E9, "eee_pwr_save_mode on a port that is not twisted pair")           \
  X(NVM_CMD_STATUS_FEC_TWISTED_PAIR, 0x0C0070EC, "forward_error_correction on a twisted-pair port")                    \
  X(NVM_CMD_STATUS_PHY_CONFIG_FAILED, 0x0C0070ED, "port PHY configuration unreadable")                                 \
  X(NVM_CMD_STATUS_STAG_TPID_READ, 0x0C0070EE, "stag_tpid_valid unreadable")                                           \
  X(NVM_CMD_STATUS_BAR_PARTS, 0x0C0070F3, "pf_pci_bar2_size not x:x:x")                                                \
  X(NVM_CMD_STATUS_VFS_PF_MAX, 0x0C0070F7, "VFs above the PF's share of its port")                                     \
  X(NVM_CMD_STATUS_MHB_FORMAT, 0x0C0070F8, "mhb_pf_allocation not x:x:x:x:x")                                          \
  X(NVM_CMD_STATUS_BAR_FAILED, 0x0C0070FA, "BAR size write failed")                                                    \
  X(NVM_CMD_STATUS_BAR_FORMAT, 0x0C0070FB, "BAR sizes not Bar4:Bar2:Bar0")                                             \
  X(NVM_CMD_STATUS_WOL_DISABLED, 0x0C0070FD, "magic_packet_wol while wol_capable is 0")                                \
  X(NVM_CMD_STATUS_PARTITIONS_RANGE, 0x0C0070FE, "partitions above the port count's limit")                            \
  X(NVM_CMD_STATUS_PTP_PIN_UNIQUE, 0x0C007101, "PTP pin functions not unique")                                         \
  X(NVM_CMD_STATUS_MHB_FAILED, 0x0C007103, "mhb_pf_allocation write failed")                                           \
  X(NVM_CMD_STATUS_STAG_TPID_VALUE, 0x0C007104, "stag_tpid not 0x9100 or 0x88A8")                                      \
  X(NVM_CMD_STATUS_TXFIR_FAILED, 0x0C007105, "TX FIR write failed")                                                    \
  X(NVM_CMD_STATUS_MULTIPART_FAILED, 0x0C007106, "multi-part option write failed")                                     \
  X(NVM_CMD_STATUS_DCBX_RESET_FAILED, 0x0C00710B, "dcbx_mode reset after NPAR 1.2 failed")                             \
  X(NVM_CMD_STATUS_EVB_RESET_FAILED, 0x0C00710C, "default_evb_mode reset after NPAR 1.2 failed")                       \
  X(NVM_CMD_STATUS_OPTION_WRITE_FAILED, 0x0C00712E, "element write failed")                                            \
  X(NVM_CMD_STATUS_NPAR_VFS_EXCEEDED, 0x0C00713B, "NPAR mode with more VFs than the adapter allows")                   \
  X(DEBUG_CMD_STATUS_INVALID_SYNTAX, 0x0C008001, "debug command")                                                   \
  X(DEBUG_CMD_STATUS_NO_INTERFACE_NAME, 0x0C008002, "debug: the driver interface has no name")                      \
  X(DEBUG_CMD_STATUS_DDR_NOT_SUPPORTED, 0x0C008010, "debug: no host-memory crash dump method on this platform")     \
  X(DEBUG_CMD_STATUS_L1CC_NOT_SUPPORTED, 0x0C008011, "debug: --l1cc on this hardware")                              \
  X(DEBUG_CMD_STATUS_COREDUMP_FAILED, 0x0C008012, "debug: core dump failed, or no administrative rights")           \
  X(DEBUG_CMD_STATUS_DDR_WITH_L1CC, 0x0C008013, "debug: --ddr together with --l1cc")                                \
  X(DEBUG_CMD_STATUS_FW_VERSION_FAILED, 0x0C008014, "debug: firmware version segment")                              \
  X(DEBUG_CMD_STATUS_LIST_FAILED, 0x0C008015, "debug: no component list")                                           \
  X(DEBUG_CMD_STATUS_SEGMENTS_FAILED, 0x0C008016, "debug: segment collection")                                      \
  X(DEBUG_CMD_STATUS_SNAPDUMP_FAILED, 0x0C008017, "debug: snap dump failed")                                        \
  X(DEBUG_CMD_STATUS_CRASHDUMP_NOT_AVAILABLE, 0x0C008018, "debug: no crash dump in host memory")                    \
  X(DEBUG_CMD_STATUS_CRASHDUMP_CHECK_FAILED, 0x0C008019, "debug: crash dump size query failed")                     \
  X(DEBUG_CMD_STATUS_CRASHDUMP_FAILED, 0x0C00801A, "debug: crash dump read failed")                                 \
  X(FW_CMD_STATUS_ONLINE_NOT_SUPPORTED, 0x0C002009, "fw command")                                                   \
  X(FW_CMD_STATUS_LIVEPATCH_QUERY_FAILED, 0x0C00200B, "fw command")                                                 \
  X(FW_CMD_STATUS_LIVEPATCH_UNSUPPORTED, 0x0C00200C, "fw command")                                                  \
  X(FW_CMD_STATUS_LIVEPATCH_NO_IMAGE, 0x0C00200D, "fw command")                                                     \
  X(FW_CMD_STATUS_LIVEPATCH_VERIFY_FAILED, 0x0C00200E, "fw command")                                                \
  X(FW_CMD_STATUS_LIVEPATCH_OPEN_FAILED, 0x0C00200F, "fw command")                                                  \
  X(FW_CMD_STATUS_LIVEPATCH_UPDATE_FAILED, 0x0C002010, "fw command")                                                \
  X(FW_CMD_STATUS_DEVICE_TYPE_FAILED, 0x0C002011, "fw command")                                                     \
  X(FW_CMD_STATUS_LIVEPATCH_FAILED, 0x0C002012, "fw command")                                                       \
  X(FW_CMD_STATUS_LIVEPATCH_NOT_INSTALLED, 0x0C002013, "fw command")                                                \
  X(FW_CMD_STATUS_LIVEPATCH_NOT_PATCHED, 0x0C002014, "fw command")                                                  \
  X(FW_CMD_STATUS_LIVEPATCH_AUTH_FAILED, 0x0C002015, "fw command")                                                  \
  X(FW_CMD_STATUS_LIVEPATCH_INCOMPATIBLE, 0x0C002016, "fw command")                                                 \
  X(FW_CMD_STATUS_LIVEPATCH_SIZE, 0x0C002017, "fw command")                                                         \
  X(FW_CMD_STATUS_LIVEPATCH_ALREADY_PATCHED, 0x0C002018, "fw command")                                              \
  X(FW_CMD_STATUS_REBOOT_PENDING, 0x0C00201A, "fw command")                                                         \
  X(FW_CMD_STATUS_COLD_BOOT_PENDING, 0x0C00201B, "fw command")                                                      \
  X(FW_CMD_STATUS_IMMEDIATE_RESET_FAILED, 0x0C00201D, "fw command")                                                 \
  X(FW_CMD_STATUS_RESET_NOT_SUPPORTED, 0x0C00201E, "fw command")                                                    \
  X(FW_CMD_STATUS_RESET_FAILED, 0x0C00201F, "fw command")                                                           \
  X(FW_CMD_STATUS_METADATA_DOWNLOAD_FAILED, 0x0C002021, "fw command")                                               \
  X(FW_CMD_STATUS_METADATA_READ_FAILED, 0x0C002022, "fw command")                                                   \
  X(FW_CMD_STATUS_NO_PACKAGE_URL, 0x0C002023, "fw command")                                                         \
  X(FW_CMD_STATUS_PACKAGE_DOWNLOAD_FAILED, 0x0C002024, "fw command")                                                \
  X(FW_CMD_STATUS_LIVEPATCH_READ_FAILED, 0x0C002036, "fw command")                                                  \
  X(FW_CMD_STATUS_LIVEPATCH_FILE_TYPE, 0x0C002037, "fw command")                                                    \
  X(SHOW_CMD_STATUS_INVALID_SYNTAX, 0x0C012001, "show command")                                                     \
  X(SHOW_CMD_STATUS_PKG_FILE_MISSING, 0x0C012002, "show -p: -f without a package file")                             \
  X(SHOW_CMD_STATUS_PCI_FILE_MISSING, 0x0C012003, "show -D: -f without a package file")                             \
  X(SHOW_CMD_STATUS_INVALID_SLOT, 0x0C012005, "show -c: slot above 7")                                              \
  X(SHOW_CMD_STATUS_NOT_SUPPORTED, 0x0C012006, "show: not supported on this device")                                \
  X(SHOW_CMD_STATUS_NOT_HEALTHY, 0x0C012008, "show --health: the controller is not operational")                    \
  X(SHOW_CMD_STATUS_INVALID_BANK, 0x0C01200C, "show -c: bank above 1")                                              \
  X(SHOW_CMD_STATUS_BANKS_UNSUPPORTED, 0x0C01200D, "show -c: no certificate banks on this hardware")                \
  X(TAMSEL_STATUS_SUCCESS, 0x00000000, "")                                                                          \
  X(TAMSEL_STATUS_FAILED, 0x00000001, "")                                                                           \
  X(TAMSEL_STATUS_INVALID_PARAMETER, 0x00000018, "")                                                                \
  X(TAMSEL_STATUS_FILE_OPEN_FAILED, 0x00000019, "")                                                                 \
  X(TAMSEL_STATUS_ACCESS_DENIED, 0x00000504, "")                                                                    \
  X(TAMSEL_STATUS_NIC_INVALID_CHECKSUM, 0x0B003000, "")                                                             \
  X(TAMSEL_STATUS_NIC_MALLOC_FAILURE, 0x0B003001, "")                                                               \
  X(TAMSEL_STATUS_NIC_INVALID_STRING, 0x0B003002, "")                                                               \
  X(TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE, 0x0B003003, "")                                                           \
  X(TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, 0x0B003004, "")                                                            \
  X(TAMSEL_STATUS_NIC_CHECKSUM_NOT_FOUND, 0x0B003005, "")                                                           \
  X(TAMSEL_STATUS_NIC_INVALID_LENGTH, 0x0B003006, "")                                                               \
  X(TAMSEL_STATUS_NIC_FILE_TRUNCATE_FAILURE, 0x0B003007, "")                                                        \
  X(TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE, 0x0B003008, "")                                                           \
  X(TAMSEL_STATUS_NIC_FILE_READ_FAILURE, 0x0B003009, "")                                                            \
  X(TAMSEL_STATUS_NIC_FILE_SEEK_FAILURE, 0x0B00300A, "")                                                            \
  X(TAMSEL_STATUS_NIC_INVALID_POINTER, 0x0B00300B, "")                                                              \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID, 0x0B00300C, "")                                                        \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_CHIP_REV, 0x0B00300D, "")                                                         \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_VENDOR, 0x0B00300E, "")                                                    \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_ID, 0x0B00300F, "")                                                        \
  X(TAMSEL_STATUS_NIC_RESOURCE_NOT_FOUND, 0x0B003010, "")                                                           \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, 0x0B003011, "")                                                        \
  X(TAMSEL_STATUS_NIC_OPT_NOT_ENABLED, 0x0B003030, "")                                                              \
  X(TAMSEL_STATUS_NIC_RECOVERY_FAILED, 0x0B003031, "")                                                              \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_COMMAND, 0x0B003032, "")                                                          \
  X(TAMSEL_STATUS_NIC_REG_WRITE_FAILURE, 0x0B003033, "")                                                            \
  X(TAMSEL_STATUS_NIC_REG_READ_FAILURE, 0x0B003034, "")                                                             \
  X(TAMSEL_STATUS_NIC_GRCP_UNLOCK_FAILURE, 0x0B003035, "")                                                          \
  X(TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE, 0x0B003036, "")                                                             \
  X(TAMSEL_STATUS_NIC_DOWNLOAD_SRAM_IMAGE_FAILED, 0x0B003037, "")                                                   \
  X(TAMSEL_STATUS_NIC_FASTBOOT_FAILED, 0x0B003038, "")                                                              \
  X(TAMSEL_STATUS_NIC_ONLINEUPDATE_NOT_SUPPORTED, 0x0B003039, "")                                                   \
  X(TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE, 0x0B00303A, "")                                                      \
  X(TAMSEL_STATUS_NIC_FW_UPDATE_RESOURCE_LOCKED, 0x0B00303B, "")                                                    \
  X(TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT, 0x0B003050, "")                                                       \
  X(TAMSEL_STATUS_NIC_NVM_OVERLAPPING_ITEM, 0x0B003051, "")                                                         \
  X(TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND, 0x0B003052, "")                                                           \
  X(TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH, 0x0B003053, "")                                                      \
  X(TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE, 0x0B003054, "")                                                        \
  X(TAMSEL_STATUS_NIC_NVM_TRAILER_NOT_FOUND, 0x0B003055, "")                                                        \
  X(TAMSEL_STATUS_NIC_NVM_DUPLICATE_ITEM, 0x0B003056, "")                                                           \
  X(TAMSEL_STATUS_NIC_NVM_ZERO_LENGTH_ITEM, 0x0B003057, "")                                                         \
  X(TAMSEL_STATUS_NIC_NVM_INVALID_TYPE_PARAMETER, 0x0B003058, "")                                                   \
  X(TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL, 0x0B003059, "")                                                       \
  X(TAMSEL_STATUS_NIC_NVM_UNEXPECTED_DATA, 0x0B00305A, "")                                                          \
  X(TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND, 0x0B00305B, "")                                                   \
  X(TAMSEL_STATUS_NIC_NVM_HEADER_NOT_FOUND, 0x0B00305C, "")                                                         \
  X(TAMSEL_STATUS_NIC_VPD_INVALID_TAG, 0x0B003070, "")                                                              \
  X(TAMSEL_STATUS_NIC_VPD_END_TAG_NOT_FOUND, 0x0B003071, "")                                                        \
  X(TAMSEL_STATUS_NIC_VPD_UNEXPECTED_DATA, 0x0B003072, "")                                                          \
  X(TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM, 0x0B003073, "")                                                         \
  X(TAMSEL_STATUS_NIC_VPD_DUPLICATE_ITEM, 0x0B003074, "")                                                           \
  X(TAMSEL_STATUS_NIC_VPD_INVALID_LENGTH, 0x0B003075, "")                                                           \
  X(TAMSEL_STATUS_NIC_VPD_INVALID_END_TAG, 0x0B003076, "")                                                          \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_FILE, 0x0B003120, "")                                                             \
  X(TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED, 0x0B003121, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER, 0x0B003122, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_PREREQUISITE, 0x0B003123, "")                                                     \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_DIRECTIVE, 0x0B003124, "")                                                        \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER, 0x0B003125, "")                                                          \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_HEADER, 0x0B003126, "")                                                           \
  X(TAMSEL_STATUS_NIC_PKG_TRAILER_NOT_FOUND, 0x0B003127, "")                                                        \
  X(TAMSEL_STATUS_NIC_PKG_ZERO_LENGTH_ITEM, 0x0B003128, "")                                                         \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH, 0x0B003129, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_OFFSET_PARAM, 0x0B00312A, "")                                                     \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_LENGTH_PARAM, 0x0B00312B, "")                                                     \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, 0x0B00312C, "")                                                         \
  X(TAMSEL_STATUS_NIC_PKG_DUPLICATE_ITEM, 0x0B00312D, "")                                                           \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE, 0x0B00312E, "")                                                        \
  X(TAMSEL_STATUS_NIC_PKG_ITEM_NOT_FOUND, 0x0B00312F, "")                                                           \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_PROP_STREAM, 0x0B003130, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_PROP_LENGTH, 0x0B003131, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_DATA_OFFSET, 0x0B003132, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_CFG_NOT_FOUND, 0x0B003135, "")                                                            \
  X(TAMSEL_STATUS_NIC_ADMIN_REQUIRED, 0x0B003012, "installation refused without administrative privileges")         \
  X(TAMSEL_STATUS_NIC_PKG_MULTIPLE_SUPPORTED, 0x0B003013, "more than one package file suits the adapter")           \
  X(TAMSEL_STATUS_NIC_UP_TO_DATE, 0x0B003016, "the adapter already has this package version or a newer one")        \
  X(TAMSEL_STATUS_NIC_ANTI_ROLLBACK, 0x0B00303D, "the firmware refused a package below its minimum version")        \
  X(TAMSEL_STATUS_NIC_VR_UPDATE_UNSUPPORTED, 0x0B00303E, "the firmware cannot update the voltage regulators")       \
  X(TAMSEL_STATUS_NIC_OTP_QUERY_FAILED, 0x0B00303F, "the manufacturing OTP query failed")                           \
  X(TAMSEL_STATUS_NIC_RECOVERY_NOT_SUPPORTED, 0x0B003043, "adapter recovery not supported")                         \
  X(TAMSEL_STATUS_NIC_UPDATE_DIR_NOT_FOUND, 0x0B003062, "no update staging item in the NVM")                        \
  X(TAMSEL_STATUS_NIC_PKG_NOT_APPLICABLE, 0x0B003137, "the package does not suit the adapter's PCI ids")            \
  X(TAMSEL_STATUS_NIC_PKG_LIVEPATCH_IN_RECOVERY, 0x0B003138, "a live-patch package given for a recovery")           \
  X(TAMSEL_STATUS_NIC_PKG_CRID_MISMATCH, 0x0B00313B, "the package's secure image is for another chip revision")     \
  X(TAMSEL_STATUS_NIC_ONBOARD_CFG_NOT_FOUND, 0x0B003204, "the package needs an onboard configuration item")         \
  X(TAMSEL_STATUS_NIC_CFG_PKG_UPDATED, 0x0B003303, "a configuration package was installed (a success)")             \
  X(TAMSEL_STATUS_UNKNOWN_DEVICE_TYPE, 0x00000022, "the adapter's device id is not in the board table")             \
  X(TAMSEL_STATUS_USER_CANCELLED, 0x00000002, "the user answered no at the confirmation prompt")                    \
  X(TAMSEL_STATUS_NO_DEVICE_FOUND, 0x00000020, "discovery found no device")                                         \
  X(TAMSEL_STATUS_NO_DIR_ENTRIES, 0x00000021, "the NVM directory is empty")                                         \
  X(TAMSEL_STATUS_NOT_INITIALIZED, 0x0000000B, "the library was not started")                                       \
  X(TAMSEL_STATUS_INFO_SIZE_MISMATCH, 0x00000008, "TamselGetDeviceInfo with another record size")                   \
  X(TAMSEL_STATUS_INDEX_BEYOND_LIST, 0x00000009, "TamselGetDeviceInfo beyond the list")                             \
  X(TAMSEL_STATUS_NOT_NIC_FAMILY, 0x00000012, "the device is not of the NIC family")                                \
  X(TAMSEL_STATUS_NOT_PCI_BUS, 0x00000024, "the adapter is not on a PCI bus")                                       \
  X(TAMSEL_STATUS_INVALID_HANDLE, 0x00000030, "null handle, or its index names no device")                          \
  X(TAMSEL_STATUS_MISSING_BUFFER, 0x00000031, "request, response or DMA buffer missing")                            \
  X(TAMSEL_STATUS_SHORT_RESPONSE, 0x00000032, "the firmware answered fewer bytes than the fields read")           \
  X(TAMSEL_STATUS_BAD_DESCRIPTOR, 0x0B000018, "no request buffer, or more than one DMA indication")                 \
  X(TAMSEL_STATUS_DISCOVERY_ACCESS_DENIED, 0x0B003042, "discovery refused for lack of privileges")                  \
  X(TAMSEL_STATUS_DRIVER_NOT_LOADED, 0x0D0E0001, "the driver device of an adapter cannot be opened")                \
  X(TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG, 0x0B00307B, "VPD image without its identifier string")                        \
  X(TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG, 0x0B00307C, "a VPD value longer than its field allows")                   \
  X(TAMSEL_STATUS_NIC_FRU_NOT_FOUND, 0x0B003139, "no FRU item")                                                     \
  X(TAMSEL_STATUS_NIC_NVM_WRITE_FAILED, 0x0B003149, "an NVM item write failed")                                     \
  X(TAMSEL_STATUS_NIC_DEFRAG_VERIFY_FAILED, 0x0B00B005, "the NVM does not verify after defragmentation")            \
  X(TAMSEL_STATUS_MBX_BUSY, 0x0B003301, "mailbox not ready in time, or token mismatch")                             \
  X(TAMSEL_STATUS_MBX_NOT_RESPONDING, 0x0B003302, "mailbox access failed, time-out, firmware down")                 \
  X(TAMSEL_STATUS_MBX_NO_SIGNATURE, 0x0B003304, "mailbox signature missing")                                        \
  X(TAMSEL_STATUS_MBX_DMA_TOO_LONG, 0x0B00330A, "DMA block longer than the mailbox DMA buffer")                     \
  X(TAMSEL_STATUS_MBX_CTRL_UNREADABLE, 0x0B00330C, "mailbox control register not readable")                         \
  X(TAMSEL_STATUS_MBX_RETRY, 0x0B00330E, "token mismatch on 0x00D9: repeat")                                        \
  X(TAMSEL_FW_STATUS_UNSUPPORTED, 0x0F00FFFF, "the active firmware does not know the request")                      \
  X(QRIX_PTVB_NOT_CONNECTED, 1, "no driver or no device")                                                           \
  X(QRIX_PTVB_NO_MEMORY, 2, "out of memory")                                                                        \
  X(QRIX_PTVB_TOO_LONG, 3, "a buffer above 0x40000000 bytes")                                                       \
  X(QRIX_PTVB_IN_LENGTH_REFUSED, 4, "the driver did not take the in length")                                        \
  X(QRIX_PTVB_OUT_LENGTH_REFUSED, 5, "the driver did not take the out length")                                      \
  X(QRIX_PTVB_IN_BUFFER_REFUSED, 6, "the driver did not take the in buffer")                                        \
  X(QRIX_PTVB_EXEC_FAILED, 7, "the method failed")                                                                  \
  X(QRIX_PTVB_OUT_LENGTH_UNREADABLE, 8, "output length unreadable")                                                 \
  X(QRIX_PTVB_EMPTY_OUTPUT, 9, "empty output")                                                                      \
  X(QRIX_PTVB_OUT_NO_MEMORY, 10, "out of memory for the output")                                                    \
  X(QRIX_PTVB_OUTPUT_UNREADABLE, 11, "output unreadable")                                                           \
  X(QRIX_PTVB_RESPONSE_OFFSET_LOW, 12, "response offset inside the header/DMA area")                                \
  X(QRIX_PTVB_RESPONSE_OFFSET_HIGH, 13, "response offset beyond the out buffer")                                    \
  X(QRIX_PTVB_RESPONSE_ERROR, 14, "the response carries an error_code")                                             \
  X(QRIX_PTVB_DMA_OUT_OF_RANGE, 15, "DMA data beyond the out buffer")                                               \
  X(QRIX_PTVB_BAD_REQUEST, 16, "request missing or shorter than 16 bytes")                                          \
  X(QRIX_PTVB_METHOD_MISSING, 255, "the driver has no QrixPtVb: fall back")                                         \
  X(TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE, 0x0B00EA00, "token enable refused; + firmware cmd_err 1..11")            \
  X(DEBUG_TOKEN_STATUS_NOT_SUPPORTED, 0x0C00801B, "debug --token: firmware without tokens")                        \
  X(DEBUG_TOKEN_STATUS_ACTIVE_CLAIMS_FAILED, 0x0C00801C, "debug --token")                                          \
  X(DEBUG_TOKEN_STATUS_SUPPORTED_CLAIMS_FAILED, 0x0C00801D, "debug --token")                                       \
  X(DEBUG_TOKEN_STATUS_NO_ACTIVE_TOKEN, 0x0C00801E, "debug --token --disable")                                     \
  X(DEBUG_TOKEN_STATUS_DISABLE_FAILED, 0x0C00801F, "debug --token --disable")                                      \
  X(DEBUG_TOKEN_STATUS_JSON_ROOT_FAILED, 0x0C008020, "debug --token claims file")                                  \
  X(DEBUG_TOKEN_STATUS_GENERATE_FAILED, 0x0C008021, "debug --token --generate")                                    \
  X(DEBUG_TOKEN_STATUS_AUTH_IDS_FAILED, 0x0C008022, "debug --token")                                               \
  X(DEBUG_TOKEN_STATUS_INSERT_FAILED, 0x0C008023, "debug --token --insert")                                        \
  X(DEBUG_TOKEN_STATUS_ENABLE_FAILED, 0x0C008024, "debug --token --enable; 0x0C008025..2F by firmware error")      \
  X(DEBUG_TOKEN_STATUS_NO_CLAIMS, 0x0C008030, "debug --token: no known claim")                                     \
  X(COUNTERS_CMD_STATUS_INVALID_SYNTAX, 0x0C013001, "counters: not exactly one operation")                      \
  X(COUNTERS_CMD_STATUS_VERBOSE_WITHOUT_PCIE, 0x0C013002, "counters: -V without --pcie")                           \
  X(COUNTERS_CMD_STATUS_DIR_WITHOUT_PORT, 0x0C013005, "counters: --dir without --port")                           \
  X(COUNTERS_CMD_STATUS_BAD_DIR, 0x0C013006, "counters: --dir other than rx or tx")                               \
  X(COUNTERS_CMD_STATUS_PCIE_FAILED, 0x0C013007, "counters --pcie")                                               \
  X(COUNTERS_CMD_STATUS_CLEAR_FAILED, 0x0C013008, "counters --clear")                                             \
  X(COUNTERS_CMD_STATUS_ROCE_FAILED, 0x0C01300A, "counters --roce")                                               \
  X(COUNTERS_CMD_STATUS_RX_FAILED, 0x0C01300B, "counters --port --dir rx")                                        \
  X(COUNTERS_CMD_STATUS_TX_FAILED, 0x0C01300C, "counters --port")                                                 \
  X(COUNTERS_CMD_STATUS_L2_FAILED, 0x0C01300D, "counters --l2")                                                   \
  X(COUNTERS_CMD_STATUS_CLEAR_REFUSED, 0x0C01300F, "counters --clear: port shared (NPAR, multi-host, VFs)")       \
  X(COUNTERS_CMD_STATUS_CLEAR_UNSUPPORTED, 0x0C013010, "counters --clear: the firmware does not clear counters")  \
  X(PCIE_CMD_STATUS_INVALID_SYNTAX, 0x0C003021, "pcie command")                                                       \
  X(PCIE_CMD_STATUS_SET_FAILED, 0x0C003022, "pcie --compliance --state")                                              \
  X(PCIE_CMD_STATUS_GET_FAILED, 0x0C003023, "pcie --compliance --show")                                               \
  X(PCIE_CMD_STATUS_INVALID_STATE, 0x0C003024, "pcie: --state above 1")                                               \
  X(TUNNEL_CMD_STATUS_INVALID_SYNTAX, 0x0C015001, "tunnel command")                                                   \
  X(TUNNEL_CMD_STATUS_MULTIPLE_OPERATIONS, 0x0C015002, "tunnel: more than one of --vxlan, --rss, --gre_tunnel_offload")\
  X(TUNNEL_CMD_STATUS_INVALID_MODE, 0x0C015003, "tunnel --rss: mode other than inner or outer")                       \
  X(TUNNEL_CMD_STATUS_INVALID_STATE, 0x0C015004, "tunnel -g: state other than enable or disable")                     \
  X(TUNNEL_CMD_STATUS_INVALID_PORT, 0x0C015005, "tunnel --vxlan: port above 65535")                                   \
  X(TUNNEL_CMD_STATUS_INVALID_IP_TYPE, 0x0C015006, "tunnel --vxlan: type other than ipv4 or ipv6")                    \
  X(TUNNEL_CMD_STATUS_NOT_SUPPORTED, 0x0C01500C, "tunnel: the firmware answers 0xFFFF")                               \
  X(TUNNEL_CMD_STATUS_INVALID_CONFIG, 0x0C01500D, "tunnel: the firmware refuses the parameters")                      \
  X(TUNNEL_CMD_STATUS_FAILED, 0x0C01500E, "tunnel --vxlan/--rss: any other failure")                                  \
  X(TUNNEL_CMD_STATUS_GRE_GET_FAILED, 0x0C015019, "tunnel -g --show")                                                 \
  X(TUNNEL_CMD_STATUS_GRE_SET_FAILED, 0x0C01501A, "tunnel -g --set")                                                  \
  X(TUNNEL_CMD_STATUS_PORT_CONFIGURED, 0x0C01501B, "tunnel --vxlan --add: the port is configured already")            \
  X(TUNNEL_CMD_STATUS_PORT_NOT_CONFIGURED, 0x0C01501C, "tunnel --vxlan --del: the port is not configured")            \
  X(TAMSEL_STATUS_TUNNEL_ALREADY_ALLOCATED, 0x0B003160, "GRE offload enable: result code 1")                          \
  X(TAMSEL_STATUS_TUNNEL_ALREADY_ENABLED, 0x0B003161, "GRE offload enable or disable: result code 3")                 \
  X(TAMSEL_STATUS_TUNNEL_NO_ADMIN, 0x0B003162, "GRE offload disable: result code 1")                                  \
  X(TIMESYNC_CMD_STATUS_INVALID_SYNTAX, 0x0C011001, "timesync command")                                               \
  X(TIMESYNC_CMD_STATUS_INVALID_PERIOD, 0x0C011002, "timesync -d: --period not a 32-bit decimal")                     \
  X(TIMESYNC_CMD_STATUS_INVALID_UP, 0x0C011003, "timesync -d: --up not a 32-bit decimal")                             \
  X(TIMESYNC_CMD_STATUS_PERIOD_BELOW_UP, 0x0C011004, "timesync -d: period smaller than up time")                      \
  X(TIMESYNC_CMD_STATUS_INVALID_SOURCE, 0x0C011005, "timesync --dll: source above 4")                                 \
  X(TIMESYNC_CMD_STATUS_INVALID_FREQUENCY, 0x0C011006, "timesync --dll: frequency above 3")                           \
  X(TIMESYNC_CMD_STATUS_PTP_CONFLICT, 0x0C011007, "timesync --ptp: --show with --set")                                \
  X(TIMESYNC_CMD_STATUS_PTP_NO_OPERATION, 0x0C011008, "timesync --ptp: neither --show nor --set")                     \
  X(TIMESYNC_CMD_STATUS_FUNCTION_ID_RANGE, 0x0C011009, "timesync --ptp --set: PF or VF above 0xFFFF")                 \
  X(TIMESYNC_CMD_STATUS_PTP_COMBINATION, 0x0C01100A, "timesync --ptp --set: secondary VF without a PF")               \
  X(TIMESYNC_CMD_STATUS_SYNCE_CONFLICT, 0x0C01100B, "timesync --synce: --show with --set")                            \
  X(TIMESYNC_CMD_STATUS_INVALID_PIN, 0x0C01100C, "timesync --tsio: pin above 3")                                      \
  X(TIMESYNC_CMD_STATUS_PIN_MISSING, 0x0C01100D, "timesync --tsio: no pin")                                           \
  X(TIMESYNC_CMD_STATUS_USAGE_MISSING, 0x0C01100E, "timesync --tsio: no usage word")                                  \
  X(TIMESYNC_CMD_STATUS_STATE_MISSING, 0x0C01100F, "timesync --tsio: no state")                                       \
  X(TIMESYNC_CMD_STATUS_INVALID_USAGE, 0x0C011010, "timesync --tsio: usage word not known")                           \
  X(TIMESYNC_CMD_STATUS_SYNCE_CAPS_FAILED, 0x0C011011, "timesync --synce --show: capabilities unreadable")            \
  X(TIMESYNC_CMD_STATUS_SYNCE_SET_FAILED, 0x0C011012, "timesync --synce --set")                                       \
  X(TIMESYNC_CMD_STATUS_DUTY_CYCLE_FAILED, 0x0C011013, "timesync -d")                                                 \
  X(TIMESYNC_CMD_STATUS_DLL_UNSUPPORTED, 0x0C011014, "timesync --dll before chip generation 5")                       \
  X(TIMESYNC_CMD_STATUS_DLL_FAILED, 0x0C011015, "timesync --dll")                                                     \
  X(TIMESYNC_CMD_STATUS_PTP_QUERY_FAILED, 0x0C011016, "timesync --ptp --show")                                        \
  X(TIMESYNC_CMD_STATUS_PTP_SET_UNSUPPORTED, 0x0C011017, "timesync --ptp --set: no PTP extended parameters")          \
  X(TIMESYNC_CMD_STATUS_PTP_SET_FAILED, 0x0C011018, "timesync --ptp --set")                                           \
  X(TIMESYNC_CMD_STATUS_TSIO_QUERY_FAILED, 0x0C011019, "timesync --tsio")                                             \
  X(TIMESYNC_CMD_STATUS_TSIO_SET_FAILED, 0x0C01101A, "timesync --tsio -t")                                            \
  X(TIMESYNC_CMD_STATUS_PTP_UNSUPPORTED_HW, 0x0C01101B, "timesync --ptp --show: no PTP extended parameters")          \
  X(TIMESYNC_CMD_STATUS_PTP_UNSUPPORTED_FW, 0x0C01101C, "timesync --ptp --show: the firmware answers 0xFFFF")         \
  X(TIMESYNC_CMD_STATUS_INVALID_PROFILE, 0x0C01101D, "timesync --synce --set: profile other than 25MHz")              \
  X(TIMESYNC_CMD_STATUS_SYNCE_QUERY_SET_FAILED, 0x0C01101F, "timesync --synce --set: configuration unreadable")       \
  X(TIMESYNC_CMD_STATUS_INVALID_PRIMARY_CLOCK, 0x0C011020, "timesync --synce --set -c")                               \
  X(TIMESYNC_CMD_STATUS_INVALID_SECONDARY_CLOCK, 0x0C011021, "timesync --synce --set -C")                             \
  X(TIMESYNC_CMD_STATUS_PRIMARY_CLOCK_NO_PROFILE, 0x0C011022, "timesync --synce --set -c without a profile")          \
  X(TIMESYNC_CMD_STATUS_SECONDARY_CLOCK_NO_PROFILE, 0x0C011023, "timesync --synce --set -C without a profile")        \
  X(TIMESYNC_CMD_STATUS_SYNCE_UNSUPPORTED, 0x0C011024, "timesync --synce --show: no SyncE")                           \
  X(TIMESYNC_CMD_STATUS_SYNCE_QUERY_FAILED, 0x0C011025, "timesync --synce --show")                                    \
  X(TIMESYNC_CMD_STATUS_SYNCE_PIN_UNSUPPORTED, 0x0C011026, "timesync --tsio: SyncE usage without SyncE")              \
  X(TIMESYNC_CMD_STATUS_SYNCE_PIN_INVALID, 0x0C011027, "timesync --tsio: SyncE usage on pin 0 or 1")                  \
  X(TIMESYNC_CMD_STATUS_SRIOV_NOT_CONFIGURED, 0x0C011028, "timesync --ptp --set: a VF without VFs")                   \
  X(TIMESYNC_CMD_STATUS_PF_RANGE, 0x0C011029, "timesync --ptp --set: PF beyond the adapter's PFs")                    \
  X(TIMESYNC_CMD_STATUS_VF_RANGE, 0x0C01102A, "timesync --ptp --set: VF without a PF or beyond the PF's VFs")         \
  X(TAMSEL_STATUS_NIC_STATS_NOT_SUPPORTED, 0x0B003015, "statistics block not offered by the port or function")   \
  X(TAMSEL_STATUS_NO_DEBUG_TRACE, 0x0B003400, "the driver holds no firmware debug trace")                         \
  X(TAMSEL_STATUS_FW_STATUS_UNREADABLE, 0x0B00E540, "the firmware status register could not be read")            \
  X(SHOW_CMD_STATUS_RECOMMENDATIONS_NOT_SUPPORTED, 0x0C012007, "show --recommendations on this device")          \
  X(SHOW_CMD_STATUS_ADAPTER_UNSUPPORTED, 0x0C001001, "show -r on a controller not operational of this family")  \
  X(RESMGMT_CMD_STATUS_INVALID_SYNTAX, 0x0C017001, "resmgmt: not one of --pf, --all, --help; a set without a kind") \
  X(RESMGMT_CMD_STATUS_SET_WITHOUT_KIND, 0x0C017002, "resmgmt --set without a kind option")                      \
  X(RESMGMT_CMD_STATUS_NO_DEVICE, 0x0C017003, "resmgmt without a selected device")                               \
  X(RESMGMT_CMD_STATUS_BOARD_LOOKUP_FAILED, 0x0C017004, "resmgmt --all: the board is not known")                 \
  X(RESMGMT_CMD_STATUS_PF_COUNT_FAILED, 0x0C017005, "resmgmt: the adapter's PF count")                          \
  X(RESMGMT_CMD_STATUS_SHOW_FAILED, 0x0C017006, "resmgmt --show")                                                \
  X(RESMGMT_CMD_STATUS_SET_FAILED, 0x0C017008, "resmgmt --set of a bandwidth, ring count or strategy")          \
  X(RESMGMT_CMD_STATUS_PROFILE_SET_FAILED, 0x0C017009, "resmgmt --set --profile")                                \
  X(RESMGMT_CMD_STATUS_SHOW_OR_SET, 0x0C017014, "resmgmt: neither or both of --show and --set")                 \
  X(TAMSEL_STATUS_NOT_SUPPORTED, 0x00000005, "not supported on this hardware")                                  \
  X(TAMSEL_STATUS_RESMGMT_NO_ROCE_PF, 0x0B008900, "no RoCE-capable PF, or RoCE not enabled")                    \
  X(TAMSEL_STATUS_RESMGMT_ROCE_PF_COUNT, 0x0B008901, "fewer RoCE-capable PFs than values")                      \
  X(TAMSEL_STATUS_RESMGMT_MAXIMAL_OVER_100, 0x0B008902, "maximal strategy with maximum bandwidths above 100 %")  \
  X(TAMSEL_STATUS_RESMGMT_RESTORE_FAILED, 0x0B008903, "a failed set could not put every PF back")               \
  X(MSIX_CMD_STATUS_INVALID_PF_ID, 0x0C016001, "msix: firmware refusal 1")                                      \
  X(MSIX_CMD_STATUS_NO_VFS, 0x0C016002, "msix: firmware refusal 2")                                             \
  X(MSIX_CMD_STATUS_FIRST_ROW_ZERO, 0x0C016003, "msix: firmware refusal 3")                                     \
  X(MSIX_CMD_STATUS_FIRST_VF, 0x0C016004, "msix: firmware refusal 4")                                           \
  X(MSIX_CMD_STATUS_VF_RANGE, 0x0C016005, "msix: firmware refusal 5")                                           \
  X(MSIX_CMD_STATUS_NOT_MULTIPLE, 0x0C016006, "msix: firmware refusal 6")                                       \
  X(MSIX_CMD_STATUS_NOT_ASCENDING, 0x0C016007, "msix: firmware refusal 7")                                      \
  X(MSIX_CMD_STATUS_SMALL_VF_RANGE, 0x0C016008, "msix: firmware refusal 8")                                     \
  X(MSIX_CMD_STATUS_PCIE_CONFIG_SIZE, 0x0C016009, "msix: firmware refusal 9")                                   \
  X(MSIX_CMD_STATUS_SUM_ABOVE_MAX, 0x0C01600A, "msix: firmware refusal 10")                                     \
  X(MSIX_CMD_STATUS_REFUSED, 0x0C01600B, "msix: firmware refusal 11 or of a reason not known")                  \
  X(MSIX_CMD_STATUS_INVALID_SYNTAX, 0x0C01600D, "msix without --max_vectors")                                   \
  X(MSIX_CMD_STATUS_SET_WITH_ALL, 0x0C01600E, "msix --set --all")                                               \
  X(MSIX_CMD_STATUS_SHOW_OR_SET, 0x0C01600F, "msix: neither --show nor --set")                                  \
  X(MSIX_CMD_STATUS_SHOW_WITH_SET, 0x0C016010, "msix --show --set")                                             \
  X(MSIX_CMD_STATUS_SET_WITHOUT_PF, 0x0C016011, "msix --set without --pf")                                      \
  X(MSIX_CMD_STATUS_SHOW_TARGET, 0x0C016012, "msix --show without exactly one of --all and --pf")              \
  X(MSIX_CMD_STATUS_PF_NOT_ZERO, 0x0C016013, "msix --pf on a one-PF adapter")                                   \
  X(MSIX_CMD_STATUS_PF_RANGE, 0x0C016014, "msix --pf beyond the adapter's PFs")                                 \
  X(MSIX_CMD_STATUS_NO_MEMORY, 0x0C016015, "msix: table buffer")                                                \
  X(MSIX_CMD_STATUS_STRUCTURE_ID, 0x0C016016, "msix: the answer is not the vector table")                       \
  X(MSIX_CMD_STATUS_PF_NOT_FOUND, 0x0C016017, "msix: no table for the PF")                                      \
  X(MSIX_CMD_STATUS_QUERY_FAILED, 0x0C016018, "msix: the table query failed")                                   \
  X(MSIX_CMD_STATUS_EDIT_FAILED, 0x0C016019, "msix --set: a prompt failed")                                     \
  X(MH_CMD_STATUS_QUERY_FAILED, 0x0C00D041, "mh --show")                                                        \
  X(MH_CMD_STATUS_INVALID_SYNTAX, 0x0C00D042, "mh without --pf_alloc, --show or --set")                        \
  X(MH_CMD_STATUS_SHOW_WITH_SET, 0x0C00D043, "mh --show --set")                                                 \
  X(MH_CMD_STATUS_SET_WITHOUT_ENDPOINTS, 0x0C00D045, "mh --set without the four endpoints")                    \
  X(MH_CMD_STATUS_SHOW_WITH_ENDPOINTS, 0x0C00D046, "mh --show with an endpoint")                                \
  X(MH_CMD_STATUS_NOT_MULTI_HOST, 0x0C00D047, "mh --set: the host cannot use multi-host allocation")           \
  X(MH_CMD_STATUS_PORT_MODE_FAILED, 0x0C00D048, "mh --set: the port mode is unreadable")                        \
  X(MH_CMD_STATUS_PORT_COUNT_FAILED, 0x0C00D049, "mh --set: no port count")                                     \
  X(MH_CMD_STATUS_TOO_MANY_PORTS, 0x0C00D04A, "mh --set on an adapter of 3 or more ports")                      \
  X(MH_CMD_STATUS_COUNT_RANGE, 0x0C00D04B, "mh --set: a PF count above 2")                                      \
  X(MH_CMD_STATUS_ENDPOINTS_ZERO, 0x0C00D04C, "mh --set: endpoint 0 or 2 without PFs")                          \
  X(MH_CMD_STATUS_ENDPOINT_PATTERN, 0x0C00D04D, "mh --set: not 2 or 4 endpoints with PFs")                      \
  X(MH_CMD_STATUS_SET_FAILED, 0x0C00D04E, "mh --set: a write or the flush failed")                              \
  A(TAMSEL_STATUS_RESMGMT_TOTAL_EXCEEDED, TAMSEL_STATUS_NIC_INVALID_LENGTH, "resmgmt: values above 100 % or the ring limit") \
  A(TAMSEL_STATUS_RESMGMT_NO_CHIP_FAMILY, TAMSEL_STATUS_UNKNOWN_DEVICE_TYPE, "resmgmt: no chip family for the ring limit") \
  X(QOS_CMD_STATUS_INVALID_SYNTAX, 0x0C00B001, "qos command")                                                         \
  X(QOS_CMD_STATUS_INTERFACE_NOT_FOUND, 0x0C00B002, "qos: the adapter's interface name is unknown")                   \
  X(QOS_CMD_STATUS_PACING_QUERY_FAILED, 0x0C00B012, "qos --timed_tx_pacing_rate_profile")                             \
  X(QOS_CMD_STATUS_PACING_UNSUPPORTED, 0x0C00B013, "qos --timed_tx_pacing_rate_profile on this hardware")             \
  X(QOS_CMD_STATUS_ETS_CONFIG_FAILED, 0x0C00B015, "qos --ets without --show")                                         \
  X(QOS_CMD_STATUS_GETQOS_FAILED, 0x0C00B016, "qos --ets --show")                                                     \
  X(QOS_CMD_STATUS_ETS_CONFIG_UNSUPPORTED, 0x0C00B018, "qos --ets without --show on this hardware")                   \
  X(QOS_CMD_STATUS_DSCP2PRIO_NOT_FOUND, 0x0C00B03C, "qos --dscp2prio: empty table")                                   \
  X(QOS_CMD_STATUS_DSCP2PRIO_FAILED, 0x0C00B03D, "qos --dscp2prio")                                                   \
  X(QOS_CMD_STATUS_INVALID_COSQ_STATE, 0x0C00B066, "qos --state above 255")                                           \
  X(QOS_CMD_STATUS_INVALID_COSQ_MODE, 0x0C00B067, "qos --mode above 255")                                             \
  X(QOS_CMD_STATUS_COSQ_VALUE_MISSING, 0x0C00B068, "qos --cosq --set without --state or --mode")                      \
  X(QOS_CMD_STATUS_INGRESS_QUERY_FAILED, 0x0C00B06D, "qos --ingress --cosq --show")                                   \
  X(QOS_CMD_STATUS_INGRESS_SET_FAILED, 0x0C00B06E, "qos --ingress --cosq --set")                                      \
  X(QOS_CMD_STATUS_INGRESS_QUERY_UNSUPPORTED, 0x0C00B06F, "qos --ingress --cosq --show: firmware without it")         \
  X(QOS_CMD_STATUS_INGRESS_PERSIST_FAILED, 0x0C00B070, "qos --ingress --cosq --set -p")                               \
  X(QOS_CMD_STATUS_EGRESS_QUERY_FAILED, 0x0C00B075, "qos --egress --cosq --show")                                     \
  X(QOS_CMD_STATUS_EGRESS_SET_FAILED, 0x0C00B076, "qos --egress --cosq --set")                                        \
  X(QOS_CMD_STATUS_EGRESS_QUERY_UNSUPPORTED, 0x0C00B077, "qos --egress --cosq --show: firmware without it")           \
  X(QOS_CMD_STATUS_EGRESS_PERSIST_FAILED, 0x0C00B078, "qos --egress --cosq --set -p")                                 \
  X(QOS_CMD_STATUS_TOO_MANY_TCS, 0x0C00B079, "qos --cosq --set: more TCs than the hardware has")                      \
  X(QOS_CMD_STATUS_TCS_INTERFACES_UP, 0x0C00B07A, "qos --cosq --set: firmware refusal (cmd_err 2)")                   \
  X(QOS_CMD_STATUS_TCS_BELOW_MINIMUM, 0x0C00B07B, "qos --cosq --set: firmware refusal (cmd_err 3)")                   \
  X(QOS_CMD_STATUS_TCS_ABOVE_MAXIMUM, 0x0C00B07C, "qos --cosq --set: firmware refusal (cmd_err 4)")                   \
  X(QOS_CMD_STATUS_TCS_NOT_CONTIGUOUS, 0x0C00B07D, "qos --cosq --set: firmware refusal (cmd_err 5)")                  \
  X(QOS_CMD_STATUS_TC_PRIORITY_MAPPED, 0x0C00B07E, "qos --cosq --set: firmware refusal (cmd_err 6)")                  \
  X(QOS_CMD_STATUS_TC_PFC_PRIORITY, 0x0C00B07F, "qos --cosq --set: firmware refusal (cmd_err 7)")                     \
  X(QOS_CMD_STATUS_LOSSLESS_LAYOUT, 0x0C00B080, "qos --cosq --set: firmware refusal (cmd_err 8)")                     \
  X(QOS_CMD_STATUS_TOO_MANY_LOSSLESS, 0x0C00B081, "qos --cosq --set: firmware refusal (cmd_err 9)")                   \
  X(TAMSEL_STATUS_QOS_QUEUE_CAPS_FAILED, 0x0B00330D, "queue capabilities unreadable, or 0 or above 8 queues")         \
  X(CCPARAMS_CMD_STATUS_INVALID_SYNTAX, 0x0C006010, "ccparams command")                                               \
  X(CCPARAMS_CMD_STATUS_SET_FAILED, 0x0C006011, "ccparams --set")                                                     \
  X(CCPARAMS_CMD_STATUS_DUMP_FAILED, 0x0C006012, "ccparams --dump")                                                   \
  X(CCPARAMS_CMD_STATUS_NO_PARAMETERS, 0x0C006013, "ccparams --set: a file with comments only")                       \
  X(CCPARAMS_CMD_STATUS_DYNCC_FAILED, 0x0C006014, "ccparams --dyncc")                                                 \
  X(CCPARAMS_CMD_STATUS_DYNCC_BAD_CFG_FILE, 0x0C006015, "ccparams --dyncc: configuration table file")                 \
  X(CCPARAMS_CMD_STATUS_DYNCC_CFG_READ_FAILED, 0x0C006016, "ccparams --dyncc: configuration table unreadable")        \
  X(CCPARAMS_CMD_STATUS_DYNCC_BAD_ARG_FILE, 0x0C006017, "ccparams --dyncc: argument file")                            \
  X(CCPARAMS_CMD_STATUS_DYNCC_ARG_READ_FAILED, 0x0C006018, "ccparams --dyncc: argument file unreadable")              \
  X(CCPARAMS_CMD_STATUS_OPEN_FAILED, 0x0C006019, "ccparams --set: the file cannot be opened")                         \
  X(CCPARAMS_CMD_STATUS_BAD_FILE, 0x0C00601A, "ccparams --set: empty or unreadable length")                           \
  X(CCPARAMS_CMD_STATUS_READ_FAILED, 0x0C00601B, "ccparams --set: nothing read")                                      \
  X(CCPARAMS_CMD_STATUS_DYNCC_CFG_DATA_WRONG, 0x0C00601C, "ccparams --dyncc: firmware refused the tables")            \
  X(CCPARAMS_CMD_STATUS_DYNCC_ARG_DATA_WRONG, 0x0C00601D, "ccparams --dyncc: firmware refused the arguments")         \
  X(CCPARAMS_CMD_STATUS_LINES_FAILED, 0x0C00601E, "ccparams --set: some lines were not applied")                      \
  A(TAMSEL_STATUS_QOS_TOO_MANY_TCS, TAMSEL_STATUS_MBX_CTRL_UNREADABLE, "CoSQ state beyond the configurable queues")   \
  A(TAMSEL_STATUS_LIST_EMPTY, TAMSEL_STATUS_FAILED, "TamselGetDeviceCount on an empty list")                        \
  A(TAMSEL_STATUS_NO_DEVICE_LIST, TAMSEL_STATUS_NOT_INITIALIZED, "the library holds no device list")                \
  A(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, TAMSEL_STATUS_NIC_NVM_WRITE_FAILED, "the VPD item write failed")            \
  A(NVM_NO_DIR_ENTRIES, TAMSEL_STATUS_NO_DIR_ENTRIES, "niciGetDir: the directory is empty")                         \
  A(ZCL_DISCOVERY_ACCESS_DENIED, TAMSEL_STATUS_DISCOVERY_ACCESS_DENIED, "passed through to the exit code")

#define VELMAR_DECLARE_STATUS(name, value, what) constexpr uint32_t name = value;
VELMAR_STATUS_TABLE(VELMAR_DECLARE_STATUS, VELMAR_DECLARE_STATUS)
#undef VELMAR_DECLARE_STATUS

struct VelmarStatusRow {
  const char* Name;  // the constant's name
  uint32_t Value;
  bool Alias;        // another name of a status listed before it
  const char* What;
};

#define VELMAR_STATUS_ROW(name, value, what) {#name, value, false, what},
#define VELMAR_STATUS_ALIAS_ROW(name, value, what) {#name, value, true, what},
inline constexpr VelmarStatusRow VELMAR_STATUSES[] = {VELMAR_STATUS_TABLE(VELMAR_STATUS_ROW, VELMAR_STATUS_ALIAS_ROW)};
#undef VELMAR_STATUS_ROW
#undef VELMAR_STATUS_ALIAS_ROW

// The first name of a status whose name starts with prefix ("" for any), or nullptr. A value
// repeats only across kinds: the transport status 1 is not the library's 1.
inline const char* VelmarStatusName(uint32_t value, const char* prefix = "") {
  const size_t n = std::strlen(prefix);
  for (const auto& row : VELMAR_STATUSES)
    if (!row.Alias && row.Value == value && std::strncmp(row.Name, prefix, n) == 0) return row.Name;
  return nullptr;
}
