# zlib, built from its sources in third_party/zlib for every target, native and Windows alike.
# A prebuilt library would bring whole object files, compiled for speed, into the shipped
# programs: every function of inflate.c where they call four.
set(OB_ZLIB_DIR ${PROJECT_SOURCE_DIR}/third_party/zlib)
add_library(ob_zlib STATIC
  ${OB_ZLIB_DIR}/adler32.c ${OB_ZLIB_DIR}/compress.c ${OB_ZLIB_DIR}/crc32.c ${OB_ZLIB_DIR}/deflate.c
  ${OB_ZLIB_DIR}/inffast.c ${OB_ZLIB_DIR}/inflate.c ${OB_ZLIB_DIR}/inftrees.c ${OB_ZLIB_DIR}/trees.c
  ${OB_ZLIB_DIR}/uncompr.c ${OB_ZLIB_DIR}/zutil.c)
target_include_directories(ob_zlib SYSTEM PUBLIC ${OB_ZLIB_DIR})
if(WIN32)
  # The Windows release build is the shipped one: zlib optimised for size (decompression about 5 %
  # slower than at -O2), each function in a section of its own for the linker to drop. Every other
  # build optimises it as a prebuilt library would be, the debug builds that the tests run too.
  # Its data keeps no section per datum: there the zero-filled tables below would be stored in the
  # program file instead of taking zero-filled memory.
  target_compile_options(ob_zlib PRIVATE "$<IF:$<CONFIG:Release>,-Os;-ffunction-sections,-O2>")
  # The tables of the fixed Huffman codes are built at their first use instead of stored (2 KB).
  # zlib builds them without a lock: on Windows only the programs' main thread inflates.
  target_compile_definitions(ob_zlib PRIVATE BUILDFIXED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # On i686 the unwinding tables serve C++ exceptions alone, and none crosses zlib: the
    # allocator it is given returns no memory rather than throw (startup/block.cpp).
    target_compile_options(ob_zlib PRIVATE -fno-asynchronous-unwind-tables -fno-unwind-tables)
  endif()
else()
  target_compile_options(ob_zlib PRIVATE "$<$<NOT:$<CONFIG:Release>>:-O2>")
endif()
