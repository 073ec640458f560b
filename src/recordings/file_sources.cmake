# The sources of the file set's reader and of its writer's file work, for
# their own targets and for the fuzz build, which compiles them with its own
# flags: one list, so that a source split off one of them reaches both.
set(VIDARC_RECFILE_SOURCES
  recset.cpp
  recsegment.cpp
  recopen.cpp
  recwalk.cpp
  recscan.cpp
  playwalk.cpp
)
list(TRANSFORM VIDARC_RECFILE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(VIDARC_RECWRITER_SOURCES
  recfs.cpp
  recwriter.cpp
  recindex.cpp
)
list(TRANSFORM VIDARC_RECWRITER_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
