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
    # symbols. Nor does the compiler make copies of a function specialised for the arguments of
    # some of its callers (it does even when optimising for size, and a copy of a common inline
    # function lands in every file that uses it).
    target_compile_options(${target} PRIVATE
      "$<$<CONFIG:Release>:-Os;-ffunction-sections;-fdata-sections;-fno-ipa-cp-clone;-fno-ipa-sra>")
    target_link_options(${target} PRIVATE "$<$<CONFIG:Release>:-Wl,--gc-sections;-s>")
    # The engine's files carry intermediate code for the shipped programs' optimising link (see
    # ob_shipped_program), which the linker would otherwise use for every program. The others
    # link the files' ordinary code.
    target_link_options(${target} PRIVATE "$<$<CONFIG:Release>:-fno-lto>")
  endif()
endfunction()

# Code that goes into the shipped programs: the engine's libraries and the programs' own files.
function(ob_product_code target)
  if(WIN32)
    # No run-time type information: nothing asks an object for its type but the exception
    # handlers, which get what they need regardless. std::string's members come from one file
    # (common/stringinstance.h).
    target_compile_options(${target} PRIVATE -fno-rtti -include ${PROJECT_SOURCE_DIR}/common/stringinstance.h)
    # No exception crosses a Windows function: every window procedure and callback catches its
    # own. Declared so, a call of one needs no clean-up path and a function that calls nothing
    # else that throws needs no handler table.
    target_compile_definitions(${target} PRIVATE "DECLSPEC_IMPORT=__declspec(dllimport) __attribute__((__nothrow__))")
    # The release build also keeps each file's intermediate code, so that the shipped programs are
    # optimised as a whole at their link (inlining, dropping and merging across files). The files
    # still hold ordinary code too, which the other programs link.
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:-flto;-ffat-lto-objects>")
  endif()
endfunction()

# A Windows GUI program of the engine.
function(ob_gui_program target)
  ob_defaults(${target})
  target_link_options(${target} PRIVATE -mwindows)
endfunction()

# Stand-ins for parts of the C and C++ run-times (and, in the shipped programs, of zlib) that
# would bring in far more than they do; linked into the program itself, where they come before
# the libraries'.
function(ob_runtime_standins target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/slimruntime_win.cpp
                                   ${PROJECT_SOURCE_DIR}/common/runtimethreads_win.cpp
                                   ${PROJECT_SOURCE_DIR}/common/crtstartup_win.cpp)
endfunction()

# A program that ships: setup.exe and the uninstaller.
function(ob_shipped_program target)
  ob_gui_program(${target})
  ob_product_code(${target})
  ob_runtime_standins(${target})
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/zlibcrc_win.cpp)
  # Optimised as a whole at the link, each function with the options its file was compiled with.
  # In one piece: split into parts, as it is by default, mingw-w64's GCC 12 stops with an internal
  # compiler error on constructors that a part uses from another.
  target_link_options(${target} PRIVATE "$<$<CONFIG:Release>:-flto;-flto-partition=none>")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Marked for Windows 4.0, which Windows 95 and NT 3.51 both load; a program marked 3.x would
    # be treated as a Windows 3.x program by every later version. Pinned, not left to the linker.
    target_link_options(${target} PRIVATE
      -Wl,--major-subsystem-version,4,--minor-subsystem-version,0,--major-os-version,4,--minor-os-version,0)
  endif()
endfunction()
