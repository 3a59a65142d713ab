# Writes the manual page ombrel.1 from the program's own help texts, so that the two never
# disagree. Run as: cmake -DOMBREL=path -DVERSION=text -DOUTPUT=file -P manpage.cmake
function(help_of out)
  execute_process(COMMAND ${OMBREL} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OMBREL} ${ARGN} failed: ${failed}")
  endif()
  # roff: a backslash is \e, a hyphen \-; a line that starts with . or ' is no request.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

help_of(main --help)
help_of(build build --help)
help_of(list list --help)
help_of(verify verify --help)

file(WRITE ${OUTPUT} ".TH OMBREL 1 \"\" \"ombrel ${VERSION}\" \"Ombrel Setup\"
.SH NAME
ombrel \\- the setup compiler of Ombrel Setup
.SH SYNOPSIS
.B ombrel build
.I MANIFEST
[\\fIoptions\\fR]
.br
.B ombrel list
.I PATH
.br
.B ombrel verify
.I PATH
.SH DESCRIPTION
.B ombrel
compiles the manifest of a setup (a TOML file) into the setup data SETUP.0 and the slices
SETUP.1 ... SETUP.n, which the 32-bit Windows program setup.exe installs, or into one program
that carries the setup. It also lists and checks built setups.
.PP
${main}.SH BUILD
${build}.SH LIST
${list}.SH VERIFY
${verify}.SH FILES
.TP
.I ../share/ombrel/setup.exe
.TQ
.I ../share/ombrel/uninst.exe
from the folder of ombrel: the shipped setup.exe and uninstaller that every build takes
unless \\-\\-setup\\-exe or \\-\\-uninstaller names others.
.TP
.I ../share/doc/ombrel/examples/README.md
the reference: every command, manifest key, directory constant and check, with the example
application in
.I examples/demo
beside it.
")
