#pragma once
// The plug-in as a host program sees it: a table of its fourteen exports, each typed by the
// declaration of the export itself, so a table and the DLL cannot disagree on a signature. On
// Windows the table is filled from toran_01_razid.dll by name (host/win32/plugin_library.h); an
// export the DLL lacks stays null, and a host leaves out what needs it instead of calling it.
#include "host_interface/exports.h"

namespace toran::host {

// The exports by name, for code that handles each of them alike: X(name) for each.
#define TORAN_PLUGIN_EXPORTS(X)                                                           \
  X(GetDescription) X(GetPackCount) X(GetPackDescription) X(GetExtParamCount)             \
  X(GetExtParamDescription) X(GetParamCount) X(GetParamDescription) X(isParamVisible)     \
  X(ConvertToOut) X(ConvertToIn) X(GetParam) X(GetParamString) X(GetPicture) X(ShowModalForm)

struct PluginTable {
#define TORAN_PLUGIN_TABLE_ENTRY(name) decltype(&::name) name = nullptr;
  TORAN_PLUGIN_EXPORTS(TORAN_PLUGIN_TABLE_ENTRY)
#undef TORAN_PLUGIN_TABLE_ENTRY
};

}  // namespace toran::host

#if !defined(_WIN32)
namespace toran::host {

// Natively: the export files linked into the program (dll/, toran_exports), the same code as
// the DLL's; GetPicture and ShowModalForm, which need Windows' window system, stay null.
PluginTable LinkedPluginTable();

}  // namespace toran::host
#endif
