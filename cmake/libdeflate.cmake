# libdeflate's compressor, built from its sources in third_party/libdeflate for the setup compiler
# on every host: the same version and settings give the same bytes on Linux and on Windows.
set(OB_LIBDEFLATE_DIR ${PROJECT_SOURCE_DIR}/third_party/libdeflate)
add_library(ob_libdeflate STATIC
  ${OB_LIBDEFLATE_DIR}/lib/deflate_compress.c ${OB_LIBDEFLATE_DIR}/lib/utils.c
  ${OB_LIBDEFLATE_DIR}/lib/x86/cpu_features.c ${OB_LIBDEFLATE_DIR}/lib/arm/cpu_features.c)
target_include_directories(ob_libdeflate SYSTEM PUBLIC ${OB_LIBDEFLATE_DIR})
# Optimised in every build: the debug builds that the tests run compress as much as the release.
target_compile_options(ob_libdeflate PRIVATE "$<$<NOT:$<CONFIG:Release>>:-O2>")
