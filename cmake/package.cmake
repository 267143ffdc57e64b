# What `make install` puts on the system and `make package` packs into build/orvane_<version>_<arch>.deb:
# the program and orvane-cli, the desktop entry, the icons, the AppStream metainfo, the manual pages,
# the changelog and the licence notices. Version and release date come from CMakeLists.txt.
include(GNUInstallDirs)
set(ORVANE_PACKAGE_MAINTAINER "Orvane <orvane@chenglan-relay.example>" CACHE STRING "Maintainer of the Debian package")
set(packaging "${CMAKE_SOURCE_DIR}/packaging/linux")
set(generated "${CMAKE_BINARY_DIR}/generated/package")

install(TARGETS orvane orvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/com.orvanedesk.desktop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon 32x32:32x32 128x128:128x128 128x128@2x:256x256)
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES icons/${file}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps RENAME orvane.png)
endforeach()

execute_process(COMMAND date -u -R -d "${ORVANE_RELEASE_DATE} 12:00" OUTPUT_VARIABLE ORVANE_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${packaging}/com.orvanedesk.desktop.metainfo.xml.in ${generated}/com.orvanedesk.desktop.metainfo.xml @ONLY)
install(FILES ${generated}/com.orvanedesk.desktop.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and changelog, compressed as Debian wants them (gzip -9n: no file name, no time stamp).
set(gzipped)
foreach(name orvane.1 orvane-cli.1 changelog)
  configure_file(${packaging}/${name}.in ${generated}/${name} @ONLY)
  add_custom_command(OUTPUT ${generated}/${name}.gz COMMAND gzip -9nf ${generated}/${name} -c > ${generated}/${name}.gz
                     DEPENDS ${generated}/${name} VERBATIM)
  list(APPEND gzipped ${generated}/${name}.gz)
endforeach()
add_custom_target(orvane_package_docs ALL DEPENDS ${gzipped})
install(FILES ${generated}/orvane.1.gz ${generated}/orvane-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANE_RELAY_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "配置和切换本机的 AI 编程工具
Orvane 检测本机已安装的 AI 编程工具（Claude Code、Codex CLI、Gemini CLI 等 21 种），
为它们写入接入中转或官方接口的配置，一键安装、启动，检查所需的运行环境，
并修复损坏的配置。orvane-cli 在命令行里执行同样的命令。")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
