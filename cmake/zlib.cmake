# zlib: the system's library natively, the static mingw-w64 build for Windows.
add_library(ob_zlib INTERFACE)
if(WIN32)
  find_library(OB_ZLIB_STATIC NAMES libz.a REQUIRED)
  target_link_libraries(ob_zlib INTERFACE ${OB_ZLIB_STATIC})
else()
  find_package(ZLIB REQUIRED)
  target_link_libraries(ob_zlib INTERFACE ZLIB::ZLIB)
endif()
