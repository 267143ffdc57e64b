# The window shell, the embedded interface and the dev harness.
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)

# Portable parts of the shell (bridge routing, window operations, content policy, embedded-file
# lookup); the window tests and the ASan pass use them without GTK.
file(GLOB ORVANE_SHELL_COMMON_SOURCES CONFIGURE_DEPENDS src/shell/*.cpp)
add_library(orvane_shell_common STATIC ${ORVANE_SHELL_COMMON_SOURCES})
target_link_libraries(orvane_shell_common PUBLIC orvane_core PkgConfig::BROTLI)
# Like the core, the shell's files compile as a few larger units: names in a file's anonymous namespace must
# differ across src/shell and across src/shell/gtk.
set_target_properties(orvane_shell_common PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)

if(NOT ORVANE_SHELL)
  return()
endif()

# The interface build to embed. `make build` runs the interface build first.
set(ORVANE_UI_DIST "${CMAKE_SOURCE_DIR}/ui/dist" CACHE PATH "Built interface folder embedded into the program")
if(NOT EXISTS "${ORVANE_UI_DIST}/index.html")
  message(FATAL_ERROR "界面尚未构建: ${ORVANE_UI_DIST}/index.html 不存在。请先运行 make build "
                      "（它会先在 ui/ 里执行 npm run build），或用 -DORVANE_UI_DIST=目录 指定已构建的界面。")
endif()

add_executable(orvane-embed-files tools/embed/embed_files.cpp)
target_link_libraries(orvane-embed-files PRIVATE PkgConfig::BROTLI)

file(GLOB_RECURSE ORVANE_UI_FILES CONFIGURE_DEPENDS "${ORVANE_UI_DIST}/*")
set(ORVANE_EMBED_DIR "${CMAKE_BINARY_DIR}/generated/embedded")
add_custom_command(
  OUTPUT "${ORVANE_EMBED_DIR}/embedded_files.cpp"
  COMMAND orvane-embed-files "${ORVANE_UI_DIST}" "${ORVANE_EMBED_DIR}"
  DEPENDS orvane-embed-files ${ORVANE_UI_FILES}
  COMMENT "Embedding the interface from ${ORVANE_UI_DIST}")
add_library(orvane_embedded_ui STATIC "${ORVANE_EMBED_DIR}/embedded_files.cpp")
target_link_libraries(orvane_embedded_ui PUBLIC orvane_shell_common)

pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_executable(orvane-dev-harness tools/harness/main.cpp tools/harness/gated_server.cpp)
target_link_libraries(orvane-dev-harness PRIVATE orvane_embedded_ui PkgConfig::HTTPLIB)

# The window icon, as raw RGBA pixels compiled into the program.
file(READ "${CMAKE_SOURCE_DIR}/icons/32x32.rgba" ORVANE_ICON_HEX HEX)
string(LENGTH "${ORVANE_ICON_HEX}" ORVANE_ICON_HEX_LENGTH)
if(NOT ORVANE_ICON_HEX_LENGTH EQUAL 8192)
  message(FATAL_ERROR "icons/32x32.rgba must hold 32 × 32 RGBA pixels (4096 bytes); run scripts/make-icons")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," ORVANE_ICON_BYTES "${ORVANE_ICON_HEX}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/shell/window_icon.cpp" CONTENT
  "// Generated from icons/32x32.rgba. Do not edit.\n#include \"shell/gtk/window_icon.h\"\n\nconst unsigned char orvane::shell::gtk::window_icon_rgba[32 * 32 * 4] = {${ORVANE_ICON_BYTES}};\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/icons/32x32.rgba")

# The program.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0)
file(GLOB ORVANE_GTK_SOURCES CONFIGURE_DEPENDS src/shell/gtk/*.cpp)
add_library(orvane_gtk_shell STATIC ${ORVANE_GTK_SOURCES} "${CMAKE_BINARY_DIR}/generated/shell/window_icon.cpp")
target_link_libraries(orvane_gtk_shell PUBLIC orvane_shell_common PkgConfig::WEBKIT)
set_target_properties(orvane_gtk_shell PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
# The program's start (it needs the embedded interface, which the window tests do not link) and the icon's
# generated pixels stay objects of their own.
set_source_files_properties(src/shell/gtk/run_gtk.cpp "${CMAKE_BINARY_DIR}/generated/shell/window_icon.cpp"
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
add_executable(orvane src/main.cpp)
target_link_libraries(orvane PRIVATE orvane_gtk_shell orvane_embedded_ui)

if(ORVANE_TESTS)
  enable_testing()
  add_subdirectory(tests/shell)
endif()
