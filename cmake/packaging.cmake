# What a release installs, and its packages (made by scripts/package.sh):
# - Linux, from the release build: bin/ombrel; share/ombrel/ with the shipped 32-bit setup.exe and
#   uninst.exe of the win32 build, where ombrel looks for them (compiler/companion.h);
#   share/doc/ombrel/ with the documents; the manual page. A Debian package and a .tar.gz.
# - Windows, from the win32 build: ombrel.exe with setup.exe and uninst.exe beside it, and the
#   documents. A .zip.
if(WIN32)
  set(ob_bin_dir .)
  set(ob_doc_dir .)
  if(TARGET ombrel)
    install(TARGETS ombrel setup uninstaller RUNTIME DESTINATION ${ob_bin_dir})
  endif()
else()
  set(ob_bin_dir bin)
  set(ob_doc_dir share/doc/ombrel)
  if(TARGET ombrel)
    install(TARGETS ombrel RUNTIME DESTINATION ${ob_bin_dir})
  endif()
  set(ob_shipped ${OB_WIN32_BUILD_DIR}/startup/setup.exe ${OB_WIN32_BUILD_DIR}/uninstaller/uninst.exe)
  install(CODE "
    foreach(program ${ob_shipped})
      if(NOT EXISTS \${program})
        message(FATAL_ERROR \"\${program} is missing: build the win32 preset first (scripts/build.sh win32)\")
      endif()
    endforeach()")
  install(FILES ${ob_shipped} DESTINATION share/ombrel)

  # The manual page, written from ombrel's help texts.
  if(TARGET ombrel)
    set(manpage ${PROJECT_BINARY_DIR}/ombrel.1)
    add_custom_command(OUTPUT ${manpage}.gz
      COMMAND ${CMAKE_COMMAND} -DOMBREL=$<TARGET_FILE:ombrel> -DVERSION=${OB_VERSION} -DOUTPUT=${manpage}
              -P ${PROJECT_SOURCE_DIR}/cmake/manpage.cmake
      COMMAND gzip -9nkf ${manpage}
      DEPENDS ombrel ${PROJECT_SOURCE_DIR}/cmake/manpage.cmake VERBATIM)
    add_custom_target(ombrel_manpage ALL DEPENDS ${manpage}.gz)
    install(FILES ${manpage}.gz DESTINATION share/man/man1)
  endif()
endif()

# The documents: the README, the compiler's reference with the example it walks through, and the
# licences of the libraries that the programs carry.
install(FILES README.md DESTINATION ${ob_doc_dir})
install(FILES examples/README.md DESTINATION ${ob_doc_dir}/examples)
install(DIRECTORY examples/demo DESTINATION ${ob_doc_dir}/examples USE_SOURCE_PERMISSIONS
        PATTERN output EXCLUDE)
set(ob_copyright ${PROJECT_BINARY_DIR}/copyright)
file(READ ${PROJECT_SOURCE_DIR}/third_party/zlib/LICENSE zlib_licence)
file(READ ${PROJECT_SOURCE_DIR}/third_party/libdeflate/COPYING libdeflate_licence)
file(CONFIGURE OUTPUT ${ob_copyright} CONTENT "Ombrel Setup ${OB_VERSION}
Copyright (C) 2026 das Ombrel-Setup-Team

setup.exe, the uninstaller and ombrel carry zlib 1.2.13; ombrel also carries libdeflate.

zlib:
${zlib_licence}
libdeflate:
${libdeflate_licence}" @ONLY)
install(FILES ${ob_copyright} DESTINATION ${ob_doc_dir})

set(OB_PACKAGE_MAINTAINER "Ombrel Setup team <ombrel-setup@users.invalid>" CACHE STRING
    "The maintainer that the Debian package names")
set(CPACK_PACKAGE_NAME ombrel)
set(CPACK_PACKAGE_VERSION ${OB_VERSION})
set(CPACK_PACKAGE_VENDOR "Ombrel Setup")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup compiler for Windows applications, with its setup.exe")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ombrel compiles a setup manifest (TOML) into the setup data that the 32-bit Windows program\n"
    "setup.exe installs, or into one program that carries it, and lists and checks built setups.\n"
    "The package holds the shipped setup.exe and uninstaller, which every build takes.")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_SYSTEM_NAME win${bits})
else()
  set(CPACK_GENERATOR DEB TGZ)
  # The release build's ombrel keeps its symbols; the shipped Windows programs are linked
  # stripped and go into the packages byte for byte as built.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${OB_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "osslsigncode")
endif()
include(CPack)
