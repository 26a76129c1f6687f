#pragma once
// The plug-in as the dispatch program sees it: toran_01_razid.dll loaded by name, its exports
// found by name with their stdcall signatures. An export the DLL lacks stays null and is named
// in missing(); the simulator then leaves out what needs it instead of calling it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_interface/host_records.h"

namespace toran::tools {

class PluginExports {
 public:
  using ParamDescriptionFn = const char*(__stdcall*)(std::int32_t pack, std::int32_t index);
  using ConvertToOutFn = std::int32_t(__stdcall*)(TObjectRec*, std::uint8_t** buffer,
                                                  std::int32_t* length);
  using ConvertToInFn = std::uint8_t(__stdcall*)(TObjectRec*, const std::uint8_t*, std::int32_t);
  using GetParamFn = const char*(__stdcall*)(TObjectRec*, std::int32_t pack, std::int32_t index);
  using GetParamStringFn = const char*(__stdcall*)(std::int32_t pack, std::int32_t index,
                                                   double value);
  using GetPictureFn = std::int32_t(__stdcall*)(TObjectRec*, HDC map, std::int32_t x,
                                                std::int32_t y, std::int32_t flag);
  using ShowModalFormFn = HWND(__stdcall*)(HWND host, TObjectRec*);

  PluginExports() = default;
  ~PluginExports();
  PluginExports(const PluginExports&) = delete;
  PluginExports& operator=(const PluginExports&) = delete;

  // Loads the DLL by name; false (with the system's error code) when it cannot be loaded.
  bool Load(DWORD* error);

  ParamDescriptionFn GetParamDescription = nullptr;
  ConvertToOutFn ConvertToOut = nullptr;
  ConvertToInFn ConvertToIn = nullptr;
  GetParamFn GetParam = nullptr;
  GetParamStringFn GetParamString = nullptr;
  GetPictureFn GetPicture = nullptr;
  ShowModalFormFn ShowModalForm = nullptr;

  const std::vector<std::string>& missing() const { return missing_; }

 private:
  template <typename Fn>
  void Find(Fn& fn, const char* name);

  HMODULE module_ = nullptr;
  std::vector<std::string> missing_;
};

}  // namespace toran::tools
