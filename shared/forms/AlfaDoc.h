#pragma once
// The one-letter series field of a document: letters only, typed in upper case; leaving it keeps only
// its last character (one blank when empty) and turns it white.
class QLineEdit;

namespace cellarix {

// The key-press filter: "A"-"Z" and backspace (8) pass, "a"-"z" become upper case, any other key beeps
// and gives 0 (dropped).
int AlfaDocTasto(int tasto);

// Installs the filter and the leaving rule on campo for the life of the control. Install it after
// installaCampo, so that the field's leave check sees the text already reduced to its letter.
void ApplicaAlfaDoc(QLineEdit* campo);

}  // namespace cellarix
