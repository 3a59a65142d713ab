/* Included ahead of the optimal-parsing encoder's sources (cmake/zopfli.cmake): its entropy
   estimates call log(), whose last bit differs between C libraries, and a different bit can
   change an encoding decision. Redirected here to a log made of IEEE operations alone, which
   rounds the same on every host, so that Linux and Windows builds write the same bytes. */
#ifndef OMBREL_PORTABLE_LOG_H
#define OMBREL_PORTABLE_LOG_H

#include <math.h>

#ifdef __cplusplus
extern "C" {
#endif
double ob_portable_log(double x);
#ifdef __cplusplus
}
#endif

#define log ob_portable_log

#endif
