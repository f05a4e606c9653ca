#pragma once
// For the interruption tests: with CELLARIX_ARRESTO_PROVA set to "sincronia:k" the process ends as a
// kill would while the store syncs its log for the k-th time since a unit's printout was completed
// (the first: the unit's commit), its data written but not yet known to be on the disk. Installed
// before the first store is opened; otherwise it does nothing.
namespace cellarix::host {

void PreparaArrestoSincronia();

}  // namespace cellarix::host
