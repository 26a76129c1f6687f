// The plug-in table of a native host: the export files linked into the program.
#include "host/plugin_table.h"

namespace toran::host {

PluginTable LinkedPluginTable() {
  PluginTable t;
  t.GetDescription = &::GetDescription;
  t.GetPackCount = &::GetPackCount;
  t.GetPackDescription = &::GetPackDescription;
  t.GetExtParamCount = &::GetExtParamCount;
  t.GetExtParamDescription = &::GetExtParamDescription;
  t.GetParamCount = &::GetParamCount;
  t.GetParamDescription = &::GetParamDescription;
  t.isParamVisible = &::isParamVisible;
  t.ConvertToOut = &::ConvertToOut;
  t.ConvertToIn = &::ConvertToIn;
  t.GetParam = &::GetParam;
  t.GetParamString = &::GetParamString;
  return t;  // GetPicture and ShowModalForm need Windows' window system: null
}

}  // namespace toran::host
