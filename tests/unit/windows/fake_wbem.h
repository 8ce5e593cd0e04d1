#pragma once
// An in-process stand-in for the driver's WMI namespace: IWbemServices and IWbemClassObject
// objects that hold the driver's class schema (typed method signatures and properties) and
// forward every call to a DriverManagement, typically the simulated driver. It is as strict as
// the real namespace about what crosses it: values must have the VARIANT type WMI uses for the
// parameter's CIM type, object paths must be well-formed and escaped, an ExecMethod on a class
// that was never looked up counts as a fault, and a refused input comes back as
// WBEM_E_INVALID_PARAMETER with the parameter's name in the extended status.
#include "tamsel_lib/platform/windows/win_common.h"

#include <wbemidl.h>

#include <string>
#include <vector>

#include "tamsel_lib/platform/driver.h"

namespace fakewbem {

struct Property {
  std::wstring Name;
  CIMTYPE Type = CIM_UINT32;
};
struct Method {
  std::wstring Name;
  std::vector<Property> In, Out;
};
struct Class {
  std::wstring Name;
  std::vector<Method> Methods;
  std::vector<Property> Properties;  // of an instance (classes read as properties)
};

// The driver's classes with the parameter types the fake enforces.
std::vector<Class> DriverSchema();

struct Counters {
  int ClassLookups = 0;
  int ExecMethods = 0;
  int ExecOnUnknownClass = 0;  // must stay 0: the real namespace may crash on it
  int BadPaths = 0;
  int BadVariants = 0;         // a Put with a VARIANT type WMI would not accept
  std::vector<std::string> Instances;  // unescaped instance names of the calls, in order
};

// The namespace. Created with one reference; `target` must outlive it.
IWbemServices* NewServices(DriverManagement& target, std::vector<Class> schema, Counters& counters);

}  // namespace fakewbem
