# Warnings on, in every build, for the project's own targets.
#
# The product's code (every folder but tests/ and bench/) compiles under the stricter set and
# with -Werror in both configurations, so a narrowing, a sign change or a shadowed name stops
# the build (and with it ./project test). The tests and the benchmarks keep -Wall -Wextra: they
# are full of deliberate hostile values and literal tables.
set(TORAN_WARNINGS -Wall -Wextra)
set(TORAN_PRODUCT_WARNINGS ${TORAN_WARNINGS} -Wshadow -Wconversion -Wsign-conversion)
option(TORAN_WERROR "The product's warnings are errors" ON)

function(toran_warnings target)
  target_compile_options(${target} PRIVATE ${TORAN_WARNINGS})
endfunction()

function(toran_product_warnings target)
  target_compile_options(${target} PRIVATE ${TORAN_PRODUCT_WARNINGS}
                                            $<$<BOOL:${TORAN_WERROR}>:-Werror>)
endfunction()
