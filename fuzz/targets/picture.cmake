# The picture loader of the Load dialog's preview and the viewer, fed
# arbitrary TIFF files. No widget code.
add_library(vidarc_fuzz_picture STATIC
  ${src}/media/snapshot/pictureload.cpp
  ${src}/media/decode/pixel.cpp
)
target_compile_options(vidarc_fuzz_picture PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_picture PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(vidarc_fuzz_picture PUBLIC Qt6::Core Qt6::Gui TIFF::TIFF)

add_executable(picture_fuzz ${CMAKE_CURRENT_LIST_DIR}/../picture_fuzz.cpp)
target_compile_options(picture_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(picture_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(picture_fuzz PRIVATE vidarc_fuzz_picture)

# Writes the seed corpus (fuzz/corpus/picture holds its output):
# picture_seeds FOLDER.
add_executable(picture_seeds ${CMAKE_CURRENT_LIST_DIR}/../picture_seeds.cpp)
target_link_options(picture_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(picture_seeds PRIVATE TIFF::TIFF)
