# The register map's documents are the gateway's own table: the CSV that the release ships is
# what toran_gateway --map-csv prints, and the README holds what --map-markdown prints.
execute_process(COMMAND ${GATEWAY} --map-csv OUTPUT_FILE ${WORK}/map.csv RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "toran_gateway --map-csv failed: ${rc}")
endif()
file(READ ${WORK}/map.csv csv)
file(READ ${SOURCE}/release/gateway_register_map.csv shipped)
if(NOT csv STREQUAL shipped)
  message(FATAL_ERROR "release/gateway_register_map.csv is not what toran_gateway --map-csv "
                      "prints: write it anew (toran_gateway --map-csv > release/gateway_register_map.csv)")
endif()
execute_process(COMMAND ${GATEWAY} --map-markdown OUTPUT_VARIABLE table RESULT_VARIABLE rc)
file(READ ${SOURCE}/README.md readme)
string(FIND "${readme}" "${table}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not hold the register map's table as "
                      "toran_gateway --map-markdown prints it")
endif()
