#pragma once
// DefaultFloatingPointScope of the system the code is built for: the export files open one on
// every entry from the host, in both builds (platform/win32/ and platform/posix/ say how).
#if defined(_WIN32)
#include "platform/win32/floating_point_scope.h"
#else
#include "platform/posix/floating_point_scope.h"
#endif
