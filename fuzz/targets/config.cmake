# The configuration record, the setup frame's widget-free models, the
# Display and Event pages' models (the test mail takes the request header
# from the protocol), the record pages' and the System pages' models, and
# the checks the property runs make of them.
include(${src}/setup/record/core_sources.cmake)
include(${src}/setup/system/core_sources.cmake)
add_library(vidarc_fuzz_config STATIC
  ${src}/util/bytes.cpp
  ${src}/util/crc32.cpp
  ${src}/util/timeconv.cpp
  ${src}/util/calendar.cpp
  ${src}/net/protocol.cpp
  ${src}/config/configfields.cpp
  ${src}/config/configrecord.cpp
  ${src}/setup/frame/setupfacts.cpp
  ${src}/config/setupslots.cpp
  ${src}/setup/frame/pagerows.cpp
  ${src}/setup/frame/pagemodel.cpp
  ${src}/setup/frame/setupmenus.cpp
  ${src}/setup/frame/setuppopups.cpp
  ${src}/setup/frame/pages/pagetext.cpp
  ${src}/setup/frame/pages/nameedit.cpp
  ${src}/setup/frame/pages/camerapages.cpp
  ${src}/setup/frame/pages/sequencepage.cpp
  ${src}/setup/frame/pages/displayoptionpage.cpp
  ${src}/setup/frame/pages/mailpages.cpp
  ${src}/setup/frame/pages/eventactionpages.cpp
  ${VIDARC_SETUP_RECORD_CORE_SOURCES}
  ${VIDARC_SETUP_SYSTEM_CORE_SOURCES}
  ${CMAKE_SOURCE_DIR}/tests/setup/propertyrun.cpp
  ${CMAKE_SOURCE_DIR}/tests/setup/record/recordinvariants.cpp
)
target_include_directories(vidarc_fuzz_config PUBLIC ${CMAKE_SOURCE_DIR}/tests/setup ${CMAKE_SOURCE_DIR}/tests/setup/record)
target_compile_options(vidarc_fuzz_config PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_config PRIVATE -fsanitize=fuzzer-no-link)

add_executable(config_fuzz ${CMAKE_CURRENT_LIST_DIR}/../config_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/../config_system.cpp)
target_compile_options(config_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(config_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(config_fuzz PRIVATE vidarc_fuzz_config)

# Writes the seed corpus of config_fuzz (fuzz/corpus/config holds its output):
#   config_seeds tests/data/config tools/recorder-sim/records/default.hex fuzz/corpus/config
add_executable(config_seeds ${CMAKE_CURRENT_LIST_DIR}/../config_seeds.cpp ${CMAKE_SOURCE_DIR}/tools/recorder-sim/sparsehex.cpp)
target_include_directories(config_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tools/recorder-sim)
target_link_options(config_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_compile_options(config_seeds PRIVATE ${VIDARC_FUZZ_FLAGS})
