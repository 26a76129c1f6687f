# Warnings on, in every build, for the project's own targets.
function(toran_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
