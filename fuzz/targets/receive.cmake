# The connection's receive path and what it hands data over to: the framing
# helpers, the connection with its notices and its live receiver, the
# collecting buffer, the decoding threads (their decoders load no library
# here) and their hand-over, the audio decoder, the records of the live
# backup and the helpers and platform pieces below them. No widget code.
add_library(vidarc_fuzz_receive STATIC
  ${src}/util/crc32.cpp
  ${src}/util/text.cpp
  ${src}/util/session.cpp
  ${src}/media/audio/g726codec.cpp
  ${src}/net/protocol.cpp
  ${src}/net/helloinfo.cpp
  ${src}/net/hellowatch.cpp
  ${src}/net/keepalive.cpp
  ${src}/net/netsocket.cpp
  ${src}/net/connector.cpp
  ${src}/net/receiveloop.cpp
  ${src}/net/connectionlink.cpp
  ${src}/net/screennet.cpp
  ${src}/net/netcapabilities.cpp
  ${src}/net/loginexchange.cpp
  ${src}/net/commandtable.cpp
  ${src}/net/recorderrights.cpp
  ${src}/net/sessionfacts.cpp
  ${src}/net/sessionview.cpp
  ${src}/net/noticerules.cpp
  ${src}/net/configexchange.cpp
  ${src}/net/firmwarerequest.cpp
  ${src}/net/recorderclock.cpp
  ${src}/net/recordingstate.cpp
  ${src}/net/twowayaudio.cpp
  ${src}/net/ptzrequests.cpp
  ${src}/net/clockrecords.cpp
  ${src}/net/ptzcontrol.cpp
  ${src}/config/configrecord.cpp
  ${src}/config/configfields.cpp
  ${src}/config/setupslots.cpp
  ${src}/net/livereceiver.cpp
  ${src}/net/panestreams.cpp
  ${src}/net/remoteplay.cpp
  ${src}/net/playframes.cpp
  ${src}/net/playpacer.cpp
  ${src}/net/playsender.cpp
  ${src}/net/playpanes.cpp
  ${src}/net/livedecoders.cpp
  ${src}/net/liveaudio.cpp
  ${src}/net/playrequest.cpp
  ${src}/net/playrules.cpp
  ${src}/net/requests.cpp
  ${src}/net/playstate.cpp
  ${src}/net/audiochannel.cpp
  ${src}/net/replysink.cpp
  ${src}/net/rights.cpp
  ${src}/net/collector.cpp
  ${src}/net/searchlink.cpp
  ${src}/net/searchreplies.cpp
  ${src}/net/transfer.cpp
  ${src}/net/searchstore.cpp
  ${src}/net/statusinfo.cpp
  ${src}/search/inforows.cpp
  ${src}/net/recformat.cpp
  ${src}/net/transrecord.cpp
)
target_compile_options(vidarc_fuzz_receive PUBLIC ${VIDARC_FUZZ_FLAGS})
target_compile_options(vidarc_fuzz_receive PRIVATE -fsanitize=fuzzer-no-link)
# The decoding thread and what it stands on come from the decode target.
target_link_libraries(vidarc_fuzz_receive PUBLIC vidarc_fuzz_decode Qt6::Core Threads::Threads ${CMAKE_DL_LIBS})

add_executable(receive_fuzz ${CMAKE_CURRENT_LIST_DIR}/../receive_fuzz.cpp)
target_compile_options(receive_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(receive_fuzz PRIVATE -fsanitize=fuzzer,${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(receive_fuzz PRIVATE vidarc_fuzz_receive)

# Writes the seed corpus (fuzz/corpus/receive holds its output).
add_executable(receive_seeds ${CMAKE_CURRENT_LIST_DIR}/../receive_seeds.cpp)
target_link_options(receive_seeds PRIVATE -fsanitize=${VIDARC_FUZZ_SANITIZERS})
target_link_libraries(receive_seeds PRIVATE vidarc_fuzz_receive)
