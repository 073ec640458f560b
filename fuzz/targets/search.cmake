# The search panels' models and the helpers below them, fed arbitrary month
# and day tables, and the download panels' models over them. No widget code.
include(${src}/search/core_sources.cmake)
add_library(vidarc_fuzz_search STATIC
  ${src}/util/bytes.cpp
  ${src}/util/timeconv.cpp
  ${src}/util/checks.cpp
  ${src}/util/crc32.cpp
  ${src}/platform/paths.cpp
  ${src}/platform/trace.cpp
  ${src}/net/recformat.cpp
  ${src}/util/text.cpp
  ${src}/util/calendar.cpp
  ${src}/net/searchrecords.cpp
  ${src}/net/playstate.cpp
  ${src}/net/evententry.cpp
  ${src}/net/requests.cpp
  ${src}/net/statusinfo.cpp
  ${VIDARC_SEARCH_CORE_SOURCES}
)
target_compile_options(vidarc_fuzz_search PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_search PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(vidarc_fuzz_search PUBLIC Qt6::Core)

add_executable(search_fuzz ${CMAKE_CURRENT_LIST_DIR}/../search_fuzz.cpp)
target_compile_options(search_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(search_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(search_fuzz PRIVATE vidarc_fuzz_search)

# Writes the seed corpus (fuzz/corpus/search holds its output).
add_executable(search_seeds ${CMAKE_CURRENT_LIST_DIR}/../search_seeds.cpp)
target_link_options(search_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(search_seeds PRIVATE vidarc_fuzz_search)
