// Test builds of Setup can fail on purpose right after a chosen change, to prove that the
// rollback undoes every change at every point. The shipped program links the version that arms
// nothing.
#pragma once

class TUndoChanges;

void ArmFaultPoints(TUndoChanges& log);
