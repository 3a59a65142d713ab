/*
 * Satisfies the caller with an empty body that leaves the log untouched.
 */
#include "install/faultpoints.h"

void ArmFaultPoints(TUndoChanges&) {}
