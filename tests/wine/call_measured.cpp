// The measuring thunk of the test host, in 32-bit x86 assembly: it keeps the stack pointer from
// before the pushes in a callee-saved register and compares it with the one after the call.
#include <cstring>

#include "tests/wine/plugin_library.h"

extern "C" void CallMeasuredThunk(FARPROC fn, const std::uint32_t* words, int count,
                                  wine_host::CallOutcome* out);

asm(R"(
    .text
    .globl _CallMeasuredThunk
_CallMeasuredThunk:
    pushl %ebp
    movl  %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl  16(%ebp), %ecx
    movl  12(%ebp), %esi
    movl  %esp, %edi
1:  testl %ecx, %ecx
    jz    2f
    decl  %ecx
    pushl (%esi,%ecx,4)
    jmp   1b
2:  call  *8(%ebp)
    movl  %edi, %ecx
    subl  %esp, %ecx
    movl  %edi, %esp
    movl  20(%ebp), %ebx
    movl  %eax, (%ebx)
    movl  %edx, 4(%ebx)
    movl  %ecx, 8(%ebx)
    popl  %edi
    popl  %esi
    popl  %ebx
    popl  %ebp
    ret
)");

namespace wine_host {

CallOutcome CallMeasured(FARPROC fn, const std::vector<std::uint32_t>& words) {
  CallOutcome out;
  const int count = static_cast<int>(words.size());
  CallMeasuredThunk(fn, words.data(), count, &out);
  // The thunk reports the bytes still on the stack; the callee removed the rest.
  out.removed = count * 4 - out.removed;
  return out;
}

}  // namespace wine_host
