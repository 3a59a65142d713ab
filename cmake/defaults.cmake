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
  endif()
endfunction()

# A Windows GUI program of the engine.
function(ob_gui_program target)
  ob_defaults(${target})
  target_link_options(${target} PRIVATE -mwindows)
endfunction()
