# The sources of the widget-free search library, for its own target and for
# the fuzz build, which compiles them with its own flags.
set(VIDARC_SEARCH_CORE_SOURCES
  paneltools.cpp
  popuprequest.cpp
  calendarmodel.cpp
  timeline.cpp
  eventlist.cpp
  channelselect.cpp
  gotodate.cpp
  listmodel.cpp
  daterange.cpp
  download.cpp
  downloadpanels.cpp
  downloadend.cpp
  transferstrip.cpp
  logrecords.cpp
  logrows.cpp
  logpanels.cpp
  logpage.cpp
  logdetails.cpp
  intervalsearch.cpp
  inforows.cpp
  playbar.cpp
)
list(TRANSFORM VIDARC_SEARCH_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
