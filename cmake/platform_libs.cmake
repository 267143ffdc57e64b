# Platform libraries of the core.
if(NOT APPLE)
  # The key store (src/platform/keystore_linux.cpp) talks to the Secret Service through libsecret.
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
  target_link_libraries(orvane_core PUBLIC PkgConfig::LIBSECRET)
endif()

# The relay's model lists are read over HTTPS with libcurl (src/platform/http_get_curl.cpp), on every
# platform.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(orvane_core PUBLIC PkgConfig::LIBCURL)
