# The recording set reader over three files made from one input
# (fuzz/recset_input.h); its seeds are sets written by the program's own
# writer: recset_seeds FOLDER.
include(${src}/recordings/file_sources.cmake)
add_library(vidarc_fuzz_recset STATIC
  ${src}/util/bytes.cpp
  ${src}/util/crc32.cpp
  ${src}/util/checks.cpp
  ${src}/util/frameinfo.cpp
  ${src}/platform/paths.cpp
  ${src}/platform/trace.cpp
  ${src}/net/recformat.cpp
  ${src}/net/transrecord.cpp
  ${VIDARC_RECFILE_SOURCES}
  ${VIDARC_RECWRITER_SOURCES}
)
target_compile_options(vidarc_fuzz_recset PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_recset PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(vidarc_fuzz_recset PUBLIC Qt6::Core)

add_executable(recset_fuzz ${CMAKE_CURRENT_LIST_DIR}/../recset_fuzz.cpp)
target_compile_options(recset_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(recset_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(recset_fuzz PRIVATE vidarc_fuzz_recset)

# Writes the seed corpus (fuzz/corpus/recset holds its output).
add_executable(recset_seeds ${CMAKE_CURRENT_LIST_DIR}/../recset_seeds.cpp)
target_link_options(recset_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(recset_seeds PRIVATE vidarc_fuzz_recset)
