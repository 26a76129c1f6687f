#!/bin/sh
# Compiler launcher: runs the command that CMake built with the compiler named first in place
# of the configuration's own (the second word), e.g. the win32 thread model g++ for the DLL.
compiler=$1
shift 2
exec "$compiler" "$@"
