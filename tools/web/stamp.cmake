# Writes the page with the build's stamp, a hash of what it loads, in every file name it asks
# for, so that no cache can hand a new page an old game.
#   cmake -DSRC=index.html -DSITE=site -P stamp.cmake
set(ALL "")
foreach(f fusewalk.js fusewalk.wasm fusewalk-audio.wasm fusewalk-verify.js fusewalk-verify.wasm
          speaker-worklet.js verify-worker.js)
  file(SHA256 ${SITE}/${f} h)
  string(APPEND ALL ${h})
endforeach()
string(SHA256 BUILD "${ALL}")
string(SUBSTRING ${BUILD} 0 16 BUILD)
configure_file(${SRC} ${SITE}/index.html @ONLY)
