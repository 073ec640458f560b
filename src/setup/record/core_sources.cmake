# The record pages' widget-free models: one list for the library and the fuzz
# build.
set(VIDARC_SETUP_RECORD_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ratebudget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recgrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recoption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gridcells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cellmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gridpages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recordsetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copycam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recmore.cpp
)
