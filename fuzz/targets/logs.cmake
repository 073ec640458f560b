# The remote log, detail, status and system-information formatters, fed
# arbitrary log and status replies. Built on the search panels' library of
# search.cmake.
add_executable(logs_fuzz ${CMAKE_CURRENT_LIST_DIR}/../logs_fuzz.cpp)
target_compile_options(logs_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(logs_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(logs_fuzz PRIVATE vidarc_fuzz_search)

# Writes the seed corpus of logs_fuzz (fuzz/corpus/logs holds its output):
#   logs_seeds tests/data fuzz/corpus/logs
add_executable(logs_seeds ${CMAKE_CURRENT_LIST_DIR}/../logs_seeds.cpp ${CMAKE_SOURCE_DIR}/tools/recorder-sim/sparsehex.cpp)
target_include_directories(logs_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tools/recorder-sim)
target_link_options(logs_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_compile_options(logs_seeds PRIVATE ${VIDARC_FUZZ_FLAGS})
