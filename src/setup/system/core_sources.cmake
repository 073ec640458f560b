# The System pages' widget-free models: one list for the library and the
# fuzz build.
set(VIDARC_SETUP_SYSTEM_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/systemblocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basicpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autodelete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accountpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/livechannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dstpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ntppage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timequery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ptzpages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sensorpages.cpp
)
