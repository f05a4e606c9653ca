#pragma once
// For the interruption tests: with CELLARIX_ARRESTO_PROVA set to "punto:k" the process ends as a kill
// would at the k-th passage of that point ("marca", "registrazione", "progressivo", "cancellazione",
// "completata", "sincronia", "conferma"; for a file completed beside the store "nuovo", "sostituzione",
// "applicata" and "dimenticata"; in a compaction or repair of a database "copia", "sostituzione" and,
// the damaged file kept and the mark of its losses written, "conservata"; as a message box is shown,
// "finestra"; where a form waits for its user before a save, "salva"); with
// "tempo:ms", that long after a unit took the store ("inizio"); "sosta:ms" holds the store that long
// at its start; "ferma:punto:k" holds the process at the k-th passage of that point until the file
// that CELLARIX_ARRESTO_SEGNALE names, made there, is removed, and "segnala:punto:k" only makes it
// ("attesa": a writer of a folder or the store finding another holding its lock, a print finding another
// print's file change waiting, an opening, compaction or repair of a database finding another's
// compaction or repair going on); several moments go comma-separated ("ferma:inizio:1,conferma:1"), the
// file made at each. Without the variable it does nothing.
namespace cellarix {

void PuntoDiArresto(const char* punto);

}  // namespace cellarix
