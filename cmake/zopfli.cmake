# zopfli's optimal-parsing deflate encoder, built from its sources in third_party/zopfli for the
# setup compiler on every host, for the highest compression level. Its cost model works in
# doubles: SSE2 arithmetic without fused multiply-add and a log() of its own
# (compiler/zopfli_glue/portable_log.h, included ahead of its sources) make every host round alike,
# so that Linux and Windows builds write the same bytes.
set(OB_ZOPFLI_DIR ${PROJECT_SOURCE_DIR}/third_party/zopfli/src/zopfli)
add_library(ob_zopfli STATIC
  ${OB_ZOPFLI_DIR}/blocksplitter.c ${OB_ZOPFLI_DIR}/cache.c ${OB_ZOPFLI_DIR}/deflate.c ${OB_ZOPFLI_DIR}/hash.c
  ${OB_ZOPFLI_DIR}/katajainen.c ${OB_ZOPFLI_DIR}/lz77.c ${OB_ZOPFLI_DIR}/squeeze.c ${OB_ZOPFLI_DIR}/tree.c
  ${OB_ZOPFLI_DIR}/util.c ${PROJECT_SOURCE_DIR}/compiler/zopfli_glue/portable_log.c)
target_include_directories(ob_zopfli SYSTEM PUBLIC ${PROJECT_SOURCE_DIR}/third_party/zopfli/src)
target_compile_options(ob_zopfli PRIVATE
  -include ${PROJECT_SOURCE_DIR}/compiler/zopfli_glue/portable_log.h -ffp-contract=off
  "$<$<NOT:$<CONFIG:Release>>:-O2>")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  target_compile_options(ob_zopfli PRIVATE -msse2 -mfpmath=sse)
endif()
