# The application manifest as the shipped programs carry it: forms/program.manifest without the
# comments and the indentation, which are for its readers (1 KB in each program).
set(OB_PROGRAM_MANIFEST ${PROJECT_BINARY_DIR}/program.manifest)
file(READ ${PROJECT_SOURCE_DIR}/forms/program.manifest manifest)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" manifest "${manifest}")
string(REGEX REPLACE ">[ \t\r\n]+<" "><" manifest "${manifest}")
string(STRIP "${manifest}" manifest)
file(CONFIGURE OUTPUT ${OB_PROGRAM_MANIFEST} CONTENT "${manifest}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/forms/program.manifest)

# The resources of a shipped program, whose script includes forms/programinfo.rc; compiled
# without the C++ flags that every target of ob_defaults gets.
function(ob_program_resources target script)
  add_library(${target} OBJECT ${script})
  target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR})
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
    "${PROJECT_SOURCE_DIR}/forms/programinfo.rc;${OB_PROGRAM_MANIFEST}")
endfunction()
