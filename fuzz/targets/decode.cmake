# One channel's decoding thread with the real decoders: its admission, the
# stream header writer, the H.264 decoder library (built here beside the
# fuzzer, with coverage) and xvidcore (loaded from the system), into the
# one-slot hand-over of an in-process display. No widget code.
add_library(vidarc_fuzz_decode STATIC
  ${src}/util/bytes.cpp
  ${src}/util/checks.cpp
  ${src}/util/frameinfo.cpp
  ${src}/platform/messages.h
  ${src}/platform/messages.cpp
  ${src}/platform/library.cpp
  ${src}/platform/trace.cpp
  ${src}/platform/paths.cpp
  ${src}/media/picturemailbox.cpp
  ${src}/media/decode/bitwriter.cpp
  ${src}/media/decode/h264header.cpp
  ${src}/media/decode/h264decoder.cpp
  ${src}/media/decode/mpeg4decoder.cpp
  ${src}/media/decode/pixel.cpp
  ${src}/media/decode/videothread.cpp
  ${src}/media/decode/workerthreads.cpp
)
target_compile_options(vidarc_fuzz_decode PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_decode PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(vidarc_fuzz_decode PUBLIC Qt6::Core Threads::Threads ${CMAKE_DL_LIBS})

# The decoder library the program loads, as bin/libH264_D1.so beside the
# fuzzer; its symbols from the sanitizers' runtime come from the fuzzer.
add_library(H264_D1_fuzz SHARED ${src}/platform/h264dec/h264dec.cpp)
target_compile_options(H264_D1_fuzz PRIVATE ${VIDARC_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_libraries(H264_D1_fuzz PRIVATE PkgConfig::FFMPEG)
set_target_properties(H264_D1_fuzz PROPERTIES OUTPUT_NAME H264_D1 CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
target_link_options(H264_D1_fuzz PRIVATE -Wl,-z,nodelete)

add_executable(decode_fuzz ${CMAKE_CURRENT_LIST_DIR}/../decode_fuzz.cpp)
target_compile_options(decode_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(decode_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(decode_fuzz PRIVATE vidarc_fuzz_decode)
add_dependencies(decode_fuzz H264_D1_fuzz)

# Writes the seed corpus (fuzz/corpus/decode holds its output):
# decode_seeds FOLDER.
add_executable(decode_seeds ${CMAKE_CURRENT_LIST_DIR}/../decode_seeds.cpp
  ${CMAKE_SOURCE_DIR}/tools/streamgen/h264pcm.cpp ${CMAKE_SOURCE_DIR}/tools/streamgen/h264camera.cpp
  ${CMAKE_SOURCE_DIR}/tools/streamgen/mpeg4gen.cpp
  ${CMAKE_SOURCE_DIR}/tools/streamgen/ffdecode.cpp)
target_include_directories(decode_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tools/streamgen)
target_link_options(decode_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(decode_seeds PRIVATE vidarc_fuzz_decode PkgConfig::FFMPEG)
