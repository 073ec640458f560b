# The saved-layout file's rules (widget-free, over bytes) fed whole files as
# they might lie on disk.
add_library(vidarc_fuzz_layouts STATIC
  ${src}/app/screenlayouts.cpp
  ${src}/util/bytes.cpp
  ${src}/util/text.cpp
  ${src}/platform/paths.cpp
)
target_compile_options(vidarc_fuzz_layouts PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_layouts PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(vidarc_fuzz_layouts PUBLIC Qt6::Core)

add_executable(layouts_fuzz ${CMAKE_CURRENT_LIST_DIR}/../layouts_fuzz.cpp)
target_compile_options(layouts_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(layouts_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(layouts_fuzz PRIVATE vidarc_fuzz_layouts)

# Writes the seed corpus (fuzz/corpus/layouts holds its output).
add_executable(layouts_seeds ${CMAKE_CURRENT_LIST_DIR}/../layouts_seeds.cpp)
target_link_options(layouts_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(layouts_seeds PRIVATE vidarc_fuzz_layouts)
