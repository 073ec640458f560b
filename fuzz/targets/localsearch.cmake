# The local search window's models over a Download folder of arbitrary
# sets: summaries and their cache, year marks and day lists, the calendar
# and time line models over them, events, the file list and the play list.
# No widget code.
include(${src}/search/core_sources.cmake)
include(${src}/recordings/file_sources.cmake)
add_library(vidarc_fuzz_localsearch STATIC
  ${src}/util/bytes.cpp
  ${src}/util/timeconv.cpp
  ${src}/util/checks.cpp
  ${src}/util/crc32.cpp
  ${src}/util/text.cpp
  ${src}/util/calendar.cpp
  ${src}/platform/paths.cpp
  ${src}/platform/trace.cpp
  ${src}/net/recformat.cpp
  ${src}/net/transrecord.cpp
  ${VIDARC_RECFILE_SOURCES}
  ${VIDARC_RECWRITER_SOURCES}
  ${src}/recordings/playorigin.cpp
  ${src}/recordings/playlist.cpp
  ${src}/recordings/localsearch.cpp
  ${src}/search/localpanels.cpp
  ${src}/net/searchrecords.cpp
  ${src}/net/playstate.cpp
  ${src}/net/evententry.cpp
  ${src}/net/requests.cpp
  ${src}/net/statusinfo.cpp
  ${VIDARC_SEARCH_CORE_SOURCES}
)
target_compile_options(vidarc_fuzz_localsearch PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_localsearch PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(vidarc_fuzz_localsearch PUBLIC Qt6::Core)

add_executable(localsearch_fuzz ${CMAKE_CURRENT_LIST_DIR}/../localsearch_fuzz.cpp)
target_compile_options(localsearch_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(localsearch_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(localsearch_fuzz PRIVATE vidarc_fuzz_localsearch)

# Writes the seed corpus (fuzz/corpus/localsearch holds its output) with
# the tests' set writer.
add_executable(localsearch_seeds ${CMAKE_CURRENT_LIST_DIR}/../localsearch_seeds.cpp)
target_include_directories(localsearch_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests/recordings)
target_link_options(localsearch_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(localsearch_seeds PRIVATE vidarc_fuzz_localsearch)
