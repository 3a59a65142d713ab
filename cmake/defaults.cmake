# Flags every target of the project gets.
function(ob_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # German literals are written in UTF-8 and stored as code page 1252 bytes, as the A functions want.
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP1252)
  endif()
  if(OB_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(WIN32)
    # One self-contained file: no libstdc++, libgcc or winpthread DLL beside it.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    # The release build is the one that ships, and it is small: code optimised for size, each
    # function and datum in a section of its own so that the linker drops what nothing uses, no
    # symbols.
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:-Os;-ffunction-sections;-fdata-sections>")
    target_link_options(${target} PRIVATE "$<$<CONFIG:Release>:-Wl,--gc-sections;-s>")
  endif()
endfunction()

# A Windows GUI program of the engine.
function(ob_gui_program target)
  ob_defaults(${target})
  target_link_options(${target} PRIVATE -mwindows)
endfunction()

# A program that ships: setup.exe and the uninstaller.
function(ob_shipped_program target)
  ob_gui_program(${target})
  # Stand-ins for parts of the C++ run-time that would bring in far more than they do; linked into
  # the program itself, where they come before the library's.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/slimruntime_win.cpp
                                   ${PROJECT_SOURCE_DIR}/common/runtimethreads_win.cpp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Marked for Windows 4.0, which Windows 95 and NT 3.51 both load; a program marked 3.x would
    # be treated as a Windows 3.x program by every later version. Pinned, not left to the linker.
    target_link_options(${target} PRIVATE
      -Wl,--major-subsystem-version,4,--minor-subsystem-version,0,--major-os-version,4,--minor-os-version,0)
  endif()
endfunction()
