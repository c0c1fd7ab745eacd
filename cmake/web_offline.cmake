# Writes the page's service worker with a version made of the hashes of the
# files it keeps, so that every change of the page is a new version.
#   cmake -DFOLDER=build-web -DTEMPLATE=.../service_worker.js.in -P web_offline.cmake
set(hashes "")
foreach(name zimbelo.html zimbelo.js zimbelo.wasm zimbelo.data zimbelo.webmanifest zimbelo.png zimbelo.svg)
  file(SHA256 ${FOLDER}/${name} hash)
  string(APPEND hashes "${hash}")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 ZIMBELO_WEB_VERSION)
configure_file(${TEMPLATE} ${FOLDER}/zimbelo-sw.js @ONLY)
