// Code-to-text tables shared by the module decoders (identifier, connector, encoding, extended
// compliance and transmitter technology codes).
#include "tamsel_lib/hal/nic/module/module_fields.h"

namespace {

// Rows are matched by their code, not by position: 0x1A, 0x1C and 0x1D are not listed, so those
// codes show as "reserved or unknown". Listing a code here only gives it a name; whether such a
// module can be decoded is settled separately in ModuleKindOf.
constexpr ModuleCodeText kIdentifiers[] = {
    {0x00, "no module present, unknown, or unspecified"},
    {0x01, "GBIC"},
    {0x02, "module soldered to motherboard"},
    {0x03, "SFP or SFP+ or SFP28"},
    {0x04, "300 pin XBI"},
    {0x05, "XENPAK"},
    {0x06, "XFP"},
    {0x07, "XFF"},
    {0x08, "XFP-E"},
    {0x09, "XPAK"},
    {0x0A, "X2"},
    {0x0B, "DWDM-SFP"},
    {0x0C, "QSFP"},
    {0x0D, "QSFP+ or later"},
    {0x0E, "CXP or later"},
    {0x0F, "Shielded Mini Multilane HD 4X"},
    {0x10, "Shielded Mini Multilane HD 8X"},
    {0x11, "QSFP28 or later"},
    {0x12, "CXP2 (aka CXP28) or later"},
    {0x13, "CDFP (Style 1/Style 2)"},
    {0x14, "Shielded Mini Multilane HD 4X Fanout Cable"},
    {0x15, "Shielded Mini Multilane HD 8X Fanout Cable"},
    {0x16, "CDFP (Style 3)"},
    {0x17, "microQSFP"},
    {0x18, "QSFP-DD Double Density 8X Pluggable Transceiver (INF-8628)"},
    {0x19, "OSFP 8X Pluggable Transceiver"},
    {0x1B, "DSFP Dual Small Form Factor Pluggable Transceiver"},
    {0x1E, "QSFP+ or later with Common Management Interface Specification (CMIS)"},
    {0x1F, "SFP-DD Double Density 2X Pluggable Transceiver with Common Management Interface Specification (CMIS)"},
    {0x20, "SFP+ and later with Common Management Interface Specification (CMIS)"},
};

// The codes jump from 0x0D to 0x20, so position and code part ways there: 0x20 is the fifteenth
// row. Use ModuleCodeLookup and never index the array by code. A code in the gap, such as 0x10, is
// rendered as "0x10 (reserved or unknown)".
constexpr ModuleCodeText kConnectors[] = {
    {0x00, "unknown or unspecified"},
    {0x01, "SC"},
    {0x02, "Fibre Channel Style 1 copper"},
    {0x03, "Fibre Channel Style 2 copper"},
    {0x04, "BNC/TNC"},
    {0x05, "Fibre Channel coaxial headers"},
    {0x06, "FibreJack"},
    {0x07, "LC"},
    {0x08, "MT-RJ"},
    {0x09, "MU"},
    {0x0A, "SG"},
    {0x0B, "Optical pigtail"},
    {0x0C, "MPO Parallel Optic"},
    {0x0D, "MPO Parallel Optic - 2x16"},
    {0x20, "HSSDC II"},
    {0x21, "Copper pigtail"},
    {0x22, "RJ45"},
    {0x23, "No separable connector"},
    {0x24, "MXC 2x16"},
    {0x25, "CS optical connector"},
    {0x26, "SN optical connector"},
    {0x27, "MPO 2x12"},
    {0x28, "MPO 1x16"},
};

// The two families number some encodings differently.
constexpr ModuleCodeText kEncodingsSff8472[] = {
    {0x00, "unspecified"}, {0x01, "8B/10B"}, {0x02, "4B/5B"},   {0x03, "NRZ"},  {0x04, "Manchester"},
    {0x05, "SONET Scrambled"}, {0x06, "64B/66B"}, {0x07, "256B/257B (transcoded FEC-enabled data)"}, {0x08, "PAM4"},
};

// Codes 0x04 to 0x06 are where this table departs from the SFF-8472 one: 0x06 is Manchester here
// but 64B/66B there, and 0x04 is SONET Scrambled here but Manchester there. A decoder that took
// the wrong table would show a plausible but false encoding, with no error to reveal it.
constexpr ModuleCodeText kEncodingsSff8636[] = {
    {0x00, "unspecified"}, {0x01, "8B/10B"},     {0x02, "4B/5B"}, {0x03, "NRZ"}, {0x04, "SONET Scrambled"},
    {0x05, "64B/66B"},     {0x06, "Manchester"}, {0x07, "256B/257B (transcoded FEC-enabled data)"}, {0x08, "PAM4"},
};

// There is no row for 0x00 because ModuleExtendedComplianceRow returns before the lookup for that
// code. Other gaps, such as 0x09 and 0x0A, do reach the lookup and come out as "Extended: reserved
// or unknown".
constexpr ModuleCodeText kExtendedCompliance[] = {
    {0x01, "100G AOC (Active Optical Cable) or 25GAUI C2M AOC"},
    {0x02, "100GBASE-SR4 or 25GBASE-SR"},
    {0x03, "100GBASE-LR4 or 25GBASE-LR"},
    {0x04, "100GBASE-ER4 or 25GBASE-ER"},
    {0x05, "100GBASE-SR10"},
    {0x06, "100G CWDM4"},
    {0x07, "100G PSM4 Parallel SMF"},
    {0x08, "100G ACC (Active Copper Cable) or 25GAUI C2M ACC"},
    {0x0B, "100GBASE-CR4, 25GBASE-CR CA-25G-L or 50GBASE-CR2 with RS FEC"},
    {0x0C, "25GBASE-CR CA-25G-S or 50GBASE-CR2 with BASE-R FEC"},
    {0x0D, "25GBASE-CR CA-25G-N or 50GBASE-CR2 with no FEC"},
    {0x10, "40GBASE-ER4"},
    {0x11, "4 x 10GBASE-SR"},
    {0x12, "40G PSM4 Parallel SMF"},
    {0x13, "G959.1 profile P1I1-2D1 (10709 MBd, 2km, 1310 nm SM)"},
    {0x14, "G959.1 profile P1S1-2D2 (10709 MBd, 40km, 1550 nm SM)"},
    {0x15, "G959.1 profile P1L1-2D2 (10709 MBd, 80km, 1550 nm SM)"},
    {0x16, "10GBASE-T with SFI electrical interface"},
    {0x17, "100G CLR4"},
    {0x18, "100G AOC or 25GAUI C2M AOC"},
    {0x19, "100G ACC or 25GAUI C2M ACC"},
    {0x1A, "100GE-DWDM2"},
    {0x1B, "100G 1550nm WDM (4 wavelengths)"},
    {0x1C, "10GBASE-T Short Reach (30 meters)"},
    {0x1D, "5GBASE-T"},
    {0x1E, "2.5GBASE-T"},
    {0x1F, "40G SWDM4"},
    {0x20, "100G SWDM4"},
    {0x21, "100G PAM4 BiDi"},
    {0x22, "4WDM-10 MSA"},
    {0x23, "4WDM-20 MSA"},
    {0x24, "4WDM-40 MSA"},
    {0x25, "100GBASE-DR"},
    {0x26, "100G-FR or 100GBASE-FR1"},
    {0x27, "100G-LR or 100GBASE-LR1"},
    {0x30, "Active Copper Cable with 50GAUI, 100GAUI-2 or 200GAUI-4 C2M"},
    {0x31, "Active Optical Cable with 50GAUI, 100GAUI-2 or 200GAUI-4 C2M"},
    {0x3F, "100GBASE-CR2"},
    {0x40, "50GBASE-CR, 100GBASE-CR2, or 200GBASE-CR4"},
    {0x41, "50GBASE-SR, 100GBASE-SR2, or 200GBASE-SR4"},
    {0x42, "50GBASE-FR or 200GBASE-DR4"},
    {0x43, "200GBASE-FR4"},
    {0x44, "200G 1550 nm PSM4"},
    {0x45, "50GBASE-LR"},
    {0x46, "200GBASE-LR4"},
    {0x50, "64GFC EA"},
    {0x51, "64GFC SW"},
    {0x52, "64GFC LW"},
    {0x53, "128GFC EA"},
    {0x54, "128GFC SW"},
    {0x55, "128GFC LW"},
};

// Keyed by a 4-bit value, and all sixteen values are listed, so a lookup with a nibble always
// finds a text. A code held in the high nibble has to be shifted down first: byte 0xA0 gives 0xA,
// "Copper cable, unequalized", while an unshifted 0xA0 would match no row.
constexpr ModuleCodeText kTransmitterTechnology[] = {
    {0x0, "850 nm VCSEL"},
    {0x1, "1310 nm VCSEL"},
    {0x2, "1550 nm VCSEL"},
    {0x3, "1310 nm FP"},
    {0x4, "1310 nm DFB"},
    {0x5, "1550 nm DFB"},
    {0x6, "1310 nm EML"},
    {0x7, "1550 nm EML"},
    {0x8, "Others"},
    {0x9, "1490 nm DFB"},
    {0xA, "Copper cable, unequalized"},
    {0xB, "Copper cable, passive equalized"},
    {0xC, "Copper cable, near and far end limiting active equalizers"},
    {0xD, "Copper cable, far end limiting active equalizers"},
    {0xE, "Copper cable, near end limiting active equalizers"},
    {0xF, "Copper cable, linear active equalizers"},
};

}  // namespace

// The spans are what other sources see; the arrays stay private to this one. Each span takes its
// length from its array, so a new row needs no other change. The extern declarations in the
// included header give these const objects external linkage, which they would not have by default.
const std::span<const ModuleCodeText> kModuleIdentifiers{kIdentifiers};
const std::span<const ModuleCodeText> kModuleConnectors{kConnectors};
// The two encoding tables have the same type, so the compiler cannot catch one being passed in
// place of the other.
const std::span<const ModuleCodeText> kModuleEncodingsSff8472{kEncodingsSff8472};
const std::span<const ModuleCodeText> kModuleEncodingsSff8636{kEncodingsSff8636};
const std::span<const ModuleCodeText> kModuleExtendedCompliance{kExtendedCompliance};
// The arrays have static storage duration, so the spans and the text pointers found through them
// stay valid for the whole run and need no copying.
const std::span<const ModuleCodeText> kModuleTransmitterTechnology{kTransmitterTechnology};
