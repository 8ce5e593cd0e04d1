#!/usr/bin/env python3
"""Checks the NVM option catalogue data file and writes it out as the C++ constant tables of
tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h, and, when OUTPUT_H is given, as a header of named
option numbers with their widths (NVM_OPT_MF_MODE, NVM_OPT_MF_MODE_BITS, ...) for code that asks
for one option by itself.

Usage: gen_nvm_options.py DATA_FILE OUTPUT_CPP [OUTPUT_H]

Any fault in the data stops the build with "FILE:LINE: message"; nothing is written then.
The data file format is described at the top of the data file itself.
"""
import os
import re
import sys

DIRS = {"sharedCfg": 40, "portCfg": 41, "funcCfg": 42, "HcapiRmCfg": 76, "SecurityCfg": 77}
FLAGS = {"public": 0x01, "internal": 0x02, "rw": 0x08, "ro": 0x10, "withdrawn": 0x20}
KINDS = {"plain": 0, "list": 1, "bits": 2}
ACTIVATIONS = {"none": 0, "hotreset": 1, "reboot": 2, "coldboot": 3}
CHIP_BITS = (0x01, 0x02, 0x04, 0x08, 0x10)
ALL_CHIPS = 0x1F
MAX_BITS = 512 * 8  # the option value buffer is 512 bytes
NAME_MAX = 63
VALUE_NAME_MAX = 77
DESCRIPTION_MAX = 799
DEPENDENCY_SLOTS = 10
NAME_RE = re.compile(r"^[A-Za-z0-9_#]+$")


class DataError(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line


def number(text, line, what):
    try:
        return int(text, 0)
    except ValueError:
        raise DataError(line, f"{what}: '{text}' is not a number")


def parse_value_line(text, line):
    parts = [p.strip() for p in text.split("|")]
    if len(parts) < 2 or not parts[1]:
        raise DataError(line, "a value line is 'VALUE | NAME [| chips=MASK] [| hidden]'")
    value = number(parts[0], line, "value")
    if value == -1:
        raise DataError(line, "value -1 ends a table in the program and cannot be listed")
    if not -(2**31) <= value < 2**31:
        raise DataError(line, f"value {value} does not fit 32 bits")
    name = parts[1]
    if len(name.encode()) > VALUE_NAME_MAX:
        raise DataError(line, f"value name '{name}' is longer than {VALUE_NAME_MAX} bytes")
    chips, shown = ALL_CHIPS, 1
    for extra in parts[2:]:
        if extra == "hidden":
            shown = 0
        elif extra.startswith("chips="):
            chips = number(extra[6:], line, "chips")
            if chips == 0 or chips & ~ALL_CHIPS:
                raise DataError(line, f"value chip mask {chips:#x} is not within {ALL_CHIPS:#x}")
        else:
            raise DataError(line, f"unknown value attribute '{extra}'")
    return {"value": value, "name": name, "chips": chips, "shown": shown, "line": line}


def parse_numbers(text, line, what):
    if text in ("", "-"):
        return []
    numbers = [number(t, line, what) for t in text.split(",")]
    if len(numbers) > DEPENDENCY_SLOTS:
        raise DataError(line, f"'{what}' lists {len(numbers)} options; there are {DEPENDENCY_SLOTS} slots")
    return numbers


def parse_row(text, line):
    parts = text.split("|", 2)
    if len(parts) != 3:
        raise DataError(line, "a row is 'NUMBER NAME | ATTRIBUTES | DESCRIPTION'")
    head = parts[0].split()
    if len(head) != 2:
        raise DataError(line, "a row starts with its number and its name")
    option = number(head[0], line, "option number")
    name = head[1]
    row = {"option": option, "name": name, "line": line, "elem": 0, "kind": "plain", "values": None,
           "min": 0, "max": 0, "by": [], "on": [], "rel": []}
    if not 1 <= option <= 1470:
        raise DataError(line, f"option number {option} is outside 1 to 1470")
    if not NAME_RE.match(name) or len(name) > NAME_MAX:
        raise DataError(line, f"option name '{name}' must be at most {NAME_MAX} of A-Z a-z 0-9 _ #")
    seen = set()
    for attr in parts[1].split():
        if "=" not in attr:
            raise DataError(line, f"attribute '{attr}' is not KEY=VALUE")
        key, value = attr.split("=", 1)
        if key in seen:
            raise DataError(line, f"attribute '{key}' given twice")
        seen.add(key)
        if key == "dir":
            if value not in DIRS:
                raise DataError(line, f"unknown directory '{value}' (one of {', '.join(DIRS)})")
            row["dir"] = DIRS[value]
        elif key == "bits":
            row["bits"] = number(value, line, "bits")
        elif key == "elem":
            row["elem"] = number(value, line, "elem")
        elif key == "flags":
            flags = 0
            for f in value.split(","):
                if f not in FLAGS:
                    raise DataError(line, f"unknown flag '{f}' (one of {', '.join(FLAGS)})")
                flags |= FLAGS[f]
            row["flags"] = flags
        elif key == "kind":
            if value not in KINDS:
                raise DataError(line, f"unknown kind '{value}' (one of {', '.join(KINDS)})")
            row["kind"] = value
        elif key == "values":
            row["values"] = value
        elif key == "range":
            m = re.match(r"^(\w+)\.\.(\w+)$", value)
            if not m:
                raise DataError(line, f"range '{value}' is not MIN..MAX")
            row["min"] = number(m.group(1), line, "range")
            row["max"] = number(m.group(2), line, "range")
        elif key == "chips":
            row["chips"] = number(value, line, "chips")
        elif key == "act":
            if value not in ACTIVATIONS:
                raise DataError(line, f"unknown activation '{value}' (one of {', '.join(ACTIVATIONS)})")
            row["act"] = ACTIVATIONS[value]
        elif key in ("by", "on", "rel"):
            row[key] = parse_numbers(value, line, key)
        elif key == "cc":
            if not re.match(r"^[a-z0-9_]+$", value) or len(value) > NAME_MAX:
                raise DataError(line, f"congestion control name '{value}' must be at most {NAME_MAX} of a-z 0-9 _")
            row["cc"] = value
        else:
            raise DataError(line, f"unknown attribute '{key}'")
    for key in ("dir", "bits", "flags", "chips", "act"):
        if key not in row:
            raise DataError(line, f"option {option} {name}: attribute '{key}' is missing")
    description = parts[2].strip().replace("\\n", "\n")
    if not description:
        raise DataError(line, f"option {option} {name}: the description is empty")
    if len(description.encode()) > DESCRIPTION_MAX:
        raise DataError(line, f"option {option} {name}: the description has {len(description.encode())} bytes, "
                              f"at most {DESCRIPTION_MAX} fit")
    row["description"] = description
    return row


def check_row(row, tables):
    line, what = row["line"], f"option {row['option']} {row['name']}"
    bits, elem = row["bits"], row["elem"]
    if not 1 <= bits <= MAX_BITS:
        raise DataError(line, f"{what}: width {bits} bits is outside 1 to {MAX_BITS}")
    if elem < 0 or elem > 255:
        raise DataError(line, f"{what}: element width {elem} does not fit one byte")
    if elem and (bits % elem != 0 or elem == bits):
        raise DataError(line, f"{what}: element width {elem} does not divide the width {bits} into several elements")
    flags = row["flags"]
    if bool(flags & 0x01) == bool(flags & 0x02):
        raise DataError(line, f"{what}: a row is either public or internal")
    if bool(flags & 0x08) == bool(flags & 0x10):
        raise DataError(line, f"{what}: a row is either rw or ro")
    chips = row["chips"]
    if chips == 0 or chips & ~ALL_CHIPS:
        raise DataError(line, f"{what}: chip mask {chips:#x} is not within {ALL_CHIPS:#x}")
    lo, hi = row["min"], row["max"]
    if lo > hi:
        raise DataError(line, f"{what}: minimum {lo} is above maximum {hi}")
    field = elem if elem else bits
    if field < 32 and hi >= (1 << field):
        raise DataError(line, f"{what}: maximum {hi} does not fit {field} bits")
    if hi >= 1 << 32:
        raise DataError(line, f"{what}: maximum {hi} does not fit 32 bits")
    if row["kind"] != "plain" and row["values"] is None:
        raise DataError(line, f"{what}: kind {row['kind']} needs a value table")
    if row["values"] is not None:
        table = tables.get(row["values"])
        if table is None:
            raise DataError(line, f"{what}: value table '{row['values']}' is not declared")
        table["used"] = True
        for v in table["values"]:
            # A value offered only to other chips may be wider than this row (one table can serve
            # rows of several widths).
            if row["kind"] != "plain" and v["chips"] & chips and field < 32 and not 0 <= v["value"] < (1 << field):
                raise DataError(line, f"{what}: value {v['value']} of table '{row['values']}' does not fit "
                                      f"{field} bits")


def check_catalogue(rows, tables):
    for row in rows:
        check_row(row, tables)
    numbers = {row["option"] for row in rows}
    for bit in CHIP_BITS:
        names, nums = {}, {}
        for row in rows:
            if not row["chips"] & bit:
                continue
            key = row["name"].lower()
            other = names.get(key)
            if other is not None and other["option"] != row["option"]:
                raise DataError(row["line"], f"option {row['option']} {row['name']}: name also used by option "
                                             f"{other['option']} (line {other['line']}) for chip bit {bit:#04x}")
            names[key] = row
            other = nums.get(row["option"])
            if other is not None:
                raise DataError(row["line"], f"option {row['option']} {row['name']}: a second row for chip bit "
                                             f"{bit:#04x} (first at line {other['line']})")
            nums[row["option"]] = row
    by_number = {}
    for row in rows:
        by_number.setdefault(row["option"], row)
        first = by_number[row["option"]]
        if first["name"] != row["name"]:
            raise DataError(row["line"], f"option {row['option']} is named '{first['name']}' at line "
                                         f"{first['line']} and '{row['name']}' here")
        for key, label in (("by", "Depended By"), ("on", "Depended On"), ("rel", "Related")):
            for n in row[key]:
                if n not in numbers:
                    raise DataError(row["line"], f"option {row['option']} {row['name']}: {label} names option "
                                                 f"{n}, which has no row")
    cc_names = {}
    for row in rows:
        name = row.get("cc")
        if name is None:
            continue
        if row["elem"] or row["dir"] != DIRS["portCfg"]:
            raise DataError(row["line"], f"option {row['option']} {row['name']}: a congestion control parameter is a "
                                         f"scalar port option")
        other = cc_names.get(name)
        if other is not None and other["option"] != row["option"]:
            raise DataError(row["line"], f"congestion control name '{name}' is also used by option {other['option']} "
                                         f"(line {other['line']})")
        cc_names[name] = row
    for name, table in tables.items():
        if not table.get("used"):
            raise DataError(table["line"], f"value table '{name}' is not used by any row")


def parse(path):
    rows, tables, port_modes = [], {}, []
    section, table = None, None
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            text = raw.rstrip("\n")
            stripped = text.strip()
            if not stripped or stripped.startswith("#"):
                continue
            if stripped.startswith("@values "):
                name = stripped[8:].strip()
                if not NAME_RE.match(name):
                    raise DataError(line_no, f"table name '{name}' must be of A-Z a-z 0-9 _")
                if name in tables:
                    raise DataError(line_no, f"value table '{name}' is declared twice "
                                             f"(first at line {tables[name]['line']})")
                table = {"name": name, "values": [], "line": line_no}
                tables[name] = table
                section = "values"
            elif stripped == "@portmodes":
                section, table = "portmodes", None
            elif stripped == "@rows":
                section, table = "rows", None
            elif section == "values":
                v = parse_value_line(stripped, line_no)
                if any(o["value"] == v["value"] and o["chips"] & v["chips"] for o in table["values"]):
                    raise DataError(line_no, f"value {v['value']} is listed twice in table '{table['name']}'")
                table["values"].append(v)
            elif section == "portmodes":
                parts = [p.strip() for p in stripped.split("|")]
                if len(parts) != 2:
                    raise DataError(line_no, "a port mode line is 'VALUE | NAME'")
                port_modes.append((number(parts[0], line_no, "port mode"), parts[1]))
            elif section == "rows":
                rows.append(parse_row(stripped, line_no))
            else:
                raise DataError(line_no, "text outside a section (@values NAME, @portmodes, @rows)")
    for t in tables.values():
        if not t["values"]:
            raise DataError(t["line"], f"value table '{t['name']}' is empty")
    check_catalogue(rows, tables)
    return rows, tables, port_modes


def c_string(text):
    out = ['"']
    for ch in text.encode("utf-8"):
        c = chr(ch)
        if c == '"' or c == "\\":
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif 32 <= ch < 127:
            out.append(c)
        else:
            out.append(f'\\{ch:03o}')
    out.append('"')
    return "".join(out)


def slots(numbers):
    return "{" + ", ".join(str(n) for n in numbers + [0] * (DEPENDENCY_SLOTS - len(numbers))) + "}"


def emit(rows, tables, port_modes, source):
    order = list(tables)
    index = {name: i for i, name in enumerate(order)}
    out = [f"// Generated from {os.path.basename(source)} by gen_nvm_options.py at build time; edit the data file.",
           '#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"', "", "namespace {"]
    for name in order:
        values = tables[name]["values"]
        out.append(f"constexpr NvmOptionValue kValues_{name}[] = {{")
        for v in values:
            out.append(f"    {{{v['value']}, {c_string(v['name'])}, {v['chips']:#04x}, {v['shown']}}},")
        out.append("};")
    out.append("}  // namespace")
    out.append("")
    out.append("const NvmOptionValueTable gNvmOptionValueTables[] = {")
    for name in order:
        out.append(f"    {{{c_string(name)}, kValues_{name}, {len(tables[name]['values'])}}},")
    out.append("};")
    out.append(f"const size_t gNvmOptionValueTableCount = {len(order)};")
    out.append("")
    out.append("const NvmOptionRow gNvmOptionRows[] = {")
    for r in rows:
        values = f"&gNvmOptionValueTables[{index[r['values']]}]" if r["values"] else "nullptr"
        out.append(f"    {{{r['dir']}, {r['bits']}, {r['option']}, {r['elem']}, {r['flags']:#04x}, {values}, "
                   f"{KINDS[r['kind']]}, {r['min']}u, {r['max']}u, {r['chips']:#04x}, {c_string(r['name'])}, "
                   f"{r['act']}, {slots(r['by'])}, {slots(r['on'])}, {slots(r['rel'])},")
        out.append(f"     {c_string(r['description'])}}},")
    out.append("};")
    out.append(f"const size_t gNvmOptionRowCount = {len(rows)};")
    out.append("")
    out.append("const NvmCcParamRow gNvmCcParamRows[] = {")
    for i, r in enumerate(rows):
        if r.get("cc"):
            out.append(f"    {{{c_string(r['cc'])}, &gNvmOptionRows[{i}]}},")
    out.append("};")
    out.append(f"const size_t gNvmCcParamRowCount = {sum(1 for r in rows if r.get('cc'))};")
    out.append("")
    out.append("const NvmPortModeName gNvmNetPortModes[] = {")
    for value, name in port_modes:
        out.append(f"    {{{value}, {c_string(name)}}},")
    out.append("};")
    out.append(f"const size_t gNvmNetPortModeCount = {len(port_modes)};")
    return "\n".join(out) + "\n"


def constant_name(name):
    return "NVM_OPT_" + name.upper().replace("#", "N")


def emit_ids(rows, source):
    """The named option numbers; _BITS (and _ELEM_BITS for arrays) where every row of the number
    has the same width, since a width that differs by chip is only known from the device's row."""
    by_number = {}
    for row in rows:
        by_number.setdefault(row["option"], []).append(row)
    out = [f"// Generated from {os.path.basename(source)} by gen_nvm_options.py at build time; edit the data file.",
           "// Option numbers by catalogue name; NAME_BITS is the width of the value and NAME_ELEM_BITS that",
           "// of one element, where every row of the number has the same width.",
           "#pragma once", "#include <cstdint>", ""]
    seen = {}
    for option in sorted(by_number):
        group = by_number[option]
        first = group[0]
        names = [(constant_name(first["name"]), "uint16_t", option)]
        if all(r["bits"] == first["bits"] and r["elem"] == first["elem"] for r in group):
            names.append((constant_name(first["name"]) + "_BITS", "uint16_t", first["bits"]))
            if first["elem"]:
                names.append((constant_name(first["name"]) + "_ELEM_BITS", "uint16_t", first["elem"]))
        for name, kind, value in names:
            other = seen.get(name)
            if other is not None:
                raise DataError(first["line"], f"option {option} {first['name']}: constant {name} is also made "
                                               f"for option {other['option']} (line {other['line']})")
            seen[name] = first
            out.append(f"constexpr {kind} {name} = {value};")
    return "\n".join(out) + "\n"


def write(target, text):
    temp = target + ".tmp"
    with open(temp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temp, target)


def main(argv):
    if len(argv) not in (3, 4):
        print("usage: gen_nvm_options.py DATA_FILE OUTPUT_CPP [OUTPUT_H]", file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    try:
        rows, tables, port_modes = parse(source)
        ids = emit_ids(rows, source) if len(argv) == 4 else None
    except DataError as e:
        print(f"{source}:{e.line}: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"{source}: {e.strerror}", file=sys.stderr)
        return 1
    write(target, emit(rows, tables, port_modes, source))
    if ids is not None:
        write(argv[3], ids)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
