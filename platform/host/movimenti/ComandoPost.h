#pragma once
// "vastro-data post": movement rows given as JSON lines are checked and posted through the movement
// library, one line of result per row.
//
//   {"CodDep":"001","CodArt":"VINO001","datdoc":"20240131","CodCausale":"261","QtaMov":"12.5",...}
//
// Keys are the named fields of rec::RecRMov (and an optional "type":"RecRMov"); values are texts (a
// JSON number is taken as its text). Fields not named stay NUL characters, as in a row a program
// builds. Each row gives on `out`
//
//   validate=<n> post=<n> esiti=<the first 41 characters of StringaEsiti>
//
// with the results of ExS_ValidateRMov and ExS_ToRMov (a refused row is refused again by the
// posting, which writes nothing). A line that is not a JSON object, names an unknown field or holds
// a value that does not fit gives "line <n>: <reason>" on `err` and the next line follows. Blank
// lines are skipped. The records are those of the store the record manager reaches under handle 0.
//
// Each line goes out (flushed) as soon as its row is done. Returns 0 when every line was a row and
// every row was posted; 1 when a line was bad, a row was not posted or the company's files could not
// be opened; 2 for arguments (none are taken).
#include <QStringList>
#include <QTextStream>

namespace cellarix::host {

int runPostCommand(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

}  // namespace cellarix::host
