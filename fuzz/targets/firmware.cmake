# The recognition of firmware images in the Upgrade folder, fed arbitrary
# file heads. No widget code.
add_library(vidarc_fuzz_firmware STATIC
  ${src}/net/firmware.cpp
  ${src}/util/bytes.cpp
  ${src}/util/timeconv.cpp
)
target_compile_options(vidarc_fuzz_firmware PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_firmware PRIVATE -fsanitize=fuzzer-no-link)

add_executable(firmware_fuzz ${CMAKE_CURRENT_LIST_DIR}/../firmware_fuzz.cpp)
target_compile_options(firmware_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(firmware_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(firmware_fuzz PRIVATE vidarc_fuzz_firmware)

# Writes the seed corpus (fuzz/corpus/firmware holds its output):
# firmware_seeds FOLDER.
add_executable(firmware_seeds ${CMAKE_CURRENT_LIST_DIR}/../firmware_seeds.cpp)
